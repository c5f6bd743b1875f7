#pragma once
// A non-clickable widget that draws a stretchable (nine-patch) sprite over its area; without a
// padding of its own it takes the sprite's content border, so children sit inside the frame.
// Create registers it with the GUI manager; panels own theirs as a child.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.sprite.h"

class TGUIBackgroundBox;
using TGUIBackgroundBoxPtr = std::shared_ptr<TGUIBackgroundBox>;

class TGUIBackgroundBox : public TGUIobject {
  QUORM_CLASS(TGUIBackgroundBox, TGUIobject)

 public:
  TSpritePtr sprite;
  float spriteAlpha = 1.0f;  // extra alpha factor of the background
  std::string spriteBaseName = "gfx_gui_panel";

  TGUIBackgroundBox();

  virtual TGUIBackgroundBoxPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                      const std::string& limitState);
  TRectanglePtr GetPadding() override;
  int DrawContent() override;
  int DrawBackground() override;
  virtual TSpritePtr GetSprite();
};
