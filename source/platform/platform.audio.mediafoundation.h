#pragma once
// Windows: RtAudio's WASAPI output passes every buffer through Media Foundation's resampler, and
// some Windows editions come without Media Foundation (the N editions until the Media Feature Pack
// is installed). The few Media Foundation functions RtAudio calls are bound at run time in place
// of MFPlat.dll's import library, so the program starts there too; WASAPI is then left out and
// the other engines play.

#include <string>

// What WASAPI output lacks here: "" where Media Foundation is there and makes its resampler
// (always in builds without WASAPI), else the missing part as a player's log should name it.
std::string WasapiResamplerMissing();
