/*
 * Shows small title-and-text boxes beside an owner's area once the mouse has rested there, and
 * fades them out again. Update moves a tooltip through its steps (inactive, dwelling, active,
 * fading out), SetStep fixes each step's duration and start time on entry, and Render draws only
 * while active or fading. Size comes from the given area or else from the measured text plus
 * padding, and the position is worked out anew on each call from alignments, offset and a render
 * correction. The last active time and the two fonts are shared by all tooltips. A group stores
 * tooltips by name and passes Update and Render on to them.
 */
#include "quorm/base.gfx.tooltip.base.h"

#include <algorithm>
#include <cstdlib>

#include "platform/platform.gfx.h"
#include "platform/platform.unicode.h"
#include "quorm/base.gfx.bitmapfont.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.helper.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TTooltipBase)
QUORM_REGISTER_CLASS(TTooltipBaseGroup)

int TTooltipBase::sharedDwellTime = 1000;
int TTooltipBase::sharedDwellTimeSkipTime = 1000;
int64_t TTooltipBase::_lastTooltipActiveTime = -1;
TBitmapFontPtr TTooltipBase::_useFont;
TBitmapFontPtr TTooltipBase::_useFontBold;

namespace {

int64_t Now() {
  return Time::MilliSecsLong();
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2; negative positions therefore move right or
// down, not left or up.
int Trunc(float v) {
  return static_cast<int>(v);
}

}  // namespace

TTooltipBase::TTooltipBase() {
  _contentPadding->setTLBR(2, 3, 2, 3);
}

// The alignments put the tooltip's bottom centre on the owner's top centre. An active time of -1
// means no lifetime: the tooltip then stays for as long as it is hovered.
TTooltipBasePtr TTooltipBase::Initialize(const std::string& titleText,
                                         const std::string& contentText,
                                         const TRectanglePtr& ownArea) {
  title = titleText;
  content = contentText;
  area = ownArea;
  SetActiveTime(-1);
  alignment = ALIGN_CENTER_BOTTOM;
  parentAlignment = ALIGN_CENTER_TOP;
  SetStep(STEP_INACTIVE);
  return SelfAs<TTooltipBase>();
}

// parentAlignment picks a point on the owner, alignment the point of the tooltip that lands on it.
// The sign of distance is ignored: "left" with 5 or -5 gives the offset (-5, 0). A distance of 0
// leaves no offset object at all.
int TTooltipBase::SetOrientationPreset(const std::string& direction, int distance) {
  offset = nullptr;
  const std::string dir = UpperCase(direction);
  const float d = static_cast<float>(std::abs(distance));
  float ox = 0;
  float oy = 0;
  if (dir == "LEFT") {
    parentAlignment = ALIGN_LEFT_CENTER;
    alignment = ALIGN_RIGHT_CENTER;
    ox = -d;
  } else if (dir == "RIGHT") {
    parentAlignment = ALIGN_RIGHT_CENTER;
    alignment = ALIGN_LEFT_CENTER;
    ox = d;
  } else if (dir == "BOTTOM") {
    parentAlignment = ALIGN_CENTER_BOTTOM;
    alignment = ALIGN_CENTER_TOP;
    oy = d;
  } else {
    // Any other word, "TOP" and an empty text included, places the tooltip above the owner.
    parentAlignment = ALIGN_CENTER_TOP;
    alignment = ALIGN_CENTER_BOTTOM;
    oy = -d;
  }
  if (distance != 0) {
    offset = std::make_shared<TVec2D>();
    offset->SetXY(ox, oy);
  }
  return 0;
}

int TTooltipBase::SetOption(int bits, bool enable) {
  _options = enable ? (_options | bits) : (_options & ~bits);
  return 0;
}

// Only -1 switches the lifetime off; 0 still counts as one. A tooltip that is already active keeps
// its running duration, because SetStep copies activeTime on entry.
int TTooltipBase::SetActiveTime(int milliseconds) {
  activeTime = milliseconds;
  SetOption(OPTION_HAS_LIFETIME, milliseconds != -1);
  return 0;
}

// Returns false for an unknown step or the current one, and then leaves the clock alone, so asking
// for the same step again never restarts it.
bool TTooltipBase::SetStep(int step) {
  if (step == _step || step < STEP_INACTIVE || step > STEP_FADING_OUT) {
    return false;
  }
  switch (step) {
    case STEP_DWELLING:
      // The wait is fixed here, so tooltips that become active later do not shorten a dwell
      // already running.
      _stepTime = GetDwellTime();
      break;
    case STEP_ACTIVE:
      _stepTime = activeTime;
      break;
    case STEP_FADING_OUT:
      _stepTime = fadeTime;
      break;
    default:
      _stepTime = -1;
      break;
  }
  _step = step;
  _stepStartTime = Now();
  return true;
}

// The comparison is strict: a step of 200 ms begun at 1000 is over from 1201 on. A duration of -1
// counts as over at once, which is why Update tests the lifetime option before trusting this for
// an active tooltip.
bool TTooltipBase::IsStepTimeGone() const {
  return Now() > _stepStartTime + _stepTime;
}

// The share of the step that has passed: 50 ms into 200 ms gives 0.25. An unlimited step (-1)
// stays at 0, and a zero duration counts as complete, which also avoids dividing by it.
float TTooltipBase::GetStepProgress() const {
  if (_stepTime == -1) {
    return 0;
  }
  if (_stepTime <= 0) {
    return 1;
  }
  const float p = static_cast<float>(Now() - _stepStartTime) / static_cast<float>(_stepTime);
  return std::clamp(p, 0.0f, 1.0f);
}

TRectanglePtr TTooltipBase::GetContentPadding() {
  return _contentPadding;
}

TRectanglePtr TTooltipBase::GetScreenRect() {
  auto r = std::make_shared<TRectangle>();
  return r->Init(static_cast<float>(GetScreenX()), static_cast<float>(GetScreenY()),
                 static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()));
}

