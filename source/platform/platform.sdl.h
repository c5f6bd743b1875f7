#pragma once
// SDL start-up shared by the window and the input units (platform layer only).

#include <cstdint>

// Starts the SDL subsystems once; false when they cannot start.
bool InitSdlSubsystem(uint32_t flags);
