/*
 * Lays out and draws a clickable sprite with a text label on it, and turns accepted clicks into an
 * event. The label is taken off the GUI manager and merely given the button as its parent, so
 * Update and DrawButtonContent have to serve it. Sizing runs through Resize, which ends in
 * RepositionCaption so that the label follows the new rectangle. GetSprite can flag a changed
 * appearance when the real sprite arrives, and the manager answers such a flag by calling
 * onStatusAppearanceChange, which sizes the button again. Font and caption colour defaults are
 * static and shared by the whole class.
 */
#include "quorm/base.gfx.gui.button.h"

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUIButton)

TBitmapFontPtr TGUIButton::_typeDefaultFont;
TColorPtr TGUIButton::_typeDefaultCaptionColor;

TGUIButton::TGUIButton() = default;

void TGUIButton::ResetTypeDefaultsForTests() {
  _typeDefaultFont = nullptr;
  _typeDefaultCaptionColor = nullptr;
}

TGUIButtonPtr TGUIButton::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                 const std::string& value, const std::string& limitState) {
  // The base set-up comes first because SetValue builds the caption and lays it out from rect.
  CreateBase(pos, dimension, limitState);
  SetValue(value);
  auto self = SelfAs<TGUIButton>();
  GUIManager->Add(self, 0);
  return self;
}

int TGUIButton::SetTypeFont(const TBitmapFontPtr& font) {
  _typeDefaultFont = font;
  return 0;
}

TBitmapFontPtr TGUIButton::GetTypeFont() const {
  return _typeDefaultFont;
}

int TGUIButton::SetTypeCaptionColor(const TColorPtr& color) {
  // The copy is a new object, so captions already holding the former type colour keep it until
  // they are recoloured.
  _typeDefaultCaptionColor = color ? color->Copy() : nullptr;
  return 0;
}

std::string TGUIButton::GetValue() const {
  return caption ? caption->GetValue() : TGUIobject::GetValue();
}

int TGUIButton::SetValue(const std::string& text) {
  // Passing no colour means that a type colour, if set, replaces a colour given to the caption
  // earlier.
  return SetCaption(text, nullptr);
}

int TGUIButton::SetCaption(const std::string& text, const TColorPtr& color) {
  if (!caption) {
    caption = std::make_shared<TGUILabel>();
    caption->Create(nullptr, text, color, "");
    caption->SetContentPosition(0.5f, 0.5f);
    caption->setOption(GUI_OPTION_USE_PARENT_FONT, 1);
    // The label registers itself; the button updates and draws its caption instead.
    GUIManager->Remove(caption);
    // Needed here because a caption created after the last Resize would otherwise have no area
    // until the next one.
    RepositionCaption();
    caption->setParent(SelfAs<TGUIobject>());
  } else if (caption->GetValue() != text) {
    caption->SetValue(text);
  }

  if (color) {
    caption->color = color;
  } else if (_typeDefaultCaptionColor) {
    caption->color = _typeDefaultCaptionColor;
  }
  return 0;
}

int TGUIButton::SetCaptionOffset(int x, int y) {
  if (!captionArea) {
    // Width and height stay 0, which RepositionCaption reads as "the rest of the button".
    captionArea = std::make_shared<TRectangle>()->Init(0, 0, 0, 0);
  }
  captionArea->SetXY(static_cast<float>(x), static_cast<float>(y));
  return 0;
}

int TGUIButton::SetCaptionAlign(const std::string& horizontal, const std::string& /*vertical*/) {
  if (!caption) {
    return 0;
  }
  const std::string word = UpperCase(horizontal);
  float x = 0.0f;
  if (word == "CENTER") {
    x = 0.5f;
  } else if (word == "RIGHT") {
    x = 1.0f;
  }
  // The vertical alignment is written back unchanged.
  caption->SetContentPosition(x, caption->contentPosition->y);
  return 0;
}

int TGUIButton::SetAutoSizeMode(int widthMode, int heightMode) {
  autoSizeModeWidth = widthMode;
  autoSizeModeHeight = heightMode;
  Resize(-1, -1);
  return 0;
}

// Without a caption area the label fills the button. Otherwise -1 as x or y counts as 0, and a
// width or height of 0 or less takes what is left: in a 100 by 30 button, an offset of 10, 5 gives
// a label of 90 by 25.
int TGUIButton::RepositionCaption() {
  if (!caption) {
    return 0;
  }
  if (!captionArea) {
    caption->SetPosition(0, 0);
    caption->Resize(rect->GetW(), rect->GetH());
    return 0;
  }
  float x = captionArea->GetX();
  float y = captionArea->GetY();
  float w = captionArea->GetW();
  float h = captionArea->GetH();
  if (x == -1) {
    x = 0;
  }
  if (y == -1) {
    y = 0;
  }
  if (w <= 0) {
    w = rect->GetW() - x;
  }
  if (h <= 0) {
    h = rect->GetH() - y;
  }
  caption->SetPosition(x, y);
  caption->Resize(w, h);
  return 0;
}

