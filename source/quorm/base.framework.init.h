#pragma once
// Start-up of the framework layer: registers its loaders and providers in the required order
// and creates its singletons. Called once by the program before anything else of the framework.

void InitQuormFramework();
