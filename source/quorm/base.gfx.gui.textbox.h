#pragma once
// A widget that draws its value as a wrapped, aligned text block in one colour. Create registers
// it with the GUI manager; panels own theirs as a child.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.vector.h"

class TGUITextBox;
using TGUITextBoxPtr = std::shared_ptr<TGUITextBox>;

class TGUITextBox : public TGUIobject {
  QUORM_CLASS(TGUITextBox, TGUIobject)

 public:
  // Alignment of the text inside the box, as fractions (like ALIGN_CENTER_CENTER).
  TVec2DPtr valueAlignment = std::make_shared<TVec2D>();
  TColorPtr valueColor = TColor::Create(0, 0, 0, 1.0f);
  int valueStyle = 0;              // kept for callers; drawing always embosses
  float valueStyleSpecial = 1.0f;  // kept for callers

  TGUITextBox();

  virtual TGUITextBoxPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                const std::string& text, const std::string& limitState);
  // Stores the value only; no appearance change is signalled.
  int SetValue(const std::string& text) override;
  int DrawContent() override;

  virtual int SetAutoAdjustHeight(int flag);
  // With auto-adjust: the wrapped text's height, at most maxHeight; else the rect height.
  virtual int GetHeightWithMax(int maxHeight);
  // Colour and alignment objects are shared, not copied.
  virtual int SetValueColor(const TColorPtr& c);
  // Moves the widget itself.
  virtual int SetValuePosition(float x, float y);
  virtual int SetValueAlignment(const TVec2DPtr& v);

 protected:
  int _autoAdjustHeight = 0;
};
