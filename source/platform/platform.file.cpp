#include "platform/platform.file.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <aclapi.h>
// clang-format on
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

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

std::string FileIdentity(const std::string& path) {
  std::error_code error;
  const std::u8string canonical =
      fs::weakly_canonical(fs::path(std::u8string(path.begin(), path.end())), error).u8string();
  return error || path.empty() ? path : std::string(canonical.begin(), canonical.end());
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

bool RenameFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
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

// One open file, opened without waiting and kept only when it is a regular file. The system's
// own calls sit in the few functions just below; everything built on them is shared.
namespace {

// Inspect opens what lies under a name, without following a link, only to lock it; Claim does the
// same and makes a file when the name is free.
enum class TOpenMode { Read, Write, Append, CreateNew, Inspect, Claim };

// What the system states about what lies under a name, for IsLink. Each system states the
// symbolic half in one place only: the POSIX open, the Windows LinkState.
struct TNameState {
  bool symbolic = false;
  unsigned long long names = 0;
};

#ifdef _WIN32

using TNativeFile = HANDLE;
const TNativeFile kNoFile = INVALID_HANDLE_VALUE;

std::wstring WidePath(const std::string& path) {
  return fs::path(std::u8string(path.begin(), path.end())).wstring();
}

// A writer opens a reparse point (a symbolic link, a junction) itself instead of what it leads
// to, so that nothing behind it is touched and LinkState states what it is: the open states
// nothing of links here.
TFileResult OpenNative(const std::string& path, TOpenMode mode, TNativeFile& file,
                       TNameState& /*state*/) {
  const bool reading =
      mode == TOpenMode::Read || mode == TOpenMode::Inspect || mode == TOpenMode::Claim;
  const DWORD access = reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = mode == TOpenMode::Read || mode == TOpenMode::Inspect ? OPEN_EXISTING
                            : mode == TOpenMode::CreateNew                        ? CREATE_NEW
                                                                                  : OPEN_ALWAYS;
  const DWORD flags = mode == TOpenMode::Read
                          ? FILE_ATTRIBUTE_NORMAL
                          : FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  file = CreateFileW(WidePath(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     flags, nullptr);
  if (file != kNoFile) {
    return TFileResult::Ok;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    return TFileResult::Missing;
  }
  if (FileType(path) == FILETYPE_DIR || error == ERROR_FILE_EXISTS) {
    return TFileResult::NotRegular;
  }
  return TFileResult::Failed;
}

bool CloseNative(TNativeFile file) {
  return CloseHandle(file) != 0;
}

// Ok with the size (-1 when unknown) for a file on disk.
TFileResult RegularFileSize(TNativeFile file, long long& size) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return TFileResult::NotRegular;
  }
  LARGE_INTEGER bytes{};
  size = GetFileSizeEx(file, &bytes) ? bytes.QuadPart : -1;
  return TFileResult::Ok;
}

bool LinkState(TNativeFile file, TNameState& state) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) {
    return false;
  }
  state.symbolic = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  state.names = information.nNumberOfLinks;
  return true;
}

bool Truncate(TNativeFile file) {
  return SetEndOfFile(file);
}

bool SeekToEnd(TNativeFile file) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(file, zero, nullptr, FILE_END);
}

// Bytes moved; 0 at the end (reading), -1 on failure. One call moves at most 1 GiB.
long long ReadSome(TNativeFile file, char* buffer, std::size_t count) {
  DWORD done = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  return ReadFile(file, buffer, chunk, &done, nullptr) ? static_cast<long long>(done) : -1;
}

long long WriteSome(TNativeFile file, const char* bytes, std::size_t count) {
  DWORD done = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  return WriteFile(file, bytes, chunk, &done, nullptr) ? static_cast<long long>(done) : -1;
}

// The lock sits far beyond any data, so that other handles of this program still write the
// file itself (Windows locks forbid writes to a locked range through every other handle).
TLockResult LockNative(TNativeFile file) {
  OVERLAPPED where{};
  where.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    return TLockResult::Held;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? TLockResult::HeldElsewhere
                                                : TLockResult::Unavailable;
}

