/*
 * Pins down how a rectangle of x, y, width and height treats its edges, overlaps, text form and
 * sort order. The tests build rectangles through R and mostly compare the serial form "x,y,w,h",
 * so a change of that format also breaks the arithmetic checks. Position and size live in two
 * vectors that callers may hold on to, so the setters have to write into them.
 */
#include "quorm/base.util.rectangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TRectanglePtr R(float x, float y, float w, float h) {
  return std::make_shared<TRectangle>()->Init(x, y, w, h);
}

// A point on the left or top edge is inside, one on the right or bottom edge is not, while
// ContainsX and ContainsY alone also accept 10. A rectangle does not contain its own copy.
TEST(Rectangle, ContainmentAtTheEdges) {
  auto r = R(0, 0, 10, 10);
  EXPECT_TRUE(r->ContainsXY(0, 0));
  EXPECT_FALSE(r->ContainsXY(10, 10));
  EXPECT_FALSE(r->ContainsXY(10, 5));
  EXPECT_TRUE(r->ContainsXY(9.99f, 9.99f));
  EXPECT_TRUE(r->ContainsX(10));
  EXPECT_TRUE(r->ContainsY(10));
  EXPECT_FALSE(r->ContainsX(10.01f));
  EXPECT_TRUE(r->ContainsVec(*std::make_shared<TVec2D>()->Init(5, 5)));
  EXPECT_FALSE(r->ContainsRect(*r->Copy()));
  EXPECT_TRUE(r->ContainsRect(*R(1, 1, 5, 5)));
}

// IntersectRect returns null without an overlap. Intersect still gives a result, with a negative
// size: x runs from max(0, 20) = 20 to min(10, 25) = 10, so the width is -10.
TEST(Rectangle, TouchingRectanglesDoNotIntersect) {
  auto a = R(0, 0, 10, 10);
  auto right = R(10, 0, 5, 5);
  auto below = R(0, 10, 5, 5);
  EXPECT_FALSE(a->Intersects(*right));
  EXPECT_FALSE(a->Intersects(*below));
  EXPECT_EQ(a->IntersectRect(*right), nullptr);

  auto overlapping = R(5, -5, 10, 10);
  EXPECT_TRUE(a->Intersects(*overlapping));
  auto overlap = a->IntersectRect(*overlapping);
  ASSERT_NE(overlap, nullptr);
  EXPECT_EQ(overlap->SerializeTRectangleToString(), "5,0,5,5");
  EXPECT_EQ(a->SerializeTRectangleToString(), "0,0,10,10");  // untouched

  // Intersect writes the overlap even when there is none.
  EXPECT_EQ(R(0, 0, 10, 10)->Intersect(*R(20, 0, 5, 5))->SerializeTRectangleToString(),
            "20,0,-10,5");
}

// Top, left, bottom and right occupy x, y, width and height in that order, so setting an edge
// overwrites a coordinate.
TEST(Rectangle, EdgeWidthsShareTheFourValues) {
  auto r = R(9, 9, 9, 9)->setTLBR(1, 2, 3, 4);
  EXPECT_EQ(r->GetTop(), 1);
  EXPECT_EQ(r->GetLeft(), 2);
  EXPECT_EQ(r->GetBottom(), 3);
  EXPECT_EQ(r->GetRight(), 4);
  EXPECT_EQ(r->SerializeTRectangleToString(), "1,2,3,4");
  r->SetTop(5)->SetLeft(6)->SetBottom(7)->SetRight(8);
  EXPECT_EQ(r->SerializeTRectangleToString(), "5,6,7,8");
}

TEST(Rectangle, VectorsAreSharedNotReplaced) {
  auto r = R(1, 2, 3, 4);
  const TVec2DPtr position = r->position;
  r->CopyFrom(R(5, 6, 7, 8));
  r->setXYWH(10, 20, 30, 40);
  r->MoveXY(1, 1);
  EXPECT_EQ(r->position, position);
  EXPECT_EQ(position->ToString(), "11, 21");
  r->SetPosition(nullptr)->SetDimension(nullptr)->CopyFrom(nullptr);
  EXPECT_EQ(r->ToString(), "xy=11, 21  wh=30, 40");
}

