/*
 * Each check searches a fresh copy of the log, stripped of time stamps.
 */
#include "support/test.support.logger.h"

#include <algorithm>

#include "quorm/base.util.logger.h"

std::vector<std::string> LoggedLines() {
  std::vector<std::string> lines;
  // "[12:34:56] " is 11 characters; a shorter line makes substr throw std::out_of_range.
  for (const auto& line : AppLog->Strings) lines.push_back(line.substr(11));
  return lines;
}

bool WasLogged(const std::string& line) {
  const auto lines = LoggedLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
