/*
 * Packs named rectangles into an atlas and checks their places, the atlas size and the debug
 * drawing. An element goes into free space in the order of the calls. When none is left, the atlas
 * enlarges a side and packs again in name order, so earlier positions can change. Positions must
 * therefore be read after the last add, which is what these tests do.
 */
#include "quorm/base.gfx.spriteatlas.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"

namespace {

struct TPlaced {
  std::string name;
  int32_t x, y, w, h;
};

// Comparing the counts first means that, with distinct expected names, the lookups also prove
// there are no extra elements. A failed ASSERT leaves only this helper, not the calling test.
void ExpectElements(const TSpriteAtlas& atlas, const std::vector<TPlaced>& expected) {
  ASSERT_EQ(atlas.elements.size(), expected.size());
  for (const TPlaced& e : expected) {
    SCOPED_TRACE(e.name);
    const auto it = atlas.elements.find(e.name);
    ASSERT_NE(it, atlas.elements.end());
    EXPECT_EQ(it->second->GetIntX(), e.x);
    EXPECT_EQ(it->second->GetIntY(), e.y);
    EXPECT_EQ(it->second->GetIntW(), e.w);
    EXPECT_EQ(it->second->GetIntH(), e.h);
  }
}

TEST(SpriteAtlasTest, FourQuartersFillTheAtlasRowByRow) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  // The names go in against alphabetical order, which shows that without growth the order of the
  // calls decides the places.
  for (const char* name : {"d", "c", "b", "a"}) {
    EXPECT_EQ(atlas->AddElement(name, 32, 32), 0);
  }
  EXPECT_EQ(atlas->w, 64);
  EXPECT_EQ(atlas->h, 64);
  ExpectElements(
      *atlas,
      {{"d", 0, 0, 32, 32}, {"c", 32, 0, 32, 32}, {"b", 0, 32, 32, 32}, {"a", 32, 32, 32, 32}});
}

TEST(SpriteAtlasTest, FifthQuarterWidensAndRepacksInNameOrder) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  // The fifth element finds no room. Both sides are 64, and on a tie the width doubles. The repack
  // then starts with "a", although "d" was added first.
  for (const char* name : {"d", "c", "b", "a", "e"}) {
    atlas->AddElement(name, 32, 32);
  }
  EXPECT_EQ(atlas->w, 128);
  EXPECT_EQ(atlas->h, 64);
  ExpectElements(*atlas, {{"a", 0, 0, 32, 32},
                          {"b", 0, 32, 32, 32},
                          {"c", 32, 0, 32, 32},
                          {"d", 32, 32, 32, 32},
                          {"e", 64, 0, 32, 32}});
}

TEST(SpriteAtlasTest, GrowsTheSmallerSideUntilAnElementFits) {
  struct TCase {
    int32_t atlasW, atlasH, elementW, elementH, grownW, grownH;
  };
  const TCase cases[] = {
      {64, 64, 64, 64, 64, 64},       // fits exactly
      {64, 64, 200, 100, 256, 128},   // 128x64, 128x128, 256x128
      {100, 30, 120, 120, 128, 128},  // height 32, 64, 128, then width 128
      {0, 0, 1, 1, 1, 1},             // width 1 (tie), then height 1
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.atlasW) + "x" + std::to_string(c.atlasH));
    auto atlas = TSpriteAtlas::Create(c.atlasW, c.atlasH);
    atlas->AddElement("big", c.elementW, c.elementH);
    EXPECT_EQ(atlas->w, c.grownW);
    EXPECT_EQ(atlas->h, c.grownH);
    ExpectElements(*atlas, {{"big", 0, 0, c.elementW, c.elementH}});
  }
}

// Repacking places "10" before "1" before "9" (text order, as the font char maps name their
// glyphs); placing "9" inside that repack grows the atlas again, and the inner repack only
// knows the names placed so far.
TEST(SpriteAtlasTest, RepackFollowsTextOrderAndSurvivesGrowingInsideARepack) {
  auto atlas = TSpriteAtlas::Create(4, 4);
  atlas->AddElement("9", 8, 1);   // 8x4
  atlas->AddElement("10", 1, 2);  // fits
  atlas->AddElement("1", 8, 2);   // 8x8; repacking "9" there grows to 16x8
  EXPECT_EQ(atlas->w, 16);
  EXPECT_EQ(atlas->h, 8);
  ExpectElements(*atlas, {{"1", 1, 1, 8, 2}, {"10", 0, 0, 1, 2}, {"9", 1, 0, 8, 1}});
}

TEST(SpriteAtlasTest, NameAddedAgainMovesAndKeepsItsOldSpaceTaken) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  atlas->AddElement("a", 32, 32);
  atlas->AddElement("a", 32, 32);
  // The second "a" sits at (32, 0) while its first place stays occupied, so the top row is full
  // and "b" goes to (0, 32).
  atlas->AddElement("b", 32, 32);
  ExpectElements(*atlas, {{"a", 32, 0, 32, 32}, {"b", 0, 32, 32, 32}});
}

