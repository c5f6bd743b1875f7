#include "platform/platform.gfx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/platform.font.h"
#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.frame.h"
#include "platform/platform.input.h"
#include "platform/platform.unicode.h"

QUORM_REGISTER_CLASS(TGraphicsContext)

// Made by the OpenGL unit; kept apart so that this unit needs no GL.
std::shared_ptr<TDrawBackend> MakeOpenGLBackend();
#ifdef _WIN32
// Made by the Direct3D unit; null where the machine lacks the driver.
std::shared_ptr<TDrawBackend> MakeDirect3D11Backend();
std::shared_ptr<TDrawBackend> MakeDirect3D9Backend();
#endif

namespace {

// What an image's corners depend on besides the drawing state, compared as bytes.
struct TImageShapeKey {
  int width, height;
  float handleX, handleY;
};

// What every drawing call derives from the state: window pixels per virtual unit, the matrix that
// takes local units to pixels (scale, then rotation, then the pixel scale), the viewport in
// pixels and the packed colour. Setters mark it stale; the next drawing call computes it again.
struct TDerived {
  bool geometryValid = false;
  bool colorValid = false;
  float px = 1, py = 1;
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
  TPixelRect clip;
  uint32_t color = 0;
  // Turning is rare and trigonometry dear: the cosine and sine stay until the rotation changes.
  bool trigValid = false;
  float trigRotation = 0, cosR = 1, sinR = 0;
  // The corners of the last whole image drawn, in pixels from its handle point: drawing the
  // same picture again only adds its position. No image is 0 pixels wide.
  struct {
    TImageShapeKey key{0, 0, 0, 0};
    float dx[4] = {}, dy[4] = {};
  } imageShape;
};

// Where the glyphs of the first 256 code points of the current image font are, looked up once.
struct TCachedGlyph {
  bool known = false;
  bool inAtlas = false;
  const TImageGlyph* glyph = nullptr;  // owned by the font, which keeps its glyphs
  int atlasX = 0, atlasY = 0;
};

struct TGfx {
  std::shared_ptr<TDrawBackend> glBackend;
  std::shared_ptr<TDrawBackend> override;
  std::shared_ptr<TDrawBackend> driver;  // selected for the next opening
  std::shared_ptr<TDrawBackend> active;  // the one that opened the current context
  TGraphicsContextPtr context;
  // The backend that holds textures; images tell it when they die.
  std::weak_ptr<TDrawBackend> textureOwner;
  // Whether `textureOwner` is `active`; false whenever `active` changes.
  bool activeOwnsTextures = false;
  // `active` wants every call (TDrawBackend::KeepsCalls), asked once when it opens.
  bool activeKeepsCalls = false;
  // The image the last DrawImage drew through its backend, the texture the backend has for it
  // and the step of the backend's frame record its quad went into: while that step stays open,
  // more quads of that image on that texture (no other frame of it has that name) join it
  // without a call (no image: none). The image is compared too: a slot may still hold the name
  // another backend gave it, which this one may give another image.
  struct TImageRun {
    const TDrawBackend* backend = nullptr;
    const TImage* image = nullptr;
    uint32_t texture = 0;
    uint64_t step = 0;
  } imageRun;
  TDrawState state;
  TDerived derived;
  float virtualW = 0, virtualH = 0;
  // The picture drawing maps into: the window's pixels, or (where the backend can) a picture of
  // the virtual resolution that the backend scales onto the window once per frame.
  int frameW = 0, frameH = 0;
  std::shared_ptr<TImageFont> imageFont;
  std::shared_ptr<TImageFont> ownFont;  // made on first need, kept for the program's life
  std::weak_ptr<TImageFont> glyphCacheFont;
  std::array<TCachedGlyph, 256> glyphCache;
  std::string title;    // every driver's window gets it, whichever opens
  TPixmapPtr icon;      // the same
  std::string failure;  // why the last opening failed
  int largestWindowW = 0, largestWindowH = 0;
};

void ReleaseOwnedTextures(const std::vector<uint32_t>& ids);

// Never destroyed: images held by other static objects may die after this unit's statics.
// Textures are only made through this state, so dying images learn where to send theirs first.
TGfx& G() {
  static TGfx* gfx = [] {
    SetTextureRelease(&ReleaseOwnedTextures);
    return new TGfx;
  }();
  return *gfx;
}

void ReleaseOwnedTextures(const std::vector<uint32_t>& ids) {
  if (auto owner = G().textureOwner.lock()) {
    owner->ReleaseTextures(ids);
  }
}

void GeometryChanged() {
  G().derived.geometryValid = false;
}

void ColorChanged() {
  G().derived.colorValid = false;
}

TDrawBackend* ActiveBackend() {
  return G().context ? G().active.get() : nullptr;
}

// True when both point to the same object (or to none), without touching the reference counts.
template <typename T, typename U>
bool SameOwner(const T& a, const U& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

uint32_t PackColor(const TDrawState& s) {
  const auto a = static_cast<uint32_t>(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255.0f));
  return static_cast<uint32_t>(s.r & 0xFF) | static_cast<uint32_t>(s.g & 0xFF) << 8 |
         static_cast<uint32_t>(s.b & 0xFF) << 16 | a << 24;
}

float PixelsPerUnitX() {
  return ActiveBackend() && G().virtualW > 0 ? static_cast<float>(G().frameW) / G().virtualW : 1.0f;
}

float PixelsPerUnitY() {
  return ActiveBackend() && G().virtualH > 0 ? static_cast<float>(G().frameH) / G().virtualH : 1.0f;
}

// Where the picture is drawn at a scale other than 1, neighbouring texels of a sprite sheet bleed
// into the edges of tiles and seams open between them, and text shrunk by point sampling loses
// strokes. So a virtual resolution other than the window's size is drawn 1:1 into a picture of
// that size, which the backend scales onto the window once, filtered. The picture is rounded up
// to whole pixels and kept within what a texture can hold; a backend without that picture (the
// recording one) gets the geometry in window pixels, as does an absurd virtual resolution.
void ChooseFrame() {
  TGfx& g = G();
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  constexpr float kLargestFrame = 8192;
  const int windowW = b->Width(), windowH = b->Height();
  int w = windowW, h = windowH;
  if (g.virtualW >= 1 && g.virtualH >= 1 && g.virtualW <= kLargestFrame &&
      g.virtualH <= kLargestFrame) {
    const int vw = static_cast<int>(std::ceil(g.virtualW));
    const int vh = static_cast<int>(std::ceil(g.virtualH));
    if ((vw != windowW || vh != windowH) && b->SetFrameSize(vw, vh)) {
      w = vw, h = vh;
    }
  }
  if (w == windowW && h == windowH) {
    b->SetFrameSize(windowW, windowH);
  }
  if (w != g.frameW || h != g.frameH) {
    g.frameW = w, g.frameH = h;
    GeometryChanged();
  }
}

// The viewport in pixels of the picture drawn into, cut to it.
TPixelRect ClipRect(float px, float py) {
  const TDrawState& s = G().state;
  const int maxW = ActiveBackend() ? G().frameW : 0, maxH = ActiveBackend() ? G().frameH : 0;
  const int x0 = std::clamp(static_cast<int>(std::lround(s.viewX * px)), 0, maxW);
  const int y0 = std::clamp(static_cast<int>(std::lround(s.viewY * py)), 0, maxH);
  const int x1 = std::clamp(static_cast<int>(std::lround((s.viewX + s.viewW) * px)), x0, maxW);
  const int y1 = std::clamp(static_cast<int>(std::lround((s.viewY + s.viewH) * py)), y0, maxH);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Recomputes what a setter made stale.
void Derive(TDerived& d, const TDrawState& s) {
  if (!d.geometryValid) {
    d.px = PixelsPerUnitX();
    d.py = PixelsPerUnitY();
    if (!d.trigValid || s.rotation != d.trigRotation) {
      const double radians = static_cast<double>(s.rotation) * 3.14159265358979323846 / 180.0;
      d.cosR = static_cast<float>(std::cos(radians));
      d.sinR = static_cast<float>(std::sin(radians));
      d.trigRotation = s.rotation;
      d.trigValid = true;
    }
    d.m00 = d.px * d.cosR * s.scaleX;
    d.m01 = -d.px * d.sinR * s.scaleY;
    d.m10 = d.py * d.sinR * s.scaleX;
    d.m11 = d.py * d.cosR * s.scaleY;
    d.clip = ClipRect(d.px, d.py);
    d.imageShape.key.width = 0;
    d.geometryValid = true;
  }
  if (!d.colorValid) {
    d.color = PackColor(s);
    d.colorValid = true;
  }
}

// Every drawing call asks for it; between setter calls it is only read.
inline TDerived& DerivedOf(TGfx& g) {
  if (!g.derived.geometryValid || !g.derived.colorValid) {
    Derive(g.derived, g.state);
  }
  return g.derived;
}

inline const TDerived& Derived() {
  return DerivedOf(G());
}

// Maps points given relative to a pivot: scale, then rotation, then the pivot and the origin
// are added, and the result goes from virtual units to window pixels.
struct TTransform {
  const TDerived& d;
  float pivotX, pivotY;  // in pixels

  TTransform(const TDerived& derived, float x, float y) : TTransform(derived, G().state, x, y) {}
  TTransform(const TDerived& derived, const TDrawState& state, float x, float y)
      : d(derived),
        pivotX((state.originX + x) * derived.px),
        pivotY((state.originY + y) * derived.py) {}

  TVertex Map(float lx, float ly, float u, float v) const {
    return {pivotX + (d.m00 * lx + d.m01 * ly), pivotY + (d.m10 * lx + d.m11 * ly), u, v, d.color};
  }
};

// An axis-aligned rectangle in local units with its texture rectangle; corners clockwise on
// screen from the top left.
void PushQuad(std::vector<TVertex>& out, const TTransform& t, float x0, float y0, float x1,
              float y1, float u0, float v0, float u1, float v1) {
  out.insert(out.end(), {t.Map(x0, y0, u0, v0), t.Map(x1, y0, u1, v0), t.Map(x1, y1, u1, v1),
                         t.Map(x0, y1, u0, v1)});
}

// A triangle fan (a centre and the points of its rim in order) as quads of four corners: each
// quad is two neighbouring triangles of the fan; an odd last triangle repeats its last corner.
void PushFan(std::vector<TVertex>& out, const TVertex& centre, const std::vector<TVertex>& rim) {
  for (size_t i = 0; i + 1 < rim.size(); i += 2) {
    out.insert(out.end(), {centre, rim[i], rim[i + 1], rim[std::min(i + 2, rim.size() - 1)]});
  }
}

// Whether the backend keeps the calls themselves (the recording one does); only then is a
// TDrawCall made, so that drawing allocates nothing for the OpenGL driver.
TDrawBackend* Recorder() {
  return G().activeKeepsCalls ? ActiveBackend() : nullptr;
}

TDrawCall MakeCall(TDrawKind kind) {
  TDrawCall call;
  call.kind = kind;
  call.state = G().state;
  return call;
}

// Whether a clear or a draw in this clip changes no pixel: no backend is told of one, so that
// every backend's frame holds the same steps.
bool ClipsAll(const TPixelRect& clip) {
  return clip.width <= 0 || clip.height <= 0;
}

// The open backend holds the textures from now on. Comparing owners is the slow part: once the
// open backend is known to hold them, nothing is compared until another backend opens.
void NoteTextureOwner(TGfx& g) {
  if (!SameOwner(g.textureOwner, g.active)) {
    g.textureOwner = g.active;
  }
  g.activeOwnsTextures = true;
}

void Submit(TDrawBackend& b, const TImage* image, int frame, const TVertex* corners, size_t quads) {
  TGfx& g = G();
  if (quads == 0 || ClipsAll(g.derived.clip)) {
    return;
  }
  if (image && !g.activeOwnsTextures) {
    NoteTextureOwner(g);
  }
  b.Draw(g.state.blend, g.derived.clip, image, frame, corners, quads);
}

void Submit(TDrawBackend& b, const TImage* image, int frame, const std::vector<TVertex>& corners) {
  Submit(b, image, frame, corners.data(), corners.size() / 4);
}

// Scratch geometry reused between calls, so that drawing allocates nothing in steady state.
std::vector<TVertex>& Scratch() {
  static std::vector<TVertex> vertices;
  vertices.clear();
  return vertices;
}

std::vector<TVertex>& ScratchRim() {
  static std::vector<TVertex> vertices;
  vertices.clear();
  return vertices;
}

bool ValidFrame(const TImagePtr& image, int frame) {
  return image && frame >= 0 && frame < image->FrameCount() && image->width > 0 &&
         image->height > 0;
}

// The glyph of a code point in the current image font, and its place in the font's atlas.
TCachedGlyph LookUpGlyph(TImageFont& font, char32_t codePoint) {
  TCachedGlyph found;
  found.known = true;
  const int index = font.CharToGlyph(static_cast<int>(codePoint));
  found.glyph = font.LoadGlyph(index).get();
  found.inAtlas =
      found.glyph && found.glyph->image && font.PlaceInAtlas(index, found.atlasX, found.atlasY);
  return found;
}

const TCachedGlyph& GlyphOf(const std::shared_ptr<TImageFont>& font, char32_t codePoint) {
  TGfx& g = G();
  if (codePoint >= g.glyphCache.size()) {
    static TCachedGlyph other;
    other = LookUpGlyph(*font, codePoint);
    return other;
  }
  if (!SameOwner(g.glyphCacheFont, font)) {
    g.glyphCache.fill(TCachedGlyph{});
    g.glyphCacheFont = font;
  }
  TCachedGlyph& slot = g.glyphCache[codePoint];
  if (!slot.known) {
    slot = LookUpGlyph(*font, codePoint);
  }
  return slot;
}

}  // namespace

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
  G().failure.clear();
  if (width <= 0 || height <= 0) {
    G().failure = "no window of " + std::to_string(width) + " x " + std::to_string(height);
    return nullptr;
  }
  if (!G().title.empty()) {
    G().driver->SetTitle(G().title);
  }
  if (G().icon) {
    G().driver->SetIcon(G().icon);
  }
  G().driver->SetLargestWindow(G().largestWindowW, G().largestWindowH);
  if (!G().driver->Open(width, height, depth, hertz, flags)) {
    G().failure = G().driver->OpenFailure();
    if (G().failure.empty()) {
      G().failure = "the driver gave no reason";
    }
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
  G().activeKeepsCalls = G().active->KeepsCalls();
  SetShownPictureSize(G().driver->Width(), G().driver->Height());
  AnswerRedrawCountsSignal();
  G().activeOwnsTextures = false;
  GeometryChanged();
  // A fresh window draws in its own pixels.
  G().virtualW = static_cast<float>(G().driver->Width());
  G().virtualH = static_cast<float>(G().driver->Height());
  G().frameW = G().frameH = 0;
  ChooseFrame();
  TDrawState& s = G().state;
  s.viewX = s.viewY = 0;
  s.viewW = G().driver->Width();
  s.viewH = G().driver->Height();
  return context;
}

void SetLargestWindow(int width, int height) {
  G().largestWindowW = width;
  G().largestWindowH = height;
}

bool OpenWindowPlacement(TWindowPlacement& placement) {
  const TDrawBackend* backend = ActiveBackend();
  return backend != nullptr && backend->LastPlacement(placement);
}

const std::string& GraphicsFailure() {
  return G().failure;
}

namespace {

void ForgetContext() {
  SetShownPictureSize(0, 0);
  G().context = nullptr;
  G().active = nullptr;
  G().activeKeepsCalls = false;
  G().activeOwnsTextures = false;
  GeometryChanged();
}

}  // namespace

void CloseGraphics() {
  if (G().context && G().active) {
    G().active->Close();
  }
  ForgetContext();
}

void EndGraphics() {
  CloseGraphics();
}

void ShutDownGraphics() {
  // The backend holding the textures may be one opened before the current driver.
  const std::shared_ptr<TDrawBackend> owner = G().textureOwner.lock();
  // Not closed first: the window is left as it is (see End).
  ForgetContext();
  G().textureOwner.reset();
  for (const auto& backend : {owner, G().driver, G().glBackend, G().override}) {
    if (backend) {
      backend->End();
    }
  }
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

int MaxTextureSize() {
  auto driver = G().driver ? G().driver : OpenGLDriver();
  return driver ? driver->MaxTextureSize() : 0;
}

void Flip(int sync) {
  if (TDrawBackend* b = ActiveBackend()) {
    b->Flip(sync);
  }
  PrintAskedRedrawCounts();
  PollSystem();
}

void SkipFrame() {
  PrintAskedRedrawCounts();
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

void SetWindowIcon(const TPixmapPtr& icon) {
  G().icon = icon && icon->Format() != PF_RGBA8888 ? icon->Convert(PF_RGBA8888) : icon;
  if (auto driver = G().driver ? G().driver : OpenGLDriver()) {
    driver->SetIcon(G().icon);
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
  GeometryChanged();
  G().virtualW = width;
  G().virtualH = height;
  ChooseFrame();
}

float VirtualResolutionWidth() {
  return G().virtualW;
}
float VirtualResolutionHeight() {
  return G().virtualH;
}

float VirtualX(int windowX) {
  const int w = GraphicsWidth();
  return w > 0 ? static_cast<float>(windowX) * G().virtualW / static_cast<float>(w) : 0.0f;
}

float VirtualY(int windowY) {
  const int h = GraphicsHeight();
  return h > 0 ? static_cast<float>(windowY) * G().virtualH / static_cast<float>(h) : 0.0f;
}

float VirtualMouseX() {
  return VirtualX(MouseX());
}

float VirtualMouseY() {
  return VirtualY(MouseY());
}

void SetColor(int red, int green, int blue) {
  ColorChanged();
  G().state.r = std::clamp(red, 0, 255);
  G().state.g = std::clamp(green, 0, 255);
  G().state.b = std::clamp(blue, 0, 255);
}

void GetColor(int& red, int& green, int& blue) {
  red = G().state.r, green = G().state.g, blue = G().state.b;
}

void SetAlpha(float alpha) {
  ColorChanged();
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
  GeometryChanged();
  G().state.scaleX = x, G().state.scaleY = y;
}
void GetScale(float& x, float& y) {
  x = G().state.scaleX, y = G().state.scaleY;
}
void SetRotation(float degrees) {
  GeometryChanged();
  G().state.rotation = degrees;
}
float GetRotation() {
  return G().state.rotation;
}

void SetViewport(int x, int y, int width, int height) {
  GeometryChanged();
  TDrawState& s = G().state;
  s.viewX = x, s.viewY = y, s.viewW = std::max(width, 0), s.viewH = std::max(height, 0);
}

void GetViewport(int& x, int& y, int& width, int& height) {
  const TDrawState& s = G().state;
  x = s.viewX, y = s.viewY, width = s.viewW, height = s.viewH;
}

void ResetDrawState() {
  GeometryChanged();
  ColorChanged();
  G().state = TDrawState{};
  SetMaskColor(0, 0, 0);
  G().imageFont = nullptr;
  if (const TDrawBackend* b = ActiveBackend()) {
    G().virtualW = static_cast<float>(b->Width());
    G().virtualH = static_cast<float>(b->Height());
    G().state.viewW = b->Width();
    G().state.viewH = b->Height();
    ChooseFrame();
  }
}

// --- drawing
// --------------------------------------------------------------------------------------

void Cls() {
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  if (Recorder()) {
    b->Note(MakeCall(TDrawKind::Cls));
  }
  const TDrawState& s = G().state;
  if (!ClipsAll(Derived().clip)) {
    b->Clear(s.clsR, s.clsG, s.clsB, Derived().clip);
  }
}

void DrawRect(float x, float y, float width, float height) {
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::Rect);
    call.x = x, call.y = y, call.width = width, call.height = height;
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  const TTransform t(Derived(), x, y);
  const TVertex quad[4] = {t.Map(0, 0, 0, 0), t.Map(width, 0, 0, 0), t.Map(width, height, 0, 0),
                           t.Map(0, height, 0, 0)};
  Submit(*b, nullptr, 0, quad, 1);
}

void DrawLine(float x1, float y1, float x2, float y2) {
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::Line);
    call.x = x1, call.y = y1, call.width = x2, call.height = y2;
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  // A line is a quad one unit wide (at least one pixel) centred on the segment.
  const TDerived& d = Derived();
  const TTransform t(d, x1, y1);
  const TVertex a = t.Map(0, 0, 0, 0), e = t.Map(x2 - x1, y2 - y1, 0, 0);
  const float dx = e.x - a.x, dy = e.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  const float half = std::max(0.5f, 0.5f * std::min(d.px, d.py));
  const float nx = length > 0 ? -dy / length * half : 0,
              ny = length > 0 ? dx / length * half : half;
  // Extend by half a pixel at both ends so that short and axis-aligned lines cover their ends.
  const float ex = length > 0 ? dx / length * half : half, ey = length > 0 ? dy / length * half : 0;
  const TVertex quad[4] = {{a.x - ex + nx, a.y - ey + ny, 0, 0, d.color},
                           {e.x + ex + nx, e.y + ey + ny, 0, 0, d.color},
                           {e.x + ex - nx, e.y + ey - ny, 0, 0, d.color},
                           {a.x - ex - nx, a.y - ey - ny, 0, 0, d.color}};
  Submit(*b, nullptr, 0, quad, 1);
}

void DrawOval(float x, float y, float width, float height) {
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::Oval);
    call.x = x, call.y = y, call.width = width, call.height = height;
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  const TDerived& d = Derived();
  const TTransform t(d, x, y);
  const TDrawState& s = G().state;
  const float rx = width / 2, ry = height / 2;
  // Enough segments that the outline looks round at the drawn size.
  const float pixels = std::max(std::fabs(rx * s.scaleX * d.px), std::fabs(ry * s.scaleY * d.py));
  const int segments = std::clamp(static_cast<int>(pixels * 1.5f), 12, 256);
  auto& rim = ScratchRim();
  for (int i = 0; i <= segments; ++i) {
    const double angle = 2.0 * 3.14159265358979323846 * i / segments;
    rim.push_back(t.Map(rx + rx * static_cast<float>(std::cos(angle)),
                        ry + ry * static_cast<float>(std::sin(angle)), 0, 0));
  }
  auto& v = Scratch();
  PushFan(v, t.Map(rx, ry, 0, 0), rim);
  Submit(*b, nullptr, 0, v);
}

void DrawPoly(const std::vector<float>& points) {
  if (points.size() < 6) {
    return;
  }
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::Poly);
    call.points = points;
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  // A fan from the first point: right for convex polygons, which is what callers draw.
  const TTransform t(Derived(), 0, 0);
  auto& rim = ScratchRim();
  for (size_t i = 2; i + 1 < points.size(); i += 2) {
    rim.push_back(t.Map(points[i], points[i + 1], 0, 0));
  }
  auto& v = Scratch();
  PushFan(v, t.Map(points[0], points[1], 0, 0), rim);
  Submit(*b, nullptr, 0, v);
}

