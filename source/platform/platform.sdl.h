#pragma once
// SDL start-up shared by the window and the input units (platform layer only).

#include <cstdint>

struct SDL_Window;

// Starts the SDL subsystems once; false when they cannot start.
bool InitSdlSubsystem(uint32_t flags);

// From now on a broken display connection ends the process with status 1 and one line on the
// standard error, and an X request that fails (a window another client destroyed) ends nothing
// (X11 only; called once the video subsystem is up, after the library's own handlers are set).
void HandleLostDisplay();
// Whether an X request met that window as destroyed by another client (X11 only).
bool WindowDestroyedFromOutside(SDL_Window* window);
