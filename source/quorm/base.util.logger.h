#pragma once
// The one logging entry point. Every subsystem calls TLogger::Log with the calling function's
// name, a message and type bits; the line goes to the application log file (AppLog) and to the
// console, each filtered by its own mask. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.file.h"
#include "platform/platform.object.h"

constexpr int LOG_ERR = 1;
constexpr int LOG_WRN = 2;
constexpr int LOG_INFO = 4;
constexpr int LOG_DBG = 8;
constexpr int LOG_DEV = 16;
constexpr int LOG_LOAD = 64;
constexpr int LOG_GAME = 128;
constexpr int LOG_AI = 256;
constexpr int LOG_XML = 512;
constexpr int LOG_NET = 1024;
constexpr int LOG_SAVE = 2048;
constexpr int LOG_ALL = 4095;

// A text file that receives lines as they come and keeps them in memory. Log files live until the
// program ends (TLogFile::logs keeps them).
class TLogFile : public TObject {
  QUORM_CLASS(TLogFile, TObject)
 public:
  std::vector<std::string> Strings;
  std::string title;
  std::string filename;
  int headerWritten = 0;
  int immediateWrite = 1;

  // Why this log file writes to another name than the one asked for (empty when it does not).
  std::string fallbackReason;

  static std::vector<std::shared_ptr<TLogFile>> logs;

  // Makes the file anew (RenewLockedFile: a new file renamed into place, so that a link or a
  // second name under the name is replaced, never written through, and a hard-link backup keeps
  // its copy) and appends the new log file to `logs`. The file is locked for this program while
  // the log file lives (with "name.lock" beside it, which two copies starting at once cannot
  // both take): when another copy of the program holds it, a folder, pipe or device lies
  // under that name, or the name cannot be replaced (another user's file in a shared folder),
  // the log goes to the first free of "name.2.ext" to "name.9.ext" instead (`filename` names
  // it, `fallbackReason` says why), so the other copy's lines are never emptied; with none free,
  // lines are kept in memory only (immediateWrite 0).
  static std::shared_ptr<TLogFile> Create(const std::string& title, const std::string& filename,
                                          int immediateWrite = 1);
  // Rewrites every file of `logs` from the lines kept in memory.
  static int DumpLogs();
  // Keeps the line and, with immediateWrite, appends it to the file at once (the title line goes
  // first). A line the file does not take is kept in memory only; the first of a run of such
  // lines says so on the console. Never throws: a log that cannot be written ends nothing.
  virtual int AddLog(const std::string& line, int addTime = 0);

 private:
  std::shared_ptr<TFileLock> _lock;
  bool _writeFailed = false;
};

// The application log, "log.app.txt". Created by InitLogger().
extern std::shared_ptr<TLogFile> AppLog;

class TLogger {
 public:
  static constexpr int MODE_LENGTH = 8;

  static int logMode;
  static int printMode;
  static int lastLoggedMode;
  static std::string lastLoggedFunction;
  static int lastPrintMode;
  static std::string lastPrintFunction;

  static void setPrintMode(int mode);
  static void setLogMode(int mode);
  static void changePrintMode(int mode, int enable);
  static void changeLogMode(int mode, int enable);
  static int Log(const std::string& functionName, const std::string& message, int type,
                 int exactTypeRequired = 0);
};

// Creates AppLog (making "log.app.txt" in the working folder anew, or the fallback name that
// TLogFile::Create chooses, which is then logged) as the only entry of TLogFile::logs, sets both
// masks to LOG_ALL and forgets the previous lines' names and types. Part of the framework's
// start-up; calling it again starts a fresh log (used by tests).
void InitLogger();
