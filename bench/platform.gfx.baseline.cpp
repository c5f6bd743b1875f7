/*
 * Batches textured quads on the CPU and sends them to OpenGL in one draw call per frame. The first
 * Open builds the window, context, program and buffers, and leaves them bound, so Draw and the
 * index upload rely on those bindings and bind only the texture. Textures, drawing and pixel reads
 * therefore need Open to have made the context current. A frame goes BeginFrame, Quad calls, Draw,
 * then ReadPixels if wanted, then Swap; Close gives the thread back to the earlier context.
 */
#include "platform.gfx.baseline.h"

#include <algorithm>
#include <cstddef>

namespace {

// The same shading as the driver's, so that both draw the same pixels; written out here again on
// purpose, so that the baseline owes nothing to the code it measures.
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

GLuint Compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

// The context goes before the window it was made for; textures and buffers it alone owns go with
// it.
TRawGlBaseline::~TRawGlBaseline() {
  if (_context) {
    SDL_GL_DeleteContext(_context);
  }
  if (_window) {
    SDL_DestroyWindow(_window);
  }
}

// The size counts only while there is no window yet: later calls show the existing one again with
// its first viewport and scale. The current window and context are noted first, because creating a
// context makes it current.
bool TRawGlBaseline::Open(int width, int height) {
  _previousWindow = SDL_GL_GetCurrentWindow();
  _previousContext = SDL_GL_GetCurrentContext();
  if (!_window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    _window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!_window) {
      return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
      return false;
    }
    _width = width, _height = height;

    _program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Attached shaders are only marked here; they live until the program lets go of them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(_program);
    _pixelToClip = glGetUniformLocation(_program, "pixelToClip");
    glUniform1i(glGetUniformLocation(_program, "picture"), 0);
    // Set while the program is in use, as glUniform needs. At width 1920 the scale is 2/1920, so x
    // = 960 lands on clip 0; the shader flips y, so pixel row 0 is the top.
    glUniform2f(_pixelToClip, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));

    glGenVertexArrays(1, &_vao);
    // The vertex array must be bound first: it records the index buffer binding and, with each
    // attribute pointer, the vertex buffer bound at that moment.
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    // NOLINTBEGIN(performance-no-int-to-ptr)
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex),
                          reinterpret_cast<void*>(offsetof(TVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex),
                          reinterpret_cast<void*>(offsetof(TVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so a byte of 204 reaches the shader as 0.8.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TVertex),
                          reinterpret_cast<void*>(offsetof(TVertex, rgba)));
    // NOLINTEND(performance-no-int-to-ptr)
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
  }
  SDL_ShowWindow(_window);
  SDL_GL_MakeCurrent(_window, _context);
  // Applies to the current context, hence after MakeCurrent; 0 means swaps do not wait for the
  // display's refresh.
  SDL_GL_SetSwapInterval(0);
  return true;
}

void TRawGlBaseline::Close() {
  if (_window) {
    SDL_HideWindow(_window);
  }
  SDL_GL_MakeCurrent(_previousWindow, _previousContext);
}

GLuint TRawGlBaseline::Texture(const uint8_t* rgba, int width, int height, int pitch,
                               bool mipmapped) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Row length counts pixels, not bytes: a pitch of 128 gives 32. It is reset afterwards because
  // it would apply to later uploads too.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (mipmapped) {
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  // The default minifying filter expects mipmaps, and a texture without them would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// The index buffer only grows. Each quad becomes two triangles sharing a diagonal: quad 1 starts
// at vertex 4 and gives 4, 5, 6, 4, 6, 7.
void TRawGlBaseline::EnsureIndices(size_t quads) {
  if (quads <= _indexedQuads) {
    return;
  }
  std::vector<GLuint> indices;
  indices.reserve(quads * 6);
  for (GLuint q = 0; q < quads; ++q) {
    const GLuint v = q * 4;
    for (const GLuint corner : {v, v + 1, v + 2, v, v + 2, v + 3}) {
      indices.push_back(corner);
    }
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
               indices.data(), GL_STATIC_DRAW);
  _indexedQuads = quads;
}

void TRawGlBaseline::Draw(GLuint texture) {
  const size_t quads = _vertices.size() / 4;
  EnsureIndices(quads);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(TVertex)),
               _vertices.data(), GL_STREAM_DRAW);
  // The null pointer means offset 0 in the bound index buffer. The count covers this frame's quads
  // only, so a buffer left larger by an earlier frame does no harm.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
}

void TRawGlBaseline::Swap() {
  SDL_GL_SwapWindow(_window);
  // Events are taken off the queue and dropped, so they do not pile up over a long run.
  for (SDL_Event event; SDL_PollEvent(&event);) {
  }
}

std::vector<uint8_t> TRawGlBaseline::ReadPixels() {
  const size_t row = static_cast<size_t>(_width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(_height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < _height; ++y) {
    // OpenGL returns the bottom row first, so rows are copied in reverse: with height 1080, output
    // row 0 comes from row 1079.
    std::copy_n(bottomUp.data() + static_cast<size_t>(_height - 1 - y) * row, row,
                topDown.data() + static_cast<size_t>(y) * row);
  }
  return topDown;
}
