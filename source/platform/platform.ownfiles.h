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