void DrawText(const std::string& text, float x, float y) {
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::Text);
    call.x = x, call.y = y, call.text = text;
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  const auto font = b ? GetImageFont() : nullptr;
  if (!font || !b) {
    return;
  }
  const TTransform t(Derived(), x, y);
  // The whole text is one piece of geometry on the font's atlas; glyphs placed there on the way
  // are uploaded once, when the geometry is drawn.
  auto& v = Scratch();
  float pen = 0;
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    const char32_t codePoint = byte < 0x80 ? (++pos, byte) : DecodeUtf8(text, pos);
    const TCachedGlyph& place = GlyphOf(font, codePoint);
    const TImageGlyph* glyph = place.glyph;
    if (!glyph) {
      continue;
    }
    const float gx = pen + glyph->x, gy = glyph->y;
    pen += glyph->advance;
    if (!glyph->image) {
      continue;
    }
    if (!place.inAtlas) {
      // No room left in the atlas: the glyph's own image.
      const TVertex quad[4] = {t.Map(gx, gy, 0, 0), t.Map(gx + glyph->width, gy, 1, 0),
                               t.Map(gx + glyph->width, gy + glyph->height, 1, 1),
                               t.Map(gx, gy + glyph->height, 0, 1)};
      Submit(*b, glyph->image.get(), 0, quad, 1);
      continue;
    }
    const TImage& atlas = *font->Atlas();
    const float aw = static_cast<float>(atlas.width), ah = static_cast<float>(atlas.height);
    const float u0 = static_cast<float>(place.atlasX) / aw;
    const float v0 = static_cast<float>(place.atlasY) / ah;
    PushQuad(v, t, gx, gy, gx + glyph->width, gy + glyph->height, u0, v0, u0 + glyph->width / aw,
             v0 + glyph->height / ah);
  }
  if (const TImagePtr& atlas = font->Atlas()) {
    Submit(*b, atlas.get(), 0, v);
  }
}

