/*
 * Runs frame animations with hand-picked time steps and checks the frame, remaining time, repeat
 * count and pause state, then does the same for collections that choose one animation by name. An
 * update takes its delta off the current frame's remaining time and carries any overshoot into the
 * following frames. The first running update loads the first frame's time, so a new animation has
 * a timer of 0. The builders take milliseconds, while updates, stored times and data records use
 * seconds.
 */
#include "quorm/base.gfx.spriteframeanimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.system.h"
#include "quorm/base.util.deltatimer.h"

namespace {

struct TStep {
  int frame;
  int paused;
};

// Updates once per expected step and checks frame, image frame and pause state after each.
void ExpectSteps(TSpriteFrameAnimation& animation, float delta, const std::vector<TStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("update " + std::to_string(i + 1));
    animation.Update(delta);
    EXPECT_EQ(animation.GetCurrentFrame(), steps[i].frame);
    EXPECT_EQ(animation.GetCurrentImageFrame(), steps[i].frame);
    EXPECT_EQ(animation.isPaused(), steps[i].paused);
  }
}

TEST(SpriteFrameAnimationTest, PlaysOnceThenPausesOnTheLastFrame) {
  auto animation = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, 0, 0, 0);
  // Remaining time after each step: 0.03, then 0.06 in frame 1, 0.09 in frame 2, 0.02, and finally
  // below zero, where the animation pauses because no repeat is left.
  ExpectSteps(*animation, 0.07f, {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}});
  EXPECT_EQ(animation->isFinished(), 1);

  // Resumed, the last frame shows for its full time once more.
  animation->Playback();
  EXPECT_EQ(animation->isFinished(), 0);
  // The timer starts at 0.1 again, so two steps of 0.05 use it up exactly. Reaching zero already
  // ends the frame.
  ExpectSteps(*animation, 0.05f, {{2, 0}, {2, 1}});
}

TEST(SpriteFrameAnimationTest, LongDeltaSkipsFramesAndCarriesTheRest) {
  auto once = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, 0, 0, 0);
  once->Update(0.35f);
  EXPECT_EQ(once->GetCurrentFrame(), 2);
  EXPECT_EQ(once->isFinished(), 1);

  auto looping = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 0, 0);
  looping->Update(0.35f);  // 0.35 s: one round and half of frame 0
  EXPECT_EQ(looping->GetCurrentFrame(), 0);
  EXPECT_NEAR(looping->frameTimer, 0.05f, 1e-6f);
  // Each wrap takes one off the count even when it is negative, so an endless animation is
  // recognised by any negative value, not just -1.
  EXPECT_EQ(looping->repeatTimes, -2);
}

TEST(SpriteFrameAnimationTest, RepeatCountDecidesHowManyRounds) {
  // Steps of 0.05 s are exact in 32-bit floats: every frame takes two updates.
  auto twice = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, 1, 0, 0);
  ExpectSteps(*twice, 0.05f,
              {{0, 0},
               {1, 0},
               {1, 0},
               {2, 0},
               {2, 0},
               {0, 0},
               {0, 0},
               {1, 0},
               {1, 0},
               {2, 0},
               {2, 0},
               {2, 1}});

  auto forever = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 0, 0);
  for (int i = 0; i < 600; ++i) {
    forever->Update(0.05f);
  }
  EXPECT_EQ(forever->isPaused(), 0);
  EXPECT_EQ(forever->GetCurrentFrame(), 0);
  // 600 steps of 0.05 s are 30 s, or 100 rounds of 0.3 s, so the count goes from -1 to -101.
  EXPECT_EQ(forever->repeatTimes, -101);
}

TEST(SpriteFrameAnimationTest, PausedOrSingleFrameAnimationIgnoresUpdate) {
  auto paused = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 1, 0);
  auto single = TSpriteFrameAnimation::CreateSimple("stand", 1, 100, -1, 0, 0);
  for (auto* animation : {paused.get(), single.get()}) {
    animation->Update(1.0f);
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    // The timer still being 0 shows that the update returned before even loading the first frame's
    // time.
    EXPECT_EQ(animation->frameTimer, 0.0f);
  }
}

