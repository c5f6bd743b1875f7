#pragma once
// Scroll bars. TGUIScrollerBase has an arrow button at each end and a value range; TGUIScroller
// adds a slider handle between the buttons; TGUIScrollerSimple shows a flat track with a
// position marker instead. Buttons and handle scroll nothing themselves: they turn clicks, held
// presses and handle drags into "guiobject.onScrollPositionChanged", which the scroller's owner
// handles and answers by setting the scroller's value. The owner adds the scroller as its child.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.arrowbutton.h"
#include "quorm/base.gfx.gui.h"
#include "quorm/base.gfx.gui.slider.h"

class TGUIScrollerBase : public TGUIobject {
  QUORM_CLASS(TGUIScrollerBase, TGUIobject)

 public:
  // Milliseconds a held arrow button must be down before it repeats.
  int mouseDownTime = 250;
  TGUIArrowButtonPtr guiButtonMinus;
  TGUIArrowButtonPtr guiButtonPlus;
  double minValue = 0.0;
  double maxValue = 100.0;
  // Set while a press on a button or the handle is held.
  int begunAMouseDown = 0;
  double currentValue = 0.0;
  // 0 vertical, 1 horizontal.
  int _orientation = 0;

  int Remove() override;
  int IsAppearanceChanged() const override;
  int onStatusAppearanceChange() override;
  int Resize(float w = 0, float h = 0) override;
  int Update() override;

  virtual std::shared_ptr<TGUIScrollerBase> Create(const TGUIobjectPtr& parent);
  virtual int SetMinValue(double v);
  virtual int SetMaxValue(double v);
  virtual int SetValueRange(double min, double max);
  // Fires "guiobject.onChangeValue" even when the value stays.
  virtual int SetCurrentValue(double v);
  virtual float GetRelativeValue() const;
  virtual double SetRelativeValue(float p);
  // 0 when unchanged, else 1.
  virtual int SetOrientation(int orientation);
  static int onButtonClick(const TEventPtr& event);
  static int onButtonDown(const TEventPtr& event);
  virtual int SetButtonStates(int minusEnabled, int plusEnabled);
  virtual int ScrollerHasFocus() const;

 protected:
  bool IsOwnButton(const TGUIobject* button) const;
};
using TGUIScrollerBasePtr = std::shared_ptr<TGUIScrollerBase>;

class TGUIScroller : public TGUIScrollerBase {
  QUORM_CLASS(TGUIScroller, TGUIScrollerBase)

 public:
  TGUISliderPtr scrollHandle;

  int IsAppearanceChanged() const override;
  int Resize(float w = 0, float h = 0) override;
  // Draws nothing: buttons and handle are children and draw themselves.
  int DrawContent() override { return 0; }
  std::shared_ptr<TGUIScrollerBase> Create(const TGUIobjectPtr& parent) override;
  int SetCurrentValue(double v) override;
  double SetRelativeValue(float p) override;
  int ScrollerHasFocus() const override;

  static int onScrollPositionChanged(const TEventPtr& event);
  static int onScrollHandleChange(const TEventPtr& event);
};
using TGUIScrollerPtr = std::shared_ptr<TGUIScroller>;

class TGUIScrollerSimple : public TGUIScrollerBase {
  QUORM_CLASS(TGUIScrollerSimple, TGUIScrollerBase)

 public:
  // The track, relative to the scroller.
  TRectanglePtr progressRect = std::make_shared<TRectangle>();
  int progressRectHovered = 0;

  int Resize(float w = 0, float h = 0) override;
  int DrawContent() override;
  int Update() override;
};
using TGUIScrollerSimplePtr = std::shared_ptr<TGUIScrollerSimple>;
