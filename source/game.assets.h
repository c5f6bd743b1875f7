#pragma once
// The game's sound source: effect channels made on demand, heard everywhere.

#include <map>
#include <memory>
#include <string>

#include "quorm/base.sfx.sfxchannel.h"

// A sound source in the middle of the screen whose channels come into being on the first play of
// an effect. Its channel map is its own; the base class's map of the same name stays empty, so
// the inherited continue-operations, Mute, Update and AddDynamicSfxChannel do not reach these
// channels.
class TSimpleSoundSource : public TSoundSourceElement {
  QUORM_CLASS(TSimpleSoundSource, TSoundSourceElement)
 public:
  // Effect name -> channel, exact names.
  std::map<std::string, std::shared_ptr<TSfxChannel>> SfxChannels;

  static std::shared_ptr<TSimpleSoundSource> Create();

  // Half the designed screen size, so the source is heard at the centre.
  TVec3DPtr GetCenter() override;
  bool IsMovable() override { return false; }
  std::string GetClassIdentifier() override { return "SimpleSfx"; }
  bool GetIsHearable() override { return true; }
  std::shared_ptr<TSfxChannel> GetChannelForSfx(const std::string& name) override;
  // Fresh settings a little louder than the default.
  std::shared_ptr<TSfxSettings> GetSfxSettings(const std::string& name) override;
  bool OnPlaySfx(const std::string&) override { return true; }
  // Plays on the effect's own channel, making it on the first play; no hearing test.
  void PlaySfxOrPlaylist(const std::string& name, const std::shared_ptr<TSfxSettings>& settings,
                         bool fromPlaylist) override;
  void Stop(const std::string& name) override;
  std::shared_ptr<TSfxChannel> GetSfxChannelByName(const std::string& name) override;
};
