#pragma once
// OpenGL access for the platform layer only. GL_CHECK(call) runs the call and, in debug builds,
// reports any GL error with the call's text, file and line; in release builds it is the bare call.

#include <epoxy/gl.h>

void ReportGlError(GLenum error, const char* call, const char* file, int line);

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
