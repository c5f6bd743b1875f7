#pragma once
// Axis-aligned rectangle shared by reference: screen areas, clipping areas, sprite frames and hit
// tests. The same class also holds four edge widths (paddings, offsets, nine-patch borders):
// top lives in position.x, left in position.y, bottom in dimension.x and right in dimension.y.
// The two vectors are made by the constructor and never replaced, so whoever keeps one sees
// every later change. Setters return the rectangle (it must be owned by a std::shared_ptr).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.object.h"
#include "quorm/base.util.vector.h"

class TRectangle;
using TRectanglePtr = std::shared_ptr<TRectangle>;

class TRectangle : public TObject {
  QUORM_CLASS(TRectangle, TObject)

 public:
  const TVec2DPtr position = std::make_shared<TVec2D>();   // top-left corner
  const TVec2DPtr dimension = std::make_shared<TVec2D>();  // width in x, height in y

  TRectangle() = default;
  // Copying would share the two vectors; use Copy() or CopyFrom().
  TRectangle(const TRectangle&) = delete;
  TRectangle& operator=(const TRectangle&) = delete;

  virtual TRectanglePtr Init(float x, float y, float w, float h);
  // "x,y,w,h", whole values as integers, others as "%#.9g".
  virtual std::string SerializeTRectangleToString() const;
  // Reads up to four comma-separated values; missing ones keep their value.
  virtual void DeSerializeTRectangleFromString(std::string_view text);
  virtual TRectanglePtr Copy() const;
  // Copies the values (not the vectors); a null rectangle changes nothing.
  virtual TRectanglePtr CopyFrom(const TRectanglePtr& other);
  // Strict overlap: rectangles that only touch do not intersect.
  virtual bool Intersects(const TRectangle& other) const;
  // The overlap as a new rectangle, or null when there is none.
  virtual TRectanglePtr IntersectRect(const TRectangle& other) const;
  // Shrinks to the overlap; without one the width or height ends up zero or negative.
  virtual TRectanglePtr Intersect(const TRectangle& other);
  virtual bool ContainsVec(const TVec2D& v) const;
  virtual bool ContainsRect(const TRectangle& other) const;
  // Both edges included.
  virtual bool ContainsX(float px) const;
  virtual bool ContainsY(float py) const;
  // Left and top edge included, right and bottom edge excluded.
  virtual bool ContainsXY(float px, float py) const;
  virtual TRectanglePtr Grow(float left, float top, float right, float bottom);
  // Scales the size about the centre.
  virtual TRectanglePtr Scale(float sx, float sy);
  virtual void MoveXY(float dx, float dy);
  virtual void setXYWH(float x, float y, float w, float h);
  virtual float GetX() const { return position->x; }
  virtual float GetY() const { return position->y; }
  virtual float GetW() const { return dimension->x; }
  virtual float GetH() const { return dimension->y; }
  virtual float GetXCenter() const;
  virtual float GetYCenter() const;
  virtual float GetX2() const;
  virtual float GetY2() const;
  virtual int32_t GetIntX() const;
  virtual int32_t GetIntY() const;
  virtual int32_t GetIntW() const;
  virtual int32_t GetIntH() const;
  virtual TRectanglePtr setTLBR(float top, float left, float bottom, float right);
  // A null vector changes nothing.
  virtual TRectanglePtr SetPosition(const TVec2DPtr& v);
  virtual TRectanglePtr SetDimension(const TVec2DPtr& v);
  virtual TRectanglePtr SetTop(float v);
  virtual TRectanglePtr SetLeft(float v);
  virtual TRectanglePtr SetBottom(float v);
  virtual TRectanglePtr SetRight(float v);
  virtual TRectanglePtr SetX(float v);
  virtual TRectanglePtr SetY(float v);
  virtual TRectanglePtr SetXY(float x, float y);
  virtual TRectanglePtr SetWH(float w, float h);
  virtual TRectanglePtr SetW(float v);
  virtual TRectanglePtr SetH(float v);
  virtual float GetTop() const { return position->x; }
  virtual float GetLeft() const { return position->y; }
  virtual float GetBottom() const { return dimension->x; }
  virtual float GetRight() const { return dimension->y; }
  virtual TVec2DPtr GetAbsoluteCenterVec() const;
  // Each value becomes trunc(value + 0.5).
  virtual TRectanglePtr Round();
  // Each value is truncated toward zero.
  virtual TRectanglePtr Integerize();

  // "xy=10, 20  wh=100, 50"
  std::string ToString() const override;
  // By area, the larger first (-1 when this one is larger); equal areas fall back to the
  // default object order, so two distinct rectangles never compare equal.
  int Compare(const TObject* other) const override;
};
