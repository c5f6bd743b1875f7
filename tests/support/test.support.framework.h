#pragma once
// One reset of the framework for tests (links the framework library).

// Puts the framework back as a test program has it before any set-up: no application, screens,
// layers, graphics manager or GUI manager (InitGUI makes it); fresh event, key, mouse, font and
// sound managers; an empty registry without loaders; no log, languages or tooltip fonts; the
// clock, the counters and both random sources at their start; and the platform's state
// (ResetPlatform). A fixture calls it first in SetUp and last in TearDown and sets up after it
// what its tests need (InitLogger, the loaders, a graphics size); the game's own state is the game
// fixtures' to reset, before it. The person generator is left as it is: it holds only its name
// tables, and InitPersonGenerator makes a fresh one.
void ResetFramework();
