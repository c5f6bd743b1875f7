#include "platform/platform.gfx.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/platform.font.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.input.h"
#include "platform/platform.unicode.h"

QUORM_REGISTER_CLASS(TImage)
QUORM_REGISTER_CLASS(TGraphicsContext)

// Made by the OpenGL unit; kept apart so that this unit needs no GL.
std::shared_ptr<TDrawBackend> MakeOpenGLBackend();
#ifdef _WIN32
// Made by the Direct3D unit; null where the machine lacks the driver.
std::shared_ptr<TDrawBackend> MakeDirect3D11Backend();
std::shared_ptr<TDrawBackend> MakeDirect3D9Backend();
#endif

namespace {

struct TGfx {
  std::shared_ptr<TDrawBackend> glBackend;
  std::shared_ptr<TDrawBackend> override;
  std::shared_ptr<TDrawBackend> driver;  // selected for the next opening
  std::shared_ptr<TDrawBackend> active;  // the one that opened the current context
  TGraphicsContextPtr context;
  // The backend that holds textures; images tell it when they die.
  std::weak_ptr<TDrawBackend> textureOwner;
  TDrawState state;
  float virtualW = 0, virtualH = 0;
  int maskR = 0, maskG = 0, maskB = 0;
  std::shared_ptr<TImageFont> imageFont;
  std::string title;  // every driver's window gets it, whichever opens
};

// Never destroyed: images held by other static objects may die after this unit's statics.
TGfx& G() {
  static TGfx* gfx = new TGfx;
  return *gfx;
}

TDrawBackend* ActiveBackend() {
  return G().context ? G().active.get() : nullptr;
}

uint32_t PackColor(const TDrawState& s) {
  const auto a = static_cast<uint32_t>(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255.0f));
  return static_cast<uint32_t>(s.r & 0xFF) | static_cast<uint32_t>(s.g & 0xFF) << 8 |
         static_cast<uint32_t>(s.b & 0xFF) << 16 | a << 24;
}

float PixelsPerUnitX() {
  const TDrawBackend* b = ActiveBackend();
  return b && G().virtualW > 0 ? static_cast<float>(b->Width()) / G().virtualW : 1.0f;
}

float PixelsPerUnitY() {
  const TDrawBackend* b = ActiveBackend();
  return b && G().virtualH > 0 ? static_cast<float>(b->Height()) / G().virtualH : 1.0f;
}

