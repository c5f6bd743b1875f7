// The Windows build's Direct3D 11 and Direct3D 9 drivers, both through SDL's renderer with its
// "direct3d11" and "direct3d" backends. Like the OpenGL driver they draw into an off-screen
// picture (a render-target texture, kept across frames) that Flip copies to the window, so a grab
// after the flip reads the frame just shown, and they draw consecutive quads of one texture, blend
// mode and clip rectangle in one indexed geometry call. Images keep their pixels on the CPU side;
// textures are made on first use and renewed when a frame was changed.
//
// A frame is kept until the flip and compared with the one shown (TFrameRecord), as the OpenGL
// driver does: a frame equal to it is neither drawn nor presented, and the window keeps its
// picture; one that differs in some quads is drawn again only within their bounds, into the
// off-screen picture, which is then copied to the window whole (a swap chain's back buffer keeps
// nothing across a present).
//
// Each driver owns its window while it is the open one. A driver that fails to open leaves no
// window behind, so the renderer fallback can go on to the next one.
//
// A frame drawn at a size other than the window's (a virtual resolution) goes into a target of
// its own size that the flip (or a grab) scales, linearly filtered, into the window-sized picture
// first, as the OpenGL driver does.
//
// Direct3D 7 is no longer offered by any maintained library: its driver is always unavailable.

#include <SDL.h>
#include <d3d11.h>
#include <d3d9.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.gfx.presentwait.h"
#include "platform/platform.gfx.window.h"
#include "platform/platform.windowsystem.h"

namespace {

SDL_BlendMode SdlBlend(int blend) {
  switch (blend) {
    case ALPHABLEND:
      return SDL_BLENDMODE_BLEND;
    case LIGHTBLEND:
      return SDL_BLENDMODE_ADD;
    default:
      return SDL_BLENDMODE_NONE;
  }
}

SDL_Rect ToSdl(const TPixelRect& r) {
  return {r.x, r.y, r.width, r.height};
}

class TSdlRendererBackend final : public TWindowBackend {
 public:
  explicit TSdlRendererBackend(const char* renderDriver) : _renderDriver(renderDriver) {
    KeepRecord(&_record);
  }

  // The renderer and its textures stay until End, at the program's end, as the OpenGL context
  // does.
  ~TSdlRendererBackend() override = default;

  bool Open(int width, int height, int depth, int hertz, int) override {
    ForgetFailure();
    if (!InitSdlSubsystem(SDL_INIT_VIDEO)) {
      return Failed("SDL_InitSubSystem(SDL_INIT_VIDEO)");
    }
    const bool fullscreen = depth > 0;
    if (!_window && !CreateWindowAndRenderer(width, height, fullscreen)) {
      return false;
    }
    ShowWindowAt(width, height, fullscreen, hertz);
    _record.Opened(_width, _height);
    // A new opening draws in window pixels until a frame size is asked for.
    _scaled = false;
    return ResizeTarget() ||
           Failed("the " + std::to_string(_width) + " x " + std::to_string(_height) +
                  " target texture (SDL_CreateTexture, SDL_SetRenderTarget)");
  }