TEST(SpriteFrameAnimationTest, NegativeDeltaUsesTheFixedStep) {
  // A negative delta asks for the shared timer's step instead. That timer outlives the test, so it
  // is reset at the end to keep the step out of other tests.
  GetDeltaTimer().Init(20, -1, 60);  // 0.05 s
  auto animation = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 0, 0);
  EXPECT_EQ(TSpriteFrameAnimation::GetDeltaTime(), 0.05f);
  ExpectSteps(*animation, -1.0f, {{0, 0}, {1, 0}});
  TDeltaTimer::ResetForTests();
}

// The platform generator restarts with ResetRand(); Rand(-20, 20) then gives -19, 13, -16, 6,
// 6. Frames of 100 ms with 20 ms randomness take 81, 113, 84 ms, and a wrap draws twice (the
// clamped last frame, then frame 0).
TEST(SpriteFrameAnimationTest, RandomnessVariesFrameTimesInWholeMilliseconds) {
  ResetRand();
  auto animation = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 0, 20);
  EXPECT_EQ(animation->randomness, 0.02f);
  // A delta of 0 still starts frame 0 and draws its random part: 100 - 19 = 81 ms.
  animation->Update(0.0f);
  EXPECT_NEAR(animation->frameTimer, 0.081f, 1e-6f);
  animation->Update(0.1f);  // 19 ms over
  EXPECT_EQ(animation->GetCurrentFrame(), 1);
  EXPECT_NEAR(animation->frameTimer, 0.113f - 0.019f, 1e-6f);
  animation->Update(0.1f);  // 6 ms over
  EXPECT_EQ(animation->GetCurrentFrame(), 2);
  EXPECT_NEAR(animation->frameTimer, 0.084f - 0.006f, 1e-6f);
  animation->Update(0.1f);  // 22 ms over; draws 6 (frame 2 again) and 6 (frame 0)
  EXPECT_EQ(animation->GetCurrentFrame(), 0);
  EXPECT_NEAR(animation->frameTimer, 0.106f - 0.022f, 1e-6f);

  // With sprite names a frame change draws twice: for the image frame and for the name.
  ResetRand();
  auto named =
      TSpriteFrameAnimation::CreateSimpleWithSpriteNames("idle", {"a", "b"}, 100, -1, 0, 20);
  // The first draw, -19, is replaced by the second, 13, so the frame lasts 113 ms.
  named->Reset();
  EXPECT_EQ(named->GetCurrentSpriteName(), "a");
  EXPECT_NEAR(named->frameTimer, 0.113f, 1e-6f);
}