// The viewport in window pixels, cut to the window.
TPixelRect ClipRect() {
  const TDrawState& s = G().state;
  const TDrawBackend* b = ActiveBackend();
  const float px = PixelsPerUnitX(), py = PixelsPerUnitY();
  const int maxW = b ? b->Width() : 0, maxH = b ? b->Height() : 0;
  const int x0 = std::clamp(static_cast<int>(std::lround(s.viewX * px)), 0, maxW);
  const int y0 = std::clamp(static_cast<int>(std::lround(s.viewY * py)), 0, maxH);
  const int x1 = std::clamp(static_cast<int>(std::lround((s.viewX + s.viewW) * px)), x0, maxW);
  const int y1 = std::clamp(static_cast<int>(std::lround((s.viewY + s.viewH) * py)), y0, maxH);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Maps points given relative to a pivot: scale, then rotation, then the pivot and the origin
// are added, and the result goes from virtual units to window pixels.
struct TTransform {
  float pivotX, pivotY, cosR, sinR, kx, ky, px, py;

  TTransform(float x, float y) {
    const TDrawState& s = G().state;
    pivotX = s.originX + x;
    pivotY = s.originY + y;
    const double radians = static_cast<double>(s.rotation) * 3.14159265358979323846 / 180.0;
    cosR = static_cast<float>(std::cos(radians));
    sinR = static_cast<float>(std::sin(radians));
    kx = s.scaleX;
    ky = s.scaleY;
    px = PixelsPerUnitX();
    py = PixelsPerUnitY();
  }

  void Map(float lx, float ly, float& outX, float& outY) const {
    const float sx = lx * kx, sy = ly * ky;
    outX = (pivotX + cosR * sx - sinR * sy) * px;
    outY = (pivotY + sinR * sx + cosR * sy) * py;
  }
};

void PushQuad(std::vector<TVertex>& out, const TTransform& t, float x0, float y0, float x1,
              float y1, float u0, float v0, float u1, float v1, uint32_t color) {
  TVertex c[4];
  t.Map(x0, y0, c[0].x, c[0].y);
  t.Map(x1, y0, c[1].x, c[1].y);
  t.Map(x1, y1, c[2].x, c[2].y);
  t.Map(x0, y1, c[3].x, c[3].y);
  c[0].u = u0, c[0].v = v0, c[1].u = u1, c[1].v = v0;
  c[2].u = u1, c[2].v = v1, c[3].u = u0, c[3].v = v1;
  for (auto& v : c) {
    v.rgba = color;
  }
  out.insert(out.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
}

TDrawCall MakeCall(TDrawKind kind) {
  TDrawCall call;
  call.kind = kind;
  call.state = G().state;
  return call;
}

void Note(const TDrawCall& call) {
  if (TDrawBackend* b = ActiveBackend()) {
    b->Note(call);
  }
}

void Submit(const TImage* image, int frame, const std::vector<TVertex>& vertices) {
  TDrawBackend* b = ActiveBackend();
  if (!b || vertices.empty()) {
    return;
  }
  if (image) {
    G().textureOwner = G().active;
  }
  b->Draw(G().state.blend, ClipRect(), image, frame, vertices.data(), vertices.size());
}

// Scratch geometry reused between calls, so that drawing allocates nothing in steady state.
std::vector<TVertex>& Scratch() {
  static std::vector<TVertex> vertices;
  vertices.clear();
  return vertices;
}

bool ValidFrame(const TImagePtr& image, int frame) {
  return image && frame >= 0 && frame < image->FrameCount() && image->width > 0 &&
         image->height > 0;
}

TPixmapPtr PrepareFrame(const TPixmapPtr& source, int flags, int r, int g, int b) {
  TPixmapPtr frame = source->Convert(PF_RGBA8888);
  if ((flags & MASKEDIMAGE) && !FormatHasAlpha(source->Format())) {
    const uint32_t mask = static_cast<uint32_t>(r << 16 | g << 8 | b);
    for (int y = 0; y < frame->Height(); ++y) {
      for (int x = 0; x < frame->Width(); ++x) {
        if ((frame->ReadPixel(x, y) & 0xFFFFFFu) == mask) {
          frame->WritePixel(x, y, 0);
        }
      }
    }
  }
  return frame;
}

TImagePtr NewImage(int width, int height, int flags) {
  auto image = std::make_shared<TImage>();
  image->width = width;
  image->height = height;
  image->flags = flags < 0 ? kDefaultImageFlags : flags;
  image->maskR = G().maskR, image->maskG = G().maskG, image->maskB = G().maskB;
  return image;
}

}  // namespace

void TImage::AddFrame(TPixmapPtr pixmap) {
  frames.push_back(std::move(pixmap));
  textures.emplace_back();
}

TImage::~TImage() {
  std::vector<uint32_t> ids;
  for (const auto& t : textures) {
    if (t.id) {
      ids.push_back(t.id);
    }
  }
  if (ids.empty()) {
    return;
  }
  if (auto owner = G().textureOwner.lock()) {
    owner->ReleaseTextures(ids);
  }
}

// --- window
// ---------------------------------------------------------------------------------------

std::shared_ptr<TDrawBackend> OpenGLDriver() {
  if (G().override) {
    return G().override;
  }
  if (!G().glBackend) {
    G().glBackend = MakeOpenGLBackend();
  }
  return G().glBackend;
}

#ifdef _WIN32
// With a test's backend installed, it stands for OpenGL and the other drivers are missing.
std::shared_ptr<TDrawBackend> Direct3D11Driver() {
  return G().override ? nullptr : MakeDirect3D11Backend();
}

std::shared_ptr<TDrawBackend> Direct3D9Driver() {
  return G().override ? nullptr : MakeDirect3D9Backend();
}

// No maintained library offers Direct3D 7 any more.
std::shared_ptr<TDrawBackend> Direct3D7Driver() {
  return nullptr;
}
#endif

void TFramePacer::Wait() {
  if (_hertz <= 0) {
    return;
  }
  using clock = std::chrono::steady_clock;
  const auto interval = std::chrono::microseconds(1000000 / _hertz);
  const auto now = clock::now();
  if (_nextFrame > now) {
    std::this_thread::sleep_until(_nextFrame);
    _nextFrame += interval;
  } else {
    _nextFrame = now + interval;
  }
}

void SetDrawBackendOverride(std::shared_ptr<TDrawBackend> backend) {
  CloseGraphics();
  G().driver = nullptr;
  G().override = std::move(backend);
}

void SetGraphicsDriver(std::shared_ptr<TDrawBackend> driver, int) {
  G().driver = std::move(driver);
}
std::shared_ptr<TDrawBackend> GetGraphicsDriver() {
  return G().driver;
}

TGraphicsContextPtr Graphics(int width, int height, int depth, int hertz, int flags) {
  if (!G().driver) {
    G().driver = OpenGLDriver();
  }
  if (G().context) {
    CloseGraphics();
  }
  if (width <= 0 || height <= 0) {
    return nullptr;
  }
  if (!G().title.empty()) {
    G().driver->SetTitle(G().title);
  }
  if (!G().driver->Open(width, height, depth, hertz, flags)) {
    return nullptr;
  }
  auto context = std::make_shared<TGraphicsContext>();
  context->width = width;
  context->height = height;
  context->depth = depth;
  context->hertz = hertz;
  context->flags = flags;
  G().context = context;
  G().active = G().driver;
  // A fresh window draws in its own pixels.
  G().virtualW = static_cast<float>(G().driver->Width());
  G().virtualH = static_cast<float>(G().driver->Height());
  TDrawState& s = G().state;
  s.viewX = s.viewY = 0;
  s.viewW = G().driver->Width();
  s.viewH = G().driver->Height();
  return context;
}

void CloseGraphics() {
  if (G().context && G().active) {
    G().active->Close();
  }
  G().context = nullptr;
  G().active = nullptr;
}

void EndGraphics() {
  CloseGraphics();
}
TGraphicsContextPtr CurrentGraphics() {
  return G().context;
}

int GraphicsWidth() {
  const TDrawBackend* b = ActiveBackend();
  return b ? b->Width() : 0;
}

int GraphicsHeight() {
  const TDrawBackend* b = ActiveBackend();
  return b ? b->Height() : 0;
}

int GraphicsDepth() {
  return G().context ? G().context->depth : 0;
}

int DesktopWidth() {
  auto driver = G().driver ? G().driver : OpenGLDriver();
  return driver ? driver->DesktopWidth() : 0;
}

int DesktopHeight() {
  auto driver = G().driver ? G().driver : OpenGLDriver();
  return driver ? driver->DesktopHeight() : 0;
}

void Flip(int sync) {
  if (TDrawBackend* b = ActiveBackend()) {
    b->Flip(sync);
  }
  PollSystem();
}

TPixmapPtr GrabPixmap(int x, int y, int width, int height) {
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return nullptr;
  }
  const int x0 = std::clamp(x, 0, b->Width()), y0 = std::clamp(y, 0, b->Height());
  const int x1 = std::clamp(x + std::max(width, 0), x0, b->Width());
  const int y1 = std::clamp(y + std::max(height, 0), y0, b->Height());
  return b->Grab({x0, y0, x1 - x0, y1 - y0});
}

