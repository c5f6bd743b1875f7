/*
 * Implements float vector arithmetic for the 2D and 3D types in parallel. Variants taking a vector
 * or a single factor unpack it and forward to the per-coordinate method, which writes the fields
 * and hands back the receiver through SelfOrValue. Results that must not touch the receiver start
 * from Copy and then run the same in-place steps on that copy. Lengths, angles and rotations are
 * worked out in double and rounded to float at the end. The forwarding calls are virtual, so
 * overriding SetXY, for instance, also changes Init, CopyFrom and Rotate.
 */
#include "quorm/base.util.vector.h"

#include <cmath>
#include <numbers>

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TVec2D)
QUORM_REGISTER_CLASS(TVec3D)

namespace {

// One factor serves both directions: dividing by it turns degrees into radians (90 becomes pi/2),
// multiplying by it turns radians back into degrees.
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

double SinDeg(double angle) {
  return std::sin(angle / kDegPerRad);
}
double CosDeg(double angle) {
  return std::cos(angle / kDegPerRad);
}
// Takes y before x, as std::atan2 does. Both at 0 gives 0 rather than an error, so a zero vector
// has an angle of 0.
double ATan2Deg(double y, double x) {
  return std::atan2(y, x) * kDegPerRad;
}

// Compared as texts, not as numbers: -0 prints as "-0.00000000" but its integer 0 as
// "0.00000000", so a negative zero is not whole and keeps its sign in the text.
bool IsWhole(float value) {
  // Nine significant digits tell any two different floats apart, so equal texts mean the trip
  // through an integer lost nothing. 2.5 prints as "2.50000000", which no integer does.
  return FormatDouble("%#.9g", value) ==
         FormatDouble("%#.9g", static_cast<float>(SaturateToInt(value)));
}

std::string CoordinateText(float value, bool whole) {
  return whole ? std::to_string(SaturateToInt(value)) : FormatDouble("%#.9g", value);
}

}  // namespace

double PositiveModulo(double value, int32_t n) {
  // fmod keeps the sign of the dividend, hence the correction below. With n = 0 it yields NaN,
  // which fails the test and is returned. A tiny negative remainder such as -1e-20 plus 360 rounds
  // to 360 itself, so the upper end can occur.
  double rest = std::fmod(value, static_cast<double>(n));
  if (rest < 0) {
    rest += n;
  }
  return rest;
}

// --- TVec2D ------------------------------------------------------------------------------------

TVec2DPtr TVec2D::Init(float newX, float newY) {
  return SetXY(newX, newY);
}

TVec3DPtr TVec2D::ToVec3D() const {
  return std::make_shared<TVec3D>()->Init(x, y, 0);
}

// The copy is a plain TVec2D even when the receiver is of a derived class; only x and y carry
// over.
TVec2DPtr TVec2D::Copy() const {
  return std::make_shared<TVec2D>()->Init(x, y);
}

int32_t TVec2D::GetIntX() const {
  return SaturateToInt(x);
}
int32_t TVec2D::GetIntY() const {
  return SaturateToInt(y);
}

