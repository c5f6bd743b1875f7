/*
 * Draws a string as a wrapped text block in the widget's own rectangle and can report how high
 * that text would be. Create sets up the base widget, stores the text and then hands the widget to
 * the GUI manager. The setters store what they are given, and DrawContent reads it afresh on each
 * draw.
 */
#include "quorm/base.gfx.gui.textbox.h"

#include <algorithm>

#include "platform/platform.gfx.h"
#include "quorm/base.gfx.bitmapfont.h"

QUORM_REGISTER_CLASS(TGUITextBox)

TGUITextBox::TGUITextBox() = default;

TGUITextBoxPtr TGUITextBox::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                   const std::string& text, const std::string& limitState) {
  CreateBase(pos, dimension, limitState);
  SetValue(text);
  auto self = SelfAs<TGUITextBox>();
  GUIManager->Add(self, 0);
  return self;
}

int TGUITextBox::SetValue(const std::string& text) {
  value = text;
  return 0;
}

int TGUITextBox::SetAutoAdjustHeight(int flag) {
  _autoAdjustHeight = flag;
  return 0;
}

int TGUITextBox::GetHeightWithMax(int maxHeight) {
  // Without a font the height is 0. Fractions are cut: with maxHeight 100, a block 37.6 high gives
  // 37 and one 140 high gives 100. Without auto-adjust maxHeight is ignored.
  if (_autoAdjustHeight) {
    const TBitmapFontPtr font = GetFont();
    const float height =
        font ? font->GetBlockHeight(value, rect->GetW(), static_cast<float>(maxHeight), -1) : 0.0f;
    return static_cast<int>(std::min(static_cast<float>(maxHeight), height));
  }
  return static_cast<int>(rect->GetH());
}

int TGUITextBox::SetValueColor(const TColorPtr& c) {
  valueColor = c;
  return 0;
}

int TGUITextBox::SetValuePosition(float x, float y) {
  rect->SetXY(x, y);
  return 0;
}

int TGUITextBox::SetValueAlignment(const TVec2DPtr& v) {
  valueAlignment = v;
  return 0;
}

int TGUITextBox::DrawContent() {
  const TRememberedColor remembered;
  SetAlpha(remembered.Alpha() * GetScreenAlpha());
  if (const TBitmapFontPtr font = GetFont()) {
    font->drawBlock(value, static_cast<float>(static_cast<int>(GetScreenX())),
                    static_cast<float>(static_cast<int>(GetScreenY())), rect->GetW(), rect->GetH(),
                    valueAlignment, valueColor, TBitmapFont::STYLE_EMBOSS, true, 0.25f, true, false,
                    -1);
  }
  return 0;
}