TEST(SpriteAtlasTest, ManyElementsNeverOverlapAndStayInside) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    // Unsigned arithmetic wraps around by definition, and the fixed start value repeats the same
    // numbers on every run. The upper bits are used because the low bits of such a generator
    // repeat quickly.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (int i = 0; i < 300; ++i) {
    // Some names repeat, so replaced elements take part as well.
    atlas->AddElement("e" + std::to_string(next(250)), static_cast<int32_t>(next(40) + 1),
                      static_cast<int32_t>(next(40) + 1));
  }
  // A number is a power of two exactly when it shares no bit with the number below it: 128 & 127
  // is 0. Starting at 64, growth must keep this.
  EXPECT_EQ(atlas->w & (atlas->w - 1), 0);
  EXPECT_EQ(atlas->h & (atlas->h - 1), 0);
  std::vector<TRectanglePtr> rects;
  for (const auto& [name, rect] : atlas->elements) {
    EXPECT_GE(rect->GetX(), 0) << name;
    EXPECT_GE(rect->GetY(), 0) << name;
    EXPECT_LE(rect->GetX2(), atlas->w) << name;
    EXPECT_LE(rect->GetY2(), atlas->h) << name;
    rects.push_back(rect);
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Starting at i + 1 compares each pair once and never a rectangle with itself.
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      EXPECT_FALSE(rects[i]->Intersects(*rects[j])) << rects[i]->ToString() << rects[j]->ToString();
    }
  }
}

TEST(SpriteAtlasTest, IncreaseSizeTakesGivenSidesAndResizesTheRoot) {
  auto atlas = TSpriteAtlas::Create(64, 64);
  // A given side is taken as it is, without rounding 100 up to 128, and 0 leaves the height alone.
  // The packer's root rectangle must follow, or the new space could not be used.
  atlas->IncreaseSize(100, 0);
  EXPECT_EQ(atlas->w, 100);
  EXPECT_EQ(atlas->h, 64);
  EXPECT_EQ(atlas->packer->ToString(), "rect : 0 0 100 64");
  atlas->IncreaseSize(0, 0);  // the smaller side
  EXPECT_EQ(atlas->packer->ToString(), "rect : 0 0 100 128");
}

TEST(SpriteAtlasTest, NextPow2IsStrictlyAboveAndCappedAtIntMax) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // An exact power still moves on, 64 to 128, so growing always gains space. Above 2^30 the next
  // power does not fit into 32 bits, so the largest integer stands in for it.
  const std::pair<int32_t, int32_t> cases[] = {{-5, 1},         {0, 1},      {1, 2},
                                               {64, 128},       {100, 128},  {1 << 29, 1 << 30},
                                               {1 << 30, kMax}, {kMax, kMax}};
  for (const auto& [n, expected] : cases) {
    EXPECT_EQ(TSpriteAtlas::nextPow2(n), expected) << n;
  }
}

TEST(SpriteAtlasTest, FullAtlasOfTheLargestSizeThrowsInsteadOfGrowingForever) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  auto atlas = TSpriteAtlas::Create(kMax, kMax);
  atlas->AddElement("all", kMax, kMax);
  // No space is left and neither side can grow. The failed add must leave the atlas as it was,
  // without an entry for "more".
  EXPECT_THROW(atlas->AddElement("more", 1, 1), std::runtime_error);
  ExpectElements(*atlas, {{"all", 0, 0, kMax, kMax}});
}

// The debug view: the atlas at the given place, its elements one pixel inside their borders at
// their own atlas coordinates.
TEST(SpriteAtlas, DrawShowsTheAtlasAndItsElements) {
  // Created before graphics start and alive until they end, so all drawing in between goes to the
  // recorder.
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(200, 200));
  auto atlas = TSpriteAtlas::Create(64, 64);
  atlas->AddElement("b", 32, 16);
  atlas->AddElement("a", 10, 20);
  auto& calls = recording.Backend().calls;
  calls.clear();
  atlas->Draw(100, 50);

  const struct {
    float x, y, w, h;
    int r, g, b;
  } expected[] = {
      {100, 50, 64, 64, 255, 100, 100},
      {1, 17, 8, 18, 50, 100, 200},  // "a", placed second, comes first by name
      {1, 1, 30, 14, 50, 100, 200},
  };
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t c = 0; c < calls.size(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(calls[c].kind, TDrawKind::Rect);
    EXPECT_EQ(calls[c].x, expected[c].x);
    EXPECT_EQ(calls[c].y, expected[c].y);
    EXPECT_EQ(calls[c].width, expected[c].w);
    EXPECT_EQ(calls[c].height, expected[c].h);
    EXPECT_EQ(calls[c].state.r, expected[c].r);
    EXPECT_EQ(calls[c].state.g, expected[c].g);
    EXPECT_EQ(calls[c].state.b, expected[c].b);
  }
  EndGraphics();
}

}  // namespace
