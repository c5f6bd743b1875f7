#include "quorm/base.util.logger.h"

// Placeholder until the logger lands: keeps callers linking.
std::vector<std::shared_ptr<TLogFile>> TLogFile::logs;
std::shared_ptr<TLogFile> AppLog;
int TLogger::logMode = LOG_ALL;
int TLogger::printMode = LOG_ALL;
int TLogger::lastLoggedMode = 0;
std::string TLogger::lastLoggedFunction;
int TLogger::lastPrintMode = 0;
std::string TLogger::lastPrintFunction;

QUORM_REGISTER_CLASS(TLogFile)

std::shared_ptr<TLogFile> TLogFile::Create(const std::string& title, const std::string& filename,
                                           int immediateWrite) {
  auto file = std::make_shared<TLogFile>();
  file->title = title;
  file->filename = filename;
  file->immediateWrite = immediateWrite;
  logs.push_back(file);
  return file;
}
int TLogFile::DumpLogs() { return 0; }
int TLogFile::AddLog(const std::string& line, int) {
  Strings.push_back(line);
  return 1;
}
void TLogger::setPrintMode(int mode) { printMode = mode; }
void TLogger::setLogMode(int mode) { logMode = mode; }
void TLogger::changePrintMode(int mode, int enable) { printMode = enable ? (printMode | mode) : (printMode & ~mode); }
void TLogger::changeLogMode(int mode, int enable) { logMode = enable ? (logMode | mode) : (logMode & ~mode); }
int TLogger::Log(const std::string&, const std::string&, int, int) { return 0; }
void InitLogger() {}
