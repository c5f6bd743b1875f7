#pragma once
// The caption button: a stretchable sprite whose look follows the widget state (normal, hover,
// pressed) with a centred caption label, optional automatic sizing from its caption or sprite,
// and a "guibutton.OnClick" event of its own. Create registers it with the GUI manager; the
// caption is owned by the button, which updates and draws it itself.

#include <memory>
#include <string>

#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.label.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.rectangle.h"

class TGUIButton;
using TGUIButtonPtr = std::shared_ptr<TGUIButton>;

class TGUIButton : public TGUIobject {
  QUORM_CLASS(TGUIButton, TGUIobject)

 public:
  static constexpr int AUTO_SIZE_MODE_NONE = 0;
  static constexpr int AUTO_SIZE_MODE_TEXT = 1;
  static constexpr int AUTO_SIZE_MODE_SPRITE = 2;

  int manualState = 0;  // kept for callers; the button does not read it
  // Base sprite name; state looks are this name followed by the state suffix.
  std::string spriteName = "gfx_gui_button.default";
  TGUILabelPtr caption;
  // Caption area inside the button; null: the whole button.
  TRectanglePtr captionArea;
  int autoSizeModeWidth = AUTO_SIZE_MODE_NONE;
  int autoSizeModeHeight = AUTO_SIZE_MODE_NONE;

  TGUIButton();

  virtual TGUIButtonPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                               const std::string& value, const std::string& limitState);

  int SetTypeFont(const TBitmapFontPtr& font) override;
  TBitmapFontPtr GetTypeFont() const override;
  // Fires "guibutton.OnClick" with the click's data after the base handling, unless vetoed.
  int onClick(const TEventPtr& triggerEvent) override;
  std::string GetValue() const override;
  int SetValue(const std::string& text) override;
  int SetAppearanceChanged(bool changed) override;
  int onStatusAppearanceChange() override;
  // Replaces the base sizing: sides of 0 or less follow the automatic modes.
  int Resize(float w = 0, float h = 0) override;
  int DrawContent() override;
  int Update() override;

  virtual int RepositionCaption();
  virtual int SetAutoSizeMode(int widthMode, int heightMode);
  virtual TSpritePtr GetSprite();
  // A given colour is shared, not copied.
  virtual int SetCaption(const std::string& text, const TColorPtr& color = nullptr);
  // Takes effect at the next RepositionCaption.
  virtual int SetCaptionOffset(int x, int y);
  // Copies the colour; given to every caption created or recoloured without a colour.
  static int SetTypeCaptionColor(const TColorPtr& color);
  virtual std::string GetSpriteName() const { return spriteName; }
  // Only the horizontal word counts: "CENTER", "RIGHT", anything else left.
  virtual int SetCaptionAlign(const std::string& horizontal, const std::string& vertical);
  virtual int DrawButtonContent(const TVec2DPtr& pos);

  // Forgets the type font and caption colour (for tests).
  static void ResetTypeDefaultsForTests();

 protected:
  TSpritePtr _sprite;

  static TBitmapFontPtr _typeDefaultFont;
  static TColorPtr _typeDefaultCaptionColor;
};
