#include "quorm/base.util.logger.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.stringhelper.h"

std::vector<std::shared_ptr<TLogFile>> TLogFile::logs;
std::shared_ptr<TLogFile> AppLog;

int TLogger::logMode = LOG_ALL;
int TLogger::printMode = LOG_ALL;
int TLogger::lastLoggedMode = 0;
std::string TLogger::lastLoggedFunction;
int TLogger::lastPrintMode = 0;
std::string TLogger::lastPrintFunction;

QUORM_REGISTER_CLASS(TLogFile)

namespace {

// The file holds one byte per character (its low 8 bits) and ends every line with CR LF.
std::string FileLine(const std::string& line) {
  std::string bytes;
  for (char32_t c : Utf8ToCodePoints(line)) {
    bytes += static_cast<char>(c & 0xFF);
  }
  bytes += "\r\n";
  return bytes;
}

bool WriteAll(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::string TimeStamp() {
  return "[" + CurrentDateTime("%H:%M:%S") + "] ";
}

// Tags of the topic bits in the order they are listed, then the one severity tag.
std::string TagColumn(int type) {
  static const std::pair<int, const char*> kTopics[] = {
      {LOG_LOAD, "LOAD"}, {LOG_GAME, "GAME"}, {LOG_AI, "AI"},   {LOG_XML, "XML"},
      {LOG_NET, "NET"},   {LOG_SAVE, "SAVE"}, {LOG_DEV, "DEV"}, {LOG_DBG, "DBG"}};
  std::string tags;
  for (const auto& [bit, tag] : kTopics) {
    if (type & bit) {
      tags += std::string(tag) + " ";
    }
  }
  if (type & LOG_ERR) {
    tags += "ERR ";
  } else if (type & LOG_WRN) {
    tags += "WRN ";
  } else if (type & LOG_INFO) {
    tags += "INFO ";
  }
  tags.resize(TLogger::MODE_LENGTH, ' ');
  return tags + " | ";
}

bool Passes(int type, int mask, int exact) {
  return exact ? (type & mask) == type : (type & mask) != 0;
}

// A line from the same function with the same type as the previous one shows blanks instead of
// the name, so runs of lines from one place are easy to scan.
std::string NameColumn(const std::string& functionName, int type, int& lastMode,
                       std::string& lastFunction) {
  if (type == lastMode && functionName == lastFunction) {
    return std::string(CodePointCount(functionName), ' ');
  }
  lastMode = type;
  lastFunction = functionName;
  return UpperCase(functionName);
}

}  // namespace

std::shared_ptr<TLogFile> TLogFile::Create(const std::string& title, const std::string& filename,
                                           int immediateWrite) {
  auto file = std::make_shared<TLogFile>();
  file->title = title;
  file->filename = filename;
  file->immediateWrite = immediateWrite;
  if (std::FILE* f = std::fopen(filename.c_str(), "wb")) {
    std::fclose(f);
  }
  logs.push_back(file);
  return file;
}

int TLogFile::DumpLogs() {
  for (const auto& log : logs) {
    std::FILE* f = std::fopen(log->filename.c_str(), "wb");
    if (!f) {
      continue;
    }
    WriteAll(f, FileLine(log->title));
    for (const auto& line : log->Strings) {
      WriteAll(f, FileLine(line));
    }
    std::fclose(f);
  }
  return 0;
}

// Each line opens, writes and closes the file, so everything logged so far is on disk even if
// the program dies right after. A file that exists but refuses to open keeps the line in memory
// only: losing one disk line is better than ending the program from inside the logger.
int TLogFile::AddLog(const std::string& line, int addTime) {
  const std::string text = addTime ? TimeStamp() + line : line;
  Strings.push_back(text);
  if (!immediateWrite) {
    return 1;
  }

  std::error_code ignored;
  if (!std::filesystem::exists(filename, ignored)) {
    std::FILE* created = std::fopen(filename.c_str(), "wb");
    if (!created) {
      throw std::runtime_error("Cannot create logfile: " + filename);
    }
    std::fclose(created);
  }

  std::FILE* f = std::fopen(filename.c_str(), "r+b");
  if (!f) {
    return 1;
  }
  if (!headerWritten) {
    WriteAll(f, FileLine(title));
    headerWritten = 1;
  } else {
    std::fseek(f, 0, SEEK_END);
  }
  WriteAll(f, FileLine(text));
  std::fclose(f);
  return 1;
}

void TLogger::setPrintMode(int mode) {
  printMode = mode;
}

void TLogger::setLogMode(int mode) {
  logMode = mode;
}

void TLogger::changePrintMode(int mode, int enable) {
  printMode = enable ? (printMode | mode) : (printMode & ~mode);
}

void TLogger::changeLogMode(int mode, int enable) {
  logMode = enable ? (logMode | mode) : (logMode & ~mode);
}

int TLogger::Log(const std::string& functionName, const std::string& message, int type,
                 int exactTypeRequired) {
  const std::string tags = TagColumn(type);

  if (Passes(type, logMode, exactTypeRequired) && AppLog) {
    const std::string name = NameColumn(functionName, type, lastLoggedMode, lastLoggedFunction);
    AppLog->AddLog(TimeStamp() + tags + name + ": " + message, 0);
  }
  if (Passes(type, printMode, exactTypeRequired)) {
    const std::string name = NameColumn(functionName, type, lastPrintMode, lastPrintFunction);
    Print(TimeStamp() + tags + name + ": " + StringHelper::RemoveUmlauts(message));
  }
  return 0;
}

void InitLogger() {
  TLogFile::logs.clear();
  AppLog = TLogFile::Create("App Log v1.0", "log.app.txt", 1);
  TLogger::logMode = LOG_ALL;
  TLogger::printMode = LOG_ALL;
  TLogger::lastLoggedMode = 0;
  TLogger::lastLoggedFunction.clear();
  TLogger::lastPrintMode = 0;
  TLogger::lastPrintFunction.clear();
}
