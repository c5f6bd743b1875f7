/*
 * Makes scoped changes to process-wide state for tests and builds files that are awkward to read.
 * The scoped objects for signals, limits, variables and the working folder store the old value
 * when made and put it back when destroyed, so objects of one kind must end in the reverse order
 * of their making. The clock and the console capture keep no earlier hook; they set theirs to null
 * at the end. The PNG builders save a real picture in a temporary folder, read it back and patch
 * its bytes, lengths and checksums.
 */
#include "support/test.support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <zlib.h>

#include "platform/platform.audio.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.gfx.h"
#include "platform/platform.input.h"
#include "platform/platform.pixmap.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#endif

#ifdef _WIN32
#include <process.h>

int setenv(const char* name, const char* value, int overwrite) {
  // As in POSIX, a variable that exists is kept and the call still succeeds when overwrite is 0.
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value);
}

int unsetenv(const char* name) {
  return _putenv_s(name, "");
}
#endif

TFakeClock::TFakeClock(int32_t start) : _now(start) {
  SetMilliSecsSource([this] { return _now; });
  // Code that waits moves the clock instead of sleeping: at 100, a delay of 20 gives 120 and adds
  // 20 to the total. Zero and negative delays change neither.
  SetDelayHandler([this](int32_t ms) {
    if (ms > 0) {
      Advance(ms);
      _delayed += ms;
    }
  });
}

// Both hooks hold this object's address, so they must be gone before it is.
TFakeClock::~TFakeClock() {
  SetMilliSecsSource(nullptr);
  SetDelayHandler(nullptr);
}

void TFakeClock::Advance(int32_t milliseconds) {
  // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 becomes -2147483648.
  _now = static_cast<int32_t>(static_cast<uint32_t>(_now) + static_cast<uint32_t>(milliseconds));
}

#ifdef _WIN32
bool TFileSizeLimit::Available() {
  return false;
}
TFileSizeLimit::TFileSizeLimit(long long) {}
TFileSizeLimit::~TFileSizeLimit() = default;
bool TConsoleReaderGone::Available() {
  return false;
}
TConsoleReaderGone::TConsoleReaderGone() = default;
TConsoleReaderGone::~TConsoleReaderGone() = default;
#else
bool TFileSizeLimit::Available() {
  return true;
}
bool TConsoleReaderGone::Available() {
  return true;
}

TFileSizeLimit::TFileSizeLimit(long long bytes) {
  // Ignored before the limit falls, since the signal's default action ends the process.
  _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  _previous = static_cast<long long>(limit.rlim_cur);
  // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft one
  // again without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(_previous);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, _previousHandler);
}

TConsoleReaderGone::TConsoleReaderGone() {
  _previousHandler = std::signal(SIGPIPE, SIG_IGN);
  // Text already buffered must reach the real output before the descriptor is swapped.
  std::fflush(stdout);
  _saved = dup(STDOUT_FILENO);
  int ends[2];
  if (pipe(ends) == 0) {
    // With the only read end closed, writes to the pipe fail with EPIPE. Standard output holds its
    // own copy of the write end, so the second one can be closed too.
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
  }
}

TConsoleReaderGone::~TConsoleReaderGone() {
  // Flushed while the pipe is still in place and SIGPIPE still ignored. A failed write leaves the
  // stream's error flag set, so it is cleared before the real output returns.
  std::fflush(stdout);
  std::clearerr(stdout);
  dup2(_saved, STDOUT_FILENO);
  close(_saved);
  std::signal(SIGPIPE, _previousHandler);
}
#endif

TEnvironmentVariable::TEnvironmentVariable(std::string name, const char* value)
    : _name(std::move(name)) {
  // The text is copied before Set, because changing the environment may invalidate the pointer
  // from getenv. _had tells a variable that was absent from one that was empty.
  const char* const previous = std::getenv(_name.c_str());
  _had = previous != nullptr;
  if (_had) {
    _previous = previous;
  }
  Set(value);
}

TEnvironmentVariable::~TEnvironmentVariable() {
  Set(_had ? _previous.c_str() : nullptr);
}

void TEnvironmentVariable::Set(const char* value) const {
  if (value != nullptr) {
    setenv(_name.c_str(), value, 1);
  } else {
    unsetenv(_name.c_str());
  }
}

TCapturedConsole::TCapturedConsole() {
  SetConsoleSink([this](const std::string& line) { _lines.push_back(line); });
}

TCapturedConsole::~TCapturedConsole() {
  SetConsoleSink(nullptr);
}

