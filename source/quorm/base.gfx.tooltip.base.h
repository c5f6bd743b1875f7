#pragma once
// TTooltipBase: a small box with a bold title and a content text that shows after the mouse has
// rested over its owner's area for a dwell time, stays while hovered (or for a lifetime) and
// fades out. It places itself at a side of the owner's area and keeps itself on the screen.
// The owner (a widget, or a TTooltipBaseGroup) holds it and calls Update once per fixed update
// and Render once per frame. TTooltipBaseGroup keeps named tooltips and drives them together.
// Main thread only; the dwell timing and the fonts are shared by all tooltips.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.lowerstring.h"
#include "quorm/base.util.rectangle.h"
#include "quorm/base.util.vector.h"

class TTooltipBase;
class TBitmapFont;
using TTooltipBasePtr = std::shared_ptr<TTooltipBase>;
using TBitmapFontPtr = std::shared_ptr<TBitmapFont>;

class TTooltipBase : public TObject {
  QUORM_CLASS(TTooltipBase, TObject)

 public:
  using TDrawFunction = std::function<int(TTooltipBase&, int x, int y, int w, int h)>;

  static constexpr int STEP_INACTIVE = 1;
  static constexpr int STEP_DWELLING = 2;
  static constexpr int STEP_ACTIVE = 3;
  static constexpr int STEP_FADING_OUT = 4;

  static constexpr int OPTION_DISABLED = 1;
  static constexpr int OPTION_HOVERED = 2;
  static constexpr int OPTION_MANUAL_HOVER_CHECK = 4;
  static constexpr int OPTION_MANUALLY_HOVERED = 8;
  static constexpr int OPTION_NULL_LIFETIME_WHEN_NOT_HOVERED = 16;
  static constexpr int OPTION_HAS_LIFETIME = 32;
  static constexpr int OPTION_WAS_ACTIVE = 64;
  static constexpr int OPTION_PARENT_OVERLAY_ALLOWED = 128;
  static constexpr int OPTION_MIRRORED_RENDER_POSITION = 256;

  // Own area: its position is the anchor without a parent area; a size above 0 is fixed.
  TRectanglePtr area;
  TVec2DPtr alignment;
  TVec2DPtr offset;
  // The owner's area (a widget hands in its own rectangle object).
  TRectanglePtr parentArea;
  TVec2DPtr parentAlignment;
  TVec2DPtr _renderPosition;
  int64_t _stepStartTime = -1;
  int _stepTime = 0;
  int dwellTime = 250;
  int activeTime = 5000;
  int fadeTime = 100;
  std::string title;
  std::string content;
  TVec2DPtr _minTitleDim;
  TVec2DPtr _maxTitleDim;
  TVec2DPtr _minContentDim;
  TVec2DPtr _maxContentDim;
  TColorPtr titleColor = TColor::Create(50, 50, 50, 1.0f);
  TColorPtr contentColor = TColor::Create(50, 50, 50, 1.0f);
  // Edge widths: top, left, bottom, right.
  TRectanglePtr _contentPadding = std::make_shared<TRectangle>();
  int _options = 0;
  int _step = 0;
  int _contentChanged = 0;
  std::function<TVec2DPtr()> _contentDimension;
  TDrawFunction _customDrawBackground;
  TDrawFunction _customDrawForeground;
  TDrawFunction _customDrawHeader;
  TDrawFunction _customDrawContent;

  static int sharedDwellTime;
  static int sharedDwellTimeSkipTime;
  static int64_t _lastTooltipActiveTime;
  static TBitmapFontPtr _useFont;
  static TBitmapFontPtr _useFontBold;

  TTooltipBase();

  virtual TTooltipBasePtr Initialize(const std::string& title, const std::string& content,
                                     const TRectanglePtr& area);
  virtual int SetOrientationPreset(const std::string& direction, int distance = 0);
  virtual bool HasOption(int bits) const { return (_options & bits) != 0; }
  virtual int SetOption(int bits, bool enable = true);
  virtual int SetActiveTime(int milliseconds);
  virtual bool SetStep(int step);
  virtual bool IsStep(int step) const { return _step == step; }
  virtual bool IsStepTimeGone() const;
  virtual TRectanglePtr GetContentPadding();
  virtual TRectanglePtr GetScreenRect();
  virtual int GetScreenX();
  virtual int GetScreenY();
  virtual int GetScreenWidth();
  virtual int GetScreenHeight();
  virtual TVec2DPtr GetOffset();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetContentWidth();
  virtual int GetContentHeight();
  virtual int GetInnerWidth();
  virtual int MoveToVisibleScreenArea(int allowFlip);
  virtual int SetTitle(const std::string& text);
  virtual bool SetContent(const std::string& text);
  virtual int SetTitleAndContentMinLimits(const TVec2DPtr& titleMin, TVec2DPtr contentMin);
  virtual int GetTitleHeight();
  virtual int GetTitleWidth();
  virtual float GetStepProgress() const;
  virtual TBitmapFontPtr GetFont();
  virtual TBitmapFontPtr GetFontBold();
  virtual int GetDwellTime() const;
  virtual int onMouseOver();
  virtual int onMouseOut();
  virtual int StartFadeOut();
  virtual int FinishFadeOut();
  virtual bool IsFadingOut() const { return IsStep(STEP_FADING_OUT); }
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _DrawForeground(int x, int y, int w, int h);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _DrawHeader(int x, int y, int w, int h);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _DrawContent(int x, int y, int w, int h);
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _DrawBackground(int x, int y, int w, int h);
  virtual bool Render(int xOffset = 0, int yOffset = 0);
  virtual bool Update();
  int Compare(const TObject* other) const override;

 private:
  int ScreenAxis(bool vertical);
};

class TTooltipBaseGroup : public TObject {
  QUORM_CLASS(TTooltipBaseGroup, TObject)

 public:
  std::map<TLowerStringPtr, TTooltipBasePtr,
           bool (*)(const TLowerStringPtr&, const TLowerStringPtr&)>
      entries{&LowerLess};

  // A TLowerString key as it is, a boxed string wrapped, anything else the empty name.
  virtual int Add(const TObjectPtr& key, const TTooltipBasePtr& tooltip);
  virtual TTooltipBasePtr Get(const TLowerStringPtr& name) const;
  virtual int Update();
  virtual int Render(int x = 0, int y = 0);

 private:
  static bool LowerLess(const TLowerStringPtr& a, const TLowerStringPtr& b) {
    return a->CompareLower(*b) < 0;
  }
};

// Fresh shared dwell timing and fonts (the program's end and tests).
void ResetTooltips();
inline void ResetTooltipsForTests() {
  ResetTooltips();
}
