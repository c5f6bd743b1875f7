/*
 * Holds a number as text, changes it by mouse and draws it as a gauge with a handle. Every change
 * made through the methods here ends in SetValue, which clamps, snaps to steps, applies the
 * optional limits and sends an event if the text differs. Mouse input becomes a fraction in
 * SetValueByMouse, and drawing goes the other way, from GetRelativeValue to pixels. Both depend on
 * direction, steps and the gauge size, so a change to the mapping on one side has to be matched on
 * the other. Sprites are looked up by name while drawing and kept until the name changes.
 */
#include "quorm/base.gfx.gui.slider.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.input.mousemanager.h"
#include "quorm/base.util.registry.spriteloader.h"

QUORM_REGISTER_CLASS(TGUISlider)

namespace {

// The shortest text that reads back to the same double.
std::string DoubleText(double v) {
  // Tries fewer digits first: 0.1 is kept as "0.1" instead of a 17 digit expansion. SetValue
  // compares these texts, so equal numbers must give equal text.
  for (const char* format : {"%.15g", "%.16g", "%.17g"}) {
    std::string text = FormatDouble(format, v);
    if (ParseDouble(text) == v) return text;
  }
  return FormatDouble("%.17g", v);
}

bool IsPlaceholder(const TSpritePtr& sprite) {
  return !sprite || sprite->GetName() == "defaultsprite";
}

}  // namespace

TGUISlider::TGUISlider() {
  _gaugeOffset->x = 3;
  _gaugeOffset->y = 3;
}

std::shared_ptr<TGUISlider> TGUISlider::Create(const TVec2DPtr& position,
                                               const TVec2DPtr& dimension, const std::string& value,
                                               const std::string& limitState) {
  CreateBase(position, dimension, limitState);
  SetValue(value);
  // The handle starts as a square on the shorter side: a slider of 22 by 100 gets a 22 by 22
  // handle. An owner may change the size afterwards.
  const float m = std::min(rect->GetW(), rect->GetH());
  _handleDim->x = m;
  _handleDim->y = m;
  TGUIManager::GetInstance()->Add(SelfAs<TGUIobject>(), 0);
  return SelfAs<TGUISlider>();
}

int TGUISlider::SetMinValue(double v) {
  minValue = v;
  return 0;
}

int TGUISlider::SetMaxValue(double v) {
  maxValue = v;
  return 0;
}

int TGUISlider::SetValueRange(double min, double max) {
  minValue = min;
  maxValue = max;
  return 0;
}

int TGUISlider::SetLimitMinValue(double v) {
  limitMinValue = v;
  // Setting one limit switches both on, so the other then applies with whatever value it holds.
  // The present value is not adjusted until the next SetValue.
  limitValue = 1;
  return 0;
}

int TGUISlider::SetLimitMaxValue(double v) {
  limitMaxValue = v;
  limitValue = 1;
  return 0;
}

int TGUISlider::SetLimitValueRange(double min, double max) {
  SetLimitMinValue(min);
  SetLimitMaxValue(max);
  return 0;
}

int TGUISlider::DisableLimitValue() {
  limitValue = 0;
  return 0;
}

double TGUISlider::GetLimitMaxValue() const {
  return limitValue ? limitMaxValue : maxValue;
}

double TGUISlider::GetLimitMinValue() const {
  return limitValue ? limitMinValue : minValue;
}

int TGUISlider::SetValue(const std::string& text) {
  double v = ParseDouble(text);
  v = std::min(v, maxValue);
  v = std::max(v, minValue);
  if (steps > 0) {
    // Snapped to multiples of the step counted from 0; an exact half rounds down.
    const double s = (maxValue - minValue) / steps;
    // With a range of 0 to 100 and 4 steps, s is 25: 40 becomes 50, while 37.5 lies exactly
    // between and becomes 25.
    v = std::ceil(v / s - 0.5) * s;
  }
  if (limitValue) {
    // Applied after snapping, so a limit that lies between two steps can itself become the value.
    // The minimum is applied last and wins if the two limits cross.
    v = std::min(v, limitMaxValue);
    v = std::max(v, limitMinValue);
  }
  const std::string newText = DoubleText(v);
  // Setting the same number again stays silent; the event goes out after the new text is stored.
  if (newText != value) {
    value = newText;
    FireGUIEvent("guiobject.onChangeValue", nullptr, SelfAs<TObject>());
  }
  return 0;
}

std::string TGUISlider::GetValue() const {
  // The stored text keeps full precision; only the reading is converted, so changing valueType
  // later loses nothing.
  switch (valueType) {
    case VALUETYPE_INTEGER:
      return std::to_string(ParseLong(value));
    case VALUETYPE_FLOAT:
      return FormatDouble("%.9g", static_cast<float>(ParseDouble(value)));
    default:
      return DoubleText(ParseDouble(value));
  }
}

