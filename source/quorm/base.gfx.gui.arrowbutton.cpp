/*
 * Draws buttons that carry an icon instead of text, the arrow variant choosing its icon by
 * direction. Sprites are looked up by name when they are needed, so changing a name is enough to
 * change the picture. Drawing and resizing both fetch the button sprite for the current state, and
 * a newly found one triggers a fresh layout.
 */
#include "quorm/base.gfx.gui.arrowbutton.h"

#include <algorithm>

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUISpriteButton)
QUORM_REGISTER_CLASS(TGUIArrowButton)

TGUISpriteButton::TGUISpriteButton() = default;

TGUISpriteButtonPtr TGUISpriteButton::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                             const std::string& spriteName,
                                             const std::string& limitState) {
  CreateBase(pos, dimension, limitState);
  SetSpriteName(spriteName);
  SetValue("");
  auto self = SelfAs<TGUISpriteButton>();
  GUIManager->Add(self, 0);
  return self;
}

int TGUISpriteButton::SetSprite(const TSpritePtr& s) {
  sprite = s;
  // The name follows the sprite; otherwise _GetSprite would see a mismatch and replace the given
  // sprite with one from the registry.
  spriteBaseName = s ? s->GetName() : std::string();
  return 0;
}

int TGUISpriteButton::SetSpriteName(const std::string& name) {
  if (name != spriteBaseName) {
    spriteBaseName = name;
    sprite = nullptr;
  }
  return 0;
}

TSpritePtr TGUISpriteButton::_GetSprite() {
  if (!sprite || sprite->GetName() != spriteBaseName) {
    sprite = GetSpriteFromRegistry(spriteBaseName, nullptr);
  }
  return sprite;
}

TSpritePtr TGUISpriteButton::_GetButtonSprite() {
  const std::string n = spriteButtonBaseName + state;
  if (!buttonSprite || buttonSprite->GetName() != n) {
    const TSpritePtr s =
        GetSpriteFromRegistry(n, GetSpriteFromRegistry(spriteButtonBaseName, nullptr));
    // A state without its own look keeps the base sprite: asked again, but no new layout.
    if (s && (!buttonSprite || buttonSprite->GetName() != s->GetName())) {
      // Must be stored before Resize, which calls back into this method: the inner call then finds
      // the same sprite name and does not resize again, which ends the recursion.
      buttonSprite = s;
      Resize(0, 0);
    }
  }
  return buttonSprite;
}

// Zero or less keeps the current size on that axis. With left and right borders of 10 and 12, a
// width of 15 becomes 22.
int TGUISpriteButton::Resize(float w, float h) {
  if (w <= 0) {
    w = rect->GetW();
  }
  if (h <= 0) {
    h = rect->GetH();
  }
  if (const TSpritePtr s = _GetButtonSprite()) {
    const TRectanglePtr b = s->GetNinePatchContentBorder();
    w = std::max(w, b->GetLeft() + b->GetRight());
    h = std::max(h, b->GetTop() + b->GetBottom());
  }
  rect->SetW(w);
  rect->SetH(h);
  return 0;
}

int TGUISpriteButton::DrawContent() {
  const TVec2DPtr p = GetScreenPos();
  const TRememberedColor remembered;
  SetColor(255, 255, 255);
  SetAlpha(remembered.Alpha() * GetScreenAlpha());

  if (const TSpritePtr b = _GetButtonSprite()) {
    b->DrawArea(p->x, p->y, rect->GetW(), rect->GetH(), -1, TSprite::BORDER_NONE, nullptr);
  }
  if (const TSpritePtr icon = _GetSprite()) {
    // Half sizes are cut to whole numbers: a width of 25 puts the icon at offset 12.
    icon->Draw(p->x + static_cast<float>(static_cast<int>(rect->GetW() / 2)),
               p->y + static_cast<float>(static_cast<int>(rect->GetH() / 2)), -1,
               std::make_shared<TVec2D>()->Init(0.5f, 0.5f), 1.0f, false);
  }

  return 0;
}

TGUIArrowButton::TGUIArrowButton() {
  spriteBaseName = "gfx_gui_icon_arrow";
}

TGUISpriteButtonPtr TGUIArrowButton::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                            const std::string& newDirection,
                                            const std::string& limitState) {
  // The base name is passed back in unchanged, so SetSpriteName leaves it alone; the direction is
  // appended only at lookup.
  TGUISpriteButton::Create(pos, dimension, spriteBaseName, limitState);
  SetDirection(newDirection);
  return SelfAs<TGUISpriteButton>();
}

int TGUIArrowButton::SetDirection(const std::string& newDirection) {
  const std::string word = UpperCase(newDirection);
  if (direction == word) {
    return 0;
  }
  if (word == "UP") {
    direction = "Up";
  } else if (word == "RIGHT") {
    direction = "Right";
  } else if (word == "DOWN") {
    direction = "Down";
  } else {
    direction = "Left";
  }
  sprite = nullptr;
  return 0;
}

TSpritePtr TGUIArrowButton::_GetSprite() {
  // After SetDirection("down") the default base name gives "gfx_gui_icon_arrowDown".
  const std::string name = spriteBaseName + direction;
  if (!sprite || sprite->GetName() != name) {
    sprite = GetSpriteFromRegistry(name, nullptr);
  }
  return sprite;
}