// One axis of the screen position; every step truncates to an integer.
int TTooltipBase::ScreenAxis(bool vertical) {
  auto pick = [vertical](const TVec2DPtr& v) { return vertical ? v->y : v->x; };
  // Example for x: alignment 0.5 and width 101 give -50; an owner 40 wide with parentAlignment 0.5
  // adds 20, making -30; with the owner at x 100 the result is 70.
  int pos = 0;
  if (alignment) {
    pos = -Trunc(pick(alignment) * static_cast<float>(vertical ? GetHeight() : GetWidth()));
  }
  if (TVec2DPtr off = GetOffset()) {
    pos = Trunc(static_cast<float>(pos) + pick(off));
  }
  if (_renderPosition) {
    pos = Trunc(static_cast<float>(pos) + pick(_renderPosition));
  }
  // The owner's area takes precedence: when it is set, the position of the tooltip's own area is
  // not used, though its size still counts in GetWidth and GetHeight.
  if (parentArea) {
    if (parentAlignment) {
      pos = Trunc(static_cast<float>(pos) +
                  pick(parentAlignment) * (vertical ? parentArea->GetH() : parentArea->GetW()));
    }
    return Trunc((vertical ? parentArea->GetY() : parentArea->GetX()) + static_cast<float>(pos));
  }
  if (!area) {
    return pos;
  }
  return Trunc((vertical ? area->GetY() : area->GetX()) + static_cast<float>(pos));
}

int TTooltipBase::GetScreenX() {
  return ScreenAxis(false);
}
int TTooltipBase::GetScreenY() {
  return ScreenAxis(true);
}
int TTooltipBase::GetScreenWidth() {
  return GetWidth();
}
int TTooltipBase::GetScreenHeight() {
  return GetHeight();
}
TVec2DPtr TTooltipBase::GetOffset() {
  return offset;
}

// A positive area width is taken as it is, padding included. Otherwise the wider text decides: a
// title of 80 and a content of 120 with the default padding of 3 on each side give 126.
int TTooltipBase::GetWidth() {
  if (area && area->GetW() > 0) {
    return Trunc(area->GetW());
  }
  TRectanglePtr p = GetContentPadding();
  return std::max(GetTitleWidth(), GetContentWidth()) + Trunc(p->GetLeft()) + Trunc(p->GetRight());
}

int TTooltipBase::GetHeight() {
  if (area && area->GetH() > 0) {
    return Trunc(area->GetH());
  }
  TRectanglePtr p = GetContentPadding();
  int h = GetTitleHeight();
  const int contentHeight = GetContentHeight();
  if (contentHeight > 0) {
    h += contentHeight;
  }
  return h + Trunc(p->GetTop()) + Trunc(p->GetBottom());
}