void EnableLineSmoothing(bool enable) {
  if (TDrawBackend* b = ActiveBackend()) {
    b->SetLineSmoothing(enable);
  }
}

void SetWindowTitle(const std::string& title) {
  G().title = title;
  if (auto driver = G().driver ? G().driver : OpenGLDriver()) {
    driver->SetTitle(title);
  }
}

void HideMouse() {
  if (TDrawBackend* b = ActiveBackend()) {
    b->SetMouseVisible(false);
  }
}

void ShowMouse() {
  if (TDrawBackend* b = ActiveBackend()) {
    b->SetMouseVisible(true);
  }
}

// --- state
// ----------------------------------------------------------------------------------------

void SetVirtualResolution(float width, float height) {
  G().virtualW = width;
  G().virtualH = height;
}

float VirtualResolutionWidth() {
  return G().virtualW;
}
float VirtualResolutionHeight() {
  return G().virtualH;
}

float VirtualMouseX() {
  const int w = GraphicsWidth();
  return w > 0 ? static_cast<float>(MouseX()) * G().virtualW / static_cast<float>(w) : 0.0f;
}

float VirtualMouseY() {
  const int h = GraphicsHeight();
  return h > 0 ? static_cast<float>(MouseY()) * G().virtualH / static_cast<float>(h) : 0.0f;
}

void SetColor(int red, int green, int blue) {
  G().state.r = std::clamp(red, 0, 255);
  G().state.g = std::clamp(green, 0, 255);
  G().state.b = std::clamp(blue, 0, 255);
}

void GetColor(int& red, int& green, int& blue) {
  red = G().state.r, green = G().state.g, blue = G().state.b;
}

