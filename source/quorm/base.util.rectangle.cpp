/*
 * Keeps a rectangle as two vectors, position and dimension, and derives right edge, bottom edge
 * and centre from them on every call. The setters and geometry methods write into these vectors in
 * place and mostly return the rectangle itself, so calls can be chained; Copy, IntersectRect and
 * GetAbsoluteCenterVec build new objects instead. Init is the common way to store four values at
 * once, so methods that read the old values must finish reading before they call it.
 */
#include "quorm/base.util.rectangle.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TRectangle)

namespace {

// Prints a float so that it can be read back unchanged: 5.0 gives "5", while 2.5 differs from its
// whole part 2 and takes the nine-digit form. Nine significant digits are enough to restore a
// float exactly.
std::string SerialValue(float value) {
  const int32_t whole = SaturateToInt(value);
  if (static_cast<float>(whole) == value) {
    return std::to_string(whole);
  }
  return FormatDouble("%#.9g", value);
}

}  // namespace

TRectanglePtr TRectangle::Init(float x, float y, float w, float h) {
  position->SetXY(x, y);
  dimension->SetXY(w, h);
  return SelfOrValue<TRectangle>();
}

std::string TRectangle::SerializeTRectangleToString() const {
  return SerialValue(GetX()) + "," + SerialValue(GetY()) + "," + SerialValue(GetW()) + "," +
         SerialValue(GetH());
}

