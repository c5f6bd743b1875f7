#pragma once
// Frame animations: a sequence of frames, each an image frame number of one sprite or the name
// of a separate sprite, shown for its own time. An animation counts its repeats, pauses itself
// after its last run and can vary each frame's time at random (drawn from the platform's
// integer generator). It does not draw: its owner asks for the current image frame or sprite
// name. A collection keeps the named animations of one character or object, one of them
// current. Both are owned by std::shared_ptr; a copied collection shares its animations.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.object.h"
#include "quorm/base.util.data.h"

class TSpriteFrameAnimation;
class TSpriteFrameAnimationCollection;
using TSpriteFrameAnimationPtr = std::shared_ptr<TSpriteFrameAnimation>;
using TSpriteFrameAnimationCollectionPtr = std::shared_ptr<TSpriteFrameAnimationCollection>;

class TSpriteFrameAnimation : public TObject {
  QUORM_CLASS(TSpriteFrameAnimation, TObject)
 public:
  std::string name;
  int32_t repeatTimes = 0;  // further runs after the current one; negative: forever
  int32_t currentImageFrame = 0;
  std::string currentSpriteName;
  int32_t currentFrame = 0;              // index into the three arrays
  std::vector<int32_t> frames;           // image frame per frame; its length is the frame count
  std::vector<std::string> spriteNames;  // sprite name per frame, empty when built from numbers
  std::vector<float> framesTime;         // seconds per frame
  int32_t paused = 0;
  float frameTimer = 0.0f;  // seconds left of the current frame; exactly 0: not started
  float randomness = 0.0f;  // largest random change of a frame's time, in seconds

  // Builders; times and randomness in milliseconds. The new animation is not started yet.
  // `frames` holds [image frame, milliseconds] pairs.
  static TSpriteFrameAnimationPtr Create(const std::string& name,
                                         const std::vector<std::pair<int32_t, int32_t>>& frames,
                                         int32_t repeatTimes, int32_t paused, int32_t randomness);
  // One frame per entry of `framesTime`, each with its sprite name and image frame 0.
  static TSpriteFrameAnimationPtr CreateWithSpriteNames(const std::string& name,
                                                        const std::vector<std::string>& spriteNames,
                                                        const std::vector<int32_t>& framesTime,
                                                        int32_t repeatTimes, int32_t paused,
                                                        int32_t randomness);
  // Image frames 0 to frameAmount - 1, each shown frameTime.
  static TSpriteFrameAnimationPtr CreateSimple(const std::string& name, int32_t frameAmount,
                                               int32_t frameTime, int32_t repeatTimes,
                                               int32_t paused, int32_t randomness);
  static TSpriteFrameAnimationPtr CreateSimpleWithSpriteNames(
      const std::string& name, const std::vector<std::string>& spriteNames, int32_t frameTime,
      int32_t repeatTimes, int32_t paused, int32_t randomness);

  // Reads the fields from a record; times and randomness there are in seconds and the lists
  // are joined by "::". A null record changes nothing.
  virtual TSpriteFrameAnimationPtr InitFromData(const TDataPtr& data);
  virtual TSpriteFrameAnimationPtr Copy() const;
  // The main loop's fixed step in seconds.
  static float GetDeltaTime();
  // Advances by delta seconds (negative: the fixed step); returns 0.
  virtual int32_t Update(float delta);
  virtual void Reset();
  // Starts the current frame's time, varied by a whole number of milliseconds up to randomness.
  virtual void ResetFrameTimer();
  virtual int32_t GetFrameCount() const;
  virtual int32_t GetCurrentImageFrame() const;
  virtual void SetCurrentImageFrame(int32_t frame);
  virtual int32_t GetCurrentFrame() const;
  // Clamped to the frames; takes that frame's image frame and sprite name (each restarts the
  // frame's time).
  virtual void SetCurrentFrame(int32_t index);
  virtual void SetCurrentSpriteName(const std::string& spriteName);
  virtual std::string GetCurrentSpriteName() const;
  virtual int32_t isPaused() const;
  // Paused on the last frame.
  virtual int32_t isFinished() const;
  virtual void Playback();
  virtual void Pause();
};

class TSpriteFrameAnimationCollection : public TObject {
  QUORM_CLASS(TSpriteFrameAnimationCollection, TObject)
 public:
  // Animations by lower-cased name.
  std::map<std::string, TSpriteFrameAnimationPtr> animations;
  std::string currentAnimationName;  // always lower-cased

  // A new collection sharing the animation objects, with the same current name.
  virtual TSpriteFrameAnimationCollectionPtr Copy() const;
  // Adds every record of the TObjectArray under "animations", then makes "currentAnimationName"
  // current, reset and running. A null record changes nothing.
  virtual TSpriteFrameAnimationCollectionPtr InitFromData(const TDataPtr& data);
  // Stores under the name (empty: the animation's own). Unless a "default" animation exists, the
  // animation just set becomes current. A null animation is ignored.
  virtual void Set(const TSpriteFrameAnimationPtr& animation, const std::string& name);
  // Resets the animation when `reset` is set and the name changes; starts it when `start` is set.
  virtual void SetCurrent(const std::string& name, int32_t start, int32_t reset);
  // The current animation, else "default", else null.
  virtual TSpriteFrameAnimationPtr GetCurrent() const;
  // The named animation, else "default", else null.
  virtual TSpriteFrameAnimationPtr Get(const std::string& name) const;
  virtual std::string getCurrentAnimationName() const;
  virtual void Update(float delta);

 private:
  // The animation under exactly this key, else "default", else null.
  TSpriteFrameAnimationPtr FindOrDefault(const std::string& key) const;
};