void SetAlpha(float alpha) {
  G().state.alpha = alpha;
}
float GetAlpha() {
  return G().state.alpha;
}

void SetClsColor(int red, int green, int blue) {
  G().state.clsR = std::clamp(red, 0, 255);
  G().state.clsG = std::clamp(green, 0, 255);
  G().state.clsB = std::clamp(blue, 0, 255);
}

void GetClsColor(int& red, int& green, int& blue) {
  red = G().state.clsR, green = G().state.clsG, blue = G().state.clsB;
}

void SetBlend(int mode) {
  G().state.blend = mode;
}
int GetBlend() {
  return G().state.blend;
}
void SetOrigin(float x, float y) {
  G().state.originX = x, G().state.originY = y;
}
void GetOrigin(float& x, float& y) {
  x = G().state.originX, y = G().state.originY;
}
void SetScale(float x, float y) {
  G().state.scaleX = x, G().state.scaleY = y;
}
void GetScale(float& x, float& y) {
  x = G().state.scaleX, y = G().state.scaleY;
}
void SetRotation(float degrees) {
  G().state.rotation = degrees;
}
float GetRotation() {
  return G().state.rotation;
}

void SetViewport(int x, int y, int width, int height) {
  TDrawState& s = G().state;
  s.viewX = x, s.viewY = y, s.viewW = std::max(width, 0), s.viewH = std::max(height, 0);
}

void GetViewport(int& x, int& y, int& width, int& height) {
  const TDrawState& s = G().state;
  x = s.viewX, y = s.viewY, width = s.viewW, height = s.viewH;
}

void SetMaskColor(int red, int green, int blue) {
  G().maskR = red & 0xFF, G().maskG = green & 0xFF, G().maskB = blue & 0xFF;
}

void GetMaskColor(int& red, int& green, int& blue) {
  red = G().maskR, green = G().maskG, blue = G().maskB;
}

void ResetDrawState() {
  G().state = TDrawState{};
  G().maskR = G().maskG = G().maskB = 0;
  G().imageFont = nullptr;
  if (const TDrawBackend* b = ActiveBackend()) {
    G().virtualW = static_cast<float>(b->Width());
    G().virtualH = static_cast<float>(b->Height());
    G().state.viewW = b->Width();
    G().state.viewH = b->Height();
  }
}

// --- drawing
// --------------------------------------------------------------------------------------

void Cls() {
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  const TDrawCall call = MakeCall(TDrawKind::Cls);
  b->Note(call);
  b->Clear(call.state.clsR, call.state.clsG, call.state.clsB, ClipRect());
}

void DrawRect(float x, float y, float width, float height) {
  TDrawCall call = MakeCall(TDrawKind::Rect);
  call.x = x, call.y = y, call.width = width, call.height = height;
  auto& v = Scratch();
  PushQuad(v, TTransform(x, y), 0, 0, width, height, 0, 0, 0, 0, PackColor(call.state));
  Note(call);
  Submit(nullptr, 0, v);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  TDrawCall call = MakeCall(TDrawKind::Line);
  call.x = x1, call.y = y1, call.width = x2, call.height = y2;
  // A line is a quad one unit wide (at least one pixel) centred on the segment.
  const TTransform t(x1, y1);
  float ax, ay, bx, by;
  t.Map(0, 0, ax, ay);
  t.Map(x2 - x1, y2 - y1, bx, by);
  const float dx = bx - ax, dy = by - ay;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float half = std::max(0.5f, 0.5f * std::min(t.px, t.py));
  const float nx = length > 0 ? -dy / length * half : 0,
              ny = length > 0 ? dx / length * half : half;
  // Extend by half a pixel at both ends so that short and axis-aligned lines cover their ends.
  const float ex = length > 0 ? dx / length * half : half, ey = length > 0 ? dy / length * half : 0;
  const uint32_t color = PackColor(call.state);
  const TVertex p0{ax - ex + nx, ay - ey + ny, 0, 0, color};
  const TVertex p1{bx + ex + nx, by + ey + ny, 0, 0, color};
  const TVertex p2{bx + ex - nx, by + ey - ny, 0, 0, color};
  const TVertex p3{ax - ex - nx, ay - ey - ny, 0, 0, color};
  auto& v = Scratch();
  v.insert(v.end(), {p0, p1, p2, p0, p2, p3});
  Note(call);
  Submit(nullptr, 0, v);
}