int TTooltipBase::GetInnerWidth() {
  TRectanglePtr p = GetContentPadding();
  return GetWidth() - Trunc(p->GetLeft()) - Trunc(p->GetRight());
}

int TTooltipBase::GetTitleWidth() {
  const int minW = _minTitleDim ? Trunc(_minTitleDim->x) : 0;
  if (title.empty()) {
    return minW;
  }
  if (_maxTitleDim && _maxTitleDim->x > 0) {
    // Adding 1 makes up for the truncation: a measured 57.6 becomes 58, so the text still fits.
    // The maximum wins over both the text and the minimum.
    const int b = Trunc(GetFontBold()->GetBlockWidth(title, _maxTitleDim->x, -1, -1));
    return std::min(std::max(minW, b + 1), Trunc(_maxTitleDim->x));
  }
  const int b = Trunc(GetFontBold()->GetBlockWidth(title, -1, -1, -1));
  return std::max(minW, b + 1);
}

int TTooltipBase::GetTitleHeight() {
  if (title.empty()) {
    return _minTitleDim ? Trunc(_minTitleDim->y) : 0;
  }
  // Measured at the width GetTitleWidth returns, so changing the width limits can change the
  // height too.
  const int b =
      Trunc(GetFontBold()->GetBlockHeight(title, static_cast<float>(GetTitleWidth()), -1, -1));
  if (_maxTitleDim && _maxTitleDim->y > 0) {
    return std::min(b, Trunc(_maxTitleDim->y));
  }
  return b;
}

int TTooltipBase::GetContentWidth() {
  if (content.empty()) {
    return _minContentDim ? Trunc(_minContentDim->x) : 0;
  }
  TRectanglePtr p = GetContentPadding();
  // Width available to the text: a fixed area less its padding, else the content maximum, else 0
  // for no limit. With an area 200 wide, padding 3 + 3 and a maximum of 150, the text is measured
  // at min(194, 150) = 150.
  int maxW = 0;
  if (area && area->GetW() > 0) {
    maxW = Trunc(area->GetW()) - Trunc(p->GetLeft()) - Trunc(p->GetRight());
  } else if (_maxContentDim) {
    maxW = Trunc(_maxContentDim->x);
  }
  int minW = _minContentDim ? Trunc(_minContentDim->x) : 0;
  // A minimum wider than the available space would push the text out of the box.
  if (maxW > 0) {
    minW = std::min(minW, maxW);
  }
  if (_maxContentDim && _maxContentDim->x > 0) {
    const int maxX = Trunc(_maxContentDim->x);
    const int limit = maxW > 0 ? std::min(maxW, maxX) : maxX;
    const int b = Trunc(GetFont()->GetBlockWidth(content, static_cast<float>(limit), -1, -1));
    return std::min(std::max(minW, b + 1), maxX);
  }
  const int b = Trunc(GetFont()->GetBlockWidth(content, static_cast<float>(maxW), -1, -1));
  return std::max(minW, b + 1);
}

int TTooltipBase::GetContentHeight() {
  if (content.empty()) {
    return _minContentDim ? Trunc(_minContentDim->y) : 0;
  }
  // -1 stands for no minimum. The maximum is applied last and wins: measured 25, minimum 40 and
  // maximum 30 give 30.
  const int minH = _minContentDim ? Trunc(_minContentDim->y) : -1;
  const int b =
      Trunc(GetFont()->GetBlockHeight(content, static_cast<float>(GetContentWidth()), -1, -1));
  if (_maxContentDim && _maxContentDim->y > 0) {
    return std::min(std::max(b, minH), Trunc(_maxContentDim->y));
  }
  return std::max(b, minH);
}