// The same file as the one under the name now (not one renamed over it since it was opened).
bool IsUnderName(TNativeFile file, const std::string& path) {
  const HANDLE named = CreateFileW(
      WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION there{};
  const bool same =
      GetFileInformationByHandle(file, &open) && GetFileInformationByHandle(named, &there) &&
      open.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
      open.nFileIndexHigh == there.nFileIndexHigh && open.nFileIndexLow == there.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// Windows refuses to rename over a file that is open, this program's own handle included.
constexpr bool kRenamesOverAnOpenFile = false;

// The new file, still empty, takes the other file's access list as its own, instead of the one
// it inherits from its folder (which may let every user of the machine read it).
bool AccessLike(TNativeFile /*file*/, const std::string& made, const std::string& like) {
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(WidePath(like).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  std::wstring name = WidePath(made);
  const bool given =
      SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return given;
}

#else

using TNativeFile = int;
constexpr TNativeFile kNoFile = -1;

// O_NONBLOCK makes the open itself return at once: a pipe without a reader refuses a writer
// (ENXIO) instead of waiting for one, and a reader of a pipe gets its descriptor at once. The
// type is then checked on the open descriptor, so nothing can be swapped in between. A writer
// does not follow a symbolic link at the end of the path (O_NOFOLLOW gives ELOOP): it neither
// writes the file a link leads to nor makes the one that a dangling link names. That refusal is
// where a symbolic link shows here, since no descriptor is ever one. (O_EXCL alone already
// refuses any link, as a name that is taken.)
TFileResult OpenNative(const std::string& path, TOpenMode mode, TNativeFile& file,
                       TNameState& state) {
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case TOpenMode::Read:
      flags |= O_RDONLY;
      break;
    case TOpenMode::Inspect:
      flags |= O_RDONLY | O_NOFOLLOW;
      break;
    case TOpenMode::Claim:
      flags |= O_RDONLY | O_CREAT | O_NOFOLLOW;
      break;
    case TOpenMode::Write:
    case TOpenMode::Append:
      flags |= O_WRONLY | O_CREAT | O_NOFOLLOW;
      break;
    case TOpenMode::CreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  file = open(path.c_str(), flags, 0666);
  if (file >= 0) {
    return TFileResult::Ok;
  }
  if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
    state.symbolic = true;
    return TFileResult::NotRegular;
  }
  if (errno == ENOENT || errno == ENOTDIR) {
    return TFileResult::Missing;
  }
  if (errno == ENXIO || errno == EISDIR || errno == EEXIST) {
    return TFileResult::NotRegular;
  }
  return TFileResult::Failed;
}

// A file system may report a failed write only here (a network disk, a full quota).
bool CloseNative(TNativeFile file) {
  return close(file) == 0;
}

TFileResult RegularFileSize(TNativeFile file, long long& size) {
  struct stat info {};
  if (fstat(file, &info) != 0) {
    return TFileResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    return TFileResult::NotRegular;
  }
  size = info.st_size;
  return TFileResult::Ok;
}

// The names only: the open has stated the symbolic half already.
bool LinkState(TNativeFile file, TNameState& state) {
  struct stat info {};
  if (fstat(file, &info) != 0) {
    return false;
  }
  state.names = info.st_nlink;
  return true;
}

bool Truncate(TNativeFile file) {
  return ftruncate(file, 0) == 0;
}

bool SeekToEnd(TNativeFile file) {
  return lseek(file, 0, SEEK_END) >= 0;
}

// A signal that arrives meanwhile only interrupts the call: it is made again.
long long ReadSome(TNativeFile file, char* buffer, std::size_t count) {
  for (;;) {
    const ssize_t done = read(file, buffer, count);
    if (done >= 0 || errno != EINTR) {
      return done;
    }
  }
}

long long WriteSome(TNativeFile file, const char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t done = write(file, bytes, count);
    if (done >= 0 || errno != EINTR) {
      return done;
    }
  }
}

// flock belongs to the open file, not the process: it is released with this descriptor
// only, however often other descriptors of the same file are opened and closed.
TLockResult LockNative(TNativeFile file) {
  if (flock(file, LOCK_EX | LOCK_NB) == 0) {
    return TLockResult::Held;
  }
  return errno == EWOULDBLOCK ? TLockResult::HeldElsewhere : TLockResult::Unavailable;
}

bool IsUnderName(TNativeFile file, const std::string& path) {
  struct stat open {};
  struct stat there {};
  return fstat(file, &open) == 0 && lstat(path.c_str(), &there) == 0 &&
         open.st_dev == there.st_dev && open.st_ino == there.st_ino;
}

// The old file stays open (and locked) through the rename, so that no other copy can take it
// in between.
constexpr bool kRenamesOverAnOpenFile = true;

// The new file, still empty, takes the other file's permission bits; the umask that narrowed its
// creation does not apply here, and the bits are never wider than the other file's.
bool AccessLike(TNativeFile file, const std::string& /*made*/, const std::string& like) {
  struct stat info {};
  const mode_t bits = stat(like.c_str(), &info) == 0 ? info.st_mode & 0777 : 0600;
  return fchmod(file, bits) == 0;
}

#endif

class TOpenFile {
 public:
  TOpenFile() = default;
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  ~TOpenFile() { static_cast<void>(Close()); }

  // False when the system reports a failure on closing (bytes that did not reach the file).
  bool Close() {
    const bool closed = _file == kNoFile || CloseNative(_file);
    _file = kNoFile;
    return closed;
  }

  // Nothing is changed in a file that is refused: the checks come before the truncation. Every
  // open but a reader's refuses a link, whether the open itself stopped at it or the open file
  // states it; names are counted only for a regular file (a folder has several). A file with
  // other names stays open when refused, so that an inspection can still try its lock.
  TFileResult Open(const std::string& path, TOpenMode mode) {
    TNameState state;
    TFileResult opened = OpenNative(path, mode, _file, state);
    if (opened == TFileResult::Ok) {
      opened = RegularFileSize(_file, _size);
    }
    if (mode == TOpenMode::Read) {
      return opened;
    }
    if (opened == TFileResult::Ok && !LinkState(_file, state)) {
      return TFileResult::Failed;
    }
    if (IsLink(state.symbolic, state.names)) {
      return TFileResult::Linked;
    }
    if (opened != TFileResult::Ok) {
      return opened;
    }
    if (mode == TOpenMode::Write && !Truncate(_file)) {
      return TFileResult::Failed;
    }
    if (mode == TOpenMode::Append && !SeekToEnd(_file)) {
      return TFileResult::Failed;
    }
    return TFileResult::Ok;
  }

  bool IsOpen() const { return _file != kNoFile; }
  // As it was when opened; -1 when unknown.
  long long Size() const { return _size; }

  // Bytes read; 0 at the end, -1 on failure.
  long long Read(char* buffer, std::size_t count) { return ReadSome(_file, buffer, count); }

  bool WriteAll(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const long long done = WriteSome(_file, bytes.data() + written, bytes.size() - written);
      if (done <= 0) {
        return false;
      }
      written += static_cast<std::size_t>(done);
    }
    return true;
  }

  TLockResult Lock() { return LockNative(_file); }
  bool IsUnder(const std::string& path) const { return IsUnderName(_file, path); }
  // `made`: the name this file was opened under.
  bool TakeAccessOf(const std::string& made, const std::string& like) {
    return AccessLike(_file, made, like);
  }

 private:
  TNativeFile _file = kNoFile;
  long long _size = -1;
};

