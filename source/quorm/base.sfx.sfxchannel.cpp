/*
 * Plays single effects or playlist picks on platform channels and fits volume, pan and depth to
 * where a source lies relative to a receiver. A play call on a source goes through its hearable
 * and OnPlaySfx checks, registers the source with the sound manager and looks up a channel; the
 * channel then sets its levels before the manager starts the sound. Later Update calls on the
 * source adjust the channels that still play, or mute them while the source can't be heard.
 * Channels refer to source and receiver weakly, so they keep neither alive.
 */
#include "quorm/base.sfx.sfxchannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/platform.numeric.h"
#include "quorm/base.sfx.soundmanager.h"

QUORM_REGISTER_CLASS(TSfxChannel)
QUORM_REGISTER_CLASS(TDynamicSfxChannel)
QUORM_REGISTER_CLASS(TSoundSourceElement)

namespace {

// For the non-negative ratios passed in here the result runs from 0 to 90; an infinite ratio gives
// exactly 90.
double AtanDegrees(double value) {
  return std::atan(value) * 180.0 / std::numbers::pi;
}

}  // namespace

// --- plain channels ----------------------------------------------------------------------------

std::shared_ptr<TSfxChannel> TSfxChannel::Create() {
  return std::make_shared<TSfxChannel>();
}

TChannelPtr TSfxChannel::GetChannel() {
  // Allocation waits for the first caller that needs a channel. IsActive, Stop and Mute test
  // _Channel directly, so asking about an unused channel doesn't allocate one.
  if (!_Channel) {
    _Channel = AllocChannel();
  }
  return _Channel;
}

void TSfxChannel::PlaySfx(const std::string& name, const std::shared_ptr<TSfxSettings>& settings) {
  auto manager = GetSoundManager();
  if (manager->HasMutedSfx()) {
    return;
  }
  // Settings must be stored before AdjustSettings, which reads them through SettingsInUse. The
  // levels are set before the start so that the effect doesn't begin at those of the previous one.
  CurrentSfx = name;
  CurrentSettings = settings;
  AdjustSettings(false);
  manager->PlaySfx(manager->GetSfx(name, ""), GetChannel());
}

void TSfxChannel::PlayRandomSfx(const std::string& playlist,
                                const std::shared_ptr<TSfxSettings>& settings) {
  auto manager = GetSoundManager();
  if (manager->HasMutedSfx()) {
    return;
  }
  // This keeps the playlist's name, not that of the effect picked from it.
  CurrentSfx = playlist;
  CurrentSettings = settings;
  AdjustSettings(false);
  manager->PlaySfx(manager->GetSfx("", playlist), GetChannel());
}

bool TSfxChannel::IsActive() {
  return _Channel && _Channel->Playing();
}

void TSfxChannel::Stop() {
  if (_Channel) {
    _Channel->Stop();
  }
}

void TSfxChannel::Mute(bool flag) {
  if (!_Channel) {
    return;
  }
  if (flag) {
    // With MuteAfterCurrentSfx set, a playing effect keeps its level, or goes on following
    // positions on a dynamic channel. Silence comes with the first Mute(true) after it has ended.
    if (MuteAfterCurrentSfx != 0 && _Channel->Playing()) {
      AdjustSettings(true);
    } else {
      _Channel->SetVolume(0);
    }
  } else {
    _Channel->SetVolume(GetSoundManager()->sfxVolume);
  }
}

void TSfxChannel::AdjustSettings(bool isUpdate) {
  if (isUpdate) {
    return;
  }
  // With sfxVolume 0.8 and a settings volume of 0.5 the channel gets 0.8 x 0.75 x 0.5 = 0.3.
  GetChannel()->SetVolume(GetSoundManager()->sfxVolume * 0.75f * SettingsInUse()->GetVolume());
}

std::shared_ptr<TSfxSettings> TSfxChannel::SettingsInUse() {
  // The defaults are created anew on each call and not stored, so CurrentSettings stays null.
  return CurrentSettings ? CurrentSettings : TSfxSettings::Create();
}

// --- positional channels -----------------------------------------------------------------------

