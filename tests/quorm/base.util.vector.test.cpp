/*
 * Checks the two- and three-dimensional vectors: arithmetic, text form, angles, rotation,
 * reflection and conversion between both kinds. Most operations change the vector they are called
 * on and return it for chaining, while the "Get" methods that yield vectors leave their operands
 * as they were. Values that are exact in floating point are compared through the text form or
 * directly, and results of roots and angles with a tolerance. The last test covers vectors that no
 * shared pointer owns.
 */
#include "quorm/base.util.vector.h"

#include <gtest/gtest.h>

namespace {

// Builds a shared vector in one expression; Init returns the vector it was called on, so the
// result keeps it alive.
TVec2DPtr V2(float x, float y) {
  return std::make_shared<TVec2D>()->Init(x, y);
}
TVec3DPtr V3(float x, float y, float z) {
  return std::make_shared<TVec3D>()->Init(x, y, z);
}

TEST(Vec2D, SettersChainOnTheSameObject) {
  auto v = std::make_shared<TVec2D>();
  // The steps apply from left to right: (1, 2), then (4, 2), then (8, 4).
  EXPECT_EQ(v->SetXY(1, 2)->AddX(3)->MultiplyFactor(2).get(), v.get());
  EXPECT_EQ(v->ToString(), "8, 4");
  v->SubtractVec(*V2(1, 1))->MultiplyVec(*V2(2, 0.5f));
  // From (8, 4): 8 - 1 = 7 times 2 gives 14, and 4 - 1 = 3 times 0.5 gives 1.5. One fractional
  // component puts both into the long form with nine significant digits.
  EXPECT_EQ(v->ToString(), "14.0000000, 1.50000000");
}

TEST(Vec2D, TextForm) {
  EXPECT_EQ(V2(3, 4)->ToString(), "3, 4");
  EXPECT_EQ(V2(3, -4)->ToString(), "3, -4");
  EXPECT_EQ(V2(3.5f, 4)->ToString(), "3.50000000, 4.00000000");
  EXPECT_EQ(V2(1.5f, 2)->ToString(), "1.50000000, 2.00000000");
  // Negative zero does not count as a whole number for the short form, since its sign would be
  // lost there; it also forces the long form on the other component.
  EXPECT_EQ(V2(-0.0f, -5)->ToString(), "-0.00000000, -5.00000000");
  EXPECT_EQ(V2(0, -5)->ToString(), "0, -5");
  EXPECT_EQ(V3(1, 2, 3)->ToString(), "1, 2, 3");
  EXPECT_EQ(V3(1, 2, 0.25f)->ToString(), "1.00000000, 2.00000000, 0.250000000");
  EXPECT_EQ(V3(1, -0.0f, 2)->ToString(), "1.00000000, -0.00000000, 2.00000000");
}

TEST(Vec2D, DivideAndNormalizeLeaveZeroCasesAlone) {
  auto v = V2(3, 4);
  // Division by zero is skipped, and the call still returns the vector so that a chain goes on.
  EXPECT_EQ(v->Divide(0).get(), v.get());
  EXPECT_EQ(v->ToString(), "3, 4");
  auto zero = V2(0, 0);
  // A vector of length 0 has no direction; dividing by its length would give NaN.
  EXPECT_EQ(zero->Normalize().get(), zero.get());
  EXPECT_EQ(zero->ToString(), "0, 0");
  // Works on a new vector: length 5 turns (3, 4) into (0.6, 0.8).
  auto n = v->GetNormalizedVec();
  EXPECT_FLOAT_EQ(n->x, 0.6f);
  EXPECT_FLOAT_EQ(n->y, 0.8f);
  EXPECT_EQ(v->ToString(), "3, 4");  // untouched
  EXPECT_FLOAT_EQ(v->GetMagnitude(), 5);
}

TEST(Vec2D, CopyFromNullChangesNothing) {
  auto v = V2(1, 2);
  // Null is accepted as a source and leaves the target as it is, so callers need no check before
  // copying.
  v->CopyFrom(nullptr);
  v->CopyFromVec3D(nullptr);
  EXPECT_EQ(v->ToString(), "1, 2");
  v->CopyFromVec3D(V3(5, 6, 7));
  EXPECT_EQ(v->ToString(), "5, 6");
}

TEST(Vec2D, AnglesInDegrees) {
  EXPECT_FLOAT_EQ(V2(0, 1)->GetAngle(), 90);
  EXPECT_FLOAT_EQ(V2(-1, 0)->GetAngle(), 180);
  EXPECT_FLOAT_EQ(V2(0, -1)->GetAngle(), -90);

  auto at170 = V2(1, 0)->Rotate(170);
  auto atMinus170 = V2(1, 0)->Rotate(-170);
  // The plain difference is 340 degrees; the shorter way round is 20.
  EXPECT_NEAR(at170->GetAngleDifferenceVec(*atMinus170), 20, 1e-3);
  EXPECT_NEAR(V2(1, 0)->GetAngleDifference(-1, 0), 180, 1e-4);
  EXPECT_NEAR(V2(1, 1)->GetAngleDifference(2, 2), 0, 1e-4);
}

TEST(Vec2D, RotationTurnsClockwiseOnScreen) {
  auto v = V2(1, 0)->Rotate(90);  // y grows downward, so (1, 0) turns to (0, 1)
  EXPECT_NEAR(v->x, 0, 1e-6);
  EXPECT_NEAR(v->y, 1, 1e-6);
  // The offset from the centre, (1, 0), turns to (-1, 0); adding the centre (1, 1) back gives (0,
  // 1).
  auto p = V2(2, 1)->RotateAroundPoint(*V2(1, 1), 180);
  EXPECT_NEAR(p->x, 0, 1e-6);
  EXPECT_NEAR(p->y, 1, 1e-6);
}

TEST(Vec2D, ReflectionLeavesOperandsAlone) {
  auto v = V2(1, -1);
  auto normal = V2(0, 5);
  // The normal may have any length: (0, 5) counts as (0, 1). With a dot product of -1, (1, -1)
  // minus 2 * -1 * (0, 1) gives (1, 1).
  auto r = v->GetReflectedVec(*normal);
  EXPECT_FLOAT_EQ(r->x, 1);
  EXPECT_FLOAT_EQ(r->y, 1);
  EXPECT_EQ(v->ToString(), "1, -1");
  EXPECT_EQ(normal->ToString(), "0, 5");
  // A normal without direction leaves nothing to reflect on, so the result equals the input.
  EXPECT_EQ(v->GetReflectedVec(*V2(0, 0))->ToString(), "1, -1");
}

TEST(Vec2D, IsSameAndDistance) {
  // With true, a deviation of 0.99 in either direction still counts as the same and 1 does not;
  // with false the components must be equal.
  EXPECT_EQ(V2(0, 0)->isSame(*V2(0.99f, -0.99f), true), 1);
  EXPECT_EQ(V2(0, 0)->isSame(*V2(1, 0), true), 0);
  EXPECT_EQ(V2(0, 0)->isSame(*V2(0.5f, 0), false), 0);
  EXPECT_EQ(V2(2, 3)->isSame(*V2(2, 3), false), 1);
  EXPECT_FLOAT_EQ(V2(1, 1)->DistanceTo(*V2(4, 5)), 5);
  EXPECT_FLOAT_EQ(V2(1, 2)->GetDotProductVec(*V2(3, 4)), 11);
}

TEST(Vec2D, IntegerCoordinatesTruncate) {
  auto v = V2(-2.7f, 2.7f);
  // Cut toward zero; rounding down would give -3.
  EXPECT_EQ(v->GetIntX(), -2);
  EXPECT_EQ(v->GetIntY(), 2);
}

TEST(Vec2D, SwitchVecsExchangesValues) {
  auto a = V2(1, 2);
  auto b = V2(3, 4);
  // The values change places, not the objects, so other holders of a or b see the new values.
  TVec2D::SwitchVecs(*a, *b);
  EXPECT_EQ(a->ToString(), "3, 4");
  EXPECT_EQ(b->ToString(), "1, 2");
}

TEST(Vec3D, SetXYKeepsZWhileCopyFromVec2DClearsIt) {
  auto v = V3(1, 2, 3);
  v->SetXY(4, 5);
  EXPECT_EQ(v->ToString(), "4, 5, 3");
  v->CopyFromVec2D(V2(6, 7));
  EXPECT_EQ(v->ToString(), "6, 7, 0");
  v->CopyFromVec2D(nullptr);
  v->CopyFrom(nullptr);
  EXPECT_EQ(v->ToString(), "6, 7, 0");
  EXPECT_EQ(V2(1, 2)->ToVec3D()->ToString(), "1, 2, 0");
  EXPECT_EQ(V3(1, 2, 3)->ToVec2D()->ToString(), "1, 2");
}

TEST(Vec3D, CrossProductAndElevation) {
  auto v = V3(1, 0, 0);
  // The product is written into the left operand, which then no longer holds (1, 0, 0).
  EXPECT_EQ(v->CrossProductVec(*V3(0, 1, 0)).get(), v.get());
  EXPECT_EQ(v->ToString(), "0, 0, 1");
  EXPECT_FLOAT_EQ(V3(0, 1, 0)->GetAngle(), 90);
  // The angle is that of y against the length of x and z together: that length is 5, and the arc
  // tangent of 4/5 is about 38.66 degrees.
  EXPECT_FLOAT_EQ(V3(3, 4, 4)->GetAngle(), 38.659808f);
  EXPECT_FLOAT_EQ(V3(2, 3, 6)->GetMagnitude(), 7);
}

TEST(Vec3D, DistanceInPlaneOrSpace) {
  auto a = V3(0, 0, 0);
  auto b = V3(3, 4, 12);
  EXPECT_FLOAT_EQ(a->DistanceTo(*b, false), 5);
  // With true, z joins in: the root of 9 + 16 + 144 is 13, against 5 in the plane.
  EXPECT_FLOAT_EQ(a->DistanceTo(*b, true), 13);
  EXPECT_EQ(a->isSame(*V3(0.5f, 0.5f, 0.99f), true), 1);
  EXPECT_EQ(a->isSame(*V3(0, 0, 1), true), 0);
  auto r = V3(1, 0, 5)->Rotate2D(90);
  EXPECT_NEAR(r->x, 0, 1e-6);
  EXPECT_NEAR(r->y, 1, 1e-6);
  // The rotation works in the x-y plane and must leave z alone.
  EXPECT_FLOAT_EQ(r->z, 5);
}

TEST(PositiveModulo, WrapsIntoRange) {
  // The remainder of -30 is -30 in C++, so 360 has to be added to land in the range from 0 up to,
  // but not including, 360.
  EXPECT_DOUBLE_EQ(PositiveModulo(-30, 360), 330);
  EXPECT_DOUBLE_EQ(PositiveModulo(370, 360), 10);
  EXPECT_DOUBLE_EQ(PositiveModulo(720, 360), 0);
}

}  // namespace

// Vectors also live as plain values (members, locals): their chaining operations work there too
// and hand back the value itself; an owned vector still hands back its owner.
TEST(Vec2D, ChainingWorksOnAPlainValue) {
  TVec2D v;
  v.SetXY(1, 2)->AddX(3);
  EXPECT_EQ(v.x, 4.0f);
  EXPECT_EQ(v.y, 2.0f);
  // The vector is a local, so the returned pointer cannot own it and must not be kept beyond its
  // lifetime.
  EXPECT_EQ(v.SetY(5).get(), &v);
  TVec3D w;
  w.SetXYZ(1, 2, 3)->SetY(7);
  EXPECT_EQ(w.y, 7.0f);
  const auto owned = std::make_shared<TVec2D>();
  EXPECT_EQ(owned->SetXY(1, 1), owned);
}
