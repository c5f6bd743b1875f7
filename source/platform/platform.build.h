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