void TRectangle::DeSerializeTRectangleFromString(std::string_view text) {
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    // Without a further comma this is npos; the length comma - start is then still huge, and
    // substr cuts it at the end of the text. "10,20" thus sets x and y, then the break below
    // leaves the size alone.
    const std::size_t comma = text.find(',', start);
    const auto value = static_cast<float>(ParseDouble(text.substr(start, comma - start)));
    switch (part) {
      case 0:
        position->x = value;
        break;
      case 1:
        position->y = value;
        break;
      case 2:
        dimension->x = value;
        break;
      default:
        dimension->y = value;
        break;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
}

TRectanglePtr TRectangle::Copy() const {
  return std::make_shared<TRectangle>()->Init(GetX(), GetY(), GetW(), GetH());
}

TRectanglePtr TRectangle::CopyFrom(const TRectanglePtr& other) {
  if (other) {
    position->CopyFrom(other->position);
    dimension->CopyFrom(other->dimension);
  }
  return SelfOrValue<TRectangle>();
}

// The strict comparisons mean that x 0 with width 10 does not meet a rectangle starting at x 10.
bool TRectangle::Intersects(const TRectangle& other) const {
  return GetX() < other.GetX2() && GetY() < other.GetY2() && GetX2() > other.GetX() &&
         GetY2() > other.GetY();
}

TRectanglePtr TRectangle::IntersectRect(const TRectangle& other) const {
  // Intersect changes its own rectangle, so it runs on a copy and this one stays as it was.
  auto overlap = Copy()->Intersect(other);
  if (overlap->GetW() > 0 && overlap->GetH() > 0) {
    return overlap;
  }
  return nullptr;
}

TRectanglePtr TRectangle::Intersect(const TRectangle& other) {
  // All four values are worked out before Init writes, since GetX2 and GetY2 depend on the
  // position being replaced. For x 0, width 10 against x 6, width 10: ix is 6 and iw is min(10,
  // 16) - 6 = 4. Against x 20, width 5, ix is 20 and iw is 10 - 20 = -10, which IntersectRect
  // takes as no overlap.
  const float ix = std::max(GetX(), other.GetX());
  const float iy = std::max(GetY(), other.GetY());
  const float iw = std::min(GetX2(), other.GetX2()) - ix;
  const float ih = std::min(GetY2(), other.GetY2()) - iy;
  return Init(ix, iy, iw, ih);
}

bool TRectangle::ContainsVec(const TVec2D& v) const {
  return ContainsXY(v.GetX(), v.GetY());
}

// Tests two opposite corners with ContainsXY, so the other rectangle's right and bottom edges must
// lie strictly inside: one ending at the same x2 or y2 is not contained.
bool TRectangle::ContainsRect(const TRectangle& other) const {
  return ContainsXY(other.GetX(), other.GetY()) && ContainsXY(other.GetX2(), other.GetY2());
}

bool TRectangle::ContainsX(float px) const {
  return GetX() <= px && px <= GetX2();
}

bool TRectangle::ContainsY(float py) const {
  return GetY() <= py && py <= GetY2();
}

// With the far edges left out, neighbours sharing an edge never both claim a point: x 10 belongs
// to the rectangle from 10 to 20, not to the one from 0 to 10.
bool TRectangle::ContainsXY(float px, float py) const {
  return GetX() <= px && px < GetX2() && GetY() <= py && py < GetY2();
}

// Moves each edge outward by its own amount; negative amounts move it inward. With x 10, width
// 100, left 2 and right 3, x becomes 8 and the width 105, so the right edge goes from 110 to 113.
TRectanglePtr TRectangle::Grow(float left, float top, float right, float bottom) {
  position->x -= left;
  position->y -= top;
  dimension->x += left + right;
  dimension->y += top + bottom;
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::Scale(float sx, float sy) {
  // The half sizes are taken before anything changes, as both the shift and the new size need the
  // old ones. With x 10, width 100 and sx 2, hw is 50, x becomes -40 and the width 200, and the
  // centre stays at 60.
  const float hw = 0.5f * GetW();
  const float hh = 0.5f * GetH();
  position->x += -(sx - 1) * hw;
  position->y += -(sy - 1) * hh;
  dimension->x += 2 * (sx - 1) * hw;
  dimension->y += 2 * (sy - 1) * hh;
  return SelfOrValue<TRectangle>();
}

void TRectangle::MoveXY(float dx, float dy) {
  position->AddXY(dx, dy);
}

void TRectangle::setXYWH(float x, float y, float w, float h) {
  Init(x, y, w, h);
}

float TRectangle::GetXCenter() const {
  return GetX() + 0.5f * GetW();
}
float TRectangle::GetYCenter() const {
  return GetY() + 0.5f * GetH();
}
// Derived, not stored: SetX moves this edge along with the left one, and SetW moves it alone.
float TRectangle::GetX2() const {
  return GetX() + GetW();
}
float TRectangle::GetY2() const {
  return GetY() + GetH();
}

int32_t TRectangle::GetIntX() const {
  return SaturateToInt(GetX());
}
int32_t TRectangle::GetIntY() const {
  return SaturateToInt(GetY());
}
int32_t TRectangle::GetIntW() const {
  return SaturateToInt(GetW());
}
int32_t TRectangle::GetIntH() const {
  return SaturateToInt(GetH());
}

// Fills the same four floats as Init, read as edge widths, so the geometry methods give no
// meaningful result on a rectangle used this way.
TRectanglePtr TRectangle::setTLBR(float top, float left, float bottom, float right) {
  position->SetXY(top, left);
  dimension->SetXY(bottom, right);
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetPosition(const TVec2DPtr& v) {
  position->CopyFrom(v);
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetDimension(const TVec2DPtr& v) {
  dimension->CopyFrom(v);
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetTop(float v) {
  return SetX(v);
}
TRectanglePtr TRectangle::SetLeft(float v) {
  return SetY(v);
}
TRectanglePtr TRectangle::SetBottom(float v) {
  return SetW(v);
}
TRectanglePtr TRectangle::SetRight(float v) {
  return SetH(v);
}

TRectanglePtr TRectangle::SetX(float v) {
  position->x = v;
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetY(float v) {
  position->y = v;
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetXY(float x, float y) {
  SetX(x);
  return SetY(y);
}

TRectanglePtr TRectangle::SetWH(float w, float h) {
  SetW(w);
  return SetH(h);
}

TRectanglePtr TRectangle::SetW(float v) {
  dimension->x = v;
  return SelfOrValue<TRectangle>();
}

TRectanglePtr TRectangle::SetH(float v) {
  dimension->y = v;
  return SelfOrValue<TRectangle>();
}

TVec2DPtr TRectangle::GetAbsoluteCenterVec() const {
  return std::make_shared<TVec2D>()->Init(GetX() + GetW() / 2, GetY() + GetH() / 2);
}

TRectanglePtr TRectangle::Round() {
  // Adding the double 0.5 makes the sum a double, so the float is not rounded before the cut. 2.5
  // gives 3, and -1.2 gives 0 because -0.7 is cut toward zero. Width and height are rounded by
  // themselves, so the right edge may differ from the rounded old one.
  const auto round = [](float v) { return static_cast<float>(SaturateToInt(v + 0.5)); };
  return Init(round(GetX()), round(GetY()), round(GetW()), round(GetH()));
}

TRectanglePtr TRectangle::Integerize() {
  const auto cut = [](float v) { return static_cast<float>(SaturateToInt(v)); };
  return Init(cut(GetX()), cut(GetY()), cut(GetW()), cut(GetH()));
}

std::string TRectangle::ToString() const {
  return "xy=" + position->ToString() + "  wh=" + dimension->ToString();
}

int TRectangle::Compare(const TObject* other) const {
  const auto* rect = dynamic_cast<const TRectangle*>(other);
  // The cast also gives null for a null pointer, so null and foreign objects both take the base
  // order.
  if (!rect) {
    return TObject::Compare(other);
  }
  const float area = GetW() * GetH();
  const float otherArea = rect->GetW() * rect->GetH();
  if (area > otherArea) {
    return -1;
  }
  if (area < otherArea) {
    return 1;
  }
  return TObject::Compare(other);
}
