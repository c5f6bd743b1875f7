#pragma once
// Shared fakes for tests: a hand-advanced millisecond counter, captured console output, and
// temporary folders. Each restores what it replaced when it goes out of scope.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TPixmap;

// Replaces the platform's millisecond counter with a value the test sets and advances.
class TFakeClock {
 public:
  explicit TFakeClock(int32_t start = 0);
  ~TFakeClock();
  TFakeClock(const TFakeClock&) = delete;
  TFakeClock& operator=(const TFakeClock&) = delete;

  void Set(int32_t value) { _now = value; }
  // Wraps around like the real counter.
  void Advance(int32_t milliseconds);
  int32_t Now() const { return _now; }
  // Sum of all delays requested while the clock was installed; delays also advance the clock.
  int64_t TotalDelay() const { return _delayed; }

 private:
  int32_t _now;
  int64_t _delayed = 0;
};

// Collects console lines instead of printing them.
class TCapturedConsole {
 public:
  TCapturedConsole();
  ~TCapturedConsole();
  TCapturedConsole(const TCapturedConsole&) = delete;
  TCapturedConsole& operator=(const TCapturedConsole&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  void Clear() { _lines.clear(); }

 private:
  std::vector<std::string> _lines;
};

// A fresh empty folder, removed with everything in it at the end.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path Path(const std::string& relative) const { return _path / relative; }
  // Writes a file (creating folders on the way) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path _path;
};

// The links an archive or another user may leave under a file's name: each makes `at` lead to
// the file `to`.
struct TLinkKind {
  const char* kind;
  void (*make)(const std::filesystem::path& to, const std::filesystem::path& at);
};
extern const TLinkKind kLinkKinds[2];

// Changes the working folder to a fresh temporary one for the scope.
class TTempWorkingFolder : public TTempFolder {
 public:
  TTempWorkingFolder();
  ~TTempWorkingFolder();

 private:
  std::filesystem::path _previous;
};

// A file size limit (RLIMIT_FSIZE) of `bytes` for this process, with the signal that the system
// sends on passing it ignored, as the program does: a write past it fails with EFBIG. Only where
// the system has such limits (Available); elsewhere it does nothing.
class TFileSizeLimit {
 public:
  static bool Available();
  explicit TFileSizeLimit(long long bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  long long _previous = 0;
  void (*_previousHandler)(int) = nullptr;
};

// Standard output replaced by a pipe whose reader is gone, as under `program | head -1` once
// head ended; the signal of such a write is ignored, as the program does. Only where the system
// has such pipes and signals (Available); elsewhere it does nothing.
class TConsoleReaderGone {
 public:
  static bool Available();
  TConsoleReaderGone();
  ~TConsoleReaderGone();
  TConsoleReaderGone(const TConsoleReaderGone&) = delete;
  TConsoleReaderGone& operator=(const TConsoleReaderGone&) = delete;

 private:
  int _saved = -1;
  void (*_previousHandler)(int) = nullptr;
};

// Sets an environment variable (removes it, for a null value) for the scope; the value it had
// comes back at the end, also when an assertion ends the test early.
class TEnvironmentVariable {
 public:
  TEnvironmentVariable(std::string name, const char* value);
  ~TEnvironmentVariable();
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;
  void Set(const char* value) const;

 private:
  std::string _name;
  bool _had = false;
  std::string _previous;
};

// A process-wide value (a limit, a budget) that the test changes: it gets its value back at the
// end of the scope, also when an assertion ends the test early.
template <typename T>
class TRestoredValue {
 public:
  explicit TRestoredValue(T& value) : _value(value), _previous(value) {}
  ~TRestoredValue() { _value = _previous; }
  TRestoredValue(const TRestoredValue&) = delete;
  TRestoredValue& operator=(const TRestoredValue&) = delete;

 private:
  T& _value;
  T _previous;
};

// Runs `undo` at the end of the scope: puts back a seam that has no value to keep (a sink, a
// limit of the platform layer).
class TAtScopeEnd {
 public:
  explicit TAtScopeEnd(std::function<void()> undo) : _undo(std::move(undo)) {}
  ~TAtScopeEnd() { _undo(); }
  TAtScopeEnd(const TAtScopeEnd&) = delete;
  TAtScopeEnd& operator=(const TAtScopeEnd&) = delete;

 private:
  std::function<void()> _undo;
};

// Puts the platform layer's process-wide state back as a starting program has it: no input
// injected or waiting, a fresh drawing state, the audio engine closed with no test probe, the
// random source at its start and no program arguments. The clock, the console and the drawing
// backend stay: the helpers above and the window's owner put those back themselves.
void ResetPlatform();

std::string ReadFileBytes(const std::filesystem::path& path);
// Path of a checked-in fixture under tests/data/.
std::filesystem::path TestDataPath(const std::string& relative);

// The bytes of a small valid PNG whose header claims the given size: a few bytes that ask a
// careless reader for gigabytes. The pixel data is that of a 1 x 1 picture.
std::string PngClaimingSize(uint32_t width, uint32_t height);
// The bytes of a PNG of the pixmap followed by `count` compressed text chunks (zTXt and iTXt in
// turn), each of which inflates to `inflated` bytes: a small file that costs a reader which keeps
// its texts count x inflated bytes.
std::string PngWithTextChunks(const TPixmap& pixmap, int count, std::size_t inflated);

// The text as UTF-16 of that byte order, after its byte order mark (characters of the Basic
// Multilingual Plane only).
std::string Utf16WithMark(const std::string& utf8, bool bigEndian);

// Makes `link` show the file or folder `target`: a symbolic link, or a copy where the system
// offers no links (Wine).
void LinkOrCopy(const std::filesystem::path& target, const std::filesystem::path& link);

// Named pipes (FIFOs) in the file system: a file name that is no regular file, which readers and
// writers must refuse. The Windows build has none; MakeNamedPipe is false there.
bool NamedPipesAvailable();
[[nodiscard]] bool MakeNamedPipe(const std::filesystem::path& path);

#ifdef _WIN32
// The POSIX environment calls some tests use, for the Windows build.
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
#endif