// Moves the tooltip back onto the designed screen and, when it then covers its owner's area,
// flips it to the owner's other side (unless overlaying the owner is allowed).
int TTooltipBase::MoveToVisibleScreenArea(int allowFlip) {
  if (!_renderPosition) {
    _renderPosition = std::make_shared<TVec2D>();
  }
  // ScreenAxis adds this correction, so it must be zero before measuring; otherwise the previous
  // call's shift would be counted as part of the natural position.
  _renderPosition->SetXY(0, 0);
  SetOption(OPTION_MIRRORED_RENDER_POSITION, false);
  TRectanglePtr r = GetScreenRect();
  const int screenW = GetGraphicsManager()->GetWidth();
  const int screenH = GetGraphicsManager()->GetHeight();
  // left and top are zero or negative, right and bottom zero or positive. On a screen 800 wide, a
  // tooltip from -12 gets left = -12 and moves right by 12; one ending at 810 gets right = 10 and
  // moves left by 10.
  const int left = std::min(0, r->GetIntX());
  const int right = std::max(0, Trunc(r->GetX2()) - screenW);
  const int top = std::min(0, r->GetIntY());
  const int bottom = std::max(0, Trunc(r->GetY2()) - screenH);
  _renderPosition->AddXY(static_cast<float>(-left - right), static_cast<float>(-top - bottom));

  if (!allowFlip || !parentArea || HasOption(OPTION_PARENT_OVERLAY_ALLOWED)) {
    return 0;
  }
  TRectanglePtr o = parentArea->IntersectRect(*r);
  if (!o) {
    return 0;
  }
  TVec2DPtr off = GetOffset();
  const int ox = off ? Trunc(off->x) : 0;
  const int oy = off ? Trunc(off->y) : 0;
  // A flip needs both a tooltip sticking out on this axis and an overlap of more than 5 pixels
  // with the owner; otherwise the plain shift above stands. The horizontal case below works the
  // same way, on its own.
  if ((top < 0 || bottom > 0) && o->GetH() > 5) {
    if (o->GetY() == parentArea->GetY()) {
      _renderPosition->SetY(parentArea->GetY2() - r->GetY() + o->GetH() - 2.0f * oy);
    } else {
      _renderPosition->SetY(static_cast<float>(-bottom) + parentArea->GetY() - r->GetY2() + oy);
    }
    SetOption(OPTION_MIRRORED_RENDER_POSITION, true);
  }
  if ((left < 0 || right > 0) && o->GetW() > 5) {
    if (left != 0) {
      _renderPosition->SetX(static_cast<float>(-left) + parentArea->GetX2() - ox);
    } else {
      _renderPosition->SetX(-r->GetW() - parentArea->GetW() - 2.0f * ox);
    }
    SetOption(OPTION_MIRRORED_RENDER_POSITION, true);
  }
  return 0;
}

int TTooltipBase::SetTitle(const std::string& text) {
  if (text != title) {
    title = text;
  }
  return 0;
}

// Returns whether the text differed; only then is _contentChanged set.
bool TTooltipBase::SetContent(const std::string& text) {
  if (text == content) {
    return false;
  }
  content = text;
  _contentChanged = 1;
  return true;
}

int TTooltipBase::SetTitleAndContentMinLimits(const TVec2DPtr& titleMin, TVec2DPtr contentMin) {
  // The content gets its own copy of the title's limits, so that the two do not share one vector.
  // Passing null for both removes both minimums.
  if (titleMin && !contentMin) {
    contentMin = titleMin->Copy();
  }
  _minTitleDim = titleMin;
  _minContentDim = contentMin;
  return 0;
}

// Fetched on the first call and then shared by all tooltips, as is the bold one below, until
// ResetTooltips drops them.
TBitmapFontPtr TTooltipBase::GetFont() {
  if (!_useFont) {
    _useFont = GetBitmapFont("Default", 12, -1);
  }
  return _useFont;
}

TBitmapFontPtr TTooltipBase::GetFontBold() {
  if (!_useFontBold) {
    _useFontBold = GetBitmapFont("Default", 12, 1);
  }
  return _useFontBold;
}

int TTooltipBase::GetDwellTime() const {
  // With a last active time of 5000 and a skip time of 1000, a tooltip hovered at 5600 waits only
  // its own dwellTime; from 6000 on it waits sharedDwellTime as well.
  if (_lastTooltipActiveTime + sharedDwellTimeSkipTime > Now()) {
    return dwellTime;
  }
  return dwellTime + sharedDwellTime;
}

int TTooltipBase::onMouseOver() {
  return SetOption(OPTION_HOVERED, true);
}
int TTooltipBase::onMouseOut() {
  return SetOption(OPTION_HOVERED, false);
}
// Works from any step. If the tooltip is already fading, SetStep refuses and the fade goes on
// undisturbed.
int TTooltipBase::StartFadeOut() {
  SetStep(STEP_FADING_OUT);
  return 0;
}
int TTooltipBase::FinishFadeOut() {
  SetStep(STEP_INACTIVE);
  return 0;
}

