#pragma once
// What sets this build apart from the others, for the few choices code above this layer makes by
// it (which renderer switches and audio engines exist) and the file names the build's own system
// calls expect. The choices themselves stay in portable code, so every build's tests cover them.

#include <string>

// True in the Windows build.
bool WindowsBuild();

// The path as the build's system writes it: the Windows build turns every "/" into "\"; other
// builds keep the path as it is.
std::string NativePath(const std::string& path);

// The path as a player reads it wherever the program shows one (log lines, messages): in the
// system's own spelling, by NativePath's rule. Folders the system names ("%APPDATA%", the working
// folder) come with its separator and the program joins names to them with "/", which Windows
// takes as well: what is shown must not mix the two. Only what is shown changes; files are
// opened by the path as it is.
std::string ShownPath(const std::string& path);
