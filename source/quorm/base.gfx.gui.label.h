#pragma once
// The text widget: a value drawn as a wrapped text block inside the widget's rectangle, with an
// alignment (the content position), a colour and a text effect, optionally beside a sprite.
// Created with Create, which registers it with the GUI manager; owned like every widget.

#include <memory>
#include <string>

#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.vector.h"

class TGUILabel;
using TGUILabelPtr = std::shared_ptr<TGUILabel>;

class TGUILabel : public TGUIobject {
  QUORM_CLASS(TGUILabel, TGUIobject)

 public:
  // Where the sprite stands relative to the text.
  static constexpr int MODE_TEXT_ONLY = 0;
  static constexpr int MODE_SPRITE_ONLY = 1;
  static constexpr int MODE_SPRITE_LEFT_OF_TEXT = 2;
  static constexpr int MODE_SPRITE_RIGHT_OF_TEXT = 3;
  static constexpr int MODE_SPRITE_LEFT_OF_TEXT2 = 4;
  static constexpr int MODE_SPRITE_RIGHT_OF_TEXT2 = 5;
  static constexpr int MODE_SPRITE_LEFT_OF_TEXT3 = 6;
  static constexpr int MODE_SPRITE_RIGHT_OF_TEXT3 = 7;
  static constexpr int MODE_SPRITE_ABOVE_TEXT = 8;
  static constexpr int MODE_SPRITE_BELOW_TEXT = 9;

  // Inset of the text rectangle: x from left and right, y from top and bottom.
  TVec2DPtr contentDisplacement = std::make_shared<TVec2D>();
  TColorPtr color = TColor::Create(0, 0, 0, 1.0f);
  int valueEffectType = TBitmapFont::STYLE_EMBOSS;
  float valueEffectSpecial = 1.0f;
  std::string spriteName;
  int valueSpriteMode = MODE_TEXT_ONLY;

  TGUILabel();

  // The colour object is shared, not copied.
  virtual TGUILabelPtr Create(const TVec2DPtr& pos, const std::string& text,
                              const TColorPtr& textColor, const std::string& limitState);

  int SetTypeFont(const TBitmapFontPtr& font) override;
  TBitmapFontPtr GetTypeFont() const override;
  int SetFont(const TBitmapFontPtr& font) override;
  int SetValue(const std::string& text) override;
  int onStatusAppearanceChange() override;
  int Resize(float w = 0, float h = 0) override;
  int DrawContent() override;

  virtual int SetContentDisplacement(const TVec2DPtr& v);
  // Copies the colour.
  virtual int SetValueColor(const TColorPtr& c);
  virtual int SetValueEffect(int type, float special);
  virtual int SetSpriteName(const std::string& name);
  virtual std::string GetSpriteName() const { return spriteName; }
  virtual int SetSprite(const TSpritePtr& sprite);
  // Looks the sprite up by name while the cached one does not match it.
  virtual TSpritePtr GetSprite();
  virtual int SetValueSpriteMode(int mode);
  // The space the value (and sprite) take, cached until a change can alter it.
  virtual TVec2DPtr GetValueDimension();

  // Forgets the type font (for tests).
  static void ResetTypeDefaultsForTests();

 protected:
  TVec2DPtr _valueDimensionCache;
  TSpritePtr _sprite;

  static TBitmapFontPtr _typeDefaultFont;
};