double TGUISlider::GetCurrentValue() const {
  // Reads through GetValue, so the relative value and the handle position follow the converted
  // number, not the stored one.
  return ParseDouble(GetValue());
}

float TGUISlider::GetRelativeValue() const {
  const double rel = GetCurrentValue() / (maxValue - minValue);
  return static_cast<float>(std::clamp(rel, 0.0, 1.0));
}

double TGUISlider::SetRelativeValue(float p) {
  // Going through SetValue gives a fraction the same clamping, snapping and event as text. For a
  // range of 0 to 100, 0.25 is passed on as "25".
  SetValue(DoubleText(p * (maxValue - minValue)));
  return GetCurrentValue();
}

int TGUISlider::GetCurrentStep() const {
  return SaturateToInt(std::floor(GetRelativeValue() * steps));
}

int TGUISlider::GetGaugeW() const {
  // The offset is taken off at both ends: with the default of 3, a width of 22 leaves a gauge of
  // 16.
  return SaturateToInt(rect->GetW() - 2 * _gaugeOffset->x);
}

int TGUISlider::GetGaugeH() const {
  return SaturateToInt(rect->GetH() - 2 * _gaugeOffset->y);
}

int TGUISlider::GetGaugeOffsetX() const {
  return SaturateToInt(_gaugeOffset->x);
}

int TGUISlider::GetGaugeOffsetY() const {
  return SaturateToInt(_gaugeOffset->y);
}

int TGUISlider::SetValueByMouse() {
  const double x = MOUSEMANAGER->GetX() - GetScreenX() - _gaugeOffset->x;
  const double y = MOUSEMANAGER->GetY() - GetScreenY() - _gaugeOffset->y;
  const double r = maxValue - minValue;
  // Slightly more than 1, so the far end is reached a little before the gauge ends.
  const double scale = (r + 1) / r;
  const double gw = GetGaugeW();
  const double gh = GetGaugeH();
  const double uw = gw - 2 * _gaugeOffset->x;
  // With steps the gauge is divided into steps + 1 cells and a value sits at the middle of its
  // cell. At a gauge of 100 with 4 steps the cells are 20 wide, so positions are shifted by 10.
  const double halfCell = steps > 0 ? 0.5 * gw / (steps + 1) : 0.0;
  double p = 0;
  bool known = true;
  switch (direction) {
    case DIRECTION_RIGHT:
      p = std::max(0.0, scale * std::min(1.0, (x - halfCell) / uw));
      break;
    case DIRECTION_LEFT:
      p = std::max(0.0, scale * std::min(1.0, 1 - (x + halfCell) / uw));
      break;
    case DIRECTION_UP:
      p = std::max(0.0, scale * std::min(1.0, 1 - y / gh));
      break;
    case DIRECTION_DOWN:
      p = std::max(0.0, scale * std::min(1.0, y / gh));
      break;
    default:
      known = false;
  }
  if (known) SetRelativeValue(static_cast<float>(p));
  // Sent even if the value stays the same, unlike "guiobject.onChangeValue". Programmatic changes
  // do not send it, which lets listeners tell the user's input apart.
  FireGUIEvent("guislider.setValueByMouse", nullptr, SelfAs<TObject>());
  return 0;
}

int TGUISlider::SetRenderMode(int mode) {
  renderMode = mode;
  return 0;
}

int TGUISlider::SetDirection(int dir) {
  direction = dir;
  return 0;
}

int TGUISlider::onClick(const TEventPtr& event) {
  if (event->GetData()->GetInt("button") != 1) return 0;
  // While the button is down, Update already follows the mouse, so only a click without a held
  // press needs to set the value here.
  if (!mouseIsDown) SetValueByMouse();
  return TGUIobject::onClick(event);
}

int TGUISlider::Update() {
  TGUIobject::Update();
  // The value follows the mouse while the button is held on the slider.
  if (mouseIsDown && hasFocus()) SetValueByMouse();
  // A click made while the slider has the focus is used up here.
  if (hasFocus() && MOUSEMANAGER->isClicked(1)) MOUSEMANAGER->ResetKey(1);
  return 0;
}

TSpritePtr TGUISlider::CachedSprite(TSpritePtr& cache, const std::string& name) {
  // A placeholder has a different name from the one wanted, so the lookup is repeated on later
  // calls until the real sprite is there. Its arrival is reported as an appearance change, so that
  // layouts can be redone.
  if (!cache || cache->GetName() != name) {
    cache = GetSpriteFromRegistry(name);
    if (!IsPlaceholder(cache)) SetAppearanceChanged(true);
  }
  return cache;
}

TSpritePtr TGUISlider::GetHandleSprite() {
  return CachedSprite(_handleSprite, handleSpriteName);
}

