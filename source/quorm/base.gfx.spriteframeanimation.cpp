#include "quorm/base.gfx.spriteframeanimation.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "platform/platform.numeric.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.deltatimer.h"

QUORM_REGISTER_CLASS(TSpriteFrameAnimation)
QUORM_REGISTER_CLASS(TSpriteFrameAnimationCollection)

namespace {

// The 32-bit float nearest to the seconds: 20 ms gives exactly 0.02f.
float MilliSecsToSeconds(int32_t ms) {
  return static_cast<float>(ms * 0.001);
}

// "a::b" gives "a" and "b"; an empty text gives one empty part.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find("::", start);
    if (pos == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, pos - start));
    start = pos + 2;
  }
}

TSpriteFrameAnimationPtr NewAnimation(const std::string& name, int32_t repeatTimes, int32_t paused,
                                      int32_t randomness) {
  auto animation = std::make_shared<TSpriteFrameAnimation>();
  animation->name = name;
  animation->repeatTimes = repeatTimes;
  animation->paused = paused;
  animation->randomness = MilliSecsToSeconds(randomness);
  return animation;
}

}  // namespace

TSpriteFrameAnimationPtr TSpriteFrameAnimation::Create(
    const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& frames,
    int32_t repeatTimes, int32_t paused, int32_t randomness) {
  auto animation = NewAnimation(name, repeatTimes, paused, randomness);
  for (const auto& [frame, ms] : frames) {
    animation->frames.push_back(frame);
    animation->framesTime.push_back(MilliSecsToSeconds(ms));
  }
  return animation;
}

TSpriteFrameAnimationPtr TSpriteFrameAnimation::CreateWithSpriteNames(
    const std::string& name, const std::vector<std::string>& spriteNames,
    const std::vector<int32_t>& framesTime, int32_t repeatTimes, int32_t paused,
    int32_t randomness) {
  auto animation = NewAnimation(name, repeatTimes, paused, randomness);
  for (std::size_t i = 0; i < framesTime.size(); ++i) {
    animation->frames.push_back(0);
    animation->framesTime.push_back(MilliSecsToSeconds(framesTime[i]));
    // Fewer names than times is outside the contract; such frames get an empty name.
    animation->spriteNames.push_back(i < spriteNames.size() ? spriteNames[i] : std::string());
  }
  return animation;
}

TSpriteFrameAnimationPtr TSpriteFrameAnimation::CreateSimple(const std::string& name,
                                                             int32_t frameAmount, int32_t frameTime,
                                                             int32_t repeatTimes, int32_t paused,
                                                             int32_t randomness) {
  auto animation = NewAnimation(name, repeatTimes, paused, randomness);
  for (int32_t i = 0; i < frameAmount; ++i) {
    animation->frames.push_back(i);
    animation->framesTime.push_back(MilliSecsToSeconds(frameTime));
  }
  return animation;
}

TSpriteFrameAnimationPtr TSpriteFrameAnimation::CreateSimpleWithSpriteNames(
    const std::string& name, const std::vector<std::string>& spriteNames, int32_t frameTime,
    int32_t repeatTimes, int32_t paused, int32_t randomness) {
  const std::vector<int32_t> times(spriteNames.size(), frameTime);
  return CreateWithSpriteNames(name, spriteNames, times, repeatTimes, paused, randomness);
}

