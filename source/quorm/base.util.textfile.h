#pragma once
// The one way the framework reads a text file whole (XML documents, language files, the
// settings file): only regular files, never more than a fixed budget of bytes, and every
// refusal logged with the file's name and the limit. The callers keep their own fallbacks (a
// missing document, a skipped language, default settings).

#include <cstddef>
#include <string>

#include "platform/platform.file.h"

// Far above any text file the game ships (a few kilobytes each), room for large definition files
// of modders, and small enough that a parsed document or language table built from it stays
// within a couple of hundred megabytes even when made of the smallest elements or entries.
constexpr std::size_t kTextFileByteLimit = std::size_t{4} << 20;

// Reads the file into `text` (empty unless Ok). NotRegular (a folder named as such), TooLarge
// and Failed are logged (LOAD with ERR) under the caller's function name; Missing is left to the
// caller.
TFileResult ReadTextFile(const std::string& path, std::string& text, const std::string& caller);
