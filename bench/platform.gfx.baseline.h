#pragma once
// The yardstick for the drawing benchmarks: a plain OpenGL 3.3 program, written the way one would
// write a fast sprite loop by hand, that knows nothing of the drawing layer. It has its own window
// and context and draws textured quads straight into the window's back buffer: four vertices per
// quad, a static index buffer, one glBufferData and one draw call per frame.

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

class TRawGlBaseline {
 public:
  struct TVertex {
    float x, y, u, v;
    uint32_t rgba;  // bytes R, G, B, A
  };

  ~TRawGlBaseline();

  // Shows the window (made on first use) and makes its context current; false without a display.
  bool Open(int width, int height);
  // Hides the window and makes the context current again that was current before Open.
  void Close();

  // An RGBA texture (rows top-down, `pitch` bytes apart); linear filtering, with mipmaps if asked.
  GLuint Texture(const uint8_t* rgba, int width, int height, int pitch, bool mipmapped);

  void BeginFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
    _vertices.clear();
  }
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            uint32_t rgba) {
    _vertices.push_back({x0, y0, u0, v0, rgba});
    _vertices.push_back({x1, y0, u1, v0, rgba});
    _vertices.push_back({x1, y1, u1, v1, rgba});
    _vertices.push_back({x0, y1, u0, v1, rgba});
  }
  // Draws the frame's quads from the texture, alpha-blended.
  void Draw(GLuint texture);
  // Shows the frame and handles the window's events, as every real program's loop does.
  void Swap();
  // The back buffer as RGBA rows, top-down (before Swap: the frame just drawn).
  std::vector<uint8_t> ReadPixels();

 private:
  void EnsureIndices(size_t quads);

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  SDL_Window* _previousWindow = nullptr;
  SDL_GLContext _previousContext = nullptr;
  int _width = 0, _height = 0;
  GLuint _program = 0, _vao = 0, _vbo = 0, _ibo = 0;
  GLint _pixelToClip = -1;
  size_t _indexedQuads = 0;
  std::vector<TVertex> _vertices;
};
