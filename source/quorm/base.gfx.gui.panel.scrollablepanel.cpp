/*
 * Separates the size of the content, held in rect, from the visible size, held in minSize. The
 * scroll methods move scrollPosition between 0 and the negative scrollLimit, and the content
 * origin adds that position, which shifts the children left or up. The owner supplies the limits
 * through SetLimits; until then they are 0 and ScrollTo cannot move anything.
 */
#include "quorm/base.gfx.gui.panel.scrollablepanel.h"

#include <algorithm>

#include "platform/platform.gfx.h"
#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TGUIScrollablePanel)

TGUIScrollablePanel::TGUIScrollablePanel() = default;

TGUIPanelPtr TGUIScrollablePanel::Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                                         const std::string& limitState) {
  CreateBase(pos, dimension, limitState);
  minSize->SetXY(50, 50);
  return SelfAs<TGUIPanel>();
}

int TGUIScrollablePanel::Resize(float w, float h) {
  // A width below minSize is ignored rather than raised to it: with a minimum of 50, 40 changes
  // nothing and 300 is taken. The default 0 leaves the axis as it is.
  if (w > 0 && w >= minSize->x) {
    rect->SetW(w);
  }
  if (h > 0 && h >= minSize->y) {
    rect->SetH(h);
  }
  return 0;
}

float TGUIScrollablePanel::GetScreenWidth() const {
  return std::min(TGUIPanel::GetScreenWidth(), minSize->x);
}

float TGUIScrollablePanel::GetScreenHeight() const {
  return std::min(TGUIPanel::GetScreenHeight(), minSize->y);
}

float TGUIScrollablePanel::GetContentScreenX() {
  return TGUIPanel::GetContentScreenX() + scrollPosition->x;
}

float TGUIScrollablePanel::GetContentScreenY() {
  return TGUIPanel::GetContentScreenY() + scrollPosition->y;
}

int TGUIScrollablePanel::ReachedLeftLimit() const {
  return scrollPosition->x >= 0;
}
int TGUIScrollablePanel::ReachedRightLimit() const {
  // Without a limit both ends count as reached at position 0.
  return scrollPosition->x <= scrollLimit->x;
}
int TGUIScrollablePanel::ReachedTopLimit() const {
  return scrollPosition->y >= 0;
}
int TGUIScrollablePanel::ReachedBottomLimit() const {
  return scrollPosition->y <= scrollLimit->y;
}

int TGUIScrollablePanel::SetLimits(float x, float y) {
  // The position is left alone here; the next ScrollToX or ScrollToY brings it within the new
  // limits.
  scrollLimit->SetXY(x, y);
  return 0;
}

int TGUIScrollablePanel::ScrollToX(float x) {
  // With a limit of -200, a request for -250 gives -200 and one for 30 gives 0.
  scrollPosition->x = std::max(std::min(0.0f, x), scrollLimit->x);
  return SaturateToInt(scrollPosition->x);
}

int TGUIScrollablePanel::ScrollToY(float y) {
  scrollPosition->y = std::max(std::min(0.0f, y), scrollLimit->y);
  return SaturateToInt(scrollPosition->y);
}

int TGUIScrollablePanel::ScrollTo(float x, float y) {
  ScrollToX(x);
  ScrollToY(y);
  return 0;
}

int TGUIScrollablePanel::ScrollBy(float dx, float dy) {
  // An axis with no movement is skipped, so its position is not clamped again.
  if (dx != 0) {
    ScrollToX(scrollPosition->x + dx);
  }
  if (dy != 0) {
    ScrollToY(scrollPosition->y + dy);
  }
  return 0;
}

namespace {
float Percentage(float position, float limit) {
  // Avoids dividing by zero when nothing can scroll. Otherwise both values are negative and the
  // signs cancel: -50 / -200 is 0.25.
  if (limit == 0) {
    return 0.0f;
  }
  return std::clamp(position / limit, 0.0f, 100.0f);
}
}  // namespace

float TGUIScrollablePanel::GetScrollPercentageX() const {
  return Percentage(scrollPosition->x, scrollLimit->x);
}

float TGUIScrollablePanel::GetScrollPercentageY() const {
  return Percentage(scrollPosition->y, scrollLimit->y);
}

float TGUIScrollablePanel::SetScrollPercentageX(float p) {
  scrollPosition->x = std::clamp(p, 0.0f, 100.0f) * scrollLimit->x;
  return scrollPosition->x;
}

float TGUIScrollablePanel::SetScrollPercentageY(float p) {
  scrollPosition->y = std::clamp(p, 0.0f, 100.0f) * scrollLimit->y;
  return scrollPosition->y;
}

int TGUIScrollablePanel::RestrictViewport() {
  const TRectanglePtr r = GetScreenRect();
  if (!r) {
    return 0;
  }
  GUIManager->RestrictViewport(SaturateToInt(r->GetX()), SaturateToInt(r->GetY()),
                               SaturateToInt(r->GetW()), SaturateToInt(r->GetH()));
  return 1;
}

int TGUIScrollablePanel::DrawDebug() {
  const float X = GetScreenX();
  const float Y = GetScreenY();
  const float W = GetScreenWidth();
  const float H = GetScreenHeight();
  SetAlpha(0.3f);
  SetColor(255, 0, 0);
  DrawRect(X, Y, W, H);
  SetAlpha(0.9f);
  SetColor(0, 255, 0);
  // Green marks the present scroll position, blue the limit, over the red visible area.
  DrawRect(X + scrollPosition->x + 10, Y + scrollPosition->y, W / 2, 2);
  SetColor(0, 0, 255);
  DrawRect(X + scrollLimit->x, Y + scrollLimit->y, W / 2, 2);
  SetColor(255, 255, 255);
  SetAlpha(1.0f);
  return 0;
}
