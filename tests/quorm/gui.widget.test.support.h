#pragma once
// Shared set-up of the GUI tests: the recording drawing backend at the designed 1920x1080,
// the framework reset around each test, a hand-advanced clock, a monospaced
// default font (every glyph 10 wide, 20 high), sprites registered by name, and one update tick
// of the input managers and the GUI driven by injected input.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.gfx.backend.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.event.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.registry.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace widgettest {

inline const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline TBitmapFontCharPtr MonoGlyph(TBitmapFont&, int, TBitmapFontCharPtr glyph, const TDataPtr&) {
  return std::make_shared<TBitmapFontChar>()->Init(glyph->img, 0, 0, 10, 20, 10);
}

// A sprite of its own pack image; with `border` > 0 a nine-patch whose content border is
// `border` on every side.
inline TSpritePtr MakeSprite(const std::string& name, int w, int h, int border = 0) {
  const int pw = border > 0 ? w + 2 : w;
  const int ph = border > 0 ? h + 2 : h;
  auto pix = TPixmap::Create(pw, ph, PF_RGBA8888);
  pix->ClearPixels(0xFFFFFFFF);
  if (border > 0) {
    for (int x = 0; x < pw; ++x) {
      pix->WritePixel(x, 0, 0);
      pix->WritePixel(x, ph - 1, 0);
    }
    for (int y = 0; y < ph; ++y) {
      pix->WritePixel(0, y, 0);
      pix->WritePixel(pw - 1, y, 0);
    }
    // Stretch marks: the middle pixel; content marks: inside the border on each side.
    pix->WritePixel(pw / 2, 0, 0xFF000000);
    pix->WritePixel(0, ph / 2, 0xFF000000);
    for (int x = 1 + border; x < pw - 1 - border; ++x) pix->WritePixel(x, ph - 1, 0xFF000000);
    for (int y = 1 + border; y < ph - 1 - border; ++y) pix->WritePixel(pw - 1, y, 0xFF000000);
  }
  auto pack = std::make_shared<TSpritePack>()->Init(LoadImage(pix, 0), name + "pack");
  auto sprite = std::make_shared<TSprite>()->Init(
      pack, name,
      std::make_shared<TRectangle>()->Init(0, 0, static_cast<float>(pw), static_cast<float>(ph)));
  if (border > 0) sprite->EnableNinePatch();
  return sprite;
}

inline TSpritePtr RegisterSprite(const std::string& name, int w, int h, int border = 0) {
  auto sprite = MakeSprite(name, w, h, border);
  GetRegistry()->Set(name, sprite);
  return sprite;
}

inline TVec2DPtr V(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    clock.Advance(1000);
    InitLogger();
    auto gm = GetGraphicsManager();
    gm->SetResolution(1920, 1080);
    gm->SetDesignedResolution(1920, 1080);
    gm->InitGraphics();
    EventManager->Init();
    InitGUI();
    GetRegistry()->SetDefault("sprite", MakeSprite("defaultsprite", 4, 4));
    if (std::filesystem::exists(kSans)) {
      font = GetBitmapFontManager()->Add("mono", kSans, 20, 0);
      font->SetCharsEffectFunction(1, MonoGlyph);
      font->InitFont(nullptr);
      font->displaceY = 0;
      GUIManager->SetDefaultFont(font);
    }
    calls().clear();
  }
  void TearDown() override { ResetFramework(); }

  void RequireFont() {
    if (!font) GTEST_SKIP() << "fonts-dejavu-core not installed";
  }

  // One update tick as the application runs it: time passes, input is polled, the managers
  // update, one GUI pass runs (for the given state).
  void Tick(int milliseconds = 10, const TLowerStringPtr& state = nullptr) {
    clock.Advance(milliseconds);
    PollSystem();
    MOUSEMANAGER->Update();
    KEYMANAGER->Update();
    GUIManager->StartUpdates();
    GUIManager->Update(state);
    GUIManager->EndUpdates();
  }
  // Moves the pointer, then runs a pass.
  void MoveTo(int x, int y) {
    InjectMousePosition(x, y);
    Tick();
  }
  // Presses or releases a button at the pointer; the mouse manager reports a press as held (and
  // a release as a click) from the second update on, so two passes run.
  void Press(int button = 1) {
    InjectMouseButton(button, true);
    Tick();
    Tick();
  }
  void Release(int button = 1) {
    InjectMouseButton(button, false);
    Tick();
    Tick();
  }

  // Records the triggers of the given events (lower-cased, as events keep them) in order.
  void Listen(const std::vector<std::string>& triggers) {
    for (const auto& trigger : triggers) {
      EventManager->registerListenerFunction(trigger, [this](const TEventPtr& event) {
        fired.push_back(event->getTrigger());
        return 0;
      });
    }
  }

  std::vector<TDrawCall>& calls() { return recording.Backend().calls; }
  // The drawing calls that used the image of the sprite's pack.
  std::vector<TDrawCall> CallsOf(const TSpritePtr& sprite) {
    std::vector<TDrawCall> out;
    for (const auto& call : calls()) {
      if (call.image && sprite->parent && call.image == sprite->parent->image.get()) {
        out.push_back(call);
      }
    }
    return out;
  }
  // The glyphs drawn with the test font, in drawing order.
  std::vector<TDrawCall> Glyphs() {
    std::vector<TDrawCall> out;
    for (const auto& call : calls()) {
      if (font && font->spriteSet && call.image && call.image == font->spriteSet->image.get())
        out.push_back(call);
    }
    return out;
  }
  // Their characters, joined (looked up by their place in the char map).
  std::string DrawnText() {
    std::string out;
    for (const auto& call : Glyphs()) {
      for (size_t code = 0; code < font->charsSprites().size(); ++code) {
        const auto& place = font->charsSprites()[code];
        if (place && place->area->GetX() == call.sx && place->area->GetY() == call.sy) {
          out += CodePointsToUtf8(std::u32string(1, static_cast<char32_t>(code)));
          break;
        }
      }
    }
    return out;
  }

  TFakeClock clock{0};
  TTempWorkingFolder folder;
  TCapturedConsole console;
  TRecordingGraphics recording;
  TBitmapFontPtr font;
  std::vector<std::string> fired;
};

}  // namespace widgettest
