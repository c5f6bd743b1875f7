// The OpenGL 3.3 core backend: one SDL window with one GL context for the whole program, one
// shader program, one vertex buffer into which all drawing is batched as quads, and one static
// index buffer that turns every four vertices into two triangles.
//
// The picture of the last frame stays readable after the flip (screenshots read what was shown).
// Where the window system does not tell the back buffer's age but the window keeps its back
// buffer's pixels across a swap, as software renderers under X do, frames are drawn straight into
// the back buffer, and only the boxes that changed go onto the window where they can go without a
// swap: no pass is added to what a plain OpenGL program draws; a grab draws the frame again into
// the off-screen picture below and reads it there (the window's own buffers change size whenever
// another program sizes the window, see ReadPixels). Elsewhere
// frames are drawn into an off-screen picture of the window's size, which is copied into the
// window's back buffer before each swap: only the boxes that changed where the window system says
// for that frame that the back buffer holds the frame shown last (its buffer age is 1), else all
// of it. So a driver that flips its buffers, or keeps nothing of them, never shows a stale pixel.
// Which of the two holds is tried out whenever the window is opened at a new size or mode; frames
// go straight into the window only while its buffers have the picture's size.
//
// A frame is kept as a list of steps (clears, and batches of quads on one texture in one blend
// mode and clip rectangle, see TFrameRecord) with all its vertices, and drawn only when something
// needs the pixels (a grab, a texture upload, another target, the flip): one vertex upload, one
// draw call a batch. The record compares it with the frame shown last: where only some quads
// differ, only their bounds are drawn again, and only their own boxes are scaled onto the window
// (figures walking far apart have bounds of much of the picture); a frame with no such quad draws
// and swaps nothing, and the window keeps showing its picture. An idle screen thus costs next to
// nothing, and a few walking figures little more.
//
// A frame drawn at a size other than the window's (a virtual resolution, see the drawing layer)
// goes into a picture of its own size; showing or grabbing it scales it once onto the window's
// picture above, with a box filter: each window pixel averages the frame's pixels under it. One
// bilinear sample in the middle of a window pixel does exactly that for up to twice smaller;
// smaller still takes a grid of such samples across the pixel.
//
// Closing the graphics only hides the window; opening again resizes it. The context, and with it
// every texture, outlives any number of reopenings, until the program's end destroys it.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.gfx.bufferage.h"
#include "platform/platform.gfx.gl.h"
#include "platform/platform.gfx.window.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"

void ReportGlError(GLenum error, const char* call, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "GL error 0x%04X in %s (%s:%d)", error, call, file, line);
  Print(text);
}

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 color;
uniform vec2 pixelToClip;
out vec2 uv;
out vec4 tint;
void main() {
  gl_Position = vec4(position.x * pixelToClip.x - 1.0, 1.0 - position.y * pixelToClip.y, 0.0, 1.0);
  uv = texCoord;
  tint = color;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 tint;
uniform sampler2D picture;
out vec4 fragColor;
void main() {
  fragColor = texture(picture, uv) * tint;
}
)";

// 0 and the driver's compiler log in `error` when the shader does not compile.
GLuint CompileShader(GLenum type, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(type);
  GL_CHECK(glShaderSource(shader, 1, &source, nullptr));
  GL_CHECK(glCompileShader(shader));
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compilation failed: ") + log;
    Print(std::string("Shader compilation failed: ") + log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Scales the frame onto the window: `taps` bilinear samples across, and down, one window pixel,
// whose size in texture units is `footprint`. Where a pixel samples follows from its own place,
// not from the corners of the quad drawn: a box composed again then samples exactly where the
// whole picture did. Interpolated across quads of other corners the same place comes out a few
// bits apart, and a software renderer's filter, which keeps few bits of a sample's weights, turns
// that into pixels 1 apart at edges.
const char* const kScaleFragmentShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec2 footprint;
uniform ivec2 taps;
out vec4 fragColor;
void main() {
  vec2 uv = gl_FragCoord.xy * footprint;
  vec4 sum = vec4(0.0);
  for (int j = 0; j < taps.y; ++j) {
    for (int i = 0; i < taps.x; ++i) {
      sum += texture(picture, uv + ((vec2(i, j) + 0.5) / vec2(taps) - 0.5) * footprint);
    }
  }
  fragColor = sum / float(taps.x * taps.y);
}
)";

// The same with one sample a window pixel: software renderers draw that many times faster than
// the general program with its loop.
const char* const kOneTapFragmentShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec2 footprint;
out vec4 fragColor;
void main() {
  fragColor = texture(picture, gl_FragCoord.xy * footprint);
}
)";

// 0 and the driver's log in `error` when the program does not build.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
  const GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
  if (!vs || !fs) {
    if (vs) {
      glDeleteShader(vs);
    }
    return 0;
  }
  const GLuint program = glCreateProgram();
  GL_CHECK(glAttachShader(program, vs));
  GL_CHECK(glAttachShader(program, fs));
  GL_CHECK(glLinkProgram(program));
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader linking failed: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// A string of the context (GL_VERSION, GL_RENDERER), or "?" where it has none.
std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "?";
}

// The bound framebuffer's completeness, as the driver reports it.
std::string FramebufferStatus() {
  char text[64];
  std::snprintf(text, sizeof text, "framebuffer status 0x%04X",
                glCheckFramebufferStatus(GL_FRAMEBUFFER));
  return text;
}

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The box around a quad's corners, in `box`; false when a coordinate is not a number.
struct TQuadBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool QuadBox(const TVertex* quad, TQuadBox& box) {
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(quad[k].x) || !std::isfinite(quad[k].y)) {
      return false;
    }
  }
  box = {quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (int k = 1; k < 4; ++k) {
    box.x0 = std::min(box.x0, quad[k].x), box.x1 = std::max(box.x1, quad[k].x);
    box.y0 = std::min(box.y0, quad[k].y), box.y1 = std::max(box.y1, quad[k].y);
  }
  return true;
}

