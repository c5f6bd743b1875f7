#pragma once
// File services in the platform's terms: file types as numbers, whole-file text, folder listing.
// Paths are relative to the working folder or absolute, with "/" as separator. Failures give
// 0, false, -1 or empty results; nothing throws.

#include <string>
#include <vector>

constexpr int FILETYPE_NONE = 0;
constexpr int FILETYPE_FILE = 1;
constexpr int FILETYPE_DIR = 2;

// 0 when nothing of that name exists, 1 for a file, 2 for a folder.
int FileType(const std::string& path);
// True for a regular file (or a link to one); false for folders, devices, pipes and sockets,
// which a reader expecting a file's bytes must not open (/dev/zero never ends).
bool IsRegularFile(const std::string& path);
// Bytes of a file; -1 when it is not a file.
long long FileSize(const std::string& path);
// One folder (its parent must exist); true when it exists afterwards.
bool CreateDir(const std::string& path);
// Removes a file (not a folder). Not named DeleteFile: windows.h defines that as a macro.
bool RemoveFile(const std::string& path);
// The working folder in the system's own notation (for showing to a person); empty when unknown.
std::string CurrentDir();
// Names of the entries of a folder, without "." and "..", in ascending order.
std::vector<std::string> ReadDir(const std::string& path);
// The file's bytes; false when it cannot be read.
bool LoadText(const std::string& path, std::string& text);
// Replaces the file's contents; false on failure.
bool SaveText(const std::string& path, const std::string& text);