namespace {

void NoteImageCall(TDrawBackend& b, const TImage& image, float x, float y, int frame) {
  TDrawCall call = MakeCall(TDrawKind::Image);
  call.x = x, call.y = y, call.width = static_cast<float>(image.width);
  call.height = static_cast<float>(image.height);
  call.hx = image.handleX, call.hy = image.handleY;
  call.frame = frame, call.image = &image;
  b.Note(call);
}

// A quad of an image that joins no run: the backend takes it, uploading the image's pixels where
// it must, and a run of that image starts where the quad went into the frame record's open step
// with the texture the backend now has for it. A quad the backend refused (closed, or no texture
// made) starts none.
void SubmitImageQuad(TGfx& g, TDrawBackend& b, const TImage& image, int frame,
                     const TVertex* quad) {
  if (ClipsAll(g.derived.clip)) {
    return;
  }
  if (!g.activeOwnsTextures) {
    NoteTextureOwner(g);
  }
  TFrameRecord* record = b.Record();
  const size_t before = record ? record->Vertices().size() : 0;
  b.Draw(g.state.blend, g.derived.clip, &image, frame, quad, 1);
  const TImage::TFrameTexture& slot = image.textures[static_cast<size_t>(frame)];
  const bool taken = record && record->Vertices().size() == before + 4;
  g.imageRun = taken && slot.id != 0 && !slot.dirty
                   ? TGfx::TImageRun{&b, &image, slot.id, record->OpenStep()}
                   : TGfx::TImageRun{};
}

// A quad of an image, written by `write` where it goes: straight into the open step of the
// image's run in the backend's frame record when the run may continue, else through the backend.
// A run's step was drawn in a clip that shows something, so a clip that shows nothing never
// joins one. The drawing state must be derived.
template <typename Write>
void DrawImageQuad(TGfx& g, TDrawBackend& b, const TImage& picture, int frame, const Write& write) {
  const TImage::TFrameTexture& slot = picture.textures[static_cast<size_t>(frame)];
  const TGfx::TImageRun& run = g.imageRun;
  if (run.image == &picture && run.backend == &b && slot.id == run.texture && !slot.dirty) {
    if (TVertex* quad = b.Record()->Continue(run.step, g.state.blend, g.derived.clip)) {
      write(quad);
      return;
    }
  }
  TVertex quad[4];
  write(quad);
  SubmitImageQuad(g, b, picture, frame, quad);
}

}  // namespace