  int DesktopWidth() override {
    SDL_DisplayMode mode{};
    return InitSdlSubsystem(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w
                                                                                        : 0;
  }

  int DesktopHeight() override {
    SDL_DisplayMode mode{};
    return InitSdlSubsystem(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h
                                                                                        : 0;
  }

  void Flip(int sync) override {
    if (!_open) {
      return;
    }
    FollowWindowSize();
    const TFrameVerdict verdict =
        _record.Compare(_scaled ? _frameWidth : _width, _scaled ? _frameHeight : _height, false);
    if (verdict.kind == TFrameVerdict::TKind::Same) {
      _record.Finish(verdict);
      _drawn = 0;
      DestroyReleasedTextures();
      FrameShown(sync);
      return;
    }
    DrawSteps(verdict.kind == TFrameVerdict::TKind::Boxes ? verdict.bounds : kWholePicture);
    const int vsync = sync == 1 ? 1 : 0;
    if (vsync != _vsync) {
      SDL_RenderSetVSync(_renderer, vsync);
      _vsync = vsync;
    }
    if (_scaled && !_composed) {
      Compose();
    }
    SDL_Texture* shown = _scaled ? _shown : _target;
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, shown, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
    WaitForPresent();
    SDL_SetRenderTarget(_renderer, _scaled ? _frame : _target);
    _appliedClip = TPixelRect{-1, -1, -1, -1};
    _record.Finish(verdict);
    _drawn = 0;
    DestroyReleasedTextures();
    FrameShown(sync);
  }

  bool SetFrameSize(int width, int height) override {
    if (const std::optional<bool> settled = SettledFrameSize(width, height)) {
      return *settled;
    }
    const bool scaled = width != _width || height != _height;
    Flush();
    if (scaled && !MakeFrame(width, height)) {
      SDL_SetRenderTarget(_renderer, _scaled ? _frame : _target);
      _appliedClip = TPixelRect{-1, -1, -1, -1};
      return false;
    }
    _scaled = scaled;
    _composed = false;
    _record.Resized();
    SDL_SetRenderTarget(_renderer, _scaled ? _frame : _target);
    _appliedClip = TPixelRect{-1, -1, -1, -1};
    return true;
  }

  void Clear(int red, int green, int blue, const TPixelRect& clip) override {
    if (!_open) {
      return;
    }
    _record.Clear(static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
                      static_cast<uint32_t>(blue & 0xFF) << 16,
                  clip);
  }

  void Draw(int blend, const TPixelRect& clip, const TImage* image, int frame,
            const TVertex* vertices, size_t quads) override {
    if (!_open) {
      return;
    }
    SDL_Texture* texture = image ? TextureFor(*image, frame) : nullptr;
    if (image && !texture) {
      return;
    }
    _record.Draw(blend, clip, reinterpret_cast<uintptr_t>(texture), vertices, quads);
  }

 private:
  bool ReadPixels(const TPixelRect& rect, TPixmap& pixmap) override {
    const SDL_Rect area = ToSdl(rect);
    if (_scaled) {
      SDL_SetRenderTarget(_renderer, _shown);
    }
    // SDL's Direct3D 11 renderer reads whatever target its last draw bound on the device, and
    // binds a newly chosen one only at its next draw: after a flip that is the swap chain's back
    // buffer, which the present discarded (black under Wine), not the picture just shown. A point
    // of no alpha, blended, changes no pixel but binds the picture that is to be read.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderDrawPoint(_renderer, rect.x, rect.y);
    // ABGR8888 is R, G, B, A in memory order on little-endian machines: the pixmap's RGBA.
    const int read = SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_ABGR8888,
                                          pixmap.PixelPtr(0, 0), pixmap.Pitch());
    if (_scaled) {
      SDL_SetRenderTarget(_renderer, _frame);
      _appliedClip = TPixelRect{-1, -1, -1, -1};
    }
    return read == 0;
  }

  struct TTexture {
    SDL_Texture* texture = nullptr;
    const TImage* image = nullptr;
    int frame = 0;
  };

  bool CreateWindowAndRenderer(int width, int height, bool fullscreen) {
    if (!MakeWindow(width, height, fullscreen, 0)) {
      return false;
    }
    // Naming the driver switches SDL's own batching off unless it is asked for.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, _renderDriver);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    _renderer =
        SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    const std::string call = std::string("SDL_CreateRenderer(\"") + _renderDriver + "\")";
    bool made = _renderer != nullptr || Failed(call);
    SDL_RendererInfo info{};
    if (made && SDL_GetRendererInfo(_renderer, &info) != 0) {
      made = Failed("SDL_GetRendererInfo");
    } else if (made && std::strcmp(info.name, _renderDriver) != 0) {
      // SDL fell back to another renderer of its own: this driver did not open.
      made = Failed(call, std::string("SDL made the \"") + info.name + "\" renderer in its place");
    }
    if (!made) {
      if (_renderer) {
        SDL_DestroyRenderer(_renderer);
        _renderer = nullptr;
      }
      SDL_DestroyWindow(_window);
      _window = nullptr;
      return false;
    }
    _vsync = 0;
    SDL_RenderSetVSync(_renderer, 0);
    // The device's query is made now rather than at the first flip.
    HasPresentQuery();
    SDL_StartTextInput();
    return true;
  }

  // SDL_RenderPresent hands the frame to the device and returns: the device shows it once it gets
  // there. Under Wine, Direct3D 9's command thread showed a frame up to 5 s after the program had
  // logged it as on the screen, and a test had read the window. An event query ends after all
  // the device was given before it, the present included: Flip returns once the frame is shown,
  // or once the bound of the wait has passed (see TPresentWait). A device that is lost answers
  // with an error and is not waited for; its query is made anew with the next frame.
  void WaitForPresent() {
    if (!HasPresentQuery()) {
      return;
    }
    const TPresentWait::TOutcome outcome =
        _presentWait.Wait([this] { IssuePresentQuery(); }, [this] { return PollPresentQuery(); });
    if (outcome == TPresentWait::TOutcome::Failed) {
      ReleasePresentQuery();
    }
  }

  // Whether there is a query to wait on for the renderer's device now, made first where the device
  // is new. The query is made once for a device and kept with it: SDL makes a device anew when it
  // was lost (Direct3D 11), and the query belongs to the one it was made on, which is held so that
  // no new device can come at its address. A device that makes no query is not asked again.
  bool HasPresentQuery() {
    IUnknown* device = CurrentDevice();
    if (device != _queryDevice) {
      ReleasePresentQuery();
      if (device) {
        MakePresentQuery(device);
      }
    }
    if (device) {
      device->Release();
    }
    return _query9 || _query11;
  }

  // SDL's device of the renderer now, with a reference of its own; null without one.
  IUnknown* CurrentDevice() const {
    if (std::strcmp(_renderDriver, "direct3d") == 0) {
      return SDL_RenderGetD3D9Device(_renderer);
    }
    return SDL_RenderGetD3D11Device(_renderer);
  }

  void MakePresentQuery(IUnknown* device) {
    device->AddRef();
    _queryDevice = device;
    _presentWait.Forget();
    if (std::strcmp(_renderDriver, "direct3d") == 0) {
      if (FAILED(
              static_cast<IDirect3DDevice9*>(device)->CreateQuery(D3DQUERYTYPE_EVENT, &_query9))) {
        _query9 = nullptr;
      }
      return;
    }
    auto* device11 = static_cast<ID3D11Device*>(device);
    const D3D11_QUERY_DESC event{D3D11_QUERY_EVENT, 0};
    device11->GetImmediateContext(&_context11);
    if (_context11 && FAILED(device11->CreateQuery(&event, &_query11))) {
      _query11 = nullptr;
    }
  }

  void ReleasePresentQuery() {
    for (IUnknown* held :
         std::initializer_list<IUnknown*>{_query9, _query11, _context11, _queryDevice}) {
      if (held) {
        held->Release();
      }
    }
    _query9 = nullptr;
    _query11 = nullptr;
    _context11 = nullptr;
    _queryDevice = nullptr;
  }

  void IssuePresentQuery() {
    if (_query9) {
      _query9->Issue(D3DISSUE_END);
    } else {
      _context11->End(_query11);
    }
  }

  TPresentWait::TPoll PollPresentQuery() {
    const HRESULT answer = _query9 ? _query9->GetData(nullptr, 0, D3DGETDATA_FLUSH)
                                   : _context11->GetData(_query11, nullptr, 0, 0);
    return answer == S_OK      ? TPresentWait::TPoll::Ended
           : answer == S_FALSE ? TPresentWait::TPoll::Pending
                               : TPresentWait::TPoll::Failed;
  }

  // A black target texture of that size in place of `texture`, bound; null when it cannot be made.
  SDL_Texture* MakeTarget(SDL_Texture* texture, int width, int height) {
    if (texture) {
      SDL_SetRenderTarget(_renderer, nullptr);
      SDL_DestroyTexture(texture);
    }
    texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
    if (texture && SDL_SetRenderTarget(_renderer, texture) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
    if (!texture) {
      return nullptr;
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    return texture;
  }

  // The start of each flip: a window of another size than at the last flip (sized by a window
  // manager, or by the window system code for its full screen, after the program's last look at
  // its events) gets the whole frame, though nothing in it changed. The picture the window shows
  // is not the frame shown last any more: stretched, cut off, or the old picture unscaled in a
  // corner with the rest blank, as Wine showed it until the frame next changed. Direct3D 9 makes
  // its target textures anew, empty, with its back buffer (SDL resets the device at its first
  // call after the size changed), so what the frame drew into them before the flip is drawn
  // again.
  void FollowWindowSize() {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(_window, &width, &height);
    if (width == _flippedWidth && height == _flippedHeight) {
      return;
    }
    _flippedWidth = width;
    _flippedHeight = height;
    if (std::strcmp(_renderDriver, "direct3d") == 0) {
      _drawn = 0;
    }
    _composed = false;
    _record.Resized();
  }

  // The frame target of that size and the window-sized picture it is scaled into.
  bool MakeFrame(int width, int height) {
    if (!_frame || width != _frameWidth || height != _frameHeight) {
      _frame = MakeTarget(_frame, width, height);
      _frameWidth = _frame ? width : 0;
      _frameHeight = _frame ? height : 0;
      if (!_frame) {
        return false;
      }
      SDL_SetTextureScaleMode(_frame, SDL_ScaleModeLinear);
    }
    if (!_shown || _shownWidth != _width || _shownHeight != _height) {
      _shown = MakeTarget(_shown, _width, _height);
      _shownWidth = _shown ? _width : 0;
      _shownHeight = _shown ? _height : 0;
    }
    return _shown != nullptr;
  }

  // The renderer destroys its textures with it, and with the last renderer the device stops its
  // own threads.
  void DestroyDevice() override {
    ReleasePresentQuery();
    if (_renderer) {
      SDL_DestroyRenderer(_renderer);
    }
    _renderer = nullptr;
    _textures.clear();
  }

  // Scales the frame into the window-sized picture.
  void Compose() override {
    SDL_SetRenderTarget(_renderer, _shown);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetTextureBlendMode(_frame, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, _frame, nullptr, nullptr);
    SDL_SetRenderTarget(_renderer, _frame);
    _appliedClip = TPixelRect{-1, -1, -1, -1};
    _composed = true;
  }

  // The off-screen picture follows the window's pixel size.
  bool ResizeTarget() {
    _appliedClip = TPixelRect{-1, -1, -1, -1};
    if (_target && _width == _targetWidth && _height == _targetHeight) {
      return SDL_SetRenderTarget(_renderer, _target) == 0;
    }
    Flush();
    _target = MakeTarget(_target, _width, _height);
    if (!_target) {
      _targetWidth = _targetHeight = 0;
      return false;
    }
    _targetWidth = _width;
    _targetHeight = _height;
    _appliedClip = TPixelRect{-1, -1, -1, -1};
    return true;
  }

  void ApplyClip(const TPixelRect& clip) {
    if (SameRect(clip, _appliedClip)) {
      return;
    }
    const SDL_Rect rect = ToSdl(clip);
    SDL_RenderSetClipRect(_renderer, &rect);
    _appliedClip = clip;
  }

  SDL_Texture* TextureFor(const TImage& image, int frame) {
    auto& slot = const_cast<TImage&>(image).textures[static_cast<size_t>(frame)];
    auto found = _textures.find(slot.id);
    // An id another driver gave, or one of a dead image, is not this image's texture.
    const bool mine = slot.id != 0 && found != _textures.end() && found->second.image == &image &&
                      found->second.frame == frame;
    if (mine && !slot.dirty) {
      return found->second.texture;
    }
    // The steps so far may still use the old pixels of this texture.
    if (_record.RedrawForNewPixels()) {
      DrawSteps(kWholePicture);
    }
    TPixmapPtr converted;
    const TPixmap& source = RgbaFrame(image, frame, converted);
    SDL_Texture* texture = mine ? found->second.texture : nullptr;
    if (!texture) {
      texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                  source.Width(), source.Height());
      if (!texture) {
        return nullptr;
      }
      const bool filtered = (image.flags & FILTEREDIMAGE) != 0;
      SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      slot.id = _nextId++;
      _textures[slot.id] = {texture, &image, frame};
    }
    SDL_UpdateTexture(texture, nullptr, source.PixelPtr(0, 0), source.Pitch());
    slot.dirty = false;
    return texture;
  }

  // Something needs the frame's pixels before its flip, which then draws the whole frame: what
  // is drawn now is drawn over all of the picture.
  void Flush() override {
    if (_record.RedrawForEarlyDraw()) {
      DrawSteps(kWholePicture);
    }
  }

  // Draws the steps of the frame not drawn yet, within `limit`: one geometry call a step.
  void DrawSteps(const TPixelRect& limit) {
    const std::vector<TFrameStep>& steps = _record.Steps();
    const TVertexStore& vertices = _record.Vertices();
    if (_drawn == steps.size()) {
      return;
    }
    _composed = false;
    for (; _drawn < steps.size(); ++_drawn) {
      const TFrameStep& step = steps[_drawn];
      const TPixelRect clip = Intersection(step.clip, limit);
      if (clip.width <= 0 || clip.height <= 0) {
        continue;
      }
      ApplyClip(clip);
      if (step.clear) {
        // SDL's own clear ignores the clip rectangle; a filled rectangle keeps to it.
        const SDL_Rect rect = ToSdl(clip);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, static_cast<Uint8>(step.color & 0xFF),
                               static_cast<Uint8>(step.color >> 8 & 0xFF),
                               static_cast<Uint8>(step.color >> 16 & 0xFF), 255);
        SDL_RenderFillRect(_renderer, &rect);
        continue;
      }
      _batch.clear();
      _indices.clear();
      // Each quad is the triangles (0, 1, 2) and (0, 2, 3) of its corners.
      for (size_t q = 0; q < step.quads; ++q) {
        const int first = static_cast<int>(_batch.size());
        for (const int corner : {0, 1, 2, 0, 2, 3}) {
          _indices.push_back(first + corner);
        }
        for (int k = 0; k < 4; ++k) {
          const TVertex& v = vertices[step.first + q * 4 + static_cast<size_t>(k)];
          SDL_Vertex out;
          out.position = {v.x, v.y};
          out.color = {static_cast<Uint8>(v.rgba & 0xFF), static_cast<Uint8>(v.rgba >> 8 & 0xFF),
                       static_cast<Uint8>(v.rgba >> 16 & 0xFF), static_cast<Uint8>(v.rgba >> 24)};
          out.tex_coord = {v.u, v.v};
          _batch.push_back(out);
        }
      }
      // The texture key is the SDL texture itself.
      auto* texture = reinterpret_cast<SDL_Texture*>(step.texture);
      const SDL_BlendMode mode = SdlBlend(step.blend);
      if (texture) {
        SDL_SetTextureBlendMode(texture, mode);
      } else {
        SDL_SetRenderDrawBlendMode(_renderer, mode);
      }
      SDL_RenderGeometry(_renderer, texture, _batch.data(), static_cast<int>(_batch.size()),
                         _indices.data(), static_cast<int>(_indices.size()));
      ++_drawCalls;
    }
    _record.Seal();
  }

  void DestroyReleasedTextures() {
    for (const uint32_t id : _released) {
      auto found = _textures.find(id);
      if (found != _textures.end()) {
        SDL_DestroyTexture(found->second.texture);
        _textures.erase(found);
      }
    }
    _released.clear();
  }

  const char* _renderDriver;
  SDL_Renderer* _renderer = nullptr;
  SDL_Texture* _target = nullptr;
  // With `_scaled`, drawing goes into `_frame` and is scaled into `_shown` (window-sized).
  SDL_Texture* _frame = nullptr;
  SDL_Texture* _shown = nullptr;
  int _shownWidth = 0, _shownHeight = 0;
  int _targetWidth = 0, _targetHeight = 0;
  // The window's pixels at the last flip.
  int _flippedWidth = 0, _flippedHeight = 0;
  int _vsync = -1;
  TPixelRect _appliedClip{-1, -1, -1, -1};

  std::unordered_map<uint32_t, TTexture> _textures;
  uint32_t _nextId = 1;

  // The frame in the making (steps before `_drawn` are drawn) and the one shown last.
  TFrameRecord _record;
  size_t _drawn = 0;
  // One step's geometry as SDL takes it.
  std::vector<SDL_Vertex> _batch;
  std::vector<int> _indices;
  TPresentWait _presentWait;
  // The event query Flip waits on (one of the two, for the driver's Direct3D), and the device it
  // was made on, held.
  IUnknown* _queryDevice = nullptr;
  IDirect3DQuery9* _query9 = nullptr;
  ID3D11DeviceContext* _context11 = nullptr;
  ID3D11Query* _query11 = nullptr;
};

// The driver when SDL was built with the renderer and the machine has its system library.
std::shared_ptr<TDrawBackend> MakeDriver(const char* renderDriver, const char* systemLibrary) {
  bool compiled = false;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, renderDriver) == 0) {
      compiled = true;
    }
  }
  if (!compiled) {
    return nullptr;
  }
  HMODULE library = LoadLibraryA(systemLibrary);
  if (!library) {
    return nullptr;
  }
  FreeLibrary(library);
  return std::make_shared<TSdlRendererBackend>(renderDriver);
}

}  // namespace

std::shared_ptr<TDrawBackend> MakeDirect3D11Backend() {
  static const auto driver = MakeDriver("direct3d11", "d3d11.dll");
  return driver;
}

std::shared_ptr<TDrawBackend> MakeDirect3D9Backend() {
  static const auto driver = MakeDriver("direct3d", "d3d9.dll");
  return driver;
}
