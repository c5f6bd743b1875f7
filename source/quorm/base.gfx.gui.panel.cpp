/*
 * Keeps the panel's two optional children, background box and text box, in step with its
 * rectangle. Resize is the one place that lays both out, and SetValue, onStatusAppearanceChange
 * and Update lead to it. A change reported by either child counts as a change of the panel, so the
 * next Update lays everything out again before the children are updated.
 */
#include "quorm/base.gfx.gui.panel.h"

#include "quorm/base.gfx.sprite.h"

QUORM_REGISTER_CLASS(TGUIPanel)

TGUIPanel::TGUIPanel() = default;

TGUIPanelPtr TGUIPanel::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                               const std::string& limitState) {
  CreateBase(pos, dimension, limitState);
  auto self = SelfAs<TGUIPanel>();
  GUIManager->Add(self, 0);
  return self;
}

int TGUIPanel::Remove() {
  TGUIobject::Remove();
  if (guiBackground) {
    guiBackground->Remove();
  }
  if (guiTextBox) {
    guiTextBox->Remove();
  }
  return 1;
}

TRectanglePtr TGUIPanel::GetPadding() {
  // The panel's own padding wins, then that of the background, then the base class's.
  if (_padding) {
    return _padding;
  }
  if (guiBackground) {
    return guiBackground->GetPadding();
  }
  return TGUIobject::GetPadding();
}

int TGUIPanel::Resize(float w, float h) {
  // Zero or less keeps the present size on that axis, so Resize(0, 0) only repeats the layout.
  if (w <= 0) {
    w = rect->GetW();
  }
  if (h <= 0) {
    h = rect->GetH();
  }
  rect->SetW(w);
  rect->SetH(h);
  if (guiBackground) {
    guiBackground->Resize(w, h);
  }
  // Laid out last, because its size is read from the content area after the rectangle and
  // background have changed.
  if (guiTextBox) {
    guiTextBox->SetPosition(0, 0);
    guiTextBox->Resize(GetContentScreenWidth(), GetContentScreenHeight());
  }
  return 0;
}

int TGUIPanel::IsAppearanceChanged() const {
  if ((guiBackground && guiBackground->IsAppearanceChanged()) ||
      (guiTextBox && guiTextBox->IsAppearanceChanged())) {
    return 1;
  }
  return TGUIobject::IsAppearanceChanged();
}

int TGUIPanel::onStatusAppearanceChange() {
  Resize(0, 0);
  return 0;
}

int TGUIPanel::SetBackground(const TGUIBackgroundBoxPtr& bg) {
  // The old box is detached first, so setting the same box again does not add it twice.
  if (guiBackground) {
    RemoveChild(guiBackground);
  }
  if (!bg) {
    if (guiBackground) {
      guiBackground->Remove();
      guiBackground = nullptr;
    }
    return 0;
  }
  guiBackground = bg;
  // Covers the panel's full area, below the other children.
  bg->setOption(GUI_OPTION_IGNORE_PARENT_PADDING, 1);
  bg->zIndex = -1;
  AddChild(bg);
  return 0;
}

int TGUIPanel::disableBackground() {
  if (guiBackground) {
    guiBackground->disable();
  }
  return 0;
}

int TGUIPanel::enableBackground() {
  if (guiBackground) {
    guiBackground->enable();
  }
  return 0;
}

std::string TGUIPanel::GetValue() const {
  return guiTextBox ? guiTextBox->GetValue() : "";
}

int TGUIPanel::SetValue(const std::string& text) {
  if (text.empty()) {
    if (guiTextBox) {
      RemoveChild(guiTextBox);
      guiTextBox->Remove();
      guiTextBox = nullptr;
    }
    return 0;
  }
  if (!guiTextBox) {
    guiTextBox = std::make_shared<TGUITextBox>();
    // The 50 by 50 size is provisional; Resize at the end of this method replaces it.
    guiTextBox->Create(std::make_shared<TVec2D>()->Init(0, 0),
                       std::make_shared<TVec2D>()->Init(50, 50), text, "");
    AddChild(guiTextBox);
    if (!guiTextBoxAlignment) {
      guiTextBoxAlignment = ALIGN_CENTER_CENTER;
    }
  } else {
    guiTextBox->SetValue(text);
  }
  // Colour and alignment are applied on each call with text, so later changes to those fields
  // reach the box with the next SetValue.
  guiTextBox->SetValueColor(_defaultValueColor ? _defaultValueColor : TColor::clWhite);
  guiTextBox->SetValueAlignment(guiTextBoxAlignment);
  guiTextBox->SetAutoAdjustHeight(1);
  Resize(0, 0);
  return 0;
}

int TGUIPanel::DrawContent() {
  return 0;
}

int TGUIPanel::Update() {
  // No input, hover or events of its own: only the layout and the children.
  if (IsAppearanceChanged()) {
    onStatusAppearanceChange();
    SetAppearanceChanged(false);
  }
  UpdateChildren();
  return 0;
}