void DrawImage(const TImagePtr& image, float x, float y, int frame) {
  if (!ValidFrame(image, frame)) {
    return;
  }
  // The most frequent drawing call: the state is looked up once, and a quad of the image drawn
  // last goes straight into the backend's frame record.
  TGfx& g = G();
  TDrawBackend* b = g.context ? g.active.get() : nullptr;
  if (!b) {
    return;
  }
  const TImage& picture = *image;
  if (g.activeKeepsCalls) {
    NoteImageCall(*b, picture, x, y, frame);
  }
  TDerived& d = DerivedOf(g);
  auto& shape = d.imageShape;
  const TImageShapeKey key{picture.width, picture.height, picture.handleX, picture.handleY};
  // Bit for bit: a handle that differs only as -0 from 0 costs one more computation.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  if (std::memcmp(&shape.key, &key, sizeof key) != 0) {
    const auto w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    const float x0 = -picture.handleX, y0 = -picture.handleY, x1 = w - picture.handleX,
                y1 = h - picture.handleY;
    const float lx[4] = {x0, x1, x1, x0}, ly[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
      shape.dx[i] = d.m00 * lx[i] + d.m01 * ly[i];
      shape.dy[i] = d.m10 * lx[i] + d.m11 * ly[i];
    }
    shape.key = key;
  }
  const TTransform t(d, g.state, x, y);
  DrawImageQuad(g, *b, picture, frame, [&](TVertex* quad) {
    quad[0] = {t.pivotX + shape.dx[0], t.pivotY + shape.dy[0], 0, 0, d.color};
    quad[1] = {t.pivotX + shape.dx[1], t.pivotY + shape.dy[1], 1, 0, d.color};
    quad[2] = {t.pivotX + shape.dx[2], t.pivotY + shape.dy[2], 1, 1, d.color};
    quad[3] = {t.pivotX + shape.dx[3], t.pivotY + shape.dy[3], 0, 1, d.color};
  });
}

