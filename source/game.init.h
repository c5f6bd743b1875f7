#pragma once
// Start-up of the game layer: brings up the framework first, then registers the game's own
// classes, providers and globals in the required order. Called once by main().

void InitVornixGame();
