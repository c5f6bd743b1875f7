#include "quorm/base.util.textfile.h"

#include "quorm/base.util.logger.h"

TFileResult ReadTextFile(const std::string& path, std::string& text, const std::string& caller) {
  const TFileResult result = ReadFileLimited(path, text, kTextFileByteLimit);
  if (result == TFileResult::TooLarge) {
    TLogger::Log(caller,
                 "File \"" + path + "\" is larger than the limit of " +
                     std::to_string(kTextFileByteLimit) + " bytes for text files; it is not read.",
                 LOG_LOAD | LOG_ERR);
  } else if (result == TFileResult::NotRegular && FileType(path) != FILETYPE_DIR) {
    // A folder reads as a missing file, as it always did; a pipe or device is worth a word.
    TLogger::Log(caller, "\"" + path + "\" is no regular file; it is not read.",
                 LOG_LOAD | LOG_ERR);
  }
  return result;
}
