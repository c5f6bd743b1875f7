#pragma once
// SDL start-up shared by the window and the input units (platform layer only).

#include <cstdint>

// Starts the SDL subsystems once; false when they cannot start.
bool InitSdlSubsystem(uint32_t flags);

// From now on a broken display connection ends the process with status 1 and one line on the
// standard error (X11 only; called once the video subsystem is up, after the library's own
// handler is set).
void HandleLostDisplay();
