// The comparison of a frame with the one shown, as every backend that draws into a window makes
// it, through the drawing layer's calls into the recording backend.

#include "platform/platform.gfx.frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.gfx.h"
#include "platform/platform.gfx.recording.h"
#include "platform/platform.input.h"
#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"

namespace {

using TKind = TFrameVerdict::TKind;

struct TFrameCase {
  std::string name;
  // Drawn twice (to settle, where it can), then `between` happens and `next` is drawn; each ends
  // before the flip.
  std::function<void()> shown, between, next;
  TKind kind;
  TRedrawReason reason = TRedrawReason::Other;  // of a whole redraw
  TPixelRect bounds{};                          // of the boxes
};

void Square(float x, float y) {
  SetColor(0, 0, 255);
  DrawRect(x, y, 20, 20);
}

void ClearedWithSquareAt(float x) {
  Cls();
  Square(x, 10);
}

void Rects(int count, float dy) {
  Cls();
  for (int i = 0; i < count; ++i) {
    DrawRect(static_cast<float>(i % 40 * 5), static_cast<float>(i / 40 * 5) + dy, 2, 2);
  }
}

TEST(FrameComparison, SaysWhatToDrawAgainAndWhy) {
  TRecordingGraphics recording;
  auto pixmap = TPixmap::Create(4, 4, PF_RGBA8888);
  pixmap->ClearPixels(0xFF0000FFu);
  const auto image = LoadImage(pixmap, 0);
  const auto other = LoadImage(pixmap, 0);
  const auto nothing = [] {};
  const auto veil = [] {
    SetBlend(ALPHABLEND);
    SetAlpha(0.5f);
    DrawRect(0, 0, 200, 150);
  };
  const TFrameCase cases[] = {
      {"the same frame", [] { ClearedWithSquareAt(10); }, nothing, [] { ClearedWithSquareAt(10); },
       TKind::Same},
      // The old and the new square, a pixel around each.
      {"a square moved",
       [] { ClearedWithSquareAt(10); },
       nothing,
       [] { ClearedWithSquareAt(30.5f); },
       TKind::Boxes,
       TRedrawReason::Other,
       {9, 9, 43, 22}},
      {"a solid square moved without a clear",
       [] { Square(10, 10); },
       nothing,
       [] { Square(10, 12); },
       TKind::Boxes,
       TRedrawReason::Other,
       {9, 9, 22, 24}},
      {"off the picture only", [] { ClearedWithSquareAt(400); }, nothing,
       [] { ClearedWithSquareAt(420); }, TKind::Same},
      {"a blend over the picture", veil, nothing, veil, TKind::Whole, TRedrawReason::BlendOver},
      {"a blend after clearing a part only",
       [&] {
         SetViewport(0, 0, 100, 150);
         Cls();
         SetViewport(0, 0, 200, 150);
         veil();
       },
       nothing,
       [&] {
         SetViewport(0, 0, 100, 150);
         Cls();
         SetViewport(0, 0, 200, 150);
         veil();
       },
       TKind::Whole, TRedrawReason::BlendOver},
      {"a blend after clearing all of it",
       [&] {
         Cls();
         veil();
       },
       nothing,
       [&] {
         Cls();
         veil();
       },
       TKind::Same},
      // No clear: only the rule on new pixels sees that this frame differs.
      {"new pixels of an image", [&] { DrawImage(image, 0, 0); },
       [&] {
         LockImage(image)->WritePixel(0, 0, 0xFF00FF00u);
         UnlockImage(image);
       },
       [&] { DrawImage(image, 0, 0); }, TKind::Whole, TRedrawReason::NewTexture},
      {"an image not drawn before", [&] { DrawImage(image, 0, 0); }, nothing,
       [&] { DrawImage(other, 0, 0); }, TKind::Whole, TRedrawReason::NewTexture},
      // Equal corners; the quad differs only in how it is drawn.
      {"another blend mode only",
       [] { ClearedWithSquareAt(10); },
       nothing,
       [] {
         Cls();
         SetBlend(ALPHABLEND);
         Square(10, 10);
       },
       TKind::Boxes,
       TRedrawReason::Other,
       {9, 9, 22, 22}},
      // The drawn quad is the same, but solid where it was blended: the mode counts, not its
      // order.
      {"a lower blend mode only",
       [] {
         Cls();
         SetBlend(ALPHABLEND);
         Square(10, 10);
       },
       nothing,
       [] { ClearedWithSquareAt(10); },
       TKind::Boxes,
       TRedrawReason::Other,
       {9, 9, 22, 22}},
      {"another texture only",
       [&] {
         Cls();
         DrawImage(image, 0, 0);
         DrawImage(other, 10, 0);
       },
       nothing,
       [&] {
         Cls();
         DrawImage(other, 0, 0);
         DrawImage(other, 10, 0);
       },
       TKind::Boxes,
       TRedrawReason::Other,
       {0, 0, 5, 5}},
      {"another clip only",
       [] { ClearedWithSquareAt(10); },
       nothing,
       [] {
         Cls();
         SetViewport(0, 0, 25, 150);
         Square(10, 10);
       },
       TKind::Boxes,
       TRedrawReason::Other,
       {9, 9, 22, 22}},
      // The changed frame is the one shown from then on.
      {"the same frame as the changed one shown last", [] { ClearedWithSquareAt(10); },
       [] {
         ClearedWithSquareAt(30);
         ResetDrawState();
         Flip(0);
       },
       [] { ClearedWithSquareAt(30); }, TKind::Same},
      {"a grab before the flip", [] { ClearedWithSquareAt(10); }, nothing,
       [] {
         ClearedWithSquareAt(10);
         EXPECT_TRUE(GrabPixmap(0, 0, 1, 1));
       },
       TKind::Whole, TRedrawReason::Other},
      // Neither draws a pixel, so neither is a step of the frame.
      {"a clear and a draw outside the picture", [] { ClearedWithSquareAt(10); }, nothing,
       [] {
         ClearedWithSquareAt(10);
         SetViewport(300, 0, 50, 50);
         Cls();
         Square(10, 10);
       },
       TKind::Same},
      {"the window exposed", [] { ClearedWithSquareAt(10); },
       [] {
         InjectWindowExposed();
         PollSystem();
       },
       [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::Exposure},
      // Nothing was drawn while it was covered, and the window system kept nothing of it.
      {"the window shown again after it was covered whole", [] { ClearedWithSquareAt(10); },
       [] {
         InjectCovered(true);
         PollSystem();
         InjectCovered(false);
         PollSystem();
       },
       [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::Exposure},
      {"another window size", [] { ClearedWithSquareAt(10); },
       [] {
         ASSERT_TRUE(Graphics(210, 150));
         ResetDrawState();
       },
       [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::Size},
      {"the window opened again", [] { ClearedWithSquareAt(10); },
       [] {
         ASSERT_TRUE(Graphics(200, 150));
         ResetDrawState();
       },
       [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::Other},
      {"another clear colour", [] { ClearedWithSquareAt(10); }, [] { SetClsColor(9, 9, 9); },
       [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::OtherCalls},
      {"a darker clear colour",
       [] {
         SetClsColor(9, 9, 9);
         ClearedWithSquareAt(10);
       },
       nothing, [] { ClearedWithSquareAt(10); }, TKind::Whole, TRedrawReason::OtherCalls},
      {"a clear of another part", [] { ClearedWithSquareAt(10); }, nothing,
       [] {
         SetViewport(0, 0, 100, 150);
         Cls();
         SetViewport(0, 0, 200, 150);
         Square(10, 10);
       },
       TKind::Whole, TRedrawReason::OtherCalls},
      {"one quad more", [] { ClearedWithSquareAt(10); }, nothing,
       [] {
         ClearedWithSquareAt(10);
         Square(60, 60);
       },
       TKind::Whole, TRedrawReason::OtherCalls},
      {"as many changed quads as are compared",
       [] { Rects(1024, 0); },
       nothing,
       [] { Rects(1024, 1); },
       TKind::Boxes,
       TRedrawReason::Other,
       {0, 0, 198, 129}},
      {"too many changed parts", [] { Rects(1025, 0); }, nothing, [] { Rects(1025, 1); },
       TKind::Whole, TRedrawReason::ManyChanges},
  };
  for (const TFrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Graphics(200, 150));
    ResetDrawState();
    TRecordingBackend& backend = recording.Backend();
    const auto flip = [&](const std::function<void()>& frame) {
      frame();
      ResetDrawState();
      Flip(0);
    };
    flip(c.shown);
    flip(c.shown);
    c.between();
    const TRedrawCounts before = RedrawCounts();
    flip(c.next);
    const TFrameVerdict& verdict = backend.verdicts.back();
    EXPECT_EQ(verdict.kind, c.kind);
    if (c.kind == TKind::Whole) {
      EXPECT_STREQ(RedrawReasonName(verdict.reason), RedrawReasonName(c.reason));
      EXPECT_EQ(RedrawCounts().whole[static_cast<size_t>(c.reason)],
                before.whole[static_cast<size_t>(c.reason)] + 1);
      EXPECT_EQ(verdict.bounds.width, GraphicsWidth());
    } else if (c.kind == TKind::Boxes) {
      EXPECT_EQ(verdict.bounds.x, c.bounds.x);
      EXPECT_EQ(verdict.bounds.y, c.bounds.y);
      EXPECT_EQ(verdict.bounds.width, c.bounds.width);
      EXPECT_EQ(verdict.bounds.height, c.bounds.height);
      EXPECT_EQ(RedrawCounts().partial, before.partial + 1);
    } else {
      EXPECT_EQ(RedrawCounts().unchanged, before.unchanged + 1);
    }
    SetClsColor(0, 0, 0);
  }
}

// Quads go to the driver a step at a time, each step in one blend, texture and clip: a quad that
// differs from the one before in any of them, either way, or comes after a clear or after the
// steps so far were drawn, starts a step of its own; only quads like the one before join its step,
// as many as the draw brings (the quads of an oval, a polygon or a line of text).
TEST(FrameComparison, StartsAStepWhereTheDrawingStateChanges) {
  const TPixelRect clip{10, 10, 200, 150};
  struct TStepCase {
    std::string name;
    int blend;
    TPixelRect clip;
    uintptr_t texture;
    bool clearBefore, sealBefore;
    size_t quads;  // of the second draw
    size_t steps;
  };
  std::vector<TStepCase> cases = {
      {"the same state", ALPHABLEND, clip, 2, false, false, 1, 1},
      {"many quads of the same state", ALPHABLEND, clip, 2, false, false, 3, 1},
      {"a lower blend", SOLIDBLEND, clip, 2, false, false, 1, 2},
      {"a higher blend", LIGHTBLEND, clip, 2, false, false, 1, 2},
      {"a lower texture", ALPHABLEND, clip, 1, false, false, 1, 2},
      {"a higher texture", ALPHABLEND, clip, 3, false, false, 1, 2},
      {"many quads of another texture", ALPHABLEND, clip, 3, false, false, 3, 2},
      {"after a clear", ALPHABLEND, clip, 2, true, false, 1, 3},
      {"after the steps were drawn", ALPHABLEND, clip, 2, false, true, 1, 2},
  };
  // Each edge of the clip moved either way.
  for (int side = 0; side < 4; ++side) {
    for (const int by : {-1, 1}) {
      TPixelRect other = clip;
      int* edges[] = {&other.x, &other.y, &other.width, &other.height};
      *edges[side] += by;
      cases.push_back({"clip edge " + std::to_string(side) + " by " + std::to_string(by),
                       ALPHABLEND, other, 2, false, false, 1, 2});
    }
  }
  std::vector<TVertex> corners;
  for (int q = 0; q < 3; ++q) {
    const auto x = static_cast<float>(q * 10);
    corners.insert(corners.end(), {{x + 1, 1, 0, 0, ~0u},
                                   {x + 5, 1, 1, 0, ~0u},
                                   {x + 5, 5, 1, 1, ~0u},
                                   {x + 1, 5, 0, 1, ~0u}});
  }
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFrameRecord record;
    record.Draw(ALPHABLEND, clip, 2, corners.data(), 1);
    if (c.clearBefore) {
      record.Clear(0, clip);
    }
    if (c.sealBefore) {
      record.Seal();
    }
    record.Draw(c.blend, c.clip, c.texture, corners.data(), c.quads);
    const std::vector<TFrameStep>& steps = record.Steps();
    ASSERT_EQ(steps.size(), c.steps);
    const TFrameStep& last = steps.back();
    EXPECT_EQ(last.blend, c.blend);
    EXPECT_EQ(last.texture, c.texture);
    EXPECT_TRUE(SameRect(last.clip, c.clip));
    EXPECT_EQ(last.quads, c.steps == 1 ? 1 + c.quads : c.quads);
    EXPECT_EQ(last.first, c.steps == 1 ? 0u : 4u);
    // Every quad of the second draw is kept, in order, after the first.
    ASSERT_EQ(record.Vertices().size(), 4 * (1 + c.quads));
    for (size_t k = 0; k < 4 * c.quads; ++k) {
      EXPECT_EQ(record.Vertices()[4 + k].x, corners[k].x) << k;
    }
  }
}

// The drawing layer adds a quad of the image it drew last to that image's step itself, without its
// backend: only while nothing came between that would start a step of its own or needs the
// backend to see the image again.
TEST(FrameComparison, JoinsAQuadOfTheSameImageToItsStepOnlyWhileNothingCameBetween) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(200, 150));
  auto pixmap = TPixmap::Create(4, 4, PF_RGBA8888);
  pixmap->ClearPixels(0xFF0000FFu);
  const auto image = CreateImage(4, 4, 2);
  const auto other = LoadImage(pixmap, 0);
  struct TRunCase {
    const char* name;
    std::function<void()> between;
    int frame;  // of the second quad
    size_t steps, lastQuads;
  };
  const TRunCase cases[] = {
      {"nothing", [] {}, 0, 1, 2},
      {"another blend", [] { SetBlend(ALPHABLEND); }, 0, 2, 1},
      {"another clip", [] { SetViewport(0, 0, 100, 150); }, 0, 2, 1},
      {"another frame of the image", [] {}, 1, 2, 1},
      {"another image", [&] { DrawImage(other, 50, 50); }, 0, 3, 1},
      {"a plain rectangle", [] { DrawRect(50, 50, 5, 5); }, 0, 3, 1},
      {"a clear", [] { Cls(); }, 0, 3, 1},
      {"the steps drawn for a grab", [] { EXPECT_TRUE(GrabPixmap(0, 0, 1, 1)); }, 0, 2, 1},
      {"new pixels of the image",
       [&] {
         LockImage(image)->WritePixel(0, 0, 0xFF00FF00u);
         UnlockImage(image);
       },
       0, 2, 1},
      {"a flip", [] { Flip(0); }, 0, 1, 1},
  };
  // The image whole, or a part of it as a sprite of a sheet is drawn.
  struct TDrawCase {
    const char* name;
    std::function<void(float x, float y, int frame)> draw;
    float u;  // at the far corner
  };
  const TDrawCase draws[] = {
      {"whole", [&](float x, float y, int frame) { DrawImage(image, x, y, frame); }, 1.0f},
      {"part",
       [&](float x, float y, int frame) {
         DrawSubImageRect(image, x, y, 4, 4, 1, 0, 2, 4, 0, 0, frame);
       },
       0.75f},
  };
  // Both frames of the image have their textures.
  DrawImage(image, 0, 0, 0);
  DrawImage(image, 0, 0, 1);
  Flip(0);
  for (const TDrawCase& d : draws) {
    for (const TRunCase& c : cases) {
      SCOPED_TRACE(std::string(d.name) + ", " + c.name);
      ResetDrawState();
      d.draw(0, 0, 0);
      c.between();
      d.draw(10.5f, 20, c.frame);
      const TFrameRecord& record = *recording.Backend().Record();
      ASSERT_EQ(record.Steps().size(), c.steps);
      const TFrameStep& last = record.Steps().back();
      EXPECT_EQ(last.quads, c.lastQuads);
      // The joined quad is the one the backend would have been given.
      const TVertex& corner = record.Vertices()[last.first + last.quads * 4 - 2];
      EXPECT_EQ(corner.x, 14.5f);
      EXPECT_EQ(corner.y, 24.0f);
      EXPECT_EQ(corner.u, d.u);
      EXPECT_EQ(corner.rgba, ~0u);
      ResetDrawState();
      Flip(0);
    }
  }
  // A slot may still hold the name another backend gave it, which this one gave another image.
  const auto stale = LoadImage(pixmap, 0);
  stale->textures[0] = image->textures[0];
  DrawImage(image, 0, 0);
  DrawImage(stale, 0, 0);
  EXPECT_EQ(recording.Backend().Record()->Steps().size(), 2u);
}

// Every backend's record numbers its steps from 1: a run of the backend that drew before never
// continues in another's.
TEST(FrameComparison, ContinuesARunOnlyInTheBackendThatStartedIt) {
  const auto image = CreateImage(4, 4);
  TRecordingGraphics first;
  ASSERT_TRUE(Graphics(200, 150));
  ResetDrawState();
  DrawImage(image, 0, 0);
  TRecordingGraphics second;
  ASSERT_TRUE(Graphics(200, 150));
  ResetDrawState();
  DrawRect(0, 0, 10, 10);
  DrawImage(image, 0, 0);
  EXPECT_EQ(second.Backend().Record()->Steps().size(), 2u);
}

// The changed area is kept in parts where they lie apart, so that a scaled picture is composed
// only where it changed; the count line names every reason.
TEST(FrameComparison, KeepsChangesFarApartAsPartsAndReportsTheCounts) {
  TRecordingGraphics recording;
  ASSERT_TRUE(Graphics(200, 150));
  ResetDrawState();
  TFrameRecord record;
  const auto frame = [&](float dx) {
    record.Clear(0, {0, 0, 200, 150});
    for (const float x : {10.0f, 150.0f}) {
      const TVertex quad[4] = {{x + dx, 10, 0, 0, ~0u},
                               {x + dx + 5, 10, 0, 0, ~0u},
                               {x + dx + 5, 15, 0, 0, ~0u},
                               {x + dx, 15, 0, 0, ~0u}};
      record.Draw(SOLIDBLEND, {0, 0, 200, 150}, 0, quad, 1);
    }
  };
  frame(0);
  record.Finish(record.Compare(200, 150, true));
  frame(1);
  const TFrameVerdict verdict = record.Compare(200, 150, true);
  EXPECT_EQ(verdict.kind, TKind::Boxes);
  ASSERT_EQ(record.Parts().size(), 2u);
  EXPECT_EQ(verdict.bounds.width, 157 - 9);
  const std::string line = RedrawCountsLine();
  for (size_t r = 0; r < kRedrawReasons; ++r) {
    EXPECT_NE(line.find(RedrawReasonName(static_cast<TRedrawReason>(r))), std::string::npos)
        << line;
  }
}

}  // namespace
