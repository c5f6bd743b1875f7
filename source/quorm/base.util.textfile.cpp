/*
 * Wraps ReadFileLimited so that a refused file leaves one error line in the log, while the result
 * goes back unchanged for the caller to choose its fallback.
 */
#include "quorm/base.util.textfile.h"

#include "platform/platform.build.h"
#include "quorm/base.util.logger.h"

TFileResult ReadTextFile(const std::string& path, std::string& text, const std::string& caller) {
  const TFileResult result = ReadFileLimited(path, text, kTextFileByteLimit);
  if (result == TFileResult::TooLarge) {
    TLogger::Log(caller,
                 "File \"" + ShownPath(path) + "\" is larger than the limit of " +
                     std::to_string(kTextFileByteLimit) + " bytes for text files; it is not read.",
                 LOG_LOAD | LOG_ERR);
  } else if (result == TFileResult::NotRegular) {
    // FileType looks at the path again only to word the message; the result stays that of the
    // read. A missing file matches none of these branches and passes without a log line.
    TLogger::Log(caller,
                 "\"" + ShownPath(path) + "\" is " +
                     (FileType(path) == FILETYPE_DIR ? "a folder" : "no regular file") +
                     "; it is not read.",
                 LOG_LOAD | LOG_ERR);
  } else if (result == TFileResult::Failed) {
    TLogger::Log(caller,
                 "File \"" + ShownPath(path) +
                     "\" cannot be read (no permission, a loop of links or a read error).",
                 LOG_LOAD | LOG_ERR);
  }
  return result;
}
