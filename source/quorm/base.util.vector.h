#pragma once
// Small mutable float vectors shared by reference: positions, sizes, velocities, offsets and
// alignments in 2D, sound-source centres in 3D. Most operations change the vector in place and
// return it, so calls chain (v->SetXY(1, 2)->AddX(3)); that needs the vector to be owned by a
// std::shared_ptr. Operations that must leave the receiver alone return a new vector.
// Angles are degrees.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.object.h"

class TVec2D;
class TVec3D;
using TVec2DPtr = std::shared_ptr<TVec2D>;
using TVec3DPtr = std::shared_ptr<TVec3D>;

// The floating remainder of value / n with the dividend's sign, moved into 0 .. n by adding n
// when negative: PositiveModulo(-30, 360) is 330.
double PositiveModulo(double value, int32_t n);

class TVec2D : public TObject {
  QUORM_CLASS(TVec2D, TObject)

 public:
  float x = 0;
  float y = 0;

  virtual TVec2DPtr Init(float x, float y);
  virtual TVec3DPtr ToVec3D() const;
  virtual TVec2DPtr Copy() const;
  virtual int32_t GetIntX() const;
  virtual int32_t GetIntY() const;
  virtual float GetX() const { return x; }
  virtual float GetY() const { return y; }
  virtual TVec2DPtr SetX(float value);
  virtual TVec2DPtr SetY(float value);
  virtual TVec2DPtr SetXY(float x, float y);
  // A null vector changes nothing.
  virtual void CopyFrom(const TVec2DPtr& other);
  // Takes x and y; z is ignored.
  virtual void CopyFromVec3D(const TVec3DPtr& other);
  virtual TVec2DPtr AddX(float value);
  virtual TVec2DPtr AddY(float value);
  virtual TVec2DPtr AddXY(float x, float y);
  virtual TVec2DPtr AddVec(const TVec2D& other);
  virtual TVec2DPtr SubtractXY(float x, float y);
  virtual TVec2DPtr SubtractVec(const TVec2D& other);
  virtual TVec2DPtr MultiplyFactor(float factor);
  virtual TVec2DPtr MultiplyXY(float fx, float fy);
  virtual TVec2DPtr MultiplyVec(const TVec2D& other);
  // Dividing by 0 leaves the vector unchanged.
  virtual TVec2DPtr Divide(float factor);
  virtual float GetDotProductXY(float x, float y) const;
  virtual float GetDotProductVec(const TVec2D& other) const;
  // Direction in degrees, -180 .. 180.
  virtual float GetAngle() const;
  virtual float GetMagnitude() const;
  // Unsigned angle between this direction and the given one, 0 .. 180.
  virtual float GetAngleDifference(float x, float y) const;
  virtual float GetAngleDifferenceVec(const TVec2D& other) const;
  // This vector mirrored on the line whose normal is given; a new vector.
  virtual TVec2DPtr GetReflectedVec(const TVec2D& normal) const;
  virtual TVec2DPtr GetNormalizedVec() const;
  // A zero vector stays zero.
  virtual TVec2DPtr Normalize();
  // About the origin; with y growing downward a positive angle turns clockwise on screen.
  virtual TVec2DPtr Rotate(float angle);
  virtual TVec2DPtr RotateAroundPoint(const TVec2D& point, float angle);
  // 1 when equal (approximately: every coordinate differs by less than 1), else 0.
  virtual int32_t isSame(const TVec2D& other, bool approximately) const;
  virtual float DistanceTo(const TVec2D& other) const;

  static void SwitchVecs(TVec2D& a, TVec2D& b);

  // "3, -4" for whole coordinates, else both as "%#.9g".
  std::string ToString() const override;
};

class TVec3D : public TObject {
  QUORM_CLASS(TVec3D, TObject)

 public:
  float x = 0;
  float y = 0;
  float z = 0;

  virtual TVec3DPtr Init(float x, float y, float z);
  virtual TVec2DPtr ToVec2D() const;
  virtual TVec3DPtr Copy() const;
  virtual int32_t GetIntX() const;
  virtual int32_t GetIntY() const;
  virtual int32_t GetIntZ() const;
  virtual float GetX() const { return x; }
  virtual float GetY() const { return y; }
  virtual float GetZ() const { return z; }
  virtual TVec3DPtr SetX(float value);
  virtual TVec3DPtr SetY(float value);
  virtual TVec3DPtr SetZ(float value);
  // Leaves z alone.
  virtual TVec3DPtr SetXY(float x, float y);
  virtual TVec3DPtr SetXYZ(float x, float y, float z);
  // A null vector changes nothing.
  virtual void CopyFrom(const TVec3DPtr& other);
  // Sets z to 0.
  virtual void CopyFromVec2D(const TVec2DPtr& other);
  virtual TVec3DPtr AddX(float value);
  virtual TVec3DPtr AddY(float value);
  virtual TVec3DPtr AddXY(float x, float y);
  virtual TVec3DPtr AddXYZ(float x, float y, float z);
  virtual TVec3DPtr AddVec(const TVec3D& other);
  virtual TVec3DPtr SubtractXYZ(float x, float y, float z);
  virtual TVec3DPtr SubtractVec(const TVec3D& other);
  virtual TVec3DPtr MultiplyFactor(float factor);
  virtual TVec3DPtr MultiplyXYZ(float fx, float fy, float fz);
  virtual TVec3DPtr MultiplyVec(const TVec3D& other);
  virtual TVec3DPtr Divide(float factor);
  virtual float GetDotProductXYZ(float x, float y, float z) const;
  virtual float GetDotProductVec(const TVec3D& other) const;
  // Elevation above the x-z plane in degrees.
  virtual float GetAngle() const;
  virtual float GetMagnitude() const;
  virtual TVec3DPtr GetReflectedVec(const TVec3D& normal) const;
  virtual TVec3DPtr GetNormalizedVec() const;
  virtual TVec3DPtr Normalize();
  // Replaces this vector by this x other.
  virtual TVec3DPtr CrossProductVec(const TVec3D& other);
  virtual TVec3DPtr CrossProductXYZ(float x, float y, float z);
  // Turns x and y as TVec2D::Rotate does; z stays.
  virtual TVec3DPtr Rotate2D(float angle);
  virtual int32_t isSame(const TVec3D& other, bool approximately) const;
  // The distance in the x-y plane, or in space when withZ is set.
  virtual float DistanceTo(const TVec3D& other, bool withZ) const;

  static void SwitchVecs(TVec3D& a, TVec3D& b);

  std::string ToString() const override;
};