TSpritePtr TGUISlider::GetGaugeSprite() {
  return CachedSprite(_gaugeSprite, gaugeSpriteName);
}

TSpritePtr TGUISlider::GetGaugeFilledSprite() {
  return CachedSprite(_gaugeFilledSprite, gaugeFilledSpriteName);
}

int TGUISlider::DrawContent() {
  TVec2DPtr p = GetScreenPos();
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  const float savedAlpha = GetAlpha();
  SetColor(255, 255, 255);
  // _gaugeAlpha fades the gauge alone; the handle is drawn afterwards at the normal alpha and on
  // top of it.
  SetAlpha(savedAlpha * GetScreenAlpha() * _gaugeAlpha);
  DrawGauge(p);
  SetAlpha(savedAlpha * GetScreenAlpha());
  DrawHandle(p);
  SetColor(r, g, b);
  SetAlpha(savedAlpha);
  return 0;
}

int TGUISlider::DrawGauge(const TVec2DPtr& p) {
  switch (direction) {
    case DIRECTION_RIGHT:
      return DrawGaugeHorizontal(p, 0);
    case DIRECTION_LEFT:
      return DrawGaugeHorizontal(p, 1);
    case DIRECTION_UP:
      return DrawGaugeVertical(p, 1);
    case DIRECTION_DOWN:
      return DrawGaugeVertical(p, 0);
    default:
      return 0;
  }
}

// The horizontal and vertical gauges are one algorithm with the axes exchanged: "along" is the
// axis the value runs on, "across" the other one.
namespace {

struct TGaugeAxes {
  bool vertical;
  float X, Y;
  int along, across;  // gauge length and thickness
  float offsetAcross;
  float handleAlong;

  void Draw(const TSpritePtr& s, float pos, float length, int skip) const {
    if (!s) return;
    if (vertical)
      s->DrawArea(X, pos, static_cast<float>(across), length, -1, skip);
    else
      s->DrawArea(pos, Y, length, static_cast<float>(across), -1, skip);
  }
  float Start() const { return vertical ? Y : X; }
};

}  // namespace

static int DrawGaugeAlong(TGUISlider& slider, const TGaugeAxes& a, int inverted) {
  TSpritePtr G = slider.GetGaugeSprite();
  TSpritePtr F = slider._showFilledGauge ? slider.GetGaugeFilledSprite() : G;
  // Without a usable filled sprite both parts use the plain gauge, so the fill is not visible but
  // nothing is left undrawn.
  if (G && IsPlaceholder(F)) F = G;
  const float rel = slider.GetRelativeValue();
  const int steps = slider.steps;
  const int len = a.along;

  int fill = SaturateToInt(len * std::min(1.0f, rel));
  // With steps the boundary lies in the middle of the current cell, where the handle is: step 1 of
  // 4 on a length of 100 gives 1.5 * 100 / 5 = 30.
  if (steps > 0) fill = SaturateToInt((slider.GetCurrentStep() + 0.5) * len / (steps + 1));
  // From here on fill is the length of the first part as drawn, from the left or top. For an
  // inverted gauge of 100 at 0.25 it is 75, and that part is the unfilled one.
  if (inverted && rel < 1) fill = len - fill;

  const int borderFar = a.vertical ? TSprite::BORDER_BOTTOM : TSprite::BORDER_RIGHT;
  const int borderNear = a.vertical ? TSprite::BORDER_TOP : TSprite::BORDER_LEFT;

  if (slider.renderMode == TGUISlider::RENDERMODE_CONTINUOUS) {
    // At either end a single sprite covers the whole length with its borders on both sides, so no
    // seam is drawn.
    if (steps == 0 && rel >= 1) {
      a.Draw(F, a.Start(), static_cast<float>(fill), TSprite::BORDER_NONE);
    } else if (steps == 0 && rel <= 0) {
      a.Draw(G, a.Start(), static_cast<float>(len), TSprite::BORDER_NONE);
    } else {
      const int gMin = G ? (a.vertical ? G->GetMinHeight(true) : G->GetMinWidth(true)) : 0;
      if (fill > 0) {
        if (inverted) {
          // The two parts meet at fill, so the first is drawn without its far border and the
          // second without its near one.
          a.Draw(G, a.Start(), static_cast<float>(fill), borderFar);
        } else if (a.vertical) {
          // Capped to leave room for the other part: with a length of 100 and a minimum sprite
          // height of 20, the filled part is at most 70 long.
          a.Draw(F, a.Start(), std::min(static_cast<float>(fill), len - 1.5f * gMin), borderFar);
        } else {
          float border = 0;
          if (F) {
            TRectanglePtr borders = F->GetNinePatchBorderDimension();
            if (borders) border = borders->GetRight();
          }
          a.Draw(F, a.Start(), fill - border, borderFar);
        }
      }
      if (len - fill > gMin - a.handleAlong) {
        // The second part is never drawn shorter than its sprite's minimum; it starts earlier
        // instead and still ends at the gauge end. With a length of 100, a minimum of 20 and fill
        // at 90, it starts at 80 and is 20 long.
        a.Draw(inverted ? F : G, a.Start() + std::min(fill, len - gMin),
               static_cast<float>(std::max(len - fill, gMin)), borderNear);
      }
    }
  } else {
    const float offsetAcross = a.offsetAcross;
    int cell = len / (steps + 1);
    int pos = SaturateToInt(a.Start() + 0.5f * offsetAcross);
    if (inverted) {
      // An inverted gauge starts at the far end and walks back with a negative cell, so index 0 is
      // still the lowest value.
      pos = SaturateToInt(pos + len - a.handleAlong) + 1;
      cell = -cell;
    }
    for (int i = 0; i <= steps; ++i) {
      // The margin of 0.05 keeps rounding from filling a cell too early: with 4 steps at 0.5,
      // cells 0 and 1 are filled and cell 2 is not. The test of steps also guards the division.
      const bool filled = steps > 0 && rel > static_cast<float>(i) / steps + 0.05f;
      a.Draw(filled ? F : G, static_cast<float>(pos), std::abs(cell) - 0.5f * offsetAcross,
             TSprite::BORDER_NONE);
      pos += cell;
    }
  }
  return 0;
}

