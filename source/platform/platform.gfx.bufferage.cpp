// The age of the window's back buffer, as GLX_EXT_buffer_age or EGL_EXT_buffer_age tell it
// through libepoxy: the number of swaps since the back buffer was the frame on screen, 1 for a
// back buffer that holds the frame shown last, 0 for one whose contents are undefined. A copying
// swap keeps the frame; a flipping one (usual for a full-screen window on a hardware driver, or
// when a compositor unredirects the window) leaves the frame before last, and the two may change
// with the swap interval or the window's mode, so the age is asked for every frame. Where no age
// is told, GLX_MESA_copy_sub_buffer (software renderers have it) copies parts of the back buffer
// to the window without a swap, whatever the rest of the back buffer holds. Kept apart from the
// OpenGL backend: Xlib's headers define names such as None and Bool as macros.

#include <cstdlib>
#include <string>

#include "platform/platform.gfx.bufferage.h"

#ifndef _WIN32
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

namespace {

enum class TAgeQuery { Unknown, Glx, Egl, Nothing };
TAgeQuery gQuery = TAgeQuery::Unknown;
int gForcedAge = -1;
TFrameRoute gLastRoute = TFrameRoute::Whole;
bool gSubBuffer = false, gNoSubBuffer = false;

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
  if (const char* subBuffer = std::getenv("VORNIX_GL_SUB_BUFFER")) {
    gNoSubBuffer = std::string(subBuffer) == "0";
  }
#ifdef _WIN32
  // WGL has no such query.
  gQuery = TAgeQuery::Nothing;
#else
  gQuery = FindQuery();
  Display* display = gQuery == TAgeQuery::Egl ? nullptr : glXGetCurrentDisplay();
  gSubBuffer = display && epoxy_has_glx(display) &&
               epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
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

void ForceGlNoSubBufferCopy(bool none) {
  gNoSubBuffer = none;
}

bool CanCopySubBuffer() {
  return gSubBuffer && !gNoSubBuffer;
}

void CopySubBuffer(int x, int y, int width, int height) {
#ifndef _WIN32
  glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
#else
  (void)x, (void)y, (void)width, (void)height;
#endif
}

TFrameRoute ChooseFrameRoute(bool boxes, int age, int interval, bool subBuffer) {
  if (!boxes) {
    return TFrameRoute::Whole;
  }
  if (age == 1) {
    return TFrameRoute::BackBuffer;
  }
  // A copy without a swap waits for no vertical blank: with an interval it would tear.
  return subBuffer && interval == 0 ? TFrameRoute::SubBuffer : TFrameRoute::Whole;
}

TFrameRoute LastFrameRoute() {
  return gLastRoute;
}

void NoteFrameRoute(TFrameRoute route) {
  gLastRoute = route;
}
