#pragma once
// The age of the window's back buffer and the route a frame takes onto the window, for the
// OpenGL backend (platform layer only).

// For the current context, once it is made: whether and how the window system tells the age of
// the window's back buffer (and the test seam VORNIX_GL_BUFFER_AGE, see ForceGlBufferAge).
void FindBufferAgeQuery();
// Whether the window system tells the back buffer's age.
bool CanTellBufferAge();
// How many swaps ago the back buffer was the frame on screen (1: it holds the frame shown last);
// 0 where the window system does not say. Asked for every frame.
int BackBufferAge();
// Tests of the window's back buffer: from now on the age is `age` (-1: what the window system
// says); with an age other than 1 the backend also spoils the back buffer before it copies a
// frame into it, as a driver that does not keep it may leave it. VORNIX_GL_BUFFER_AGE in the
// environment sets it as well.
void ForceGlBufferAge(int age);
bool BufferAgeForced();
// Whether parts of the back buffer can be put on the window without a swap (whatever the rest of
// it holds), and doing so for one, in GL's window coordinates (from the bottom left). Tests of a
// window system without it: ForceGlNoSubBufferCopy, or VORNIX_GL_SUB_BUFFER=0.
bool CanCopySubBuffer();
void CopySubBuffer(int x, int y, int width, int height);
void ForceGlNoSubBufferCopy(bool none);

// How a frame drawn in the off-screen picture gets onto the window.
enum class TFrameRoute {
  Whole,       // all of the picture into the back buffer, and a swap
  BackBuffer,  // what changed into a back buffer that holds the frame shown last, and a swap
  SubBuffer,   // what changed straight onto the window, without a swap
};
// The route of a frame that changed in boxes only (`boxes`) or all over, from the age of the
// back buffer (BackBufferAge) and the swap interval that frame is shown with, both asked for
// that very frame; `subBuffer`: CanCopySubBuffer.
TFrameRoute ChooseFrameRoute(bool boxes, int age, int interval, bool subBuffer);
// The route the OpenGL backend took for the last frame it drew (for tests).
TFrameRoute LastFrameRoute();
void NoteFrameRoute(TFrameRoute route);