int TGUIButton::Resize(float w, float h) {
  if (w <= 0) {
    if (autoSizeModeWidth == AUTO_SIZE_MODE_TEXT) {
      const TBitmapFontPtr font = GetFont();
      // The 8 is added to the text width: a caption 42 wide gives a button 50 wide. Without a font
      // the width is 8.
      w = (font ? font->GetWidth(GetValue()) : 0.0f) + 8;
    } else if (autoSizeModeWidth == AUTO_SIZE_MODE_SPRITE) {
      const TSpritePtr s = GetSprite();
      w = s ? static_cast<float>(s->GetWidth(false)) : 0.0f;
    }
  }
  if (h <= 0) {
    h = rect->GetH();
    // A height of -1 counts as not yet set, so the sprite supplies it even with automatic sizing
    // off.
    if (autoSizeModeHeight != AUTO_SIZE_MODE_NONE || rect->GetH() == -1) {
      if (autoSizeModeHeight == AUTO_SIZE_MODE_TEXT) {
        const TBitmapFontPtr font = GetFont();
        h = font ? static_cast<float>(font->GetMaxCharHeight(true)) : h;
      }
      if (const TSpritePtr s = GetSprite()) {
        // The taller one wins: a font height of 14 and a sprite height of 22 give 22. In sprite
        // mode h starts as the current height, so the button can grow here but not shrink.
        h = std::max(h, static_cast<float>(s->GetHeight(false)));
      }
    }
  }
  // A side still at 0 or less leaves rect as it was.
  if (w > 0) {
    rect->SetW(w);
  }
  if (h > 0) {
    rect->SetH(h);
  }
  RepositionCaption();
  return 0;
}

TSpritePtr TGUIButton::GetSprite() {
  // The placeholder's name differs from spriteName, so the registry is asked again on later calls
  // until the real sprite comes. A changed spriteName is picked up the same way.
  if (!_sprite || _sprite->GetName() != spriteName) {
    _sprite = GetSpriteFromRegistry(spriteName, nullptr);
    // The registry hands out its placeholder until the real sprite is loaded; only the real one
    // is worth a new layout.
    if (_sprite && _sprite->GetName() != "defaultsprite") {
      SetAppearanceChanged(true);
    }
  }
  return _sprite;
}

int TGUIButton::SetAppearanceChanged(bool changed) {
  TGUIobject::SetAppearanceChanged(changed);
  // Just the raising of the flag is passed on; clearing it leaves the caption's flag alone.
  if (changed && caption) {
    caption->SetAppearanceChanged(true);
  }
  return 0;
}

int TGUIButton::onStatusAppearanceChange() {
  Resize(-1, -1);
  return 0;
}

int TGUIButton::Update() {
  TGUIobject::Update();
  if (caption) {
    caption->Update();
  }
  return 0;
}

int TGUIButton::onClick(const TEventPtr& triggerEvent) {
  TGUIobject::onClick(triggerEvent);
  // The base handling runs first so that a veto set by then still stops the button's own event.
  if (triggerEvent && triggerEvent->isVeto()) {
    return 0;
  }
  TObjectPtr payload = triggerEvent ? TObjectPtr(triggerEvent->GetData()) : nullptr;
  EventManager->triggerEvent(
      TEventSimple::Create("guibutton.OnClick", payload, SelfAs<TObject>(), nullptr, 0));
  return 0;
}

int TGUIButton::DrawContent() {
  const TVec2DPtr p = GetScreenPos();
  const TRememberedColor remembered;
  SetColor(255, 255, 255);
  SetAlpha(remembered.Alpha() * GetScreenAlpha());

  TSpritePtr s = GetSprite();
  if (!state.empty()) {
    // The suffix is appended to the base name, as in "gfx_gui_button.default.active"; the normal
    // sprite goes along as the second argument.
    s = GetSpriteFromRegistry(spriteName + state, s);
  }
  if (s) {
    const float w = rect->GetW();
    const float h = rect->GetH();
    // Without a pressed look of its own the sprite is drawn a pixel right and down.
    const bool pressedFallback =
        state == ".active" && (s->GetName() == spriteName || s->GetName() == "defaultsprite");
    const float shift = pressedFallback ? 1.0f : 0.0f;
    s->DrawArea(p->x + shift, p->y + shift, w, h, -1, TSprite::BORDER_NONE, nullptr);
  }
  DrawButtonContent(p);

  return 0;
}

int TGUIButton::DrawButtonContent(const TVec2DPtr& /*pos*/) {
  if (!caption || !caption->IsVisible()) {
    return 0;
  }
  const bool pressed = state == ".active";
  if (pressed) {
    // The label shifts by the same pixel as a sprite without a pressed look, and is moved back
    // after drawing so that repeated frames don't make it drift.
    caption->Move(1, 1);
  }
  caption->Draw();
  if (pressed) {
    caption->Move(-1, -1);
  }
  return 0;
}
