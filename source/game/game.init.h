#pragma once
// Start-up of the game layer: brings up the framework first, then registers the game's own
// classes, providers and globals in the required order. Called once by main().

void InitVornixGame();

// The program's end, after the settings are saved: the game's objects that hold listeners,
// widgets or pictures go first, then the framework's (ReleaseQuormFramework).
void ReleaseVornixGame();
