#pragma once
// A panel whose content may be larger than its visible area: children are shifted by a scroll
// position between 0 and the (negative) scroll limits, and drawing is clipped to the visible
// size. Not registered with the GUI manager: its owner (a list) adds it as a child.

#include <memory>
#include <string>

#include "quorm/base.gfx.gui.panel.h"

class TGUIScrollablePanel;
using TGUIScrollablePanelPtr = std::shared_ptr<TGUIScrollablePanel>;

class TGUIScrollablePanel : public TGUIPanel {
  QUORM_CLASS(TGUIScrollablePanel, TGUIPanel)

 public:
  TVec2DPtr scrollPosition = std::make_shared<TVec2D>();  // 0 or negative per axis
  TVec2DPtr scrollLimit = std::make_shared<TVec2D>();     // most negative position per axis
  // The visible size: never resized below it, never reporting a screen size above it.
  TVec2DPtr minSize = std::make_shared<TVec2D>();

  TGUIScrollablePanel();

  TGUIPanelPtr Create(const TVec2DPtr& pos, const TVec2DPtr& dimension,
                      const std::string& limitState) override;
  int RestrictViewport() override;
  int Resize(float w = 0, float h = 0) override;
  float GetScreenWidth() const override;
  float GetScreenHeight() const override;
  float GetContentScreenX() override;
  float GetContentScreenY() override;

  virtual int ReachedLeftLimit() const;
  virtual int ReachedRightLimit() const;
  virtual int ReachedTopLimit() const;
  virtual int ReachedBottomLimit() const;
  virtual int SetLimits(float x, float y);
  // Clamped between the limit and 0; returns the new position truncated.
  virtual int ScrollToX(float x);
  virtual int ScrollToY(float y);
  virtual int ScrollTo(float x, float y);
  virtual int ScrollBy(float dx, float dy);
  // Position over limit (0 at the start, 1 at the limit), 0 without a limit.
  virtual float GetScrollPercentageX() const;
  virtual float GetScrollPercentageY() const;
  // Not clamped to the limit: values above 1 scroll past it.
  virtual float SetScrollPercentageX(float p);
  virtual float SetScrollPercentageY(float p);
  virtual int DrawDebug();
};
