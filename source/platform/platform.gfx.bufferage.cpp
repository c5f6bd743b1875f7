// The age of the window's back buffer, as GLX_EXT_buffer_age or EGL_EXT_buffer_age tell it
// through libepoxy: the number of swaps since the back buffer was the frame on screen, 1 for a
// back buffer that holds the frame shown last, 0 for one whose contents are undefined. A copying
// swap keeps the frame; a flipping one (usual for a full-screen window on a hardware driver, or
// when a compositor unredirects the window) leaves the frame before last, and the two may change
// with the swap interval or the window's mode, so the age is asked for every frame. Kept apart
// from the OpenGL backend: Xlib's headers define names such as None and Bool as macros.

#include <cstdlib>
#include <string>

#include "platform/platform.gl.h"

#ifndef _WIN32
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

namespace {

enum class TAgeQuery { Unknown, Glx, Egl, Nothing };
TAgeQuery gQuery = TAgeQuery::Unknown;
int gForcedAge = -1;

#ifndef _WIN32
// The window system the current context belongs to, where it can tell the buffer age.
TAgeQuery FindQuery() {
  if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
    return epoxy_has_egl_extension(eglGetCurrentDisplay(), "EGL_EXT_buffer_age")
               ? TAgeQuery::Egl
               : TAgeQuery::Nothing;
  }
  Display* display = glXGetCurrentDisplay();
  if (display && epoxy_has_glx(display) &&
      epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_buffer_age")) {
    return TAgeQuery::Glx;
  }
  return TAgeQuery::Nothing;
}
#endif

}  // namespace

void FindBufferAgeQuery() {
  if (const char* forced = std::getenv("VORNIX_GL_BUFFER_AGE")) {
    gForcedAge = std::atoi(forced);
  }
#ifdef _WIN32
  // WGL has no such query.
  gQuery = TAgeQuery::Nothing;
#else
  gQuery = FindQuery();
#endif
}

bool BufferAgeForced() {
  return gForcedAge >= 0;
}

int BackBufferAge() {
  if (gForcedAge >= 0) {
    return gForcedAge;
  }
#ifndef _WIN32
  if (gQuery == TAgeQuery::Glx) {
    unsigned int age = 0;
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_BACK_BUFFER_AGE_EXT,
                     &age);
    return static_cast<int>(age);
  }
  if (gQuery == TAgeQuery::Egl) {
    EGLint age = 0;
    return eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW),
                           EGL_BUFFER_AGE_EXT, &age)
               ? static_cast<int>(age)
               : 0;
  }
#endif
  return 0;
}

bool CanTellBufferAge() {
  return gQuery == TAgeQuery::Glx || gQuery == TAgeQuery::Egl;
}

void ForceGlBufferAge(int age) {
  gForcedAge = age;
}