// A program that scales the frame onto a picture with one sample a pixel, one that takes a grid
// of them, and where their uniforms are.
struct TScaler {
  GLuint oneTap = 0, scale = 0;
  GLint oneTapPixelToClip = -1, oneTapFootprint = -1;
  GLint scalePixelToClip = -1, scaleFootprint = -1, scaleTaps = -1;
};

class TOpenGLBackend final : public TWindowBackend {
 public:
  TOpenGLBackend() { KeepRecord(&_frame); }
  ~TOpenGLBackend() override {
    // The context goes with the program; GL objects need no deletion at exit.
  }

  bool Open(int width, int height, int depth, int hertz, int) override {
    ForgetFailure();
    if (!InitSdlSubsystem(SDL_INIT_VIDEO)) {
      return Failed("SDL_InitSubSystem(SDL_INIT_VIDEO)");
    }
    if (!VideoReady()) {
      const char* driver = SDL_GetCurrentVideoDriver();
      return Failed("SDL's video",
                    std::string("the driver \"") + (driver ? driver : "") + "\" shows no window");
    }
    const bool fullscreen = depth > 0;
    if (!_window && !CreateWindowAndContext(width, height, fullscreen)) {
      return false;
    }
    ShowWindowAt(width, height, fullscreen, hertz);
    // On HiDPI screens the drawable has more pixels than the window has points.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > ww) {
      _width = static_cast<int>(static_cast<int64_t>(_width) * dw / ww);
      _height = static_cast<int>(static_cast<int64_t>(_height) * dh / wh);
    }
    _frame.Opened(_width, _height);
    if (!PrepareTarget(fullscreen)) {
      return Failed("the off-screen picture", FramebufferStatus());
    }
    // A new opening draws in window pixels until a frame size is asked for.
    _scaled = false;
    _shownSinceOpening = false;
    BindDrawTarget();
    return true;
  }

  int MaxTextureSize() override { return _maxTextureSize; }

  int DesktopWidth() override {
    SDL_DisplayMode mode{};
    return VideoReady() && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
  }

  int DesktopHeight() override {
    SDL_DisplayMode mode{};
    return VideoReady() && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
  }

  void Flip(int sync) override {
    if (!_open) {
      return;
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    FollowWindowBuffers(dw, dh);
    const TFrameVerdict verdict = _frame.Compare(_drawWidth, _drawHeight, _scaled);
    if (verdict.kind == TFrameVerdict::TKind::Same) {
      KeepFrameShown(verdict, sync);
      return;
    }
    DrawFrame(verdict);
    const int interval = ApplySwapInterval(sync);
    const bool boxes = verdict.kind == TFrameVerdict::TKind::Boxes && WindowTakesPictureAsDrawn();
    if (_direct) {
      PresentStraight(verdict, boxes, interval, dw, dh);
    } else {
      PresentFromOffscreen(verdict, boxes, interval, dw, dh);
    }
    FrameShown(sync);
    KeepWhatTheFrameGoesOver();
    _frame.Finish(verdict);
    _drawn = 0;
    BindDrawTarget();
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
  }

  bool SetFrameSize(int width, int height) override {
    if (const std::optional<bool> settled = SettledFrameSize(width, height)) {
      return *settled;
    }
    const bool scaled = width != _width || height != _height;
    if (scaled && (width > _maxTextureSize || height > _maxTextureSize)) {
      return false;
    }
    Flush();
    if (scaled && (width != _frameWidth || height != _frameHeight) && !MakeFrame(width, height)) {
      BindDrawTarget();
      return false;
    }
    _scaled = scaled;
    _composed = false;
    // The frame shown was drawn in other units.
    _shownSinceOpening = false;
    _frame.Resized();
    BindDrawTarget();
    return true;
  }

  void Clear(int red, int green, int blue, const TPixelRect& clip) override {
    if (!_open) {
      return;
    }
    _frame.Clear(static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                     static_cast<uint32_t>(blue & 0xFF) << 16,
                 clip);
  }

  void Draw(int blend, const TPixelRect& clip, const TImage* image, int frame,
            const TVertex* corners, size_t quads) override {
    if (!_open) {
      return;
    }
    GLuint texture = _white;
    if (image) {
      // Uploaded and unchanged, as nearly always: no call.
      const auto& slot = image->textures[static_cast<size_t>(frame)];
      texture = slot.id != 0 && !slot.dirty ? slot.id : UploadTexture(*image, frame);
    }
    _frame.Draw(blend, clip, texture, corners, quads);
  }

 private:
  // Reads the off-screen picture, never the window's own buffers: another program may size the
  // window at any moment, and the driver takes the new size, with buffers made anew, whenever it
  // next asks the window system, which can be in the middle of a read. Mesa's software renderer
  // then read a rectangle of the size it had before past the end of its new, smaller buffer, and
  // even where a read comes out whole, buffers made anew hold nothing of the frame. A frame drawn
  // straight into the window is drawn again for the grab into the off-screen picture, whose size
  // is the program's own.
  bool ReadPixels(const TPixelRect& rect, TPixmap& pixmap) override {
    if (_direct && !DrawPictureForGrab()) {
      return false;
    }
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    std::vector<uint8_t> rows(rowBytes * rect.height);
    GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer));
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_CHECK(glReadPixels(rect.x, _height - rect.y - rect.height, rect.width, rect.height, GL_RGBA,
                          GL_UNSIGNED_BYTE, rows.data()));
    // GL rows run bottom-up.
    for (int y = 0; y < rect.height; ++y) {
      std::memcpy(pixmap.PixelPtr(0, y),
                  rows.data() + static_cast<size_t>(rect.height - 1 - y) * rowBytes, rowBytes);
    }
    return true;
  }

  // The picture of the window's size as a grab reads it, drawn into the off-screen picture while
  // frames go straight into the window: a scaled frame scaled into it, a frame of the window's
  // size drawn over the frame shown (as one drawn straight goes over it), over black where the
  // opening has shown none yet. False when the off-screen picture cannot be made.
  bool DrawPictureForGrab() {
    if ((_offscreenWidth != _width || _offscreenHeight != _height) && !MakeOffscreenPicture()) {
      BindDrawTarget();
      return false;
    }
    // What a grab draws is no part of the frame's draw calls.
    const int drawCalls = _drawCalls;
    if (_scaled) {
      // Linked on the first grab that needs them (see TScaler).
      if (_grabScaler.scale == 0 && !LinkScaler(_grabScaler)) {
        BindDrawTarget();
        return false;
      }
      ComposeInto(_framebuffer, _grabScaler);
    } else {
      GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer));
      GL_CHECK(glViewport(0, 0, _width, _height));
      GL_CHECK(glDisable(GL_SCISSOR_TEST));
      GL_CHECK(glClearColor(0, 0, 0, 1));
      GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
      GL_CHECK(glEnable(GL_SCISSOR_TEST));
      _appliedClip = TPixelRect{-1, -1, -1, -1};
      if (_shownSinceOpening) {
        for (const TKeptFrame& under : _underShown) {
          DrawWhole(under.steps, under.vertices);
        }
        DrawWhole(_frame.ShownSteps(), _frame.ShownVertices());
      }
      DrawWhole(_frame.Steps(), _frame.Vertices());
    }
    _drawCalls = drawCalls;
    BindDrawTarget();
    return true;
  }

  // A frame drawn straight into the window goes over what the window showed: where it does not
  // clear all of the picture first, the frame shown so far stays under it for a grab to draw
  // (only while frames go straight into the window; a few frames at most, the oldest dropped).
  void KeepWhatTheFrameGoesOver() {
    const std::vector<TFrameStep>& steps = _frame.Steps();
    const bool clearsAll = std::any_of(steps.begin(), steps.end(), [&](const TFrameStep& step) {
      return step.clear && SameRect(Intersection(step.clip, {0, 0, _width, _height}),
                                    TPixelRect{0, 0, _width, _height});
    });
    if (!_direct || _scaled || !_shownSinceOpening || clearsAll) {
      _underShown.clear();
    } else {
      if (_underShown.size() == kMostFramesKept) {
        _underShown.erase(_underShown.begin());
      }
      TKeptFrame& kept = _underShown.emplace_back();
      kept.steps = _frame.ShownSteps();
      kept.vertices.Append(_frame.ShownVertices().data(), _frame.ShownVertices().size());
    }
    _shownSinceOpening = true;
  }

  // Draws every step of a frame into the bound picture of the window's size.
  void DrawWhole(const std::vector<TFrameStep>& steps, const TVertexStore& vertices) {
    size_t mostQuads = 0;
    for (const TFrameStep& step : steps) {
      mostQuads = std::max(mostQuads, step.quads);
    }
    if (mostQuads > 0) {
      EnsureQuadIndices(mostQuads);
      UploadVertices(vertices.data(), vertices.size());
    }
    for (const TFrameStep& step : steps) {
      // The texture of an image that died in the frame shown went at its flip.
      if (step.clear || glIsTexture(static_cast<GLuint>(step.texture))) {
        DrawStep(step, step.clip, step.first, step.quads);
      }
    }
  }

  // Without a display SDL falls back to drivers that show nothing ("offscreen", "dummy"); the
  // program would then run unseen. That counts as no window.
  bool VideoReady() {
    if (!InitSdlSubsystem(SDL_INIT_VIDEO)) {
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) != "offscreen" && std::string(driver) != "dummy";
  }

  bool CreateWindowAndContext(int width, int height, bool fullscreen) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Never a 16-bit framebuffer, whatever depth was asked for.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    if (!MakeWindow(width, height, fullscreen, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI)) {
      return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
      Failed("SDL_GL_CreateContext (OpenGL 3.3 core)");
    } else if (std::string error; !CreateGlObjects(error)) {
      Failed("OpenGL " + GlString(GL_VERSION) + " on " + GlString(GL_RENDERER), error);
    }
    if (!OpenFailure().empty()) {
      if (_context) {
        SDL_GL_DeleteContext(_context);
      }
      SDL_DestroyWindow(_window);
      _context = nullptr;
      _window = nullptr;
      return false;
    }
    SDL_GL_SetSwapInterval(0);
    _swapInterval = 0;
    FindBufferAgeQuery();
    SDL_StartTextInput();
    return true;
  }

  // False, and the driver's account in `error`, when the shaders do not build.
  bool CreateGlObjects(std::string& error) {
    _program = LinkProgram(kVertexShader, kFragmentShader, error);
    if (!_program || !LinkScaler(_scaler, error)) {
      return false;
    }
    GL_CHECK(glUseProgram(_program));
    _pixelToClip = glGetUniformLocation(_program, "pixelToClip");
    GL_CHECK(glUniform1i(glGetUniformLocation(_program, "picture"), 0));

    GL_CHECK(glGenVertexArrays(1, &_vao));
    GL_CHECK(glBindVertexArray(_vao));
    // GL takes attribute offsets into the bound buffer as pointers.
    // NOLINTBEGIN(performance-no-int-to-ptr)
    GL_CHECK(glGenBuffers(1, &_vbo));
    GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, _vbo));
    // The vertex array keeps this binding: every draw uses the shared quad indices.
    GL_CHECK(glGenBuffers(1, &_indices));
    GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices));
    GL_CHECK(glEnableVertexAttribArray(0));
    GL_CHECK(glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex),
                                   reinterpret_cast<void*>(offsetof(TVertex, x))));
    GL_CHECK(glEnableVertexAttribArray(1));
    GL_CHECK(glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex),
                                   reinterpret_cast<void*>(offsetof(TVertex, u))));
    GL_CHECK(glEnableVertexAttribArray(2));
    GL_CHECK(glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TVertex),
                                   reinterpret_cast<void*>(offsetof(TVertex, rgba))));
    // NOLINTEND(performance-no-int-to-ptr)

    // Plain colour draws sample one white texel, so that one shader serves everything.
    const uint32_t white = 0xFFFFFFFFu;
    GL_CHECK(glGenTextures(1, &_white));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, _white));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));

    GL_CHECK(glGenFramebuffers(1, &_framebuffer));
    GL_CHECK(glGenTextures(1, &_target));
    GL_CHECK(glGenFramebuffers(1, &_frameFramebuffer));
    GL_CHECK(glGenTextures(1, &_frameTexture));
    GL_CHECK(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    return true;
  }

  // The scaling programs, with their uniforms set to sample texture unit 0; false, and the
  // driver's account in `error`, when they do not build.
  bool LinkScaler(TScaler& scaler, std::string& error) {
    scaler.scale = LinkProgram(kVertexShader, kScaleFragmentShader, error);
    scaler.oneTap = scaler.scale ? LinkProgram(kVertexShader, kOneTapFragmentShader, error) : 0;
    if (!scaler.scale || !scaler.oneTap) {
      if (scaler.scale) {
        glDeleteProgram(scaler.scale);
      }
      scaler = {};
      return false;
    }
    GL_CHECK(glUseProgram(scaler.oneTap));
    GL_CHECK(glUniform1i(glGetUniformLocation(scaler.oneTap, "picture"), 0));
    scaler.oneTapPixelToClip = glGetUniformLocation(scaler.oneTap, "pixelToClip");
    scaler.oneTapFootprint = glGetUniformLocation(scaler.oneTap, "footprint");
    GL_CHECK(glUseProgram(scaler.scale));
    GL_CHECK(glUniform1i(glGetUniformLocation(scaler.scale, "picture"), 0));
    scaler.scalePixelToClip = glGetUniformLocation(scaler.scale, "pixelToClip");
    scaler.scaleFootprint = glGetUniformLocation(scaler.scale, "footprint");
    scaler.scaleTaps = glGetUniformLocation(scaler.scale, "taps");
    GL_CHECK(glUseProgram(_program));
    return true;
  }
  bool LinkScaler(TScaler& scaler) {
    std::string error;
    return LinkScaler(scaler, error);
  }

  // Decides where frames are drawn for a new size or mode of the window, and starts with a black
  // picture.
  bool PrepareTarget(bool fullscreen) {
    const bool told = CanTellBufferAge() || BufferAgeForced();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    // A window another program sized since is tried anew: at the picture's size again, it may be
    // drawn into straight again.
    if (_width == _targetWidth && _height == _targetHeight && fullscreen == _targetFullscreen &&
        told == _targetTold && dw == _buffersWidth && dh == _buffersHeight) {
      return true;
    }
    Flush();
    _targetWidth = _width;
    _targetHeight = _height;
    _targetFullscreen = fullscreen;
    _targetTold = told;
    // Where the window system tells the age, each frame goes the way its age allows; where it
    // does not, a window that keeps its back buffer across every swap is drawn into straight
    // while it takes the picture as drawn. That is checked at each flip, not here: a window
    // manager may still size the window after it shows, and what counts is the size the frames
    // go into (see FollowWindowBuffers). The trial follows a first swap: a window made at one size
    // and shown at another (fitted to the screen, sized by the window manager) has buffers of the
    // old size until then, which Mesa's software renderer makes anew, empty, at the first swap; a
    // trial across that swap finds its frame gone, and such a window, as most players get, would
    // pay for a copy of the whole picture at every frame.
    PrepareWindowBuffers();
    _direct = !told && BackBufferKeepsFrames();
    PrepareWindowBuffers();
    Print(_direct ? "Frames are drawn straight into the window's back buffer of " +
                        SizeText(_width, _height) + "."
                  : "Frames are drawn into an off-screen picture of " + SizeText(_width, _height) +
                        " and copied into the window's back buffer.");
    return _direct || UseOffscreenTarget();
  }

  // Frames go straight into the window, and a frame changed in part goes onto it in boxes, only
  // while the window's buffers (see PrepareWindowBuffers) have the picture's size: drawn straight
  // into buffers of another size a frame shows at the wrong place and scale, and a box of the
  // picture is no box of a window that shows it stretched.
  bool WindowTakesPictureAsDrawn() const {
    return _buffersWidth == _width && _buffersHeight == _height;
  }

  // The start of each flip, before anything of its frame goes onto the window: buffers of a new
  // size are made anew, and a window that no longer takes the picture as drawn is left for the
  // off-screen picture.
  void FollowWindowBuffers(int drawableWidth, int drawableHeight) {
    const bool buffersChanged =
        drawableWidth > 0 && drawableHeight > 0 &&
        (drawableWidth != _buffersWidth || drawableHeight != _buffersHeight);
    if (buffersChanged) {
      PrepareWindowBuffers();
      _shownSinceOpening = false;
    }
    // Another program (a tiling window manager) sized the window, now or as it opened: the
    // picture keeps its size and is shown stretched over the whole window, from the off-screen
    // picture.
    const bool leaveWindow = _direct && !WindowTakesPictureAsDrawn();
    if (!buffersChanged && !leaveWindow) {
      return;
    }
    if (_direct) {
      // The window's picture is black now, or left behind: what this frame drew early into it is
      // drawn (or scaled) again into the one frames go into from now on.
      _composed = false;
      if (!_scaled) {
        _drawn = 0;
      }
    }
    if (leaveWindow) {
      UseOffscreenTarget();
      Print("The window's picture is " + SizeText(_buffersWidth, _buffersHeight) +
            ", not the frame's " + SizeText(_width, _height) +
            ": frames are drawn off-screen and stretched onto it.");
    }
    BindDrawTarget();
    _frame.Resized();
  }

  // The window shows this very picture already: nothing is drawn, nothing swapped.
  void KeepFrameShown(const TFrameVerdict& verdict, int sync) {
    _frame.Finish(verdict);
    _drawn = 0;
    DeleteReleasedTextures();
    FrameShown(sync);
  }

  // Draws the frame, only within the bounds of the quads that differ where the verdict allows,
  // and scales a frame of another size onto the window's picture.
  void DrawFrame(const TFrameVerdict& verdict) {
    _limit = verdict.kind == TFrameVerdict::TKind::Boxes ? verdict.bounds : kWholePicture;
    DrawSteps();
    DeleteReleasedTextures();
    if (_scaled && !_composed) {
      Compose();
    }
    _limit = kWholePicture;
  }

  // The swap interval that `sync` asks for, set where it changed.
  int ApplySwapInterval(int sync) {
    const int interval = sync == 1 ? 1 : 0;
    if (interval != _swapInterval) {
      SDL_GL_SetSwapInterval(interval);
      _swapInterval = interval;
    }
    return interval;
  }

  // Shows a frame drawn straight into the window's back buffer, which holds all of it already:
  // only the boxes that changed onto the window, or a swap.
  void PresentStraight(const TFrameVerdict& verdict, bool boxes, int interval, int windowWidth,
                       int windowHeight) {
    const TFrameRoute route = ChooseFrameRoute(boxes, 0, interval, CanCopySubBuffer());
    NoteFrameRoute(route);
    if (route == TFrameRoute::SubBuffer) {
      WindowBoxes(verdict.bounds, windowWidth, windowHeight);
      CopyBoxesToWindow();
    } else {
      SDL_GL_SwapWindow(_window);
    }
  }

  // Shows a frame of the off-screen picture: copies what the window's back buffer lacks of it
  // there, and swaps or puts the boxes onto the window. The back buffer's age, and with it what
  // the window system keeps, may change from one frame to the next (with the swap interval, the
  // window's mode, a compositor): asked for each one.
  void PresentFromOffscreen(const TFrameVerdict& verdict, bool boxes, int interval, int windowWidth,
                            int windowHeight) {
    const TFrameRoute route =
        ChooseFrameRoute(boxes, boxes ? BackBufferAge() : 0, interval, CanCopySubBuffer());
    NoteFrameRoute(route);
    if (BufferAgeForced() && BackBufferAge() != 1) {
      SpoilBackBuffer();
    }
    if (route == TFrameRoute::SubBuffer) {
      CopyToWindow(verdict.bounds, windowWidth, windowHeight);
      CopyBoxesToWindow();
    } else {
      CopyToWindow(route == TFrameRoute::BackBuffer ? verdict.bounds : kWholePicture, windowWidth,
                   windowHeight);
      SDL_GL_SwapWindow(_window);
    }
  }

  // Both window buffers black at the window's size, so that nothing of the window's earlier
  // picture shows. The swap also has Mesa's software renderer take the window's size anew: it
  // asks for it only after a swap, so the next frame after a window was sized by another program
  // would still go into buffers of the old size.
  void PrepareWindowBuffers() {
    SDL_GL_GetDrawableSize(_window, &_buffersWidth, &_buffersHeight);
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glClearColor(0, 0, 0, 1));
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    SDL_GL_SwapWindow(_window);
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
  }

  // Whether the back buffer still holds the frame just shown after a swap, every time: three
  // frames of different colours, each read back after its swap at two opposite corners (which
  // also finds a drawable that did not take the window's size).
  bool BackBufferKeepsFrames() {
    const uint8_t shades[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The clip of the last frame drawn may leave out a corner of a larger window.
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    for (const auto& shade : shades) {
      GL_CHECK(glClearColor(shade[0] / 255.0f, shade[1] / 255.0f, shade[2] / 255.0f, 1));
      GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
      SDL_GL_SwapWindow(_window);
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{_width - 1, _height - 1}}) {
        uint8_t pixel[4] = {};
        GL_CHECK(glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel));
        if (pixel[0] != shade[0] || pixel[1] != shade[1] || pixel[2] != shade[2]) {
          return false;
        }
      }
    }
    return true;
  }

  // The picture of the window's size that frames are drawn (or scaled) into: the window's own
  // back buffer, or the off-screen one.
  GLuint WindowPicture() const { return _direct ? 0 : _framebuffer; }

  // Copies the off-screen picture into the window's back buffer: all of it, or the part `limit`
  // (of the last composed boxes, for a scaled frame) where the window has the picture's size.
  // Drawn as textured quads by the drawing program: Mesa's software renderer draws that several
  // times faster than it blits a framebuffer.
  void CopyToWindow(const TPixelRect& limit, int windowWidth, int windowHeight) {
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glViewport(0, 0, windowWidth, windowHeight));
    const auto w = static_cast<float>(windowWidth), h = static_cast<float>(windowHeight);
    GL_CHECK(glUniform2f(_pixelToClip, 2.0f / w, 2.0f / h));
    WindowBoxes(limit, windowWidth, windowHeight);
    _copyQuads.clear();
    for (const TPixelRect& part : _copiedBoxes) {
      const auto x0 = static_cast<float>(part.x), y0 = static_cast<float>(part.y);
      const auto x1 = static_cast<float>(part.x + part.width);
      const auto y1 = static_cast<float>(part.y + part.height);
      // The picture's top row is the texture's last.
      _copyQuads.insert(_copyQuads.end(), {{x0, y0, x0 / w, 1 - y0 / h, ~0u},
                                           {x1, y0, x1 / w, 1 - y0 / h, ~0u},
                                           {x1, y1, x1 / w, 1 - y1 / h, ~0u},
                                           {x0, y1, x0 / w, 1 - y1 / h, ~0u}});
    }
    if (const size_t quads = _copyQuads.size() / 4; quads > 0) {
      ApplyBlend(SOLIDBLEND);
      GL_CHECK(glBindTexture(GL_TEXTURE_2D, _target));
      _boundTexture = _target;
      // A window sized by another program shows the picture stretched: one bilinear sample a
      // window pixel averages the picture's pixels under it for up to twice smaller, as a scaled
      // frame's one sample does, where the nearest pixel would drop thin lines of text.
      const bool stretched = windowWidth != _width || windowHeight != _height;
      if (stretched != _targetStretched) {
        const GLint filter = stretched ? GL_LINEAR : GL_NEAREST;
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        _targetStretched = stretched;
      }
      EnsureQuadIndices(quads);
      UploadVertices(_copyQuads.data(), _copyQuads.size());
      GL_CHECK(
          glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr));
      ++_drawCalls;
    }
  }

  // The window pixels of the picture's part `limit` (of the last composed boxes, for a scaled
  // frame) into `_copiedBoxes`; all of them for the whole picture.
  void WindowBoxes(const TPixelRect& limit, int windowWidth, int windowHeight) {
    _copiedBoxes.clear();
    const auto add = [&](const TPixelRect& box) {
      const TPixelRect part = Intersection(box, {0, 0, windowWidth, windowHeight});
      if (part.width > 0 && part.height > 0) {
        _copiedBoxes.push_back(part);
      }
    };
    if (SameRect(limit, kWholePicture)) {
      add({0, 0, windowWidth, windowHeight});
    } else if (_scaled) {
      for (const TPixelRect& box : _composedBoxes) {
        add(box);
      }
    } else {
      add(limit);
    }
  }

  // The boxes of `_copiedBoxes` from the back buffer onto the window, without a swap.
  void CopyBoxesToWindow() {
    for (const TPixelRect& box : _copiedBoxes) {
      CopySubBuffer(box.x, _height - box.y - box.height, box.width, box.height);
    }
  }

  // What the back buffer of a driver that does not keep it across a swap may hold: anything.
  void SpoilBackBuffer() {
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glClearColor(1, 0, 1, 1));
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
  }

  // Frames go into an off-screen picture of the window's pixel size from now on.
  bool UseOffscreenTarget() {
    _direct = false;
    return MakeOffscreenPicture();
  }

  // A black off-screen picture of the window's pixel size, bound; false when GL cannot draw into
  // one.
  bool MakeOffscreenPicture() {
    _offscreenWidth = _offscreenHeight = 0;
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, _target));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          nullptr));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    _targetStretched = false;
    _boundTexture = 0;
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer));
    GL_CHECK(
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _target, 0));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      return false;
    }
    _offscreenWidth = _width;
    _offscreenHeight = _height;
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glClearColor(0, 0, 0, 1));
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    return true;
  }

  // Binds the picture that drawing goes into (the frame, the off-screen window picture or the
  // window's back buffer) and maps pixels of its size.
  void BindDrawTarget() {
    _drawWidth = _scaled ? _frameWidth : _width;
    _drawHeight = _scaled ? _frameHeight : _height;
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _scaled ? _frameFramebuffer : WindowPicture()));
    GL_CHECK(glViewport(0, 0, _drawWidth, _drawHeight));
    GL_CHECK(glUniform2f(_pixelToClip, 2.0f / static_cast<float>(_drawWidth),
                         2.0f / static_cast<float>(_drawHeight)));
    _appliedClip = TPixelRect{-1, -1, -1, -1};
  }

  // A black frame picture of that size; false when GL cannot draw into one.
  bool MakeFrame(int width, int height) {
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, _frameTexture));
    _boundTexture = _frameTexture;
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          nullptr));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, _frameFramebuffer));
    GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                    _frameTexture, 0));
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      _frameWidth = _frameHeight = 0;
      return false;
    }
    _frameWidth = width;
    _frameHeight = height;
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glClearColor(0, 0, 0, 1));
    GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    return true;
  }

  // Every GL object, textures included, goes with the context.
  void DestroyDevice() override {
    if (_context) {
      SDL_GL_DeleteContext(_context);
    }
    _context = nullptr;
  }

  // Scales the frame onto the window's picture (see the top of this file).
  void Compose() override { ComposeInto(WindowPicture(), _scaler); }

  // The same into `picture`, of the window's size, by the programs of `scaler`.
  void ComposeInto(GLuint picture, const TScaler& scaler) {
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, picture));
    GL_CHECK(glViewport(0, 0, _width, _height));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    // Where only parts of the frame changed, only the window pixels whose samples reach into
    // them are drawn again, part by part: the bounds of parts far apart can be most of the
    // window, and a software renderer shades every pixel of what it is given.
    _composeQuads.clear();
    _composedBoxes.clear();
    const auto w = static_cast<float>(_width), h = static_cast<float>(_height);
    const auto addQuad = [&](int left, int top, int right, int bottom) {
      _composedBoxes.push_back({left, top, right - left, bottom - top});
      const auto x0 = static_cast<float>(left), y0 = static_cast<float>(top);
      const auto x1 = static_cast<float>(right), y1 = static_cast<float>(bottom);
      // The programs sample where the pixels are, whatever the corners say.
      _composeQuads.insert(
          _composeQuads.end(),
          {{x0, y0, 0, 0, ~0u}, {x1, y0, 0, 0, ~0u}, {x1, y1, 0, 0, ~0u}, {x0, y1, 0, 0, ~0u}});
    };
    if (SameRect(_limit, kWholePicture)) {
      addQuad(0, 0, _width, _height);
    } else {
      const auto windowX = [&](int x) { return static_cast<int64_t>(x) * _width / _frameWidth; };
      const auto windowY = [&](int y) { return static_cast<int64_t>(y) * _height / _frameHeight; };
      for (const TPixelRect& part : _frame.Parts()) {
        addQuad(static_cast<int>(std::max<int64_t>(0, windowX(part.x) - 1)),
                static_cast<int>(std::max<int64_t>(0, windowY(part.y) - 1)),
                static_cast<int>(std::min<int64_t>(_width, windowX(part.x + part.width) + 2)),
                static_cast<int>(std::min<int64_t>(_height, windowY(part.y + part.height) + 2)));
      }
    }
    ApplyBlend(SOLIDBLEND);
    // One sample for each two frame pixels a window pixel spans, rounded up.
    const auto taps = [](int frame, int window) {
      return std::max(1, (frame + 2 * window - 1) / (2 * window));
    };
    const int tapsX = taps(_frameWidth, _width), tapsY = taps(_frameHeight, _height);
    if (tapsX == 1 && tapsY == 1) {
      GL_CHECK(glUseProgram(scaler.oneTap));
      GL_CHECK(glUniform2f(scaler.oneTapPixelToClip, 2.0f / w, 2.0f / h));
      GL_CHECK(glUniform2f(scaler.oneTapFootprint, 1.0f / w, 1.0f / h));
    } else {
      GL_CHECK(glUseProgram(scaler.scale));
      GL_CHECK(glUniform2f(scaler.scalePixelToClip, 2.0f / w, 2.0f / h));
      GL_CHECK(glUniform2f(scaler.scaleFootprint, 1.0f / w, 1.0f / h));
      GL_CHECK(glUniform2i(scaler.scaleTaps, tapsX, tapsY));
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, _frameTexture));
    _boundTexture = _frameTexture;
    if (const size_t quads = _composeQuads.size() / 4; quads > 0) {
      EnsureQuadIndices(quads);
      UploadVertices(_composeQuads.data(), _composeQuads.size());
      GL_CHECK(
          glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr));
      ++_drawCalls;
    }
    GL_CHECK(glUseProgram(_program));
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    _composed = true;
    BindDrawTarget();
  }

  // Enough shared indices for a batch of that many quads: (0, 1, 2), (0, 2, 3) for each.
  void EnsureQuadIndices(size_t quads) {
    if (quads <= _indexedQuads) {
      return;
    }
    const size_t capacity = std::max(quads, _indexedQuads * 2);
    std::vector<GLuint> indices(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
      const auto v = static_cast<GLuint>(q * 4);
      GLuint* out = &indices[q * 6];
      out[0] = v, out[1] = v + 1, out[2] = v + 2, out[3] = v, out[4] = v + 2, out[5] = v + 3;
    }
    GL_CHECK(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                          GL_STATIC_DRAW));
    _indexedQuads = capacity;
  }

  void ApplyClip(const TPixelRect& clip) {
    if (SameRect(clip, _appliedClip)) {
      return;
    }
    GL_CHECK(glScissor(clip.x, _drawHeight - clip.y - clip.height, clip.width, clip.height));
    _appliedClip = clip;
  }

  void ApplyBlend(int blend) {
    if (blend == _appliedBlend) {
      return;
    }
    switch (blend) {
      case ALPHABLEND:
        GL_CHECK(glEnable(GL_BLEND));
        GL_CHECK(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        break;
      case LIGHTBLEND:
        GL_CHECK(glEnable(GL_BLEND));
        GL_CHECK(glBlendFunc(GL_SRC_ALPHA, GL_ONE));
        break;
      default:
        GL_CHECK(glDisable(GL_BLEND));
        break;
    }
    _appliedBlend = blend;
  }

  // Makes the frame's texture, or renews it after the frame changed.
  GLuint UploadTexture(const TImage& image, int frame) {
    auto& slot = const_cast<TImage&>(image).textures[static_cast<size_t>(frame)];
    // The steps so far may still use the old pixels of this texture.
    if (_frame.RedrawForNewPixels()) {
      DrawSteps();
    }
    if (slot.id == 0) {
      GL_CHECK(glGenTextures(1, &slot.id));
    }
    // Frames are RGBA as a rule; anything else is converted for the upload.
    TPixmapPtr converted;
    const TPixmap& pixels = RgbaFrame(image, frame, converted);
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, slot.id));
    _boundTexture = slot.id;
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.Pitch() / 4));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.Width(), pixels.Height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, pixels.PixelPtr(0, 0)));
    GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    const bool filtered = (image.flags & FILTEREDIMAGE) != 0;
    const bool mipmapped = (image.flags & MIPMAPPEDIMAGE) != 0;
    if (mipmapped) {
      GL_CHECK(glGenerateMipmap(GL_TEXTURE_2D));
    }
    const GLint magFilter = filtered ? GL_LINEAR : GL_NEAREST;
    const GLint minFilter =
        mipmapped ? (filtered ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : magFilter;
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    slot.dirty = false;
    return slot.id;
  }

  // Something needs the frame's pixels before its flip, which then draws the whole frame: what
  // is drawn now is drawn over all of the picture.
  void Flush() override {
    if (_frame.RedrawForEarlyDraw()) {
      DrawSteps();
    }
  }

  // Draws the steps of the frame not drawn yet, within `_limit`.
  void DrawSteps() {
    const std::vector<TFrameStep>& steps = _frame.Steps();
    if (_drawn == steps.size()) {
      return;
    }
    _composed = false;
    const size_t mostQuads = StoreVertices();
    if (mostQuads > 0) {
      EnsureQuadIndices(mostQuads);
    }
    for (; _drawn < steps.size(); ++_drawn) {
      const TQuadRun& run = _runs[_drawn];
      DrawStep(steps[_drawn], Intersection(steps[_drawn].clip, _limit), run.first, run.quads);
    }
    _frame.Seal();
  }

  // The step's clear, or its `quads` quads from vertex `first` of the store sent, within `clip`.
  void DrawStep(const TFrameStep& step, const TPixelRect& clip, size_t first, size_t quads) {
    if (clip.width <= 0 || clip.height <= 0 || (!step.clear && quads == 0)) {
      return;
    }
    ApplyClip(clip);
    if (step.clear) {
      GL_CHECK(glClearColor(static_cast<float>(step.color & 0xFF) / 255.0f,
                            static_cast<float>(step.color >> 8 & 0xFF) / 255.0f,
                            static_cast<float>(step.color >> 16 & 0xFF) / 255.0f, 1.0f));
      GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
      return;
    }
    ApplyBlend(step.blend);
    const auto texture = static_cast<GLuint>(step.texture);
    if (_boundTexture != texture) {
      GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture));
      _boundTexture = texture;
    }
    GL_CHECK(glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6),
                                      GL_UNSIGNED_INT, nullptr, static_cast<GLint>(first)));
    ++_drawCalls;
  }

  // Puts the vertices of the steps not drawn yet into one store (a fresh one each time lets the
  // driver keep drawing from the old one meanwhile) and notes in `_runs` where each step's quads
  // start in it and how many there are. Where only a part of the picture is drawn again, only
  // the quads that reach into it go in: software renderers set up every triangle they are given,
  // also those that the clip then throws away, and most of a frame lies outside what changed.
  // The most quads of one step.
  size_t StoreVertices() {
    const std::vector<TFrameStep>& steps = _frame.Steps();
    const TVertexStore& vertices = _frame.Vertices();
    _runs.resize(steps.size());
    size_t mostQuads = 0;
    if (SameRect(_limit, kWholePicture)) {
      size_t base = vertices.size();
      for (size_t i = _drawn; i < steps.size(); ++i) {
        if (!steps[i].clear) {
          base = std::min(base, steps[i].first);
        }
      }
      for (size_t i = _drawn; i < steps.size(); ++i) {
        const TFrameStep& step = steps[i];
        _runs[i] = step.clear ? TQuadRun{} : TQuadRun{step.first - base, step.quads};
        mostQuads = std::max(mostQuads, _runs[i].quads);
      }
      if (mostQuads > 0) {
        UploadVertices(vertices.data() + base, vertices.size() - base);
      }
      return mostQuads;
    }
    _reaching.clear();
    for (size_t i = _drawn; i < steps.size(); ++i) {
      const TFrameStep& step = steps[i];
      const TPixelRect clip = Intersection(step.clip, _limit);
      _runs[i] = TQuadRun{_reaching.size(), 0};
      if (step.clear || clip.width <= 0 || clip.height <= 0) {
        continue;
      }
      const TQuadBox clipBox{static_cast<float>(clip.x), static_cast<float>(clip.y),
                             static_cast<float>(clip.x + clip.width),
                             static_cast<float>(clip.y + clip.height)};
      const TVertex* quad = vertices.data() + step.first;
      for (size_t q = 0; q < step.quads; ++q, quad += 4) {
        if (Reaches(quad, clipBox)) {
          _reaching.insert(_reaching.end(), quad, quad + 4);
          ++_runs[i].quads;
        }
      }
      mostQuads = std::max(mostQuads, _runs[i].quads);
    }
    if (mostQuads > 0) {
      UploadVertices(_reaching.data(), _reaching.size());
    }
    return mostQuads;
  }

  void UploadVertices(const TVertex* vertices, size_t count) {
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(TVertex)),
                          vertices, GL_STREAM_DRAW));
  }

  // Whether the quad may cover a pixel of the clip's box. A quad with a coordinate that is not a
  // number is left to the driver, as before.
  static bool Reaches(const TVertex* quad, const TQuadBox& clip) {
    TQuadBox box;
    if (!QuadBox(quad, box)) {
      return true;
    }
    return !(box.x1 <= clip.x0 || box.x0 >= clip.x1 || box.y1 <= clip.y0 || box.y0 >= clip.y1);
  }

  void DeleteReleasedTextures() {
    if (_released.empty()) {
      return;
    }
    if (std::find(_released.begin(), _released.end(), _boundTexture) != _released.end()) {
      _boundTexture = 0;
    }
    GL_CHECK(glDeleteTextures(static_cast<GLsizei>(_released.size()), _released.data()));
    _released.clear();
  }

  SDL_GLContext _context = nullptr;
  int _swapInterval = -2;
  GLint _maxTextureSize = 0;

  GLuint _program = 0, _vao = 0, _vbo = 0, _indices = 0, _white = 0, _framebuffer = 0, _target = 0;
  GLint _pixelToClip = -1;
  GLuint _frameFramebuffer = 0, _frameTexture = 0;
  // The programs that scale the frame onto the window's picture; while that is the window's
  // own, a grab scales it into the off-screen picture by programs of its own: Mesa's software
  // renderer drew a program's first quad into another kind of picture (an off-screen one after
  // the window's) upside down, with the window's sense of gl_FragCoord, which the scaling
  // programs sample by.
  TScaler _scaler, _grabScaler;
  // Size of the picture drawing goes into.
  int _drawWidth = 0, _drawHeight = 0;
  size_t _indexedQuads = 0;
  int _targetWidth = 0, _targetHeight = 0;
  // The size of the off-screen picture as last made (0 while none is).
  int _offscreenWidth = 0, _offscreenHeight = 0;
  // The window shows the frame shown last (of the record) since this opening, over the frames
  // in `_underShown`, oldest first (see KeepWhatTheFrameGoesOver).
  bool _shownSinceOpening = false;
  struct TKeptFrame {
    std::vector<TFrameStep> steps;
    TVertexStore vertices;
  };
  static constexpr size_t kMostFramesKept = 16;
  std::vector<TKeptFrame> _underShown;
  // The window's drawable size when its buffers were last made black (see PrepareWindowBuffers).
  int _buffersWidth = 0, _buffersHeight = 0;
  bool _targetStretched = false;  // the off-screen picture is sampled bilinearly onto the window
  bool _targetFullscreen = false, _targetTold = false;
  // Frames are drawn straight into the window's back buffer, which the window keeps.
  bool _direct = false;
  TPixelRect _appliedClip{-1, -1, -1, -1};
  int _appliedBlend = -1;
  GLuint _boundTexture = 0;

  // The frame in the making (steps before `_drawn` are drawn) and the one shown last.
  TFrameRecord _frame;
  // Where the quads of each step start in the vertex store sent, and how many were sent.
  struct TQuadRun {
    size_t first = 0, quads = 0;
  };
  std::vector<TQuadRun> _runs;
  // The quads that reach into the part of the picture drawn again.
  std::vector<TVertex> _reaching;
  // The quads that scale what changed onto the window.
  std::vector<TVertex> _composeQuads;
  // The window pixels they cover.
  std::vector<TPixelRect> _composedBoxes;
  // The quads that copy the off-screen picture into the window's back buffer, and their boxes.
  std::vector<TVertex> _copyQuads;
  std::vector<TPixelRect> _copiedBoxes;
  size_t _drawn = 0;
  // Drawing the steps touches only this part of the picture (all of it but while a flip draws
  // only what changed).
  TPixelRect _limit = kWholePicture;
};

}  // namespace

std::shared_ptr<TDrawBackend> MakeOpenGLBackend() {
  return std::make_shared<TOpenGLBackend>();
}