void DrawOval(float x, float y, float width, float height) {
  TDrawCall call = MakeCall(TDrawKind::Oval);
  call.x = x, call.y = y, call.width = width, call.height = height;
  const TTransform t(x, y);
  const float rx = width / 2, ry = height / 2;
  // Enough segments that the outline looks round at the drawn size.
  const float pixels = std::max(std::fabs(rx * t.kx * t.px), std::fabs(ry * t.ky * t.py));
  const int segments = std::clamp(static_cast<int>(pixels * 1.5f), 12, 256);
  const uint32_t color = PackColor(call.state);
  float cx, cy;
  t.Map(rx, ry, cx, cy);
  auto& v = Scratch();
  float prevX = 0, prevY = 0;
  for (int i = 0; i <= segments; ++i) {
    const double angle = 2.0 * 3.14159265358979323846 * i / segments;
    float px, py;
    t.Map(rx + rx * static_cast<float>(std::cos(angle)),
          ry + ry * static_cast<float>(std::sin(angle)), px, py);
    if (i > 0) {
      v.push_back({cx, cy, 0, 0, color});
      v.push_back({prevX, prevY, 0, 0, color});
      v.push_back({px, py, 0, 0, color});
    }
    prevX = px, prevY = py;
  }
  Note(call);
  Submit(nullptr, 0, v);
}

void DrawPoly(const std::vector<float>& points) {
  if (points.size() < 6) {
    return;
  }
  TDrawCall call = MakeCall(TDrawKind::Poly);
  call.points = points;
  const TTransform t(0, 0);
  const uint32_t color = PackColor(call.state);
  // A fan from the first point: right for convex polygons, which is what callers draw.
  float x0, y0;
  t.Map(points[0], points[1], x0, y0);
  auto& v = Scratch();
  for (size_t i = 2; i + 3 < points.size(); i += 2) {
    float x1, y1, x2, y2;
    t.Map(points[i], points[i + 1], x1, y1);
    t.Map(points[i + 2], points[i + 3], x2, y2);
    v.push_back({x0, y0, 0, 0, color});
    v.push_back({x1, y1, 0, 0, color});
    v.push_back({x2, y2, 0, 0, color});
  }
  Note(call);
  Submit(nullptr, 0, v);
}

void DrawText(const std::string& text, float x, float y) {
  TDrawCall call = MakeCall(TDrawKind::Text);
  call.x = x, call.y = y, call.text = text;
  Note(call);
  const auto& font = G().imageFont;
  if (!font || !ActiveBackend()) {
    return;
  }
  const TTransform t(x, y);
  const uint32_t color = PackColor(call.state);
  const std::u32string codePoints = Utf8ToCodePoints(text);
  // Every glyph goes into the font's atlas first, so that the atlas is uploaded at most once and
  // the whole text is one piece of geometry on one texture.
  std::vector<std::pair<int, int>> places(codePoints.size(), {-1, -1});
  for (size_t i = 0; i < codePoints.size(); ++i) {
    const int index = font->CharToGlyph(static_cast<int>(codePoints[i]));
    if (!font->PlaceInAtlas(index, places[i].first, places[i].second)) {
      places[i] = {-1, -1};
    }
  }
  const TImagePtr& atlas = font->Atlas();
  auto& v = Scratch();
  float pen = 0;
  for (size_t i = 0; i < codePoints.size(); ++i) {
    auto glyph = font->LoadGlyph(font->CharToGlyph(static_cast<int>(codePoints[i])));
    if (!glyph) {
      continue;
    }
    const float gx = pen + glyph->x, gy = glyph->y;
    pen += glyph->advance;
    if (!glyph->image) {
      continue;
    }
    if (places[i].first < 0) {
      // No room left in the atlas: the glyph's own image.
      std::vector<TVertex> own;
      PushQuad(own, t, gx, gy, gx + glyph->width, gy + glyph->height, 0, 0, 1, 1, color);
      Submit(glyph->image.get(), 0, own);
      continue;
    }
    const float aw = static_cast<float>(atlas->width), ah = static_cast<float>(atlas->height);
    const float u0 = static_cast<float>(places[i].first) / aw;
    const float v0 = static_cast<float>(places[i].second) / ah;
    PushQuad(v, t, gx, gy, gx + glyph->width, gy + glyph->height, u0, v0, u0 + glyph->width / aw,
             v0 + glyph->height / ah, color);
  }
  if (atlas) {
    Submit(atlas.get(), 0, v);
  }
}