int TGUISlider::DrawGaugeHorizontal(const TVec2DPtr& p, int inverted) {
  TGaugeAxes a{false,
               p->x + GetGaugeOffsetX(),
               p->y + GetGaugeOffsetY(),
               GetGaugeW(),
               GetGaugeH(),
               _gaugeOffset->y,
               _handleDim->x};
  return DrawGaugeAlong(*this, a, inverted);
}

int TGUISlider::DrawGaugeVertical(const TVec2DPtr& p, int inverted) {
  // Length and thickness trade places here: the gauge height runs along the value and the handle's
  // height is the size that counts.
  TGaugeAxes a{true,
               p->x + GetGaugeOffsetX(),
               p->y + GetGaugeOffsetY(),
               GetGaugeH(),
               GetGaugeW(),
               _gaugeOffset->x,
               _handleDim->y};
  return DrawGaugeAlong(*this, a, inverted);
}

int TGUISlider::DrawHandle(const TVec2DPtr& p) {
  TSpritePtr s = GetHandleSprite();
  if (mouseIsDown) s = GetSpriteFromRegistry(handleSpriteName + ".active", s);
  if (!s) return 0;
  const float hw = _handleDim->x;
  const float hh = _handleDim->y;
  const float rel = GetRelativeValue();
  const int gw = GetGaugeW();
  const int gh = GetGaugeH();
  if (direction == DIRECTION_RIGHT || direction == DIRECTION_LEFT) {
    int x = 0;
    if (steps > 0) {
      // Centres the handle in its cell. For a gauge of 100 with 4 steps and a handle of 16, the
      // cell is 20; at 0.25 the handle starts at 20 + 2 = 22.
      const double c = std::floor(static_cast<double>(gw) / (steps + 1));
      x = SaturateToInt(SaturateToInt(steps * rel) * c);
      x = SaturateToInt(x + std::ceil(0.5 * (c - hw)));
    } else {
      // The middle of the handle sits on the end of the fill, then is held inside the gauge: at
      // 0.5 on 100 with a handle of 16 it starts at 42, and at 1 it stops at 84.
      x = SaturateToInt(rel * gw - 0.5f * hw);
      x = std::clamp(x, 0, std::max(0, SaturateToInt(gw - hw)));
    }
    // Mirrored after the position is complete, so both directions share one calculation: 22
    // becomes 100 - 22 - 16 = 62.
    if (direction == DIRECTION_LEFT) x = SaturateToInt(gw - x - hw);
    s->DrawArea(p->x + GetGaugeOffsetX() + x, p->y, hw, hh);
  } else {
    int y = 0;
    if (steps > 0) {
      const double c = std::floor(static_cast<double>(gh) / (steps + 1));
      y = SaturateToInt(GetCurrentStep() * c);
      y = SaturateToInt(y + std::ceil(0.5 * (c - hh)));
    } else {
      // Here the fraction is spread over the free travel instead: at 0.25 with a gauge of 100 and
      // a handle of 16 it starts at 21.
      y = SaturateToInt(rel * (gh - hh));
      y = std::clamp(y, 0, std::max(0, SaturateToInt(gh - hh)));
    }
    if (direction == DIRECTION_UP) y = SaturateToInt(gh - y - hh);
    s->DrawArea(p->x, p->y + GetGaugeOffsetY() + y, hw, hh);
  }
  return 0;
}
