#pragma once
// TGUISlider: a value slider drawn as a gauge (track, optionally with a filled part) and a handle.
// It holds a number between a minimum and a maximum, optionally snapped to steps and held inside
// a narrower limit range; the user sets it by pressing on it and moving the mouse. The value
// lives in the widget's value text. Owned like every widget (manager, parent or user).

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.h"

class TSprite;
using TSpritePtr = std::shared_ptr<TSprite>;

class TGUISlider : public TGUIobject {
  QUORM_CLASS(TGUISlider, TGUIobject)

 public:
  static constexpr int DIRECTION_RIGHT = 0;
  static constexpr int DIRECTION_LEFT = 1;
  static constexpr int DIRECTION_UP = 2;
  static constexpr int DIRECTION_DOWN = 3;
  static constexpr int RENDERMODE_CONTINUOUS = 0;
  static constexpr int RENDERMODE_DISCRETE = 1;
  static constexpr int VALUETYPE_INTEGER = 0;
  static constexpr int VALUETYPE_FLOAT = 1;
  static constexpr int VALUETYPE_DOUBLE = 2;

  double minValue = 0;
  double maxValue = 0;
  int valueType = VALUETYPE_INTEGER;
  int limitValue = 0;
  double limitMinValue = 0;
  double limitMaxValue = 0;
  // 0 = continuous.
  int steps = 0;
  // The pressed variant adds ".active".
  std::string handleSpriteName = "gfx_gui_slider.handle";
  std::string gaugeSpriteName = "gfx_gui_slider.gauge";
  std::string gaugeFilledSpriteName = "gfx_gui_slider.gauge.filled";
  int renderMode = RENDERMODE_CONTINUOUS;
  int direction = DIRECTION_RIGHT;

  TGUISlider();

  virtual std::shared_ptr<TGUISlider> Create(const TVec2DPtr& position, const TVec2DPtr& dimension,
                                             const std::string& value,
                                             const std::string& limitState = "");

  int onClick(const TEventPtr& event) override;
  std::string GetValue() const override;
  int SetValue(const std::string& text) override;
  int DrawContent() override;
  int Update() override;

  virtual int SetMinValue(double v);
  virtual int SetMaxValue(double v);
  virtual int SetValueRange(double min, double max);
  // Both switch the limit range on.
  virtual int SetLimitMinValue(double v);
  virtual int SetLimitMaxValue(double v);
  virtual int SetLimitValueRange(double min, double max);
  // The bounds stay stored.
  virtual int DisableLimitValue();
  virtual double GetLimitMaxValue() const;
  virtual double GetLimitMinValue() const;
  virtual double GetCurrentValue() const;
  // Clamped to [0, 1].
  virtual float GetRelativeValue() const;
  virtual double SetRelativeValue(float p);
  virtual int SetValueByMouse();
  virtual int SetRenderMode(int mode);
  virtual int SetDirection(int dir);
  virtual TSpritePtr GetHandleSprite();
  virtual std::string GetHandleSpriteName() const { return handleSpriteName; }
  virtual TSpritePtr GetGaugeSprite();
  virtual std::string GetGaugeSpriteName() const { return gaugeSpriteName; }
  virtual std::string GetGaugeFilledSpriteName() const { return gaugeFilledSpriteName; }
  virtual TSpritePtr GetGaugeFilledSprite();
  virtual int GetGaugeW() const;
  virtual int GetGaugeH() const;
  virtual int GetGaugeOffsetX() const;
  virtual int GetGaugeOffsetY() const;
  virtual int GetCurrentStep() const;
  virtual int DrawGauge(const TVec2DPtr& p);
  virtual int DrawGaugeHorizontal(const TVec2DPtr& p, int inverted);
  virtual int DrawGaugeVertical(const TVec2DPtr& p, int inverted);
  virtual int DrawHandle(const TVec2DPtr& p);

  // Handle size; Create makes it a square of the slider's smaller side.
  TVec2DPtr _handleDim = std::make_shared<TVec2D>();
  // Inset of the gauge from the slider's edges on each side.
  TVec2DPtr _gaugeOffset = std::make_shared<TVec2D>();
  float _gaugeAlpha = 1.0f;
  int _showFilledGauge = 1;

 protected:
  TSpritePtr _gaugeSprite;
  TSpritePtr _gaugeFilledSprite;
  TSpritePtr _handleSprite;

  TSpritePtr CachedSprite(TSpritePtr& cache, const std::string& name);
};
using TGUISliderPtr = std::shared_ptr<TGUISlider>;
