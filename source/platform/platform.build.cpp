/*
 * Each function picks its branch at compile time; paths are rewritten on a copy, so the caller's
 * string stays unchanged.
 */
#include "platform/platform.build.h"

#include <algorithm>

bool WindowsBuild() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

std::string NativePath(const std::string& path) {
  std::string native = path;
#ifdef _WIN32
  std::replace(native.begin(), native.end(), '/', '\\');
#endif
  return native;
}

std::string ShownPath(const std::string& path) {
  return NativePath(path);
}
