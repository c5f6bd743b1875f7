// The nine-patch facet of TSprite: reading the marker frame and the nine-part layout.
//
// The sprite's area carries a frame one pixel wide around its picture. The top row and left
// column mark (alpha above 0) the run of columns and rows that may stretch; the bottom row and
// right column mark where content belongs. From a run we keep the picture pixels before it
// (left, top) and after it (right, bottom). Drawn into a rectangle, the corners keep their size,
// the edges stretch along one axis and the centre along both; skipped borders hand their space
// to the middle.

#include <algorithm>

#include "platform/platform.numeric.h"
#include "quorm/base.gfx.sprite.h"
#include "quorm/base.util.color.h"
#include "quorm/base.util.graphicsmanager.h"

namespace {

TRectanglePtr MakeRect(float x, float y, float w, float h) {
  return std::make_shared<TRectangle>()->Init(x, y, w, h);
}

}  // namespace

bool TSprite::IsNinePatchEnabled() {
  return ninePatchEnabled != 0;
}

TRectanglePtr TSprite::GetNinePatchBorderDimension() {
  if (!ninePatch_borderDimension) {
    ninePatch_borderDimension = std::make_shared<TRectangle>();
  }
  return ninePatch_borderDimension;
}

TRectanglePtr TSprite::GetNinePatchContentBorder() {
  if (!ninePatch_contentBorder) {
    ninePatch_contentBorder = std::make_shared<TRectangle>();
  }
  return ninePatch_contentBorder;
}

// The run's far end is looked for only when its start was found: a line without any mark gives
// zeros on both sides, so an unmarked sprite stays a plain one.
TRectanglePtr TSprite::ReadNinePatchMarker(int32_t mode) {
  if (!_pix) {
    _pix = GetPixmap(-1);
  }
  auto result = std::make_shared<TRectangle>();
  const int32_t w = _pix->Width();
  const int32_t h = _pix->Height();
  if (w <= 0 || h <= 0) {
    return result;
  }
  const int32_t row = mode == 0 ? 0 : h - 1;
  const int32_t column = mode == 0 ? 0 : w - 1;
  const auto alpha = [&](int32_t x, int32_t y) {
    return ARGB_Alpha(static_cast<int32_t>(_pix->ReadPixel(x, y)));
  };

  int32_t left = 0;
  int32_t right = 0;
  for (int32_t x = 1; x < w - 1; ++x) {
    if (alpha(x, row) > 0) {
      left = x - 1;
      for (int32_t xe = 1 + left; xe < w - 1; ++xe) {
        if (alpha(xe, row) == 0) {
          right = (w - 1) - xe;
          break;
        }
      }
      break;
    }
  }
  int32_t top = 0;
  int32_t bottom = 0;
  for (int32_t y = 1; y < h - 1; ++y) {
    if (alpha(column, y) > 0) {
      top = y - 1;
      for (int32_t ye = 1 + top; ye <= h - 1; ++ye) {
        if (alpha(column, ye) == 0) {
          bottom = (h - 1) - ye;
          break;
        }
      }
      break;
    }
  }
  result->SetLeft(static_cast<float>(left));
  result->SetRight(static_cast<float>(right));
  result->SetTop(static_cast<float>(top));
  result->SetBottom(static_cast<float>(bottom));
  return result;
}

bool TSprite::EnableNinePatch() {
  ninePatch_borderDimension = ReadNinePatchMarker(0);
  ninePatch_contentBorder = ReadNinePatchMarker(1);
  const auto isZero = [](const TRectangle& r) {
    return r.GetTop() == 0 && r.GetLeft() == 0 && r.GetBottom() == 0 && r.GetRight() == 0;
  };
  if (isZero(*ninePatch_borderDimension) && isZero(*ninePatch_contentBorder)) {
    ninePatchEnabled = 0;
    return false;
  }
  const auto& b = *ninePatch_borderDimension;
  ninePatch_centerDimension =
      std::make_shared<TVec2D>()->Init(area->GetW() - (2 + b.GetLeft() + b.GetRight()),
                                       area->GetH() - (2 + b.GetTop() + b.GetBottom()));
  ninePatchEnabled = 1;
  return true;
}

