#pragma once
// TGUITooltipBase: the tooltip GUI widgets show. On top of TTooltipBase it draws a nine-patch
// background sprite from the registry, pads its content at least by the sprite's content border
// and points an arrow from its edge towards the area it explains. The owning widget holds it.

#include <memory>
#include <string>

#include "quorm/base.gfx.tooltip.base.h"

class TSprite;
class TGUITooltipBase;
using TGUITooltipBasePtr = std::shared_ptr<TGUITooltipBase>;

class TGUITooltipBase : public TTooltipBase {
  QUORM_CLASS(TGUITooltipBase, TTooltipBase)

 public:
  // The way the arrow points, away from the tooltip.
  static constexpr int ARROW_NONE = 0;
  static constexpr int ARROW_LEFT = 1;
  static constexpr int ARROW_RIGHT = 2;
  static constexpr int ARROW_UP = 3;
  static constexpr int ARROW_DOWN = 4;

  std::string bgSpriteName = "gfx_gui_tooltip.bg";

  // Shared by all GUI tooltips; made by InitGUITooltips.
  static TVec2DPtr _defaultOffset;

  TTooltipBasePtr Initialize(const std::string& title, const std::string& content,
                             const TRectanglePtr& area) override;
  int SetOrientationPreset(const std::string& direction, int distance = 0) override;
  TRectanglePtr GetContentPadding() override;
  TVec2DPtr GetOffset() override;
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  int _DrawBackground(int x, int y, int w, int h) override;
  bool Update() override;
  virtual std::shared_ptr<TSprite> GetBGSprite();
  // NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
  virtual int _DrawArrow(int x, int y, int w, int h);

  int GetArrowType() const { return _arrowType; }

 protected:
  std::shared_ptr<TSprite> _bgSprite;
  TRectanglePtr _effectiveContentPadding;
  int _arrowType = ARROW_DOWN;
};

// Creates the shared default offset (0, -5) once.
void InitGUITooltips();
