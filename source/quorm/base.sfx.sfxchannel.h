#pragma once
// Sound effects played by sound sources: effect channels (one effect at a time on their own
// platform channel) and the positioned sources that own them. The settings and positions they use
// are in base.sfx.soundsource.h. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.audio.h"
#include "platform/platform.object.h"
#include "quorm/base.sfx.soundsource.h"

class TSoundSourceElement;

// A channel of a sound source for one effect at a time. Its platform channel is allocated on
// first use and kept while the object lives.
class TSfxChannel : public TObject {
  QUORM_CLASS(TSfxChannel, TObject)
 public:
  // The effect or playlist name last played.
  std::string CurrentSfx;
  std::shared_ptr<TSfxSettings> CurrentSettings;
  // Muting lets the effect that plays finish audibly.
  int32_t MuteAfterCurrentSfx = 0;

  static std::shared_ptr<TSfxChannel> Create();
  virtual TChannelPtr GetChannel();
  // Nothing while the sound manager has muted effects.
  virtual void PlaySfx(const std::string& name, const std::shared_ptr<TSfxSettings>& settings);
  virtual void PlayRandomSfx(const std::string& playlist,
                             const std::shared_ptr<TSfxSettings>& settings);
  // A platform channel exists and plays.
  virtual bool IsActive();
  virtual void Stop();
  virtual void Mute(bool flag);
  // On a start (isUpdate false): volume = manager's sfxVolume x 0.75 x settings volume.
  virtual void AdjustSettings(bool isUpdate);

 protected:
  TChannelPtr _Channel;  // NOLINT(bugprone-reserved-identifier): the name callers know

  // The settings last used, or the defaults when none were given.
  std::shared_ptr<TSfxSettings> SettingsInUse();
};

// An effect channel that follows the positions of its source and of a receiver (the listener):
// volume by distance, pan and depth by direction, on every start and update.
class TDynamicSfxChannel : public TSfxChannel {
  QUORM_CLASS(TDynamicSfxChannel, TSfxChannel)
 public:
  // The owner (its SfxChannels holds this channel).
  std::weak_ptr<TSoundSourceElement> Source;
  std::weak_ptr<TSoundSourcePosition> Receiver;

  static std::shared_ptr<TDynamicSfxChannel> CreateDynamicSfxChannel(
      const std::shared_ptr<TSoundSourceElement>& source);
  virtual void SetReceiver(const std::shared_ptr<TSoundSourcePosition>& position);
  // Without a source or receiver there is no position to follow: the plain channel's volume.
  void AdjustSettings(bool isUpdate) override;
};

// A sound source with named effect channels. It registers itself with the sound manager when it
// first plays, so it must be owned by a std::shared_ptr; the manager then holds it too.
class TSoundSourceElement : public TSoundSourcePosition, public TManagedSoundSource {
  QUORM_CLASS(TSoundSourceElement, TSoundSourcePosition)
 public:
  std::string GUID;
  // Channel name -> channel, exact names.
  std::map<std::string, std::shared_ptr<TSfxChannel>> SfxChannels;

  // GUID when set, else the inherited form.
  std::string GetGUID() override;
  virtual bool GetIsHearable() = 0;
  // The channel that plays this effect, or null.
  virtual std::shared_ptr<TSfxChannel> GetChannelForSfx(const std::string& name) = 0;
  virtual std::shared_ptr<TSfxSettings> GetSfxSettings(const std::string& name) = 0;
  // Called before playing; false cancels the effect.
  virtual bool OnPlaySfx(const std::string& name) = 0;
  virtual void SetGUID(const std::string& guid);
  // The sound manager's default receiver.
  virtual std::shared_ptr<TSoundSourcePosition> GetReceiver();
  virtual void PlayRandomSfx(const std::string& playlist,
                             const std::shared_ptr<TSfxSettings>& settings);
  virtual void PlaySfx(const std::string& name, const std::shared_ptr<TSfxSettings>& settings);
  // Null settings: GetSfxSettings(name).
  virtual void PlaySfxOrPlaylist(const std::string& name,
                                 const std::shared_ptr<TSfxSettings>& settings, bool fromPlaylist);
  virtual void PlayOrContinueRandomSfx(const std::string& playlist,
                                       const std::shared_ptr<TSfxSettings>& settings);
  virtual void PlayOrContinueSfx(const std::string& name,
                                 const std::shared_ptr<TSfxSettings>& settings);
  // Plays only when the effect's channel is not playing already.
  virtual void PlayOrContinueSfxOrPlaylist(const std::string& name,
                                           const std::shared_ptr<TSfxSettings>& settings,
                                           bool fromPlaylist);
  virtual void Stop(const std::string& name);
  void Mute(bool flag) override;
  // Hearable: active channels follow their settings; else every channel is muted.
  void Update() override;
  // A new dynamic channel of this source, stored under the name (replacing one there).
  virtual std::shared_ptr<TDynamicSfxChannel> AddDynamicSfxChannel(const std::string& name,
                                                                   int32_t muteAfterCurrentSfx);
  virtual std::shared_ptr<TSfxChannel> GetSfxChannelByName(const std::string& name);
};