TFileResult WriteWhole(const std::string& path, const std::string& bytes, TOpenMode mode) {
  TOpenFile file;
  const TFileResult opened = file.Open(path, mode);
  if (opened != TFileResult::Ok) {
    return opened;
  }
  return file.WriteAll(bytes) ? TFileResult::Ok : TFileResult::Failed;
}

// `claim` is declared first so that it is let go last: the name stays claimed while its file is
// held.
class TOpenFileLock : public TFileLock {
 public:
  TOpenFile claim;
  TOpenFile file;
};

}  // namespace

bool IsLink(bool symbolic, unsigned long long names) {
  return symbolic || names > 1;
}

TFileResult ReadFileLimited(const std::string& path, std::string& bytes, std::size_t limit) {
  bytes.clear();
  if (path.empty()) {
    return TFileResult::Missing;
  }
  TOpenFile file;
  const TFileResult opened = file.Open(path, TOpenMode::Read);
  if (opened != TFileResult::Ok) {
    return opened;
  }
  // The size the system states is only a hint: a file under /proc states 0 and may give far
  // more, a file still being written grows. A stated size above the limit refuses at once;
  // otherwise the bytes actually read are counted, and reading ends with the first chunk that
  // goes past the limit. Whole chunks are asked for (some files under /proc take no other).
  const long long stated = file.Size();
  if (stated > 0 && static_cast<unsigned long long>(stated) > limit) {
    return TFileResult::TooLarge;
  }
  bytes.reserve(static_cast<std::size_t>(std::max(stated, 0LL)));
  char buffer[65536];
  for (;;) {
    const long long done = file.Read(buffer, sizeof buffer);
    if (done <= 0 || bytes.size() + static_cast<std::size_t>(done) > limit) {
      const TFileResult result = done == 0  ? TFileResult::Ok
                                 : done < 0 ? TFileResult::Failed
                                            : TFileResult::TooLarge;
      if (result != TFileResult::Ok) {
        bytes.clear();
        bytes.shrink_to_fit();
      }
      return result;
    }
    bytes.append(buffer, static_cast<std::size_t>(done));
  }
}

