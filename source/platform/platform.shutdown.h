#pragma once
// The end of the program's use of the platform.

// Stops the sound output, then destroys every graphics device. A device's or driver's own
// threads thus end in order while the program waits for them; left to the process's end they are
// cut off wherever they are (under Wine the Direct3D 9 program then now and then ended killed
// instead of with its status). SDL itself stays up until the process ends. Then nothing waits on
// the display or a device any more (a request to end needs no backstop), and the console gets its
// last queued lines. Call once, last, when nothing draws or plays any more.
void EndPlatform();