int TTooltipBase::_DrawForeground(int x, int y, int w, int h) {
  // A custom function replaces the whole foreground, so the header and content functions below do
  // not run unless it calls them.
  if (_customDrawForeground) {
    return _customDrawForeground(*this, x, y, w, h);
  }
  // The title takes its own height and the content the rest: with h = 46 and a title of 16, the
  // content starts at y + 16 and is given 30.
  const int th = GetTitleHeight();
  _DrawHeader(x, y, w, th);
  _DrawContent(x, y + th, w, h - th);
  return 0;
}

int TTooltipBase::_DrawHeader(int x, int y, int w, int h) {
  if (_customDrawHeader) {
    return _customDrawHeader(*this, x, y, w, h);
  }
  GetFontBold()->drawBlock(title, static_cast<float>(x), static_cast<float>(y),
                           static_cast<float>(w), static_cast<float>(h), ALIGN_LEFT_CENTER,
                           titleColor, TBitmapFont::STYLE_SHADOW, true, 0.1f, true, false, -1);
  return 1;
}

int TTooltipBase::_DrawContent(int x, int y, int w, int h) {
  if (_customDrawContent) {
    return _customDrawContent(*this, x, y, w, h);
  }
  if (content.empty()) {
    return 0;
  }
  // Uses the width GetContentHeight measured with, so that the drawn lines match the reserved
  // height; w and h do not limit this block.
  GetFont()->drawBlock(content, static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(GetContentWidth()), -1, ALIGN_LEFT_TOP, contentColor,
                       TBitmapFont::STYLE_NONE, true, 1.0f, true, false, -1);
  return 1;
}

// A soft shadow, a one-pixel black frame and a white body.
int TTooltipBase::_DrawBackground(int x, int y, int w, int h) {
  if (_customDrawBackground) {
    return _customDrawBackground(*this, x, y, w, h);
  }
  auto saved = std::make_shared<TColor>();
  saved->get();
  // Every layer is scaled by the alpha found on entry, so the fade set by Render carries through:
  // at 0.5 the shadow layers get 0.15 and 0.05. Restoring it at the end lets the text fade along.
  const float a = saved->a;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  SetColor(0, 0, 0);
  SetAlpha(a * 0.3f);
  DrawRect(fx + 2, fy + 2, fw, fh);
  SetAlpha(a * 0.1f);
  DrawRect(fx + 1, fy + 1, fw, fh);
  SetAlpha(a);
  DrawRect(fx, fy, fw, fh);
  SetColor(255, 255, 255);
  DrawRect(fx + 1, fy + 1, fw - 2, fh - 2);
  saved->setRGBA();
  return 1;
}

bool TTooltipBase::Render(int xOffset, int yOffset) {
  if (HasOption(OPTION_DISABLED) || !(IsStep(STEP_ACTIVE) || IsStep(STEP_FADING_OUT))) {
    return false;
  }
  // Must come before the position is read, since it sets the correction that GetScreenX and
  // GetScreenY include. The offsets passed in are added afterwards and play no part in the screen
  // check.
  MoveToVisibleScreenArea(1);
  const int x = GetScreenX() + xOffset;
  const int y = GetScreenY() + yOffset;
  const int w = GetWidth();
  const int h = GetHeight();
  TRectanglePtr p = GetContentPadding();
  auto saved = std::make_shared<TColor>();
  saved->get();
  const float a = saved->a;
  if (IsStep(STEP_FADING_OUT)) {
    // Squared, so the tooltip fades quickly at first and slowly at the end: halfway through, its
    // alpha is 0.25 of the original.
    const float remaining = 1.0f - GetStepProgress();
    SetAlpha(a * remaining * remaining);
  }
  _DrawBackground(x, y, w, h);
  const int pl = Trunc(p->GetLeft()), pt = Trunc(p->GetTop());
  const int pr = Trunc(p->GetRight()), pb = Trunc(p->GetBottom());
  _DrawForeground(x + pl, y + pt, w - pl - pr, h - pt - pb);
  SetAlpha(a);
  return true;
}

