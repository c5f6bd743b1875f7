#pragma once
// File services in the platform's terms: file types as numbers, whole-file text, folder listing.
// Paths are relative to the working folder or absolute, with "/" as separator. Failures give
// 0, false, -1 or empty results; nothing throws.
//
// Nothing here can block: files are opened without waiting (a named pipe with nobody at the
// other end, a device) and used only when they turn out to be regular files. Reading and
// writing therefore never hang on whatever a user or another program left under a file's name.

#include <cstddef>
#include <functional>
#include <memory>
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
// One spelling per file, so that two names of one file give the same text (`a/./b.ttf`,
// `a/../a/b.ttf`, a link to it): the absolute path with links, "." and ".." resolved as far as
// the path exists; the path as given when it cannot be resolved.
std::string FileIdentity(const std::string& path);
// Bytes of a file; -1 when it is not a file.
long long FileSize(const std::string& path);
// One folder (its parent must exist); true when it exists afterwards.
bool CreateDir(const std::string& path);
// Removes a file (not a folder). Not named DeleteFile: windows.h defines that as a macro.
bool RemoveFile(const std::string& path);
// The working folder in the system's own notation (for showing to a person); empty when unknown.
std::string CurrentDir();
// Moves a file to another name, replacing a file there; false on failure.
bool RenameFile(const std::string& from, const std::string& to);
// Names of the entries of a folder, without "." and "..", in ascending order.
std::vector<std::string> ReadDir(const std::string& path);

enum class TFileResult {
  Ok,
  Missing,     // nothing under that name (or its folder is missing)
  NotRegular,  // a folder, pipe, device or socket lies there
  Linked,      // a link lies there (IsLink), which a writer leaves alone; readers follow links
  TooLarge,    // more bytes than the reader allows
  Failed,      // no permission, disk full, read or write error
};

// The one way a file's bytes are read: the file is opened once without waiting, its descriptor
// must be a regular file (NotRegular for a pipe, device, socket or folder), and at most `limit`
// bytes are taken. The limit holds on the bytes actually read, whatever size the system states
// (a file under /proc states 0 and may never end): one byte more gives TooLarge, with `bytes`
// left empty, as on every failure. The work is bounded by the limit, so a caller on the main
// thread returns to its events (and a close request) soon, whatever lies under the name.
TFileResult ReadFileLimited(const std::string& path, std::string& bytes, std::size_t limit);
// The file's bytes, whatever its size; false when it cannot be read.
bool LoadText(const std::string& path, std::string& text);

// The program writes into, or locks, an existing file only when it is a regular file of its own.
// This is the one rule for what is not: a link lies under a name when it is a symbolic link (a
// reparse point on Windows) or a regular file with more than one name (a hard link). Through a
// link the bytes would land in a file somewhere else, the player's or another user's (links come
// with an archive unpacked over the game's folder, or from another user of a shared install).
// WriteFileBytes and AppendFileBytes refuse a link (Linked) and change nothing of it;
// ReplaceFileBytes and RenewLockedFile put a new file in its place. `symbolic` and `names` are
// what the system states when the name is opened without following a link: on POSIX that open
// stops at a symbolic link, on Windows it opens the reparse point itself, which says what it is;
// `names` counts the names of the regular file opened (0 when none was opened, or when it was
// removed meanwhile and is no one else's).
[[nodiscard]] bool IsLink(bool symbolic, unsigned long long names);

// Replaces the contents of a regular file of the program's own (above), creating it when missing.
TFileResult WriteFileBytes(const std::string& path, const std::string& bytes);
// Appends to a regular file of the program's own (above), creating it when missing.
TFileResult AppendFileBytes(const std::string& path, const std::string& bytes);
// Writes a complete new file beside the target (a name that was free, made anew) and renames it
// over the target, so that the old file survives any failure on the way. A link under the
// target's name is replaced, never written through. With `readableLike`, the new file may be read
// by no more users than that file (a copy of it): on POSIX it takes that file's permission bits
// (0600 when they cannot be had), on Windows its access list; Failed when that cannot be given
// (on Windows also when that file's cannot be had), and then nothing new is left. Without it, a new
// file as the system makes them.
TFileResult ReplaceFileBytes(const std::string& path, const std::string& bytes,
                             const std::string& readableLike = std::string());
// WriteFileBytes as a yes or no.
bool SaveText(const std::string& path, const std::string& text);

// An exclusive hold on a file's name shared by every copy of the program (an advisory lock on
// the file, which is created when missing). Held until the object dies or the program ends.
class TFileLock {
 public:
  virtual ~TFileLock() = default;
};
enum class TLockResult { Held, HeldElsewhere, NotRegular, Unreplaceable, Unavailable };
// Makes the file under the name anew, empty and locked without waiting: a new file written
// beside the name and renamed over it, so that a link under the name (IsLink: a symbolic link, or
// a file with other names, as a hard-link backup leaves) is replaced and what it leads to keeps
// every byte; a file with other names is still tried for a copy's lock first. The name is claimed
// first, with the lock of a file beside it ("name.lock", made once and left in place, never
// written), which the hold keeps too: of copies that start at once, whatever lies under the
// name, exactly one gets Held. HeldElsewhere: another copy of the program holds the name.
// NotRegular: a folder, pipe or device lies there (or under "name.lock", or a symbolic link
// does). Unreplaceable: the name cannot be taken over (another user's file, or "name.lock"
// that another user keeps from being read, in a shared folder with the sticky bit; on Windows a
// file that another program holds open). Nothing under the
// name changes in these three cases. Unavailable: no new file can be made beside the name (a
// missing folder, no permission), or the new file lies under the name but the file system has
// no locks.
TLockResult RenewLockedFile(const std::string& path, std::unique_ptr<TFileLock>& lock);
// The steps of RenewLockedFile between which another copy of the program may act: the name
// claimed, the old file under it opened (not yet locked), the new file made and about to be
// renamed over it.
enum class TRenewalStep { Claimed, OldFileOpened, Replacing };
// Test seam: `step` is called at each step of every renewal (nothing when empty).
void SetRenewalStepForTests(std::function<void(TRenewalStep)> step);
