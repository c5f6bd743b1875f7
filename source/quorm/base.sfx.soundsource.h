#pragma once
// What sound sources and the sound manager share: the settings of an effect, the position of a
// source or listener, and the face a registered source shows the manager. Positions are TVec3D in
// the application's coordinates; z = 0 is the plane of the screen. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.object.h"
#include "quorm/base.util.vector.h"

class TSoundSourcePosition;

// Volume and distance settings of an effect.
class TSfxSettings : public TObject {
  QUORM_CLASS(TSfxSettings, TObject)
 public:
  // Non-zero: use the default value instead of the computed one.
  float forceVolume = 0;
  float forcePan = 0;
  float forceDepth = 0;
  float defaultVolume = 1.0f;
  float defaultPan = 0;
  float defaultDepth = 0;
  // Distances below it count as nearby; -1 = no nearby range.
  int32_t nearbyDistanceRange = -1;
  // Beyond it the volume is minVolume.
  int32_t maxDistanceRange = 1000;
  float nearbyRangeVolume = 1.0f;
  // Volume at distance 0 of the middle range.
  float midRangeVolume = 0.8f;
  float minVolume = 0;

  static std::shared_ptr<TSfxSettings> Create();
  virtual float GetVolume();
  // Falls from midRangeVolume at distance 0 to 0 at maxDistanceRange (squared); minVolume when
  // either position is missing.
  virtual float GetVolumeByDistance(const std::shared_ptr<TSoundSourcePosition>& source,
                                    const std::shared_ptr<TSoundSourcePosition>& receiver);
};

// Something with a position that can be heard or can hear. Every new object takes the next
// number of a class-wide counter as its ID (the first gets 1); IDs are never reused.
class TSoundSourcePosition : public TObject {
  QUORM_CLASS(TSoundSourcePosition, TObject)
 public:
  int32_t ID;

  TSoundSourcePosition();
  virtual TVec3DPtr GetCenter() = 0;
  virtual bool IsMovable() = 0;
  // A short type name for GUIDs.
  virtual std::string GetClassIdentifier() = 0;
  // Class identifier, "-" and ID, as in "SimpleSfx-3".
  virtual std::string GetGUID();

  // Starts the counter again (for tests).
  static void ResetIDsForTests();

 protected:
  static int32_t _lastID;
};

// A sound source as the sound manager sees it: filed under its GUID, brought up to date once per
// update step and muted with all effects. TSoundSourceElement is the implementation; sources play
// through the manager, so the manager knows them only by this face.
class TManagedSoundSource {
 public:
  virtual ~TManagedSoundSource() = default;
  virtual std::string GetGUID() = 0;
  virtual void Update() = 0;
  virtual void Mute(bool flag) = 0;
};