TSpriteFrameAnimationPtr TSpriteFrameAnimation::InitFromData(const TDataPtr& data) {
  if (data) {
    name = data->GetString("name", "");
    repeatTimes = data->GetInt("repeatTimes", -1);
    currentImageFrame = data->GetInt("currentImageFrame", 0);
    currentFrame = data->GetInt("currentFrame", 0);
    currentSpriteName = data->GetString("currentSpriteName", "");
    paused = data->GetInt("paused", 0);
    frameTimer = data->GetFloat("frameTimer", 0.0f);
    randomness = data->GetFloat("randomness", 0.0f);
    for (const std::string& part : SplitList(data->GetString("frames", ""))) {
      frames.push_back(ParseInt(part));
    }
    for (std::string& part : SplitList(data->GetString("spriteNames", ""))) {
      spriteNames.push_back(std::move(part));
    }
    for (const std::string& part : SplitList(data->GetString("framesTime", ""))) {
      framesTime.push_back(static_cast<float>(ParseDouble(part)));
    }
    // A configuration may give one time for all frames.
    if (!frames.empty() && !framesTime.empty()) {
      while (framesTime.size() < frames.size()) {
        framesTime.push_back(framesTime.back());
      }
    }
  }
  return SelfAs<TSpriteFrameAnimation>();
}

TSpriteFrameAnimationPtr TSpriteFrameAnimation::Copy() const {
  return std::make_shared<TSpriteFrameAnimation>(*this);
}

float TSpriteFrameAnimation::GetDeltaTime() {
  return GetDeltaTimer().GetDelta();
}

// Each pass of the loop ends the current frame: the time it overshot carries into the next
// frame, so a long delta skips frames. After the last frame the animation either starts over
// (counting down repeatTimes) or, with no repeats left, pauses on the last frame with a fresh
// timer. Frames whose time is 0 or less end at once; when a whole round of frames passes
// without any of them taking up time (all zero-length, or a debt so large that 32-bit floats
// no longer change it) the step stops there instead of looping forever.
int32_t TSpriteFrameAnimation::Update(float delta) {
  const int32_t count = GetFrameCount();
  if (paused || count <= 1) {
    return 0;
  }
  if (delta < 0.0f) {
    delta = GetDeltaTime();
  }
  if (frameTimer == 0.0f) {
    ResetFrameTimer();
  }
  frameTimer -= delta;
  int32_t stalled = 0;
  while (frameTimer <= 0.0f) {
    const float overshoot = frameTimer;
    const int32_t next = currentFrame < count ? currentFrame + 1 : count;
    SetCurrentFrame(next);
    if (next >= count) {
      if (repeatTimes == 0) {
        Pause();
        break;
      }
      SetCurrentFrame(0);
      if (repeatTimes > std::numeric_limits<int32_t>::min()) {
        --repeatTimes;
      }
    }
    frameTimer += overshoot;
    if (frameTimer > overshoot) {
      stalled = 0;
    } else if (++stalled >= count) {
      break;
    }
  }
  return 0;
}

void TSpriteFrameAnimation::Reset() {
  SetCurrentFrame(0);
}

void TSpriteFrameAnimation::ResetFrameTimer() {
  // 32-bit products, so that 20 ms of randomness gives a range of exactly -20 .. 20.
  const int32_t low = SaturateToInt(-1000.0f * randomness);
  const int32_t high = SaturateToInt(1000.0f * randomness);
  const int32_t r = Rand(low, high);
  // A frame index from a configuration may lie outside the frames.
  const bool known =
      currentFrame >= 0 && static_cast<std::size_t>(currentFrame) < framesTime.size();
  const float base = known ? framesTime[static_cast<std::size_t>(currentFrame)] : 0.0f;
  frameTimer = base + 0.001f * static_cast<float>(r);
}

int32_t TSpriteFrameAnimation::GetFrameCount() const {
  return static_cast<int32_t>(frames.size());
}

int32_t TSpriteFrameAnimation::GetCurrentImageFrame() const {
  return currentImageFrame;
}

void TSpriteFrameAnimation::SetCurrentImageFrame(int32_t frame) {
  currentImageFrame = frame;
  ResetFrameTimer();
}

int32_t TSpriteFrameAnimation::GetCurrentFrame() const {
  return currentFrame;
}