TEST(Rectangle, SerialForm) {
  EXPECT_EQ(R(10, 20, 100, 50)->SerializeTRectangleToString(), "10,20,100,50");
  EXPECT_EQ(R(0.5f, 0, 3, 4)->SerializeTRectangleToString(), "0.500000000,0,3,4");
  // The vector text uses one format for both numbers, so 2 gets decimals beside 1.5; the serial
  // form chooses per number.
  EXPECT_EQ(R(1.5f, 2, 3, 4)->ToString(), "xy=1.50000000, 2.00000000  wh=3, 4");

  struct Case {
    const char* text;
    const char* expected;
  };
  // Missing fields keep their old value, but empty or non-numeric ones read as 0. Even "" counts
  // as one empty field and clears x. A fifth field is ignored.
  for (const Case& c : {Case{"5,6", "5,6,3,4"}, Case{"", "0,2,3,4"}, Case{"x,7", "0,7,3,4"},
                        Case{"1.5,2,3,4,99", "1.50000000,2,3,4"}, Case{"-1,,,", "-1,0,0,0"}}) {
    auto r = R(1, 2, 3, 4);
    r->DeSerializeTRectangleFromString(c.text);
    EXPECT_EQ(r->SerializeTRectangleToString(), c.expected) << c.text;
  }
}

TEST(Rectangle, GrowScaleRoundAndIntegerize) {
  // Each side moves outwards by its own amount: x = 10 - 1, width = 10 + 1 + 3.
  EXPECT_EQ(R(10, 10, 10, 10)->Grow(1, 2, 3, 4)->SerializeTRectangleToString(), "9,8,14,16");
  // Scaling keeps the centre at 15, 20, so the doubled width moves x from 10 to 5.
  EXPECT_EQ(R(10, 10, 10, 20)->Scale(2, 0.5f)->SerializeTRectangleToString(), "5,15,20,10");
  // Results match adding 0.5 and cutting towards zero: -2.7 becomes -2.2, then -2.
  EXPECT_EQ(R(2.5f, 2.4f, -2.7f, 0)->Round()->SerializeTRectangleToString(), "3,2,-2,0");
  EXPECT_EQ(R(2.5f, 2.4f, -2.7f, 0.9f)->Integerize()->SerializeTRectangleToString(), "2,2,-2,0");
  auto r = R(-2.5f, 1, 3, 5);
  EXPECT_EQ(r->GetIntX(), -2);
  EXPECT_FLOAT_EQ(r->GetXCenter(), -1);
  EXPECT_FLOAT_EQ(r->GetY2(), 6);
  EXPECT_EQ(r->GetAbsoluteCenterVec()->ToString(), "-1.00000000, 3.50000000");
}

// Only the same object compares as 0; distinct rectangles of equal area still get an order.
TEST(Rectangle, CompareOrdersLargestAreaFirst) {
  auto small = R(0, 0, 1, 1);
  auto large = R(0, 0, 10, 10);
  auto sameAsSmall = R(5, 5, 1, 1);
  EXPECT_EQ(large->Compare(small.get()), -1);
  EXPECT_EQ(small->Compare(large.get()), 1);
  EXPECT_NE(small->Compare(sameAsSmall.get()), 0);
  EXPECT_EQ(small->Compare(small.get()), 0);

  std::vector<TRectanglePtr> list{small, large, R(0, 0, 3, 3)};
  std::sort(list.begin(), list.end(),
            [](const TRectanglePtr& a, const TRectanglePtr& b) { return a->Compare(b.get()) < 0; });
  EXPECT_EQ(list[0], large);
  EXPECT_EQ(list[2], small);
}

}  // namespace

// No shared pointer owns this object, so the setters cannot rely on a plain shared_from_this(),
// which would throw here.
TEST(Rectangle, ChainingWorksOnAPlainValue) {
  TRectangle r;
  r.Init(1, 2, 3, 4)->SetY(6);
  EXPECT_EQ(r.GetX(), 1.0f);
  EXPECT_EQ(r.GetY(), 6.0f);
  EXPECT_EQ(r.GetH(), 4.0f);
}