std::shared_ptr<TDynamicSfxChannel> TDynamicSfxChannel::CreateDynamicSfxChannel(
    const std::shared_ptr<TSoundSourceElement>& source) {
  auto channel = std::make_shared<TDynamicSfxChannel>();
  // Held weakly because the source's SfxChannels owns the channel; a strong pointer would form a
  // cycle and neither would be freed.
  channel->Source = source;
  return channel;
}

void TDynamicSfxChannel::SetReceiver(const std::shared_ptr<TSoundSourcePosition>& position) {
  Receiver = position;
}

// Pan and depth come from the direction of the source seen from the receiver. On the screen
// plane (source z = 0) only the horizontal offset counts: 170 units give full pan. Off the plane
// the pan shrinks as the source lies further in front or behind (the angle between the depth
// offset and the horizontal one), and the depth grows as the source lies straight ahead or
// behind rather than beside. Where the two positions coincide the direction is undefined: pan
// and depth are 0 then.
void TDynamicSfxChannel::AdjustSettings(bool /*isUpdate*/) {
  // The locked pointers keep both objects alive for this call. If either is gone or has no centre,
  // only the volume is set and pan and depth stay as they were.
  const std::shared_ptr<TSoundSourceElement> source = Source.lock();
  const std::shared_ptr<TSoundSourcePosition> receiver = Receiver.lock();
  const TVec3DPtr s = source ? source->GetCenter() : nullptr;
  const TVec3DPtr r = receiver ? receiver->GetCenter() : nullptr;
  if (!s || !r) {
    TSfxChannel::AdjustSettings(false);
    return;
  }
  const TChannelPtr channel = GetChannel();
  const std::shared_ptr<TSfxSettings> settings = SettingsInUse();

  // A forced volume is used as it is, without scaling by sfxVolume.
  if (settings->forceVolume != 0) {
    channel->SetVolume(settings->defaultVolume);
  } else {
    channel->SetVolume(GetSoundManager()->sfxVolume *
                       settings->GetVolumeByDistance(source, receiver));
  }

  if (s->z == 0) {
    // A source 85 units to the right of the receiver gives 85 / 170 = 0.5; beyond 170 units the
    // clamp holds the pan at 1 or -1.
    const double pan = settings->forcePan != 0 ? settings->defaultPan
                                               : std::clamp((s->x - r->x) / 170.0, -1.0, 1.0);
    channel->SetPan(static_cast<float>(pan));
    channel->SetDepth(0);
    return;
  }

  const double zd = std::abs(static_cast<double>(s->z) - r->z);
  const double xd = std::abs(static_cast<double>(s->x) - r->x);
  if (settings->forcePan != 0) {
    // Handled apart because zd / xd would be 0 / 0, not a number, when both offsets are 0.
    channel->SetPan(settings->defaultPan);
  } else if (xd == 0) {
    channel->SetPan(0);
  } else {
    // With xd = 85 and zd = 85 the angle is 45 degrees, so (90 - 45) / 90 x 0.5 = 0.25, negated
    // for a source on the left.
    const double amount = ((90 - AtanDegrees(zd / xd)) / 90) * std::clamp(xd / 170.0, 0.0, 1.0);
    channel->SetPan(static_cast<float>(s->x < r->x ? -amount : amount));
  }

  if (settings->forceDepth != 0) {
    channel->SetDepth(settings->defaultDepth);
  } else {
    const double p = std::hypot(static_cast<double>(s->x) - r->x, static_cast<double>(s->y) - r->y);
    if (p == 0 && zd == 0) {
      channel->SetDepth(0);
    } else {
      // Only 0 / 0 had to be excluded: with zd = 0 and p above 0 the ratio is infinite, the angle
      // 90 and the depth 0. Equal p and zd give 0.5, and p = 0 gives the full 1.
      const double amount = (90 - AtanDegrees(p / zd)) / 90;
      channel->SetDepth(static_cast<float>(s->z < 0 ? -amount : amount));
    }
  }
}

// --- sources -----------------------------------------------------------------------------------

std::string TSoundSourceElement::GetGUID() {
  return GUID.empty() ? TSoundSourcePosition::GetGUID() : GUID;
}

void TSoundSourceElement::SetGUID(const std::string& guid) {
  GUID = guid;
}

std::shared_ptr<TSoundSourcePosition> TSoundSourceElement::GetReceiver() {
  return GetSoundManager()->GetDefaultReceiver();
}