TEST(SpriteFrameAnimationTest, BuildersFillFramesNamesAndTimes) {
  // Each pair is an image frame and its time in milliseconds. The current frame is the index into
  // this list, so index 1 shows image frame 7.
  auto pairs = TSpriteFrameAnimation::Create("hit", {{4, 100}, {7, 250}}, 2, 1, 0);
  EXPECT_EQ(pairs->frames, (std::vector<int32_t>{4, 7}));
  EXPECT_EQ(pairs->framesTime, (std::vector<float>{0.1f, 0.25f}));
  EXPECT_TRUE(pairs->spriteNames.empty());
  EXPECT_EQ(pairs->repeatTimes, 2);
  EXPECT_EQ(pairs->paused, 1);
  pairs->SetCurrentFrame(5);  // clamped
  EXPECT_EQ(pairs->GetCurrentFrame(), 1);
  EXPECT_EQ(pairs->GetCurrentImageFrame(), 7);
  // Setting a frame also loads that frame's full time.
  EXPECT_EQ(pairs->frameTimer, 0.25f);

  auto named = TSpriteFrameAnimation::CreateWithSpriteNames("walk", {"w1", "w2", "w3"},
                                                            {100, 200, 300}, -1, 0, 0);
  EXPECT_EQ(named->frames, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(named->GetCurrentSpriteName(), "");  // not started yet
  named->SetCurrentFrame(-3);
  EXPECT_EQ(named->GetCurrentSpriteName(), "w1");
  // Frame 0 lasts 0.1 s, so 0.05 s carries over into frame 1, which has 0.2 - 0.05 = 0.15 s left.
  named->Update(0.15f);
  EXPECT_EQ(named->GetCurrentSpriteName(), "w2");
  EXPECT_NEAR(named->frameTimer, 0.15f, 1e-6f);

  auto copy = named->Copy();
  copy->SetCurrentFrame(2);
  // The copy has its own name list and position, so neither change may show up in the original.
  copy->spriteNames[0] = "changed";
  EXPECT_EQ(copy->GetCurrentSpriteName(), "w3");
  EXPECT_EQ(named->GetCurrentSpriteName(), "w2");
  EXPECT_EQ(named->spriteNames[0], "w1");
}

TEST(SpriteFrameAnimationTest, InitFromDataReadsSecondsAndLists) {
  auto data = std::make_shared<TData>();
  // Lists are separated by "::". A single time applies to all three frames and is already in
  // seconds.
  data->AddString("name", "Run").AddString("frames", "0::1::2").AddString("framesTime", "0.1");
  data->AddString("spriteNames", "r1::r2").AddNumber("randomness", 0.5);
  auto animation = std::make_shared<TSpriteFrameAnimation>()->InitFromData(data);
  EXPECT_EQ(animation->name, "Run");
  EXPECT_EQ(animation->frames, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(animation->framesTime, (std::vector<float>{0.1f, 0.1f, 0.1f}));
  EXPECT_EQ(animation->repeatTimes, -1);
  EXPECT_EQ(animation->randomness, 0.5f);
  // The third frame has no name of its own and keeps the one shown.
  animation->SetCurrentFrame(1);
  animation->SetCurrentFrame(2);
  EXPECT_EQ(animation->GetCurrentSpriteName(), "r2");

  // An empty record still gives one frame with an empty name and no time, so index 0 stays valid.
  auto empty = std::make_shared<TSpriteFrameAnimation>()->InitFromData(std::make_shared<TData>());
  EXPECT_EQ(empty->frames, (std::vector<int32_t>{0}));
  EXPECT_EQ(empty->spriteNames, (std::vector<std::string>{""}));
  EXPECT_EQ(empty->framesTime, (std::vector<float>{0.0f}));
}

// Frames of no time end at once; a round of frames that takes up no time at all (or a delta so
// large that adding a frame's time no longer changes a 32-bit float) ends the update instead of
// looping forever.
TEST(SpriteFrameAnimationTest, FramesWithoutTimeNeverHangTheUpdate) {
  auto data = std::make_shared<TData>();
  data->AddString("frames", "0::1::2").AddString("framesTime", "0.1::0::0");
  auto skipping = std::make_shared<TSpriteFrameAnimation>()->InitFromData(data);
  // After 0.1 s frame 0 ends, frames 1 and 2 pass in no time, and the remaining 0.05 s comes off
  // frame 0 in the next round.
  skipping->Update(0.15f);
  EXPECT_EQ(skipping->GetCurrentFrame(), 0);
  EXPECT_NEAR(skipping->frameTimer, 0.05f, 1e-6f);

  data->AddString("framesTime", "");  // all frames 0 s, repeating forever
  auto timeless = std::make_shared<TSpriteFrameAnimation>()->InitFromData(data);
  timeless->Update(0.1f);
  timeless->Update(0.1f);
  EXPECT_EQ(timeless->isPaused(), 0);

  auto huge = TSpriteFrameAnimation::CreateSimple("walk", 3, 100, -1, 0, 0);
  // Near 1e9 neighbouring 32-bit floats are 64 apart, so adding 0.1 s changes nothing and the
  // overshoot would never shrink.
  huge->Update(1e9f);
  EXPECT_EQ(huge->isPaused(), 0);
}

// Both animations are created paused, so they move only after a test starts them.
class SpriteFrameAnimationCollectionTest : public ::testing::Test {
 protected:
  TSpriteFrameAnimationCollectionPtr collection =
      std::make_shared<TSpriteFrameAnimationCollection>();
  TSpriteFrameAnimationPtr walk = TSpriteFrameAnimation::CreateSimple("Walk", 3, 100, -1, 1, 0);
  TSpriteFrameAnimationPtr idle = TSpriteFrameAnimation::CreateSimple("idle", 2, 100, -1, 1, 0);
};

TEST_F(SpriteFrameAnimationCollectionTest, LastSetBecomesCurrentUnlessADefaultExists) {
  // An empty name files the animation under its own name in lower case, so "Walk" is found under
  // "walk".
  collection->Set(walk, "");
  collection->Set(idle, "");
  EXPECT_EQ(collection->getCurrentAnimationName(), "idle");
  EXPECT_EQ(collection->GetCurrent(), idle);

  auto withDefault = std::make_shared<TSpriteFrameAnimationCollection>();
  auto stand = TSpriteFrameAnimation::CreateSimple("stand", 1, 100, -1, 0, 0);
  withDefault->Set(stand, "Default");
  withDefault->Set(walk, "");
  // With a "default" entry the current name stays empty, and GetCurrent falls back to that entry.
  // Unknown names do the same; without a default they give null.
  EXPECT_EQ(withDefault->getCurrentAnimationName(), "");
  EXPECT_EQ(withDefault->GetCurrent(), stand);
  EXPECT_EQ(withDefault->Get("unknown"), stand);
  EXPECT_EQ(collection->Get("unknown"), nullptr);
}

TEST_F(SpriteFrameAnimationCollectionTest, NamesMatchInAnyCase) {
  collection->Set(walk, "");
  // A given name replaces the animation's own as the key.
  collection->Set(idle, "IdleTwo");
  EXPECT_EQ(collection->animations.count("walk"), 1u);
  EXPECT_EQ(collection->Get("WALK"), walk);
  EXPECT_EQ(collection->Get("idletwo"), idle);
  collection->SetCurrent("wAlK", 0, 0);
  EXPECT_EQ(collection->getCurrentAnimationName(), "walk");
  EXPECT_EQ(collection->GetCurrent(), walk);
}

TEST_F(SpriteFrameAnimationCollectionTest, SetCurrentResetsOnlyOnChangeAndStartsOnRequest) {
  collection->Set(walk, "");
  collection->Set(idle, "");
  // The second argument starts the animation, the third sends it back to its first frame, but only
  // if the name differs from the current one.
  collection->SetCurrent("walk", 1, 1);
  EXPECT_EQ(walk->isPaused(), 0);
  collection->Update(0.15f);
  EXPECT_EQ(walk->GetCurrentFrame(), 1);

  collection->SetCurrent("walk", 1, 1);  // same name: keeps its place
  EXPECT_EQ(walk->GetCurrentFrame(), 1);
  collection->SetCurrent("idle", 0, 1);
  EXPECT_EQ(idle->isPaused(), 1);
  collection->SetCurrent("walk", 0, 1);  // changed: back to the start
  EXPECT_EQ(walk->GetCurrentFrame(), 0);
}

TEST_F(SpriteFrameAnimationCollectionTest, CopySharesTheAnimations) {
  collection->Set(walk, "");
  walk->Playback();
  auto copy = collection->Copy();
  EXPECT_EQ(copy->getCurrentAnimationName(), "walk");
  // Both collections hold the same animation objects, so updating the copy moves the original too.
  // Updating both in one frame would advance it twice.
  copy->Update(0.15f);
  EXPECT_EQ(collection->GetCurrent()->GetCurrentFrame(), 1);

  auto empty = std::make_shared<TSpriteFrameAnimationCollection>();
  empty->Update(0.15f);  // no current, no default: nothing happens
  EXPECT_EQ(empty->GetCurrent(), nullptr);
}

TEST_F(SpriteFrameAnimationCollectionTest, InitFromDataAddsRecordsAndStartsTheNamedOne) {
  auto run = std::make_shared<TData>();
  run->AddString("name", "Run").AddString("frames", "0::1").AddString("framesTime", "0.1");
  run->AddNumber("paused", 1).AddNumber("currentFrame", 1);
  auto jump = std::make_shared<TData>();
  jump->AddString("name", "jump").AddString("frames", "3::4");
  // The null entry and the text are skipped, so four entries give two animations.
  auto list = std::make_shared<TObjectArray>(
      std::vector<TObjectPtr>{run, nullptr, BoxString("not a record"), jump});
  auto data = std::make_shared<TData>();
  data->Add("animations", list).AddString("currentAnimationName", "RUN");

  collection->InitFromData(data);
  EXPECT_EQ(collection->animations.size(), 2u);
  EXPECT_EQ(collection->getCurrentAnimationName(), "run");
  const auto current = collection->GetCurrent();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->name, "Run");
  EXPECT_EQ(current->GetCurrentFrame(), 0);  // reset when it became current
  // The record says paused, but being named as current starts it, and its stored frame 1 is
  // replaced by frame 0.
  EXPECT_EQ(current->isPaused(), 0);
  EXPECT_EQ(collection->Get("jump")->frames, (std::vector<int32_t>{3, 4}));
}

}  // namespace