TVec2DPtr TVec2D::SetX(float value) {
  x = value;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::SetY(float value) {
  y = value;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::SetXY(float newX, float newY) {
  x = newX;
  y = newY;
  return SelfOrValue<TVec2D>();
}

void TVec2D::CopyFrom(const TVec2DPtr& other) {
  if (other) {
    SetXY(other->x, other->y);
  }
}

void TVec2D::CopyFromVec3D(const TVec3DPtr& other) {
  if (other) {
    SetXY(other->x, other->y);
  }
}

TVec2DPtr TVec2D::AddX(float value) {
  x += value;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::AddY(float value) {
  y += value;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::AddXY(float dx, float dy) {
  x += dx;
  y += dy;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::AddVec(const TVec2D& other) {
  return AddXY(other.x, other.y);
}

TVec2DPtr TVec2D::SubtractXY(float dx, float dy) {
  x -= dx;
  y -= dy;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::SubtractVec(const TVec2D& other) {
  return SubtractXY(other.x, other.y);
}

TVec2DPtr TVec2D::MultiplyFactor(float factor) {
  return MultiplyXY(factor, factor);
}

// The factors arrive by value, so a vector may be multiplied by itself through MultiplyVec: (3, 4)
// becomes (9, 16), the first write not disturbing the second factor.
TVec2DPtr TVec2D::MultiplyXY(float fx, float fy) {
  x *= fx;
  y *= fy;
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::MultiplyVec(const TVec2D& other) {
  return MultiplyXY(other.x, other.y);
}

TVec2DPtr TVec2D::Divide(float factor) {
  // -0 compares equal to 0 and is skipped too. A very small factor still divides and can push a
  // coordinate to infinity.
  if (factor != 0) {
    x /= factor;
    y /= factor;
  }
  return SelfOrValue<TVec2D>();
}

float TVec2D::GetDotProductXY(float ox, float oy) const {
  return x * ox + y * oy;
}

float TVec2D::GetDotProductVec(const TVec2D& other) const {
  return GetDotProductXY(other.x, other.y);
}

float TVec2D::GetAngle() const {
  return static_cast<float>(ATan2Deg(y, x));
}

float TVec2D::GetMagnitude() const {
  // Squaring in double keeps large coordinates from overflowing: 1e20 squared is beyond a float,
  // yet the root fits one again.
  return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

float TVec2D::GetAngleDifference(float ox, float oy) const {
  const double a1 = GetAngle();
  // Rounded to float because GetAngle returns one; both angles then carry the same rounding when
  // directions match.
  const double a2 = static_cast<float>(ATan2Deg(oy, ox));
  // Shifting by 180 before the modulo and back after it picks the short way round. For 170 and
  // -170 degrees: 170 + 180 + 170 = 520, modulo 360 is 160, minus 180 is -20, so the result is 20.
  return static_cast<float>(std::fabs(PositiveModulo(a1 + 180 - a2, 360) - 180));
}

float TVec2D::GetAngleDifferenceVec(const TVec2D& other) const {
  return GetAngleDifference(other.x, other.y);
}

TVec2DPtr TVec2D::GetReflectedVec(const TVec2D& normal) const {
  // Computes v - 2(v·n)n, which needs n at length 1. For (3, -4) and normal (0, 2), n is (0, 1),
  // twiceDot is -8, n becomes (0, -8) and the result is (3, 4). n is a private copy, so scaling it
  // leaves the caller's normal alone. A zero normal gives back an unchanged copy.
  const TVec2DPtr n = normal.GetNormalizedVec();
  const float twiceDot = 2 * n->GetDotProductVec(*this);
  n->MultiplyFactor(twiceDot);
  return Copy()->SubtractVec(*n);
}

TVec2DPtr TVec2D::GetNormalizedVec() const {
  return Copy()->Normalize();
}

TVec2DPtr TVec2D::Normalize() {
  // Kept in a local because dividing x already changes the length that y must be divided by: (3,
  // 4) has length 5 and becomes (0.6, 0.8).
  const float magnitude = GetMagnitude();
  if (magnitude != 0) {
    x /= magnitude;
    y /= magnitude;
  }
  return SelfOrValue<TVec2D>();
}

TVec2DPtr TVec2D::Rotate(float angle) {
  const double c = CosDeg(angle);
  const double s = SinDeg(angle);
  const double oldX = x;
  const double oldY = y;
  // Quarter turns are not exact, since the cosine of 90 degrees comes out near 6e-17: (1, 0)
  // turned by 90 gets an x that is tiny but not 0. Compare rotated vectors with isSame in its
  // approximate form.
  return SetXY(static_cast<float>(c * oldX - s * oldY), static_cast<float>(s * oldX + c * oldY));
}

TVec2DPtr TVec2D::RotateAroundPoint(const TVec2D& point, float angle) {
  const double c = CosDeg(angle);
  const double s = SinDeg(angle);
  // Turns the offset from the point, then adds the point back: (3, 1) around (1, 1) by 90 has
  // offset (2, 0), which turns to (0, 2) and lands on (1, 3), up to rounding.
  const double dx = static_cast<double>(x) - point.x;
  const double dy = static_cast<double>(y) - point.y;
  return SetXY(static_cast<float>(c * dx - s * dy + point.x),
               static_cast<float>(s * dx + c * dy + point.y));
}

int32_t TVec2D::isSame(const TVec2D& other, bool approximately) const {
  if (!approximately) {
    return x == other.x && y == other.y ? 1 : 0;
  }
  // A difference of exactly 1 is not the same. The relation does not chain: 0 matches 0.75 and
  // 0.75 matches 1.5, but 0 does not match 1.5.
  return std::fabs(x - other.x) < 1 && std::fabs(y - other.y) < 1 ? 1 : 0;
}

float TVec2D::DistanceTo(const TVec2D& other) const {
  const double dx = static_cast<double>(x) - other.x;
  const double dy = static_cast<double>(y) - other.y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Exchanges the coordinates, not the objects, so every holder of a shared pointer to either vector
// sees the new values.
void TVec2D::SwitchVecs(TVec2D& a, TVec2D& b) {
  const float ax = a.x;
  const float ay = a.y;
  a.x = b.x;
  a.y = b.y;
  b.x = ax;
  b.y = ay;
}

std::string TVec2D::ToString() const {
  // One format is chosen for the whole vector, so a single fraction turns both to decimals: (3,
  // 0.5) gives "3.00000000, 0.500000000".
  const bool whole = IsWhole(x) && IsWhole(y);
  return CoordinateText(x, whole) + ", " + CoordinateText(y, whole);
}

// --- TVec3D ------------------------------------------------------------------------------------

TVec3DPtr TVec3D::Init(float newX, float newY, float newZ) {
  return SetXYZ(newX, newY, newZ);
}

TVec2DPtr TVec3D::ToVec2D() const {
  return std::make_shared<TVec2D>()->Init(x, y);
}

TVec3DPtr TVec3D::Copy() const {
  return std::make_shared<TVec3D>()->Init(x, y, z);
}

int32_t TVec3D::GetIntX() const {
  return SaturateToInt(x);
}
int32_t TVec3D::GetIntY() const {
  return SaturateToInt(y);
}
int32_t TVec3D::GetIntZ() const {
  return SaturateToInt(z);
}

TVec3DPtr TVec3D::SetX(float value) {
  x = value;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::SetY(float value) {
  y = value;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::SetZ(float value) {
  z = value;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::SetXY(float newX, float newY) {
  SetX(newX);
  return SetY(newY);
}

// Goes through the virtual single setters, unlike TVec2D::SetXY, which writes the fields itself;
// an override of SetX is therefore also reached from here.
TVec3DPtr TVec3D::SetXYZ(float newX, float newY, float newZ) {
  SetX(newX);
  SetY(newY);
  return SetZ(newZ);
}

void TVec3D::CopyFrom(const TVec3DPtr& other) {
  if (other) {
    SetXYZ(other->x, other->y, other->z);
  }
}

void TVec3D::CopyFromVec2D(const TVec2DPtr& other) {
  if (other) {
    SetXYZ(other->x, other->y, 0);
  }
}

TVec3DPtr TVec3D::AddX(float value) {
  // Adding 0 to y and z keeps their values but turns a -0 into 0, which ToString prints
  // differently.
  return AddXYZ(value, 0, 0);
}
TVec3DPtr TVec3D::AddY(float value) {
  return AddXYZ(0, value, 0);
}
TVec3DPtr TVec3D::AddXY(float dx, float dy) {
  return AddXYZ(dx, dy, 0);
}

TVec3DPtr TVec3D::AddXYZ(float dx, float dy, float dz) {
  x += dx;
  y += dy;
  z += dz;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::AddVec(const TVec3D& other) {
  return AddXYZ(other.x, other.y, other.z);
}

TVec3DPtr TVec3D::SubtractXYZ(float dx, float dy, float dz) {
  x -= dx;
  y -= dy;
  z -= dz;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::SubtractVec(const TVec3D& other) {
  return SubtractXYZ(other.x, other.y, other.z);
}

TVec3DPtr TVec3D::MultiplyFactor(float factor) {
  return MultiplyXYZ(factor, factor, factor);
}

TVec3DPtr TVec3D::MultiplyXYZ(float fx, float fy, float fz) {
  x *= fx;
  y *= fy;
  z *= fz;
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::MultiplyVec(const TVec3D& other) {
  return MultiplyXYZ(other.x, other.y, other.z);
}

TVec3DPtr TVec3D::Divide(float factor) {
  if (factor != 0) {
    x /= factor;
    y /= factor;
    z /= factor;
  }
  return SelfOrValue<TVec3D>();
}

float TVec3D::GetDotProductXYZ(float ox, float oy, float oz) const {
  return x * ox + y * oy + z * oz;
}

float TVec3D::GetDotProductVec(const TVec3D& other) const {
  return GetDotProductXYZ(other.x, other.y, other.z);
}

float TVec3D::GetAngle() const {
  // The ground length is never negative, so the angle stays within -90 .. 90 and the heading is
  // lost: (-1, 1, 0) gives 45 here, while the 2D vector (-1, 1) gives 135.
  const double ground = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
  return static_cast<float>(ATan2Deg(y, ground));
}

float TVec3D::GetMagnitude() const {
  const double dx = x;
  const double dy = y;
  const double dz = z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

TVec3DPtr TVec3D::GetReflectedVec(const TVec3D& normal) const {
  // The normal may point to either side: flipping it flips both n and the dot product, and the
  // product subtracted stays the same.
  const TVec3DPtr n = normal.GetNormalizedVec();
  const float twiceDot = 2 * n->GetDotProductVec(*this);
  n->MultiplyFactor(twiceDot);
  return Copy()->SubtractVec(*n);
}

TVec3DPtr TVec3D::GetNormalizedVec() const {
  return Copy()->Normalize();
}

TVec3DPtr TVec3D::Normalize() {
  const float magnitude = GetMagnitude();
  if (magnitude != 0) {
    x /= magnitude;
    y /= magnitude;
    z /= magnitude;
  }
  return SelfOrValue<TVec3D>();
}

TVec3DPtr TVec3D::CrossProductVec(const TVec3D& other) {
  return CrossProductXYZ(other.x, other.y, other.z);
}

TVec3DPtr TVec3D::CrossProductXYZ(float ox, float oy, float oz) {
  // All three arguments are computed from the old coordinates before SetXYZ writes one. Order
  // matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped it gives z = -1.
  return SetXYZ(y * oz - z * oy, z * ox - x * oz, x * oy - y * ox);
}

TVec3DPtr TVec3D::Rotate2D(float angle) {
  const double c = CosDeg(angle);
  const double s = SinDeg(angle);
  const double oldX = x;
  const double oldY = y;
  return SetXY(static_cast<float>(c * oldX - s * oldY), static_cast<float>(s * oldX + c * oldY));
}

int32_t TVec3D::isSame(const TVec3D& other, bool approximately) const {
  if (!approximately) {
    return x == other.x && y == other.y && z == other.z ? 1 : 0;
  }
  return std::fabs(x - other.x) < 1 && std::fabs(y - other.y) < 1 && std::fabs(z - other.z) < 1 ? 1
                                                                                                : 0;
}

float TVec3D::DistanceTo(const TVec3D& other, bool withZ) const {
  const double dx = std::fabs(x - other.x);
  const double dy = std::fabs(y - other.y);
  const double dz = std::fabs(z - other.z);
  const double planar = std::sqrt(dx * dx + dy * dy);
  // Extends the planar distance by a second right triangle: differences of 3, 4 and 12 give 5 in
  // the plane and 13 in space. With equal z the planar value is already the answer.
  if (withZ && dz != 0) {
    return static_cast<float>(std::sqrt(planar * planar + dz * dz));
  }
  return static_cast<float>(planar);
}

void TVec3D::SwitchVecs(TVec3D& a, TVec3D& b) {
  const float ax = a.x;
  const float ay = a.y;
  const float az = a.z;
  a.x = b.x;
  a.y = b.y;
  a.z = b.z;
  b.x = ax;
  b.y = ay;
  b.z = az;
}

std::string TVec3D::ToString() const {
  const bool whole = IsWhole(x) && IsWhole(y) && IsWhole(z);
  return CoordinateText(x, whole) + ", " + CoordinateText(y, whole) + ", " +
         CoordinateText(z, whole);
}
