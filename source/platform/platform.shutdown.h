#pragma once
// The end of the program's use of the platform.

// Stops the sound output, then destroys every graphics device. A device's or driver's own
// threads thus end in order while the program waits for them; left to the process's end they are
// cut off wherever they are (under Wine the Direct3D 9 program then now and then ended killed
// instead of with its status). SDL itself stays up until the process ends. Then nothing waits on
// the display or a device any more (a request to end needs no backstop), and the console gets its
// last queued lines. Call once, last, when nothing draws or plays any more.
void EndPlatform();

// The program's last step, after everything is written and closed: flushes the C streams, then on
// Windows ends the process at once with `status` (TerminateProcess on itself), without the C
// library's exit: under Wine that exit runs the teardown of every Unix library Wine loaded
// (Mesa's driver with LLVM, X11, ...) after Wine's server has seen the last thread go, and the
// server kills a process whose Unix side is still there about half a second later, which a busy
// machine reached.
// By then nothing of the program's own needs ending: files are written as they go. Elsewhere it
// ends nothing and gives back `status`, for main to return.
int EndProcessOrReturn(int status);
