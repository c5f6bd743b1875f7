#include "game.assets.h"

#include "quorm/base.sfx.soundmanager.h"
#include "quorm/base.util.graphicsmanager.h"
#include "quorm/base.util.vector.h"

QUORM_REGISTER_CLASS(TSimpleSoundSource)

std::shared_ptr<TSimpleSoundSource> TSimpleSoundSource::Create() {
  return std::make_shared<TSimpleSoundSource>();
}

TVec3DPtr TSimpleSoundSource::GetCenter() {
  auto graphics = GetGraphicsManager();
  auto center = std::make_shared<TVec3D>();
  center->Init(static_cast<float>(graphics->GetWidth() / 2),
               static_cast<float>(graphics->GetHeight() / 2), 0);
  return center;
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetChannelForSfx(const std::string& name) {
  return GetSfxChannelByName(name);
}

std::shared_ptr<TSfxSettings> TSimpleSoundSource::GetSfxSettings(const std::string&) {
  auto settings = TSfxSettings::Create();
  settings->defaultVolume = 1.5f;
  return settings;
}

void TSimpleSoundSource::PlaySfxOrPlaylist(const std::string& name,
                                           const std::shared_ptr<TSfxSettings>& settings,
                                           bool fromPlaylist) {
  GetSoundManager()->RegisterSoundSource(SelfAs<TSoundSourceElement>());
  if (SfxChannels.find(name) == SfxChannels.end()) {
    SfxChannels[name] = TSfxChannel::Create();
  }
  auto channel = GetChannelForSfx(name);
  if (!channel) {
    return;
  }
  const auto used = settings ? settings : GetSfxSettings(name);
  if (fromPlaylist) {
    channel->PlayRandomSfx(name, used);
  } else {
    channel->PlaySfx(name, used);
  }
}

void TSimpleSoundSource::Stop(const std::string& name) {
  if (auto channel = GetSfxChannelByName(name)) {
    channel->Stop();
  }
}

std::shared_ptr<TSfxChannel> TSimpleSoundSource::GetSfxChannelByName(const std::string& name) {
  auto it = SfxChannels.find(name);
  return it == SfxChannels.end() ? nullptr : it->second;
}
