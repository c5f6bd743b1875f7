#pragma once
// OpenGL access for the platform layer only. GL_CHECK(call) runs the call and, in debug builds,
// reports any GL error with the call's text, file and line; in release builds it is the bare call.

#include <epoxy/gl.h>

void ReportGlError(GLenum error, const char* call, const char* file, int line);

// For the current context, once it is made: whether and how the window system tells the age of
// the window's back buffer (and the test seam VORNIX_GL_BUFFER_AGE, see ForceGlBufferAge).
void FindBufferAgeQuery();
// Whether the window system tells the back buffer's age.
bool CanTellBufferAge();
// How many swaps ago the back buffer was the frame on screen (1: it holds the frame shown last);
// 0 where the window system does not say. Asked for every frame.
int BackBufferAge();
// Tests of the window's back buffer: from now on the age is `age` (-1: what the window system
// says); with an age other than 1 the backend also spoils the back buffer after each swap, as a
// driver that does not keep it may. VORNIX_GL_BUFFER_AGE in the environment sets it as well.
void ForceGlBufferAge(int age);
bool BufferAgeForced();
// Whether parts of the back buffer can be put on the window without a swap (whatever the rest of
// it holds), and doing so for one, in GL's window coordinates (from the bottom left). Tests of a
// window system without it: ForceGlNoSubBufferCopy, or VORNIX_GL_SUB_BUFFER=0.
bool CanCopySubBuffer();
void CopySubBuffer(int x, int y, int width, int height);
void ForceGlNoSubBufferCopy(bool none);

#ifdef NDEBUG
#define GL_CHECK(call) call
#else
#define GL_CHECK(call)                                             \
  do {                                                             \
    call;                                                          \
    for (GLenum glError; (glError = glGetError()) != GL_NO_ERROR;) \
      ReportGlError(glError, #call, __FILE__, __LINE__);           \
  } while (0)
#endif
