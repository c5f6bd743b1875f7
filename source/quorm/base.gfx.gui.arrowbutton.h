#pragma once
// Text-less buttons: TGUISpriteButton draws a stretchable button sprite (looks per state) with an
// icon centred on it; TGUIArrowButton's icon is an arrow pointing left, up, right or down. Both
// fire only the base widget's events. Create registers them with the GUI manager.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"

class TGUISpriteButton;
class TGUIArrowButton;
using TGUISpriteButtonPtr = std::shared_ptr<TGUISpriteButton>;
using TGUIArrowButtonPtr = std::shared_ptr<TGUIArrowButton>;

class TGUISpriteButton : public TGUIobject {
  QUORM_CLASS(TGUISpriteButton, TGUIobject)

 public:
  TSpritePtr sprite;        // cached icon
  TSpritePtr buttonSprite;  // cached button sprite of the current state
  std::string spriteBaseName;
  // State looks are this name followed by the state suffix.
  std::string spriteButtonBaseName = "gfx_gui_button.round";

  TGUISpriteButton();

  virtual TGUISpriteButtonPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                     const std::string& spriteName, const std::string& limitState);

  // Never smaller than the button sprite's content borders.
  int Resize(float w = 0, float h = 0) override;
  int DrawContent() override;

  virtual int SetSprite(const TSpritePtr& s);
  virtual int SetSpriteName(const std::string& name);
  virtual TSpritePtr _GetButtonSprite();
  virtual TSpritePtr _GetSprite();
};

class TGUIArrowButton : public TGUISpriteButton {
  QUORM_CLASS(TGUIArrowButton, TGUISpriteButton)

 public:
  std::string direction;  // "Left", "Up", "Right" or "Down" once set

  TGUIArrowButton();

  // The third argument is the direction word, in any case; an unknown word points left.
  TGUISpriteButtonPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                             const std::string& newDirection,
                             const std::string& limitState) override;
  TSpritePtr _GetSprite() override;
  virtual int SetDirection(const std::string& newDirection);
};