void TSprite::DrawNinePatchArea(float x, float y, float width, float height, int32_t frame,
                                int32_t skipBorders, const TRectanglePtr& clipRect) {
  const float s = ninePatch_borderDimensionScale;
  const auto& b = *GetNinePatchBorderDimension();
  const TVec2DPtr c =
      ninePatch_centerDimension ? ninePatch_centerDimension : std::make_shared<TVec2D>();
  const bool skipLeft = (skipBorders & BORDER_LEFT) != 0;
  const bool skipRight = (skipBorders & BORDER_RIGHT) != 0;
  const bool skipTop = (skipBorders & BORDER_TOP) != 0;
  const bool skipBottom = (skipBorders & BORDER_BOTTOM) != 0;

  // Never smaller than the kept borders plus a little of the middle.
  const auto mw =
      static_cast<float>(SaturateToInt(area->GetW() - s * (b.GetLeft() + b.GetRight())));
  const auto mh =
      static_cast<float>(SaturateToInt(area->GetH() - s * (b.GetTop() + b.GetBottom())));
  width = std::max(width, std::max(0.2f * mw, 2.0f) +
                              s * ((skipLeft ? 0 : b.GetLeft()) + (skipRight ? 0 : b.GetRight())));
  height = std::max(height, std::max(0.2f * mh, 2.0f) + s * ((skipTop ? 0 : b.GetTop()) +
                                                             (skipBottom ? 0 : b.GetBottom())));

  float tw = width - s * (b.GetLeft() + b.GetRight());
  float th = height - s * (b.GetTop() + b.GetBottom());
  float dLeft = b.GetLeft();
  float dRight = b.GetRight();
  float dTop = b.GetTop();
  float dBottom = b.GetBottom();
  if (skipLeft) {
    tw += s * dLeft;
    dLeft = 0;
  }
  if (skipRight) {
    tw += s * dRight;
    dRight = 0;
  }
  if (skipTop) {
    th += s * dTop;
    dTop = 0;
  }
  if (skipBottom) {
    th += s * dBottom;
    dBottom = 0;
  }

  const auto whole = [](float v) { return static_cast<float>(SaturateToInt(v)); };
  const float x0 = whole(x);
  const float x1 = whole(x0 + dLeft * s);
  const float x2 = whole(x1 + tw);
  const float lw = whole(dLeft * s);
  const float mwid = whole(tw);
  const float rw = whole(dRight * s);
  const float y0 = whole(y);
  const float y1 = whole(y0 + dTop * s);
  const float y2 = whole(y1 + th);
  const float t = whole(dTop * s);
  const float mhgt = whole(th);
  const float bh = whole(dBottom * s);
  // Source positions inside the area; column and row 0 are the marker frame.
  const float sx1 = whole(1 + b.GetLeft());
  const float sx2 = whole(sx1 + c->x);
  const float sy1 = whole(1 + b.GetTop());
  const float sy2 = whole(sy1 + c->y);

  const auto gm = GetGraphicsManager();
  int32_t vx = 0, vy = 0, vw = 0, vh = 0;
  if (clipRect) {
    gm->GetViewport(vx, vy, vw, vh);
    const auto clipped = MakeRect(static_cast<float>(vx), static_cast<float>(vy),
                                  static_cast<float>(vw), static_cast<float>(vh))
                             ->Intersect(*clipRect);
    gm->SetViewport(clipped->GetIntX(), clipped->GetIntY(), clipped->GetIntW(), clipped->GetIntH());
  }

  struct TBand {
    bool used;
    float target, size, source, sourceSize;
  };
  const TBand rows[] = {{dTop != 0, y0, t, 1, b.GetTop()},
                        {true, y1, mhgt, sy1, c->y},
                        {dBottom != 0, y2, bh, sy2, b.GetBottom()}};
  const TBand columns[] = {{dLeft != 0, x0, lw, 1, b.GetLeft()},
                           {true, x1, mwid, sx1, c->x},
                           {dRight != 0, x2, rw, sx2, b.GetRight()}};
  for (const auto& r : rows) {
    if (!r.used) {
      continue;
    }
    for (const auto& col : columns) {
      if (!col.used) {
        continue;
      }
      DrawPiece({col.target, r.target, col.size, r.size},
                {col.source, r.source, col.sourceSize, r.sourceSize}, frame, false, clipRect);
    }
  }

  if (clipRect) {
    gm->SetViewport(vx, vy, vw, vh);
  }
}