void TSoundSourceElement::PlayRandomSfx(const std::string& playlist,
                                        const std::shared_ptr<TSfxSettings>& settings) {
  PlaySfxOrPlaylist(playlist, settings, true);
}

void TSoundSourceElement::PlaySfx(const std::string& name,
                                  const std::shared_ptr<TSfxSettings>& settings) {
  PlaySfxOrPlaylist(name, settings, false);
}

void TSoundSourceElement::PlaySfxOrPlaylist(const std::string& name,
                                            const std::shared_ptr<TSfxSettings>& settings,
                                            bool fromPlaylist) {
  // OnPlaySfx isn't asked when the source can't be heard, and a refusal by either leaves the
  // source unregistered.
  if (!GetIsHearable() || !OnPlaySfx(name)) {
    return;
  }
  auto manager = GetSoundManager();
  manager->RegisterSoundSource(SelfAs<TSoundSourceElement>());
  const std::shared_ptr<TSfxChannel> channel = GetChannelForSfx(name);
  if (!channel) {
    return;
  }
  // If GetSfxSettings also yields null, the channel falls back to default settings.
  const std::shared_ptr<TSfxSettings> used = settings ? settings : GetSfxSettings(name);
  // The receiver has to be set before the start, whose AdjustSettings already uses it. Setting it
  // on each play also picks up a changed default receiver.
  if (auto dynamic = std::dynamic_pointer_cast<TDynamicSfxChannel>(channel)) {
    dynamic->SetReceiver(manager->GetDefaultReceiver());
  }
  if (fromPlaylist) {
    channel->PlayRandomSfx(name, used);
  } else {
    channel->PlaySfx(name, used);
  }
}

void TSoundSourceElement::PlayOrContinueRandomSfx(const std::string& playlist,
                                                  const std::shared_ptr<TSfxSettings>& settings) {
  PlayOrContinueSfxOrPlaylist(playlist, settings, true);
}

void TSoundSourceElement::PlayOrContinueSfx(const std::string& name,
                                            const std::shared_ptr<TSfxSettings>& settings) {
  PlayOrContinueSfxOrPlaylist(name, settings, false);
}

void TSoundSourceElement::PlayOrContinueSfxOrPlaylist(const std::string& name,
                                                      const std::shared_ptr<TSfxSettings>& settings,
                                                      bool fromPlaylist) {
  const std::shared_ptr<TSfxChannel> channel = GetChannelForSfx(name);
  // The test is on the channel, not the name: another effect playing on the same channel also
  // holds this one back.
  if (channel && !channel->IsActive()) {
    PlaySfxOrPlaylist(name, settings, fromPlaylist);
  }
}

void TSoundSourceElement::Stop(const std::string& name) {
  if (const std::shared_ptr<TSfxChannel> channel = GetChannelForSfx(name)) {
    channel->Stop();
  }
}

void TSoundSourceElement::Mute(bool flag) {
  for (const auto& [name, channel] : SfxChannels) {
    channel->Mute(flag);
  }
}

void TSoundSourceElement::Update() {
  if (GetIsHearable()) {
    for (const auto& [name, channel] : SfxChannels) {
      // Idle channels are skipped, since adjusting one would allocate its platform channel through
      // GetChannel.
      if (channel->IsActive()) {
        channel->AdjustSettings(true);
      }
    }
  } else {
    for (const auto& [name, channel] : SfxChannels) {
      // Repeating this on each update lets a channel with MuteAfterCurrentSfx finish its effect
      // first and fall silent on a later pass.
      channel->Mute(true);
    }
  }
}

std::shared_ptr<TDynamicSfxChannel> TSoundSourceElement::AddDynamicSfxChannel(
    const std::string& name, int32_t muteAfterCurrentSfx) {
  auto channel = TDynamicSfxChannel::CreateDynamicSfxChannel(SelfAs<TSoundSourceElement>());
  channel->MuteAfterCurrentSfx = muteAfterCurrentSfx;
  SfxChannels[name] = channel;
  return channel;
}

std::shared_ptr<TSfxChannel> TSoundSourceElement::GetSfxChannelByName(const std::string& name) {
  // A lookup with operator[] would insert a null channel for an unknown name, which Mute and
  // Update would then dereference.
  auto it = SfxChannels.find(name);
  return it == SfxChannels.end() ? nullptr : it->second;
}