TTempFolder::TTempFolder() {
#ifdef _WIN32
  // No mkdtemp: a counter and the process id give a name that create_directory claims.
  static int serial = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    const auto candidate =
        std::filesystem::temp_directory_path() /
        ("vornix-test-" + std::to_string(_getpid()) + "-" + std::to_string(++serial));
    // False means the folder already exists, so the next serial number is tried.
    if (std::filesystem::create_directory(candidate)) {
      _path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "vornix-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's writable buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  _path = pattern;
#endif
}

bool NamedPipesAvailable() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

bool MakeNamedPipe(const std::filesystem::path& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return mkfifo(path.c_str(), 0600) == 0;
#endif
}

std::string Utf16WithMark(const std::string& utf8, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char32_t c : Utf8ToCodePoints(utf8)) {
    // The euro sign, U+20AC, splits into 20 and AC: stored in that order for big endian, reversed
    // for little endian.
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

void LinkOrCopy(const std::filesystem::path& target, const std::filesystem::path& link) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(target)) {
    // Windows distinguishes links to folders from links to files, hence the two calls.
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  if (error) {
    // This form of copy throws on failure, so a test does not go on without its file.
    fs::copy(target, link, fs::copy_options::recursive);
  }
}

namespace {

// Not remove_all: Windows refuses to delete files that are still open (a log the test left open,
// say), and there the C++ library's remove_all never returns. This one leaves such files behind.
void RemoveTree(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status does not follow links: a link to a folder is removed itself and the folder's
  // contents stay.
  if (fs::is_directory(fs::symlink_status(path, error))) {
    // Children are listed before any is removed, so the folder does not change under its iterator.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      children.push_back(it->path());
    }
    for (const auto& child : children) {
      RemoveTree(child);
    }
  }
  fs::remove(path, error);
}

}  // namespace

TTempFolder::~TTempFolder() {
  RemoveTree(_path);
}

std::filesystem::path TTempFolder::Write(const std::string& relative,
                                         const std::string& bytes) const {
  auto path = _path / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

TTempWorkingFolder::TTempWorkingFolder() : _previous(std::filesystem::current_path()) {
  // The base class has already made the folder, so Path() is valid here.
  std::filesystem::current_path(Path());
}

TTempWorkingFolder::~TTempWorkingFolder() {
  std::error_code ignored;
  // Runs before the base destructor deletes the folder, which must no longer be the working one.
  // The error is swallowed because a destructor must not throw.
  std::filesystem::current_path(_previous, ignored);
}

void ResetPlatform() {
  ResetInput();
  ResetDrawState();
  ResetAudioForTests();
  SetAudioEngineProbe(nullptr);
  ResetRand();
  SetAppArgs({});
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

namespace {

// The CRC-32 that PNG uses, bit by bit. The bracket 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch. The range must lie
// within the bytes.
uint32_t Crc32(const std::string& bytes, size_t from, size_t count) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
  // Shifts of 24, 16, 8 and 0 write 0x01020304 as 01 02 03 04. The four bytes must already exist.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

}  // namespace

std::string PngWithTextChunks(const TPixmap& pixmap, int count, std::size_t inflated) {
  TTempFolder folder;
  const auto path = folder.Path("texts.png").string();
  if (!SavePixmapPNG(pixmap, path)) return {};
  std::string bytes = ReadFileBytes(path);
  const std::string text(inflated, 'a');
  // An upper bound for the buffer; compress2 then puts the real size in packedSize and the string
  // is cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
  packed.resize(packedSize);
  std::string chunks;
  for (int i = 0; i < count; ++i) {
    // zTXt: keyword, 0, method 0; iTXt: keyword, 0, compressed 1, method 0, language, 0,
    // translated keyword, 0.
    const bool international = i % 2 == 1;
    const std::string head = international ? std::string("iTXt") + "Comment" +
                                                 std::string(1, '\0') + "\1" + std::string(3, '\0')
                                           : std::string("zTXt") + "Comment" + std::string(2, '\0');
    std::string chunk(4, '\0');
    chunk += head + packed;
    // The length field counts neither itself nor the type, 4 bytes each, hence minus 8.
    PutBigEndian(chunk, 0, static_cast<uint32_t>(chunk.size() - 8));
    chunk += std::string(4, '\0');
    // The checksum covers type and data. The string now also holds the 4 checksum bytes, so minus
    // 8 here leaves out the length and the checksum.
    PutBigEndian(chunk, chunk.size() - 4, Crc32(chunk, 4, chunk.size() - 8));
    chunks += chunk;
  }
  // Right after the header chunk (signature 8, IHDR 25 bytes), before the pixels: texts after
  // them are read by png_read_end, which keeps none.
  bytes.insert(33, chunks);
  return bytes;
}

std::string PngClaimingSize(uint32_t width, uint32_t height) {
  TTempFolder folder;
  const auto path = folder.Path("one.png").string();
  if (!SavePixmapPNG(*TPixmap::Create(1, 1, PF_RGBA8888), path)) return {};
  std::string bytes = ReadFileBytes(path);
  // Signature (8), then the header chunk: length (4), "IHDR" (4), width, height, ..., CRC.
  PutBigEndian(bytes, 16, width);
  PutBigEndian(bytes, 20, height);
  // The checksum must match the new size or a reader may stop there. It covers 17 bytes from
  // offset 12, the type (4) and the header data (13), and is stored right after them at 29.
  PutBigEndian(bytes, 29, Crc32(bytes, 12, 17));
  return bytes;
}

// The lambdas capture nothing and so convert to plain function pointers. Both calls throw when the
// link can't be made.
const TLinkKind kLinkKinds[2] = {
    {"symbolic link",
     [](const std::filesystem::path& to, const std::filesystem::path& at) {
       std::filesystem::create_symlink(to, at);
     }},
    {"hard link",
     [](const std::filesystem::path& to, const std::filesystem::path& at) {
       std::filesystem::create_hard_link(to, at);
     }},
};
