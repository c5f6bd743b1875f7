/*
 * Computes how loud an effect is for a listener from the distance between two positions, and gives
 * position objects numbered GUIDs. GetVolumeByDistance deals with missing positions first, then
 * with the far and nearby limits, and only then applies the falling curve.
 */
#include "quorm/base.sfx.soundsource.h"

#include "platform/platform.numeric.h"

QUORM_REGISTER_CLASS(TSfxSettings)
QUORM_REGISTER_CLASS(TSoundSourcePosition)

int32_t TSoundSourcePosition::_lastID = 0;

// --- settings ----------------------------------------------------------------------------------

std::shared_ptr<TSfxSettings> TSfxSettings::Create() {
  return std::make_shared<TSfxSettings>();
}

float TSfxSettings::GetVolume() {
  return defaultVolume;
}

float TSfxSettings::GetVolumeByDistance(const std::shared_ptr<TSoundSourcePosition>& source,
                                        const std::shared_ptr<TSoundSourcePosition>& receiver) {
  if (!source || !receiver) {
    return minVolume;
  }
  const TVec3DPtr s = source->GetCenter();
  const TVec3DPtr r = receiver->GetCenter();
  if (!s || !r) {
    return minVolume;
  }
  const int32_t distance = SaturateToInt(s->DistanceTo(*r, true));
  if (distance > maxDistanceRange) {
    return minVolume;
  }
  if (distance < nearbyDistanceRange) {
    return nearbyRangeVolume;
  }
  // A range of 0 leaves only distance 0, which counts as the start of the middle range.
  const float part = maxDistanceRange == 0
                         ? 0.0f
                         : static_cast<float>(distance) / static_cast<float>(maxDistanceRange);
  // With the defaults, distance 500 gives part 0.5 and a volume of 0.8 * (1 - 0.25) = 0.6;
  // distance 1000 gives 0.
  return midRangeVolume * (1 - part * part);
}

// --- positions ---------------------------------------------------------------------------------

TSoundSourcePosition::TSoundSourcePosition() : ID(++_lastID) {}

std::string TSoundSourcePosition::GetGUID() {
  return GetClassIdentifier() + "-" + std::to_string(ID);
}

// Objects created after this can repeat the IDs of objects still alive.
void TSoundSourcePosition::ResetIDsForTests() {
  _lastID = 0;
}