bool LoadText(const std::string& path, std::string& text) {
  return ReadFileLimited(path, text, text.max_size()) == TFileResult::Ok;
}

TFileResult WriteFileBytes(const std::string& path, const std::string& bytes) {
  return WriteWhole(path, bytes, TOpenMode::Write);
}

TFileResult AppendFileBytes(const std::string& path, const std::string& bytes) {
  return WriteWhole(path, bytes, TOpenMode::Append);
}

bool SaveText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, text) == TFileResult::Ok;
}

namespace {

// The temporary name must be one that nothing held: whatever lies under ".tmp" (a file left by
// a save that died, a pipe) is left alone and the next number is tried. NotRegular: every name
// is taken.
TFileResult CreateBeside(const std::string& path, TOpenFile& file, std::string& temporary) {
  constexpr int kTemporaryNames = 16;
  for (int i = 0; i < kTemporaryNames; ++i) {
    temporary = path + ".tmp" + (i == 0 ? std::string() : std::to_string(i));
    const TFileResult opened = file.Open(temporary, TOpenMode::CreateNew);
    if (opened != TFileResult::NotRegular) {
      return opened;
    }
  }
  return TFileResult::NotRegular;
}

void RemoveTemporary(const std::string& temporary) {
  std::error_code ignored;
  fs::remove(temporary, ignored);
}

}  // namespace

TFileResult ReplaceFileBytes(const std::string& path, const std::string& bytes,
                             const std::string& readableLike) {
  std::string temporary;
  TFileResult written = TFileResult::Failed;
  {
    TOpenFile file;
    const TFileResult made = CreateBeside(path, file, temporary);
    if (made != TFileResult::Ok) {
      return made;
    }
    // Narrowed while empty, so that no byte is ever readable by more users than the original's.
    const bool narrowed = readableLike.empty() || file.TakeAccessOf(temporary, readableLike);
    written =
        narrowed && file.WriteAll(bytes) && file.Close() ? TFileResult::Ok : TFileResult::Failed;
  }
  if (written == TFileResult::Ok && RenameFile(temporary, path)) {
    return TFileResult::Ok;
  }
  RemoveTemporary(temporary);
  return TFileResult::Failed;
}