// Steps of one update follow each other, so dwelling can turn active in the same update; a
// tooltip fading out turns inactive before it can dwell again.
bool TTooltipBase::Update() {
  if (HasOption(OPTION_DISABLED)) {
    return false;
  }
  bool hovered = false;
  // In manual mode the caller reports hovering through OPTION_MANUALLY_HOVERED and the mouse is
  // not checked. Without that mode and without an owner area the tooltip is never hovered.
  if (HasOption(OPTION_MANUAL_HOVER_CHECK)) {
    hovered = HasOption(OPTION_MANUALLY_HOVERED);
  } else if (parentArea) {
    hovered = THelper::MouseInRect(*parentArea);
  }
  if (hovered) {
    onMouseOver();
  } else if (HasOption(OPTION_HOVERED)) {
    onMouseOut();
  }
  if (IsStep(STEP_INACTIVE) && hovered) {
    SetStep(STEP_DWELLING);
  }
  if (IsStep(STEP_DWELLING) && IsStepTimeGone()) {
    // If the mouse left during the wait, the tooltip goes back to inactive, unless it has a
    // lifetime: then it appears anyway.
    SetStep(hovered || HasOption(OPTION_HAS_LIFETIME) ? STEP_ACTIVE : STEP_INACTIVE);
  }
  if (IsStep(STEP_ACTIVE)) {
    // Refreshed on every update while active, so the skip time in GetDwellTime counts from the
    // last moment a tooltip was active, not from when it appeared.
    _lastTooltipActiveTime = Now();
    const bool lifetime = HasOption(OPTION_HAS_LIFETIME);
    // With a lifetime only the clock ends the active step, whatever the mouse does; without one,
    // leaving the owner does.
    if ((!lifetime && !hovered) || (lifetime && IsStepTimeGone())) {
      SetStep(STEP_FADING_OUT);
    }
  }
  if (IsStep(STEP_FADING_OUT) && IsStepTimeGone()) {
    SetStep(STEP_INACTIVE);
  }
  return true;
}

int TTooltipBase::Compare(const TObject* other) const {
  if (const auto* tip = dynamic_cast<const TTooltipBase*>(other)) {
    // An active other tooltip sorts before this one if this one is not active. If both are, the
    // later start sorts first: started at 500 against 900, this returns 1. Equal starts fall
    // through to the base comparison.
    if (tip->IsStep(STEP_ACTIVE)) {
      if (tip->_step == _step) {
        if (tip->_stepStartTime > _stepStartTime) {
          return 1;
        }
        if (tip->_stepStartTime < _stepStartTime) {
          return -1;
        }
      } else {
        return 1;
      }
    }
  }
  return TObject::Compare(other);
}

int TTooltipBaseGroup::Add(const TObjectPtr& key, const TTooltipBasePtr& tooltip) {
  TLowerStringPtr name = std::dynamic_pointer_cast<TLowerString>(key);
  if (!name) {
    // A key that is neither a TLowerString nor a boxed string ends up under the empty name.
    const std::string* text = UnboxString(key);
    name = TLowerString::Create(text ? *text : "");
  }
  // emplace leaves an existing entry untouched, so the old one must go first for a repeated name
  // to replace its tooltip.
  entries.erase(name);
  entries.emplace(name, tooltip);
  return 0;
}

TTooltipBasePtr TTooltipBaseGroup::Get(const TLowerStringPtr& name) const {
  if (!name) {
    return nullptr;
  }
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : it->second;
}

int TTooltipBaseGroup::Update() {
  for (auto& [name, tooltip] : entries) {
    if (tooltip) {
      tooltip->Update();
    }
  }
  return 0;
}

int TTooltipBaseGroup::Render(int x, int y) {
  // Drawn in the order of the entries, so where tooltips overlap a later entry covers an earlier
  // one. Null tooltips can be stored and are skipped.
  for (auto& [name, tooltip] : entries) {
    if (tooltip) {
      tooltip->Render(x, y);
    }
  }
  return 0;
}

// Clears the state shared by all tooltips but keeps the two shared dwell settings. The fonts are
// fetched again at the next measuring or drawing.
void ResetTooltips() {
  TTooltipBase::_lastTooltipActiveTime = -1;
  TTooltipBase::_useFont = nullptr;
  TTooltipBase::_useFontBold = nullptr;
}