void TSpriteFrameAnimation::SetCurrentFrame(int32_t index) {
  const int32_t count = GetFrameCount();
  if (count == 0) {
    currentFrame = 0;
    return;
  }
  currentFrame = std::clamp(index, 0, count - 1);
  const auto i = static_cast<std::size_t>(currentFrame);
  SetCurrentImageFrame(frames[i]);
  // Frames without a sprite name of their own keep the current one.
  if (i < spriteNames.size()) {
    SetCurrentSpriteName(spriteNames[i]);
  }
}

void TSpriteFrameAnimation::SetCurrentSpriteName(const std::string& spriteName) {
  currentSpriteName = spriteName;
  ResetFrameTimer();
}

std::string TSpriteFrameAnimation::GetCurrentSpriteName() const {
  return currentSpriteName;
}

int32_t TSpriteFrameAnimation::isPaused() const {
  return paused;
}

int32_t TSpriteFrameAnimation::isFinished() const {
  return paused && currentFrame >= GetFrameCount() - 1 ? 1 : 0;
}

void TSpriteFrameAnimation::Playback() {
  paused = 0;
}

void TSpriteFrameAnimation::Pause() {
  paused = 1;
}

TSpriteFrameAnimationCollectionPtr TSpriteFrameAnimationCollection::Copy() const {
  auto copy = std::make_shared<TSpriteFrameAnimationCollection>();
  copy->animations = animations;
  copy->currentAnimationName = currentAnimationName;
  return copy;
}

TSpriteFrameAnimationCollectionPtr TSpriteFrameAnimationCollection::InitFromData(
    const TDataPtr& data) {
  if (data) {
    if (const auto list = std::dynamic_pointer_cast<TObjectArray>(data->Get("animations"))) {
      for (const TObjectPtr& entry : list->items) {
        if (const auto record = std::dynamic_pointer_cast<TData>(entry)) {
          Set(std::make_shared<TSpriteFrameAnimation>()->InitFromData(record), "");
        }
      }
    }
    const std::string current = data->GetString("currentAnimationName", "");
    if (!current.empty()) {
      SetCurrent(current, 1, 1);
    }
  }
  return SelfAs<TSpriteFrameAnimationCollection>();
}

void TSpriteFrameAnimationCollection::Set(const TSpriteFrameAnimationPtr& animation,
                                          const std::string& name) {
  if (!animation) {
    return;
  }
  const std::string key = LowerCase(name.empty() ? animation->name : name);
  animations[key] = animation;
  if (animations.find("default") == animations.end()) {
    SetCurrent(key, 0, 1);
  }
}

void TSpriteFrameAnimationCollection::SetCurrent(const std::string& name, int32_t start,
                                                 int32_t reset) {
  std::string key = LowerCase(name);
  const bool changed = key != currentAnimationName;
  currentAnimationName = std::move(key);
  const TSpriteFrameAnimationPtr current = GetCurrent();
  if (!current) {
    return;
  }
  if (reset && changed) {
    current->Reset();
  }
  if (start) {
    current->Playback();
  }
}

// The current name is taken as stored, not lower-cased: a name put there directly in another
// case (as the sprite entity's RenderAnimationAt does) finds no animation and falls to "default".
TSpriteFrameAnimationPtr TSpriteFrameAnimationCollection::GetCurrent() const {
  return FindOrDefault(currentAnimationName);
}

TSpriteFrameAnimationPtr TSpriteFrameAnimationCollection::Get(const std::string& name) const {
  return FindOrDefault(LowerCase(name));
}

TSpriteFrameAnimationPtr TSpriteFrameAnimationCollection::FindOrDefault(
    const std::string& key) const {
  auto it = animations.find(key);
  if (it == animations.end()) {
    it = animations.find("default");
  }
  return it != animations.end() ? it->second : nullptr;
}

std::string TSpriteFrameAnimationCollection::getCurrentAnimationName() const {
  return currentAnimationName;
}

void TSpriteFrameAnimationCollection::Update(float delta) {
  if (const TSpriteFrameAnimationPtr current = GetCurrent()) {
    current->Update(delta);
  }
}
