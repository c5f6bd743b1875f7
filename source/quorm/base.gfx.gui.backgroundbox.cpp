/*
 * Provides a box that paints one sprite over its whole screen area in the background pass and
 * leaves the content pass empty. The same sprite, looked up by name on demand, also supplies the
 * padding when none is set.
 */
#include "quorm/base.gfx.gui.backgroundbox.h"

#include "platform/platform.gfx.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUIBackgroundBox)

TGUIBackgroundBox::TGUIBackgroundBox() = default;

TGUIBackgroundBoxPtr TGUIBackgroundBox::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                               const std::string& limitState) {
  CreateBase(pos, dimension, limitState);
  zIndex = 0;
  setOption(GUI_OPTION_CLICKABLE, 0);
  auto self = SelfAs<TGUIBackgroundBox>();
  GUIManager->Add(self, 0);
  return self;
}

TSpritePtr TGUIBackgroundBox::GetSprite() {
  if (!sprite || sprite->GetName() != spriteBaseName) {
    sprite = GetSpriteFromRegistry(spriteBaseName, nullptr);
    // A "defaultsprite" result fails the name check above unless that name was asked for, so the
    // lookup repeats on each call; flagging it would report a change every time.
    if (sprite && sprite->GetName() != "defaultsprite") {
      SetAppearanceChanged(true);
    }
  }
  return sprite;
}

TRectanglePtr TGUIBackgroundBox::GetPadding() {
  if (_padding) {
    return _padding;
  }
  if (const TSpritePtr s = GetSprite()) {
    return s->GetNinePatchContentBorder();
  }
  return TGUIobject::GetPadding();
}

int TGUIBackgroundBox::DrawContent() {
  return 0;
}

int TGUIBackgroundBox::DrawBackground() {
  const TVec2DPtr p = GetScreenPos();
  const TRememberedColor remembered;
  // The three factors multiply: 0.5 in force, 1.0 on screen and a spriteAlpha of 0.5 draw at 0.25.
  SetAlpha(remembered.Alpha() * GetScreenAlpha() * spriteAlpha);
  // No colour of its own: the sprite takes the tint in force.
  if (const TSpritePtr s = GetSprite()) {
    s->DrawArea(p->x, p->y, GetScreenWidth(), GetScreenHeight(), -1, TSprite::BORDER_NONE, nullptr);
  }
  return 0;
}