void DrawImage(const TImagePtr& image, float x, float y, int frame) {
  if (!ValidFrame(image, frame)) {
    return;
  }
  TDrawCall call = MakeCall(TDrawKind::Image);
  call.x = x, call.y = y, call.width = static_cast<float>(image->width);
  call.height = static_cast<float>(image->height);
  call.hx = image->handleX, call.hy = image->handleY, call.frame = frame, call.image = image.get();
  auto& v = Scratch();
  PushQuad(v, TTransform(x, y), -image->handleX, -image->handleY, image->width - image->handleX,
           image->height - image->handleY, 0, 0, 1, 1, PackColor(call.state));
  Note(call);
  Submit(image.get(), frame, v);
}

void DrawSubImageRect(const TImagePtr& image, float x, float y, float width, float height, float sx,
                      float sy, float sw, float sh, float hx, float hy, int frame) {
  if (!ValidFrame(image, frame)) {
    return;
  }
  TDrawCall call = MakeCall(TDrawKind::ImagePart);
  call.x = x, call.y = y, call.width = width, call.height = height;
  call.sx = sx, call.sy = sy, call.sw = sw, call.sh = sh, call.hx = hx, call.hy = hy;
  call.frame = frame, call.image = image.get();
  const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
  auto& v = Scratch();
  PushQuad(v, TTransform(x, y), -hx, -hy, width - hx, height - hy, sx / iw, sy / ih, (sx + sw) / iw,
           (sy + sh) / ih, PackColor(call.state));
  Note(call);
  Submit(image.get(), frame, v);
}

// --- images
// ---------------------------------------------------------------------------------------

TImagePtr CreateImage(int width, int height, int frames, int flags) {
  if (width <= 0 || height <= 0 || frames <= 0) {
    return nullptr;
  }
  auto image = NewImage(width, height, flags);
  for (int i = 0; i < frames; ++i) {
    image->AddFrame(TPixmap::Create(width, height, PF_RGBA8888));
  }
  return image;
}

TImagePtr LoadImage(const TPixmapPtr& pixmap, int flags) {
  if (!pixmap || pixmap->Width() <= 0 || pixmap->Height() <= 0) {
    return nullptr;
  }
  auto image = NewImage(pixmap->Width(), pixmap->Height(), flags);
  image->AddFrame(PrepareFrame(pixmap, image->flags, image->maskR, image->maskG, image->maskB));
  return image;
}

TImagePtr LoadImage(const std::string& path, int flags) {
  return LoadImage(LoadPixmap(path), flags);
}

TImagePtr LoadAnimImage(const TPixmapPtr& pixmap, int cellWidth, int cellHeight, int first,
                        int count, int flags) {
  if (!pixmap || cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) {
    return nullptr;
  }
  const int columns = pixmap->Width() / cellWidth;
  const int rows = pixmap->Height() / cellHeight;
  if (first + count > columns * rows) {
    return nullptr;
  }
  auto image = NewImage(cellWidth, cellHeight, flags);
  for (int cell = first; cell < first + count; ++cell) {
    const auto window = pixmap->Window(cell % columns * cellWidth, cell / columns * cellHeight,
                                       cellWidth, cellHeight);
    image->AddFrame(PrepareFrame(window, image->flags, image->maskR, image->maskG, image->maskB));
  }
  return image;
}

TImagePtr LoadAnimImage(const std::string& path, int cellWidth, int cellHeight, int first,
                        int count, int flags) {
  return LoadAnimImage(LoadPixmap(path), cellWidth, cellHeight, first, count, flags);
}

TPixmapPtr LockImage(const TImagePtr& image, int frame) {
  if (!image || frame < 0 || frame >= image->FrameCount()) {
    return nullptr;
  }
  image->textures[static_cast<size_t>(frame)].dirty = true;
  return image->frames[static_cast<size_t>(frame)];
}

void UnlockImage(const TImagePtr& image, int frame) {
  if (!image || frame < 0 || frame >= image->FrameCount()) {
    return;
  }
  image->textures[static_cast<size_t>(frame)].dirty = true;
}

void SetImageHandle(const TImagePtr& image, float x, float y) {
  if (image) {
    image->handleX = x, image->handleY = y;
  }
}

void MidHandleImage(const TImagePtr& image) {
  if (image) {
    SetImageHandle(image, image->width / 2.0f, image->height / 2.0f);
  }
}

void SetImageFont(std::shared_ptr<TImageFont> font) {
  G().imageFont = std::move(font);
}
std::shared_ptr<TImageFont> GetImageFont() {
  return G().imageFont;
}
