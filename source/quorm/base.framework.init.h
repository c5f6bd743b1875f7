#pragma once
// Start-up of the framework layer: registers its loaders and providers in the required order
// and creates its singletons. Called once by the program before anything else of the framework.

void InitQuormFramework();

// The program's end: drops the screens, the widgets, the fonts, the resources and the event
// listeners, in this order, while the managers they call and the window still exist. What static
// destruction meets afterwards holds nothing that calls out. The loop must not run again.
void ReleaseQuormFramework();
