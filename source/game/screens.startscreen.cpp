/*
 * Sets up, runs and draws the first screen in three steps that share the button pointers, the GUI
 * state and the logo's animation fields. PrepareStart rewinds the animation and, once, makes the
 * buttons and registers the click listener. Update keeps the music going, polls Escape and passes
 * input to the widgets; a click then comes back as an event to onClickButtons, which compares its
 * sender with the stored buttons. Render paints from back to front and advances the logo by the
 * clock, so the animation's pace does not depend on the frame rate.
 */
#include "game/screens.startscreen.h"

#include <algorithm>

#include "game/game.assets.h"
#include "game/game.gameconstants.h"
#include "platform/platform.gfx.h"
#include "quorm/base.framework.app.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.input.keymanager.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.interpolation.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS_WITH(TStartScreen, [](TTypeInfo& t) {
  // This string has to match the one PrepareStart passes to registerListenerMethod; renaming only
  // one of them would leave the clicks unheard.
  t.Method("onClickButtons", &TStartScreen::onClickButtons);
})

namespace {

constexpr int kEscape = 27;
constexpr const char* kVersion = "v0.1.0";
constexpr const char* kCredit = "built on the Quorm framework";

TGUIButtonPtr MakeButton(float x, float y, float w, float h, const std::string& caption,
                         const std::string& state) {
  auto button = std::make_shared<TGUIButton>()->Create(std::make_shared<TVec2D>()->Init(x, y),
                                                       std::make_shared<TVec2D>()->Init(w, h),
                                                       caption, state);
  button->spriteName = "gfx_gui_button.datasheet";
  return button;
}

}  // namespace

TScreenPtr TStartScreen::Init(const std::string& screenName) {
  TScreen::Init(screenName);
  // Must name the same state the buttons are made with in PrepareStart, because Update and Render
  // reach them only through it.
  stateName = TLowerString::Create(screenName);
  return SelfAs<TScreen>();
}

int TStartScreen::PrepareStart() {
  // Zero marks the animation as not begun: AnimateLogo takes the first drawn frame as its start,
  // so time spent before that frame is not lost from it.
  logoAnimStart = 0;
  logoAnimOver = false;
  logoAnimTime = 1500;
  logoScale = 0.0f;
  // Guards the listener as well as the buttons: registering again on a later entry would add a
  // second registration for the same click.
  if (!guiButtonStart) {
    const auto fonts = GetBitmapFontManager();
    // The type font is class-wide: the captions made here are large, every later one normal.
    const auto anyButton = std::make_shared<TGUIButton>();
    anyButton->SetTypeFont(fonts->Get("default", 24));
    TGUIButton::SetTypeCaptionColor(TColor::CreateGrey(25, 1.0f));
    // Centres the 400 wide column on a whole pixel: a width of 1920 gives 760. The two window
    // buttons are 190 wide with a gap of 20, so they end flush with the column.
    const auto bx =
        static_cast<float>(static_cast<int>((GetGraphicsManager()->GetWidth() - 400) * 0.5));
    guiButtonStart = MakeButton(bx, 500, 400, 50, "Start Game", name);
    guiButtonSmallWindow = MakeButton(bx, 605, 190, 50, "Small Window", name);
    guiButtonFullWindow = MakeButton(bx + 210, 605, 190, 50, "Full Window", name);
    guiButtonQuit = MakeButton(bx, 710, 400, 50, "Exit", name);
    anyButton->SetTypeFont(fonts->Get("default", 12));
    EventManager->registerListenerMethod("guiobject.onClick", SelfAs<TObject>(), "onClickButtons");
  }
  return TScreen::PrepareStart();
}

int TStartScreen::onClickButtons(const TEventPtr& triggerEvent) {
  // The listener is registered without a sender, so clicks on other widgets can arrive too; those
  // that are no button, or none of the four, fall through without effect.
  const auto button = std::dynamic_pointer_cast<TGUIButton>(triggerEvent->GetSender());
  if (!button) {
    return 0;
  }
  const auto graphics = GetGraphicsManager();
  if (button == guiButtonStart) {
    FadeToScreen(GetScreenManager().Get("game"), 0.2f, 1);
  } else if (button == guiButtonSmallWindow) {
    // The window mode and the stored settings stay as they are.
    graphics->SetResolution(960, 540);
    graphics->InitGraphics();
  } else if (button == guiButtonFullWindow) {
    graphics->SetResolution(kDesignedWidth, kDesignedHeight);
    graphics->InitGraphics();
  } else if (button == guiButtonQuit) {
    TApp::GetInstance()->exitApp = 1;
  }
  return 0;
}

