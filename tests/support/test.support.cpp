#include "support/test.support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/platform.system.h"

TFakeClock::TFakeClock(int32_t start) : _now(start) {
  SetMilliSecsSource([this] { return _now; });
  SetDelayHandler([this](int32_t ms) {
    if (ms > 0) {
      Advance(ms);
      _delayed += ms;
    }
  });
}

TFakeClock::~TFakeClock() {
  SetMilliSecsSource(nullptr);
  SetDelayHandler(nullptr);
}

void TFakeClock::Advance(int32_t milliseconds) {
  _now = static_cast<int32_t>(static_cast<uint32_t>(_now) + static_cast<uint32_t>(milliseconds));
}

TCapturedConsole::TCapturedConsole() {
  SetConsoleSink([this](const std::string& line) { _lines.push_back(line); });
}

TCapturedConsole::~TCapturedConsole() { SetConsoleSink(nullptr); }

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornix-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  _path = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path TTempFolder::Write(const std::string& relative, const std::string& bytes) const {
  const auto path = _path / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

TTempWorkingFolder::TTempWorkingFolder() : _previous(std::filesystem::current_path()) {
  std::filesystem::current_path(Path());
}

TTempWorkingFolder::~TTempWorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(_previous, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::filesystem::path TestDataPath(const std::string& relative) {
  return std::filesystem::path(VORNIX_TEST_DATA) / relative;
}
