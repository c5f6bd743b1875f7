#pragma once
// A container widget with an optional background box and an optional text box for its value;
// both are its children and are kept sized to it. Create registers it with the GUI manager; the
// panel takes no input of its own and only updates its children.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.backgroundbox.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.textbox.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.vector.h"

class TGUIPanel;
using TGUIPanelPtr = std::shared_ptr<TGUIPanel>;

class TGUIPanel : public TGUIobject {
  QUORM_CLASS(TGUIPanel, TGUIobject)

 public:
  TGUIBackgroundBoxPtr guiBackground;
  TGUITextBoxPtr guiTextBox;  // present while the value is not empty
  // Handed to the text box; the shared ALIGN_CENTER_CENTER once the first text box is made.
  TVec2DPtr guiTextBoxAlignment;

  TGUIPanel();

  virtual TGUIPanelPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                              const std::string& limitState);

  int Remove() override;
  std::string GetValue() const override;
  int SetValue(const std::string& text) override;
  int IsAppearanceChanged() const override;
  int onStatusAppearanceChange() override;
  int Resize(float w = 0, float h = 0) override;
  TRectanglePtr GetPadding() override;
  int DrawContent() override;
  int Update() override;

  // Null removes the present background.
  virtual int SetBackground(const TGUIBackgroundBoxPtr& bg);
  virtual int disableBackground();
  virtual int enableBackground();

 protected:
  TColorPtr _defaultValueColor;  // null: white
};