void DrawSubImageRect(const TImagePtr& image, float x, float y, float width, float height, float sx,
                      float sy, float sw, float sh, float hx, float hy, int frame) {
  if (!ValidFrame(image, frame)) {
    return;
  }
  if (TDrawBackend* r = Recorder()) {
    TDrawCall call = MakeCall(TDrawKind::ImagePart);
    call.x = x, call.y = y, call.width = width, call.height = height;
    call.sx = sx, call.sy = sy, call.sw = sw, call.sh = sh, call.hx = hx, call.hy = hy;
    call.frame = frame, call.image = image.get();
    r->Note(call);
  }
  TDrawBackend* b = ActiveBackend();
  if (!b) {
    return;
  }
  const float iw = static_cast<float>(image->width), ih = static_cast<float>(image->height);
  const float u0 = sx / iw, v0 = sy / ih, u1 = (sx + sw) / iw, v1 = (sy + sh) / ih;
  const TTransform t(Derived(), x, y);
  const float x0 = -hx, y0 = -hy, x1 = width - hx, y1 = height - hy;
  // Sprites are parts of one sheet, so a map's floor or a nine-patch is a run of one image.
  DrawImageQuad(G(), *b, *image, frame, [&](TVertex* quad) {
    quad[0] = t.Map(x0, y0, u0, v0);
    quad[1] = t.Map(x1, y0, u1, v0);
    quad[2] = t.Map(x1, y1, u1, v1);
    quad[3] = t.Map(x0, y1, u0, v1);
  });
}

// --- image fonts
// ----------------------------------------------------------------------------------

void SetImageFont(std::shared_ptr<TImageFont> font) {
  G().imageFont = std::move(font);
}
std::shared_ptr<TImageFont> GetImageFont() {
  if (G().imageFont) {
    return G().imageFont;
  }
  if (!G().ownFont) {
    G().ownFont = LoadBuiltinImageFont();
  }
  return G().ownFont;
}