namespace {

std::function<void(TRenewalStep)>& RenewalStep() {
  static std::function<void(TRenewalStep)> step;
  return step;
}

// A copy is called: the function may replace itself.
void Reached(TRenewalStep step) {
  if (const auto act = RenewalStep()) {
    act(step);
  }
}

// The claim on a name is the lock of a file beside it that is made once and stays: it exists
// before the name's own file does and keeps its identity while that file is replaced, so that
// taking it is the one step in which two copies starting together meet. It is only ever locked,
// never written or followed: whatever file lies under its name (a hard link of a backup too) is
// locked itself; a symbolic link (which a POSIX open cannot lock without following it), a folder,
// pipe or device there gives NotRegular. It is opened before it is made, since a shared folder
// with the sticky bit refuses to open another user's file with O_CREAT, though not to lock it;
// one that cannot be opened at all is another user's: Unreplaceable.
TLockResult Claim(const std::string& path, TOpenFile& claim) {
  TFileResult opened = claim.Open(path, TOpenMode::Inspect);
  if (opened == TFileResult::Failed) {
    return TLockResult::Unreplaceable;
  }
  if (opened == TFileResult::Missing) {
    opened = claim.Open(path, TOpenMode::Claim);
  }
  if (opened == TFileResult::NotRegular || (opened == TFileResult::Linked && !claim.IsOpen())) {
    return TLockResult::NotRegular;
  }
  if (opened != TFileResult::Ok && opened != TFileResult::Linked) {
    return TLockResult::Unavailable;
  }
  return claim.Lock();
}

}  // namespace

void SetRenewalStepForTests(std::function<void(TRenewalStep)> step) {
  RenewalStep() = std::move(step);
}

// The name is claimed first (Claim), so that of two copies starting together only one goes on:
// the other finds it held however the name looks (no file yet, a link, a stale log), and no step
// of the one that goes on is a check that the other could pass too. Where the file system has no
// locks the file is renewed all the same (Unavailable).
//
// The old file is opened (not followed, when a link lies there) only to see whether a copy of
// the program holds it; whatever it is, it is never written. A link is replaced like a file of
// its own, but one that is open (a file with other names: the log under a hard-link backup, and
// on Windows the reparse point itself) is tried for the lock all the same. A running copy holds
// that lock too, so that its file is never taken, not even by a copy that finds no claim of it (a
// claim file removed while it ran); nor is a file that is no longer under the name once its lock
// is had (moved meanwhile by whoever holds the name now).
TLockResult RenewLockedFile(const std::string& path, std::unique_ptr<TFileLock>& lock) {
  lock.reset();
  auto renewed = std::make_unique<TOpenFileLock>();
  const TLockResult claimed = Claim(path + ".lock", renewed->claim);
  if (claimed != TLockResult::Held && claimed != TLockResult::Unavailable) {
    return claimed;
  }
  Reached(TRenewalStep::Claimed);
  TOpenFile old;
  if (old.Open(path, TOpenMode::Inspect) == TFileResult::NotRegular) {
    return TLockResult::NotRegular;
  }
  Reached(TRenewalStep::OldFileOpened);
  if (old.IsOpen() && (old.Lock() == TLockResult::HeldElsewhere || !old.IsUnder(path))) {
    return TLockResult::HeldElsewhere;
  }
  std::string temporary;
  const TFileResult made = CreateBeside(path, renewed->file, temporary);
  if (made != TFileResult::Ok) {
    return made == TFileResult::NotRegular ? TLockResult::Unreplaceable : TLockResult::Unavailable;
  }
  const TLockResult locked = renewed->file.Lock();
  if (!kRenamesOverAnOpenFile) {
    static_cast<void>(old.Close());
  }
  Reached(TRenewalStep::Replacing);
  if (!RenameFile(temporary, path)) {
    renewed.reset();
    RemoveTemporary(temporary);
    return TLockResult::Unreplaceable;
  }
  if (locked != TLockResult::Held || claimed != TLockResult::Held) {
    return TLockResult::Unavailable;
  }
  lock = std::move(renewed);
  return TLockResult::Held;
}