int TStartScreen::Update() {
  if (guiButtonStart) {
    guiButtonStart->SetValue("Start New Game");
  }
  const auto sound = GetSoundManager();
  if (!sound->IsPlaying()) {
    sound->defaultMusicVolume = 0.3f;
    sound->musicVolume = 0.3f;
    sound->nextMusicVolume = 0.3f;
    // Muted music makes this a no-op, repeated on every update.
    sound->PlayMusicPlaylist("default");
  }
  // Held, not hit: the framework's own Escape test only sees hits.
  if (KEYMANAGER->isDown(kEscape)) {
    TApp::GetInstance()->exitApp = 1;
  }
  GUIManager->Update(stateName, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  return 0;
}

float TStartScreen::AnimateLogo(int32_t now, float& alpha) {
  if (logoAnimStart == 0) {
    logoAnimStart = now;
  }
  const int32_t elapsed = now - logoAnimStart;
  // Time is capped at the duration, so the scale holds its final value: 2000 ms after the start
  // still counts as 1500.
  const int32_t e = std::min(logoAnimTime, elapsed);
  logoScale = static_cast<float>(TInterpolation::BackOut(0, 1, e, logoAnimTime, -1) *
                                 TInterpolation::BounceOut(0, 1, e, logoAnimTime));
  // The fade takes half as long as the scaling: with 1500 ms the logo reaches full alpha at 750
  // while its size is still moving.
  const double halfTime = 0.5 * logoAnimTime;
  const double e2 = std::min(halfTime, static_cast<double>(elapsed));
  alpha = static_cast<float>(TInterpolation::RegularOut(0, 1, e2, halfTime));
  return logoScale;
}

int TStartScreen::Render() {
  const auto graphics = GetGraphicsManager();
  const int width = graphics->GetWidth();
  const int height = graphics->GetHeight();
  const auto assets = GetAssets();
  Cls();
  SetColor(10, 30, 0);
  DrawRect(0, 0, static_cast<float>(width), static_cast<float>(height));
  SetColor(255, 255, 255);
  if (assets->bgStartScreen) {
    assets->bgStartScreen->Draw(0, 0, -1, nullptr, 1.0f);
  }

  if (assets->logo) {
    float alpha = 1.0f;
    const auto now = static_cast<int32_t>(Time::GetTimeGone());
    // Has to come before the end test, since it sets logoAnimStart on the first frame; measured
    // from 0, the animation could count as over at once.
    AnimateLogo(now, alpha);
    // From this frame on the start screen stands still until something happens to it.
    if (!logoAnimOver && now - logoAnimStart >= logoAnimTime) {
      logoAnimOver = true;
      TLogger::Log("TStartScreen.Render", "The logo's animation is over.", LOG_DBG);
    }
    const float oldAlpha = GetAlpha();
    SetAlpha(alpha);
    const int halfWidth = width / 2;  // whole pixels
    assets->logo->Draw(static_cast<float>(halfWidth), 320, -1, ALIGN_CENTER_CENTER, logoScale);
    SetAlpha(oldAlpha);
  }

  // The version's shadow carries the credit; the version itself is drawn over it.
  const auto font = GetBitmapFont("default", 20);
  SetAlpha(0.4f);
  // Drawn one pixel right of and below the version, which makes it a shadow.
  font->draw(std::string("|color=50,40,0|") + kVersion + "|/color| |color=50,100,20|" + kCredit +
                 "|/color|",
             21, static_cast<float>(height - 39));
  SetAlpha(0.8f);
  font->draw(std::string("|color=190,150,0|") + kVersion + "|/color|", 20,
             static_cast<float>(height - 40));
  SetAlpha(1.0f);

  GUIManager->Draw(stateName, TGUIManager::kNoZLimit, TGUIManager::kNoZLimit, 3);
  // Comes last so that the cursor lies above the buttons.
  RenderInterface();
  return 0;
}

int TStartScreen::RenderInterface() {
  DrawMenuMouseCursor();
  return 0;
}
