#pragma once

#include <functional>
#include <string>

// Where the program keeps the files it writes itself (its log, its settings, its screenshots).
// Normally the working folder, the game's own folder. When that folder cannot be written to (a
// game installed read-only, or unpacked under Program Files and started as a normal user), they
// go to the user's data folder instead: Linux "$XDG_DATA_HOME/vornix" (an absolute
// XDG_DATA_HOME only), else "$HOME/.local/share/vornix"; Windows "%APPDATA%/Vornix".
// ChooseOwnFilesFolder decides once at start (main() calls it before the log opens) and makes the
// user's folder as needed; without the call the working folder is used (as in tests).
void ChooseOwnFilesFolder();
// Empty for the working folder, else the user's data folder (no trailing "/").
const std::string& OwnFilesFolder();
// `name` in the folder of the program's own files (`name` itself for the working folder).
std::string OwnFilePath(const std::string& name);
// Where and why, for the first lines of the log; empty when the working folder is used.
const std::string& OwnFilesNote();
// The user's data folder for the program by the platform's rule above, from the environment
// that `environment` reads (nullptr for an unset variable); empty when none can be named.
std::string UserDataFolder(const std::function<const char*(const char*)>& environment);

// Whether what lies under a name is the player's own to act on: to write through a link there, to
// read a file there in order to keep a copy of it, or to copy what a link there leads to. Where
// another user may have put it there (a link they made to the player's private key, in a game's
// folder shared with them), acting on it would hand them what they could not read themselves, or
// change a file that is not the game's. Careful tools decide as ExamineOwnership does.
enum class TOwnership {
  Missing,   // nothing lies under the name, not even a link
  Own,       // see ExamineOwnership
  Dangling,  // a link of the player's own (as for Own) that leads to nothing, or a loop of links
  NotOwn,    // anything else; `why` says what was found
};
struct TOwnedFile {
  TOwnership ownership = TOwnership::Missing;
  // A symbolic link (on Windows a reparse point) lies under the name.
  bool link = false;
  // Where the link leads: as FileIdentity spells it for Own; else the absolute path that the last
  // link examined names (on Windows empty: not known). Empty without a link.
  std::string target;
  // For NotOwn: the file, link or folder that is not the player's and why, as a log says it.
  std::string why;
};
// Own: the name and every link on the way to the file it leads to belong to the user the program
// runs as, and so does that file. On POSIX, moreover, every folder that holds one of them, and
// every folder around those, belongs to that user or to root and may be written by no other user:
// not by its group (unless that is the user's private group, of the user's name, with no other
// member), not by everybody (unless the folder has the sticky bit, as /tmp has, where only an
// entry's owner may rename or remove it). On Windows the owners of the reparse point under the
// name and of the file at the end of its chain (the system follows the chain in one open) are
// compared with the process token's user (or the owner it gives new files, the administrators for
// an elevated program); the folders are not examined.
TOwnedFile ExamineOwnership(const std::string& path);
