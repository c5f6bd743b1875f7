#pragma once
// The Direct3D 2D drivers of the Windows build, for the renderer choice and fallback above this
// layer; other builds draw through OpenGL alone.

#include <memory>

class TDrawBackend;

// The driver for Direct3D `version` (11, 9 or 7); null where the machine cannot provide it, for
// any other version, and in every build but the Windows one.
std::shared_ptr<TDrawBackend> Direct3DDriver(int version);
