#include "quorm/base.util.logger.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/platform.build.h"
#include "platform/platform.ownfiles.h"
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

std::string WriteFailure(TFileResult result) {
  switch (result) {
    case TFileResult::Missing:
      return "its folder is gone";
    case TFileResult::NotRegular:
      return "a folder, pipe or device lies under its name";
    case TFileResult::Linked:
      return "a link to another file lies under its name: a symbolic link, or a file with other "
             "names";
    default:
      return "the disk is full, the file size limit is reached or writing is not allowed";
  }
}

}  // namespace

namespace {

// Locks this program holds, by absolute path: a log file made again under the same name (a fresh
// start of the log) shares the hold instead of meeting its own lock as another program's.
std::map<std::string, std::weak_ptr<TFileLock>>& HeldLocks() {
  static std::map<std::string, std::weak_ptr<TFileLock>> locks;
  return locks;
}

// The file made anew and held by this program, held by another one, or not to be had. A name
// this program holds already is kept as it is (the caller empties the file).
TLockResult Renew(const std::string& filename, std::shared_ptr<TFileLock>& lock) {
  std::error_code error;
  const std::string key = std::filesystem::absolute(filename, error).lexically_normal().string();
  auto& held = HeldLocks();
  if (auto existing = held[key].lock()) {
    lock = existing;
    return TLockResult::Held;
  }
  std::unique_ptr<TFileLock> fresh;
  const TLockResult result = RenewLockedFile(filename, fresh);
  if (result == TLockResult::Held) {
    lock = std::move(fresh);
    held[key] = lock;
  }
  return result;
}

// Why a name of the log is passed by.
std::string PassedBy(TLockResult locked) {
  switch (locked) {
    case TLockResult::HeldElsewhere:
      return "is in use by another copy of the program";
    case TLockResult::Unreplaceable:
      return "cannot be replaced (another user's file in a shared folder, or a file that another "
             "program holds open)";
    default:
      return "is no regular file";
  }
}

// "log.app.txt" -> "log.app.2.txt"; a name without an extension gets ".2" appended.
std::string NumberedName(const std::string& filename, int number) {
  const auto slash = filename.find_last_of("/\\");
  const auto dot = filename.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? filename.substr(0, dot) : filename;
  const std::string extension = hasExtension ? filename.substr(dot) : std::string();
  return stem + "." + std::to_string(number) + extension;
}

}  // namespace

std::shared_ptr<TLogFile> TLogFile::Create(const std::string& title, const std::string& filename,
                                           int immediateWrite) {
  constexpr int kLastFallbackNumber = 9;
  auto file = std::make_shared<TLogFile>();
  file->title = title;
  file->filename = filename;
  file->immediateWrite = immediateWrite;

  std::string reason;
  for (int number = 1; number <= kLastFallbackNumber; ++number) {
    const std::string name = number == 1 ? filename : NumberedName(filename, number);
    const TLockResult locked = Renew(name, file->_lock);
    if (locked == TLockResult::HeldElsewhere || locked == TLockResult::NotRegular ||
        locked == TLockResult::Unreplaceable) {
      if (reason.empty()) {
        reason = "\"" + ShownPath(filename) + "\" " + PassedBy(locked);
      }
      continue;
    }
    // Held, or no locking to be had here (a missing folder is reported by AddLog as before).
    file->filename = name;
    (void)WriteFileBytes(name, "");
    break;
  }
  if (!reason.empty()) {
    file->fallbackReason = reason;
    if (file->filename == filename) {
      file->immediateWrite = 0;
      file->fallbackReason += " and no other name is free; the lines are kept in memory only";
    }
  }
  logs.push_back(file);
  return file;
}

int TLogFile::DumpLogs() {
  for (const auto& log : logs) {
    std::string bytes = FileLine(log->title);
    for (const auto& line : log->Strings) {
      bytes += FileLine(line);
    }
    (void)WriteFileBytes(log->filename, bytes);
  }
  return 0;
}

// Each line opens, writes and closes the file, so everything logged so far is on disk even if
// the program dies right after. Only a regular file is written (nothing under the name can make
// the logger wait). A line that cannot be written (the folder removed, the disk full, the file
// size limit reached, anything but a file under the name) is kept in memory only: losing a disk
// line is better than ending the program from inside the logger. The console hears of it once
// for each run of failures; the next line tries the file again.
int TLogFile::AddLog(const std::string& line, int addTime) {
  const std::string text = addTime ? TimeStamp() + line : line;
  Strings.push_back(text);
  if (!immediateWrite) {
    return 1;
  }
  TFileResult written;
  if (!headerWritten) {
    written = WriteFileBytes(filename, FileLine(title) + FileLine(text));
    headerWritten = written == TFileResult::Ok ? 1 : 0;
  } else {
    written = AppendFileBytes(filename, FileLine(text));
  }
  if (written == TFileResult::Ok) {
    _writeFailed = false;
  } else if (!_writeFailed) {
    _writeFailed = true;
    Print(TimeStamp() + "The log file \"" + ShownPath(filename) + "\" cannot be written (" +
          WriteFailure(written) + "); its lines go to the console only.");
  }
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
    const bool printed =
        Print(TimeStamp() + tags + name + ": " + StringHelper::RemoveUmlauts(message));
    // A console that is gone (a pipe whose reader ended) is noted once for each run of failures.
    static bool consoleFailed = false;
    if (!printed && !consoleFailed && AppLog && Passes(LOG_WRN, logMode, 0)) {
      const std::string own =
          NameColumn("TLogger.Log", LOG_WRN, lastLoggedMode, lastLoggedFunction);
      AppLog->AddLog(TimeStamp() + TagColumn(LOG_WRN) + own +
                     ": The console cannot be written to; its lines go to the log file only.");
    }
    consoleFailed = !printed;
  }
  return 0;
}

void InitLogger() {
  TLogFile::logs.clear();
  AppLog.reset();
  AppLog = TLogFile::Create("App Log v1.0", OwnFilePath("log.app.txt"), 1);
  TLogger::logMode = LOG_ALL;
  TLogger::printMode = LOG_ALL;
  TLogger::lastLoggedMode = 0;
  TLogger::lastLoggedFunction.clear();
  TLogger::lastPrintMode = 0;
  TLogger::lastPrintFunction.clear();
  if (!OwnFilesNote().empty()) {
    TLogger::Log("InitLogger", OwnFilesNote(), LOG_WRN);
  }
  if (!AppLog->fallbackReason.empty()) {
    TLogger::Log(
        "TLogFile.Create",
        AppLog->fallbackReason +
            (AppLog->immediateWrite ? "; this copy logs to \"" + ShownPath(AppLog->filename) + "\"."
                                    : "."),
        LOG_WRN);
  }
}
