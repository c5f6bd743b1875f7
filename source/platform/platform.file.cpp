#include "platform/platform.file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

int FileType(const std::string& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error) {
    return FILETYPE_NONE;
  }
  if (fs::is_directory(status)) {
    return FILETYPE_DIR;
  }
  return fs::exists(status) ? FILETYPE_FILE : FILETYPE_NONE;
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

long long FileSize(const std::string& path) {
  if (FileType(path) != FILETYPE_FILE) {
    return -1;
  }
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

bool CreateDir(const std::string& path) {
  std::error_code error;
  fs::create_directory(path, error);
  return FileType(path) == FILETYPE_DIR;
}

bool RemoveFile(const std::string& path) {
  if (FileType(path) != FILETYPE_FILE) {
    return false;
  }
  std::error_code error;
  return fs::remove(path, error) && !error;
}

std::string CurrentDir() {
  std::error_code error;
  const std::u8string path = fs::current_path(error).u8string();
  return error ? std::string() : std::string(path.begin(), path.end());
}

std::vector<std::string> ReadDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(path.empty() ? "." : path, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool LoadText(const std::string& path, std::string& text) {
  if (FileType(path) != FILETYPE_FILE) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool SaveText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    return false;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}
