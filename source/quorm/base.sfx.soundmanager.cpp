/*
 * Starts the audio engine, keeps effects and music titles by name and playlist, and cross-fades
 * music between two channels. AddSound fills the registry; PlayMusic and PlayMusicPlaylist pick a
 * title from it, start it at once when nothing is heard, and otherwise leave it in
 * nextMusicTitleStream. Update picks that title up, moves the fade one step per call and draws
 * from the current playlist when a title ends. An engine choice has to be stored before
 * GetInstance first creates the shared manager, since the engine starts then.
 */
#include "quorm/base.sfx.soundmanager.h"

#include <algorithm>
#include <stdexcept>

#include "platform/platform.build.h"
#include "platform/platform.file.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"

QUORM_REGISTER_CLASS(TQuormAudioStream)
QUORM_REGISTER_CLASS(TQuormAudioStreamOgg)
QUORM_REGISTER_CLASS(TSoundManager)

std::shared_ptr<TSoundManager> TSoundManager::instance;
std::string TSoundManager::audioEngine = "AUTOMATIC";
int32_t TSoundManager::audioEngineEnabled = 1;

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string TrimBlanks(const std::string& text) {
  // Only spaces are cut, so tabs stay. For " calm " first is 1 and the last non-blank is 4, which
  // leaves 4 - 1 + 1 = 4 characters.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// --- music streams -----------------------------------------------------------------------------

std::shared_ptr<TQuormAudioStream> TQuormAudioStream::Create(const std::string& url, int32_t loop) {
  auto stream = std::make_shared<TQuormAudioStream>();
  stream->loop = loop;
  // The placeholder keeps url from being empty, so the "no url" branch of GetChannel is for
  // streams whose url was not set through Create or CreateWithFile.
  stream->url = url.empty() ? "unknown" : url;
  return stream;
}

std::shared_ptr<TQuormAudioStream> TQuormAudioStream::Clone(int32_t /*n*/) {
  return Create(url, loop);
}

bool TQuormAudioStream::isValid() {
  return !url.empty() && FileType(url) == FILETYPE_FILE;
}

bool TQuormAudioStream::IsPlaying() {
  return playing != 0;
}

void TQuormAudioStream::SetPlaying(int32_t flag) {
  playing = flag;
}

void TQuormAudioStream::SetLoopedPlaytime(int32_t milliseconds) {
  playtime = milliseconds;
}

int32_t TQuormAudioStream::GetLoopedPlaytime() {
  return playtime;
}

// Milliseconds since GetChannel last succeeded; 0 before the first start, so that the time left
// then equals the full playtime.
int32_t TQuormAudioStream::GetLoopedTimePlayed() {
  if (lastChannelTime == 0) {
    return 0;
  }
  return static_cast<int32_t>(Time::MilliSecsLong() - lastChannelTime);
}

int32_t TQuormAudioStream::GetLoopedPlaytimeLeft() {
  return GetLoopedPlaytime() - GetLoopedTimePlayed();
}

// A title that cannot be played (no file name, a missing or broken file) is a recoverable
// problem: the manager skips it, the program goes on.
TChannelPtr TQuormAudioStream::GetChannel(float volume) {
  if (url.empty()) {
    TLogger::Log("TQuormAudioStream.GetChannel()", "no url to play", LOG_ERR);
    return nullptr;
  }
  TChannelPtr channel = CueMusic(url, loop != 0);
  if (!channel) {
    TLogger::Log("TQuormAudioStream.GetChannel()", "failed to CueMusic " + Quoted(ShownPath(url)),
                 LOG_ERR);
    return nullptr;
  }
  // Reached only with an open channel: a failed start leaves the old start time and playing flag
  // alone. The caller still has to call ResumeChannel.
  lastChannelTime = Time::MilliSecsLong();
  playing = 1;
  channel->SetVolume(volume);
  return channel;
}

std::shared_ptr<TQuormAudioStream> TQuormAudioStreamOgg::Clone(int32_t n) {
  return std::make_shared<TQuormAudioStreamOgg>()->CreateWithFile(url, loop, n);
}

std::shared_ptr<TQuormAudioStreamOgg> TQuormAudioStreamOgg::CreateWithFile(const std::string& url,
                                                                           int32_t loop,
                                                                           int32_t /*n*/) {
  this->loop = loop;
  this->url = url.empty() ? "unknown" : url;
  return SelfAs<TQuormAudioStreamOgg>();
}

// --- engine ------------------------------------------------------------------------------------

std::vector<std::string> AudioEngineTryList(const std::string& configured, bool windowsBuild) {
  if (configured == "NONE") {
    return {};
  }
  std::vector<std::string> list{configured};
  if (windowsBuild) {
    // Both Windows engines follow even when one of them was the configured engine, so that it
    // gets a second try after the driver's own choice.
    if (configured != "AUTOMATIC") {
      list.emplace_back("AUTOMATIC");
    }
    // "WINDOWS_DS" gives WINDOWS_DS, AUTOMATIC, WINDOWS_ASIO, WINDOWS_DS.
    list.emplace_back("WINDOWS_ASIO");
    list.emplace_back("WINDOWS_DS");
  } else {
    // The configured engine already heads the list and is not repeated: "LINUX_ALSA" gives
    // LINUX_ALSA, AUTOMATIC, LINUX_PULSE, LINUX_OSS.
    for (const char* engine : {"AUTOMATIC", "LINUX_PULSE", "LINUX_ALSA", "LINUX_OSS"}) {
      if (configured != engine) {
        list.emplace_back(engine);
      }
    }
  }
  return list;
}

// The comparison ignores case. A running engine is not touched; InitAudioEngine reads the stored
// name at the next start.
bool TSoundManager::SetAudioEngine(const std::string& name) {
  const std::string upper = UpperCase(name);
  if (upper == audioEngine) {
    return false;
  }
  static const char* const kKnown[] = {"NONE",        "LINUX_ALSA",   "LINUX_PULSE", "LINUX_OSS",
                                       "MACOSX_CORE", "WINDOWS_ASIO", "WINDOWS_DS"};
  const bool known = std::any_of(std::begin(kKnown), std::end(kKnown),
                                 [&upper](const char* engine) { return upper == engine; });
  audioEngine = known ? upper : "AUTOMATIC";
  return true;
}

// The engine name goes to the RtAudio driver before SetAudioDriver selects that driver, and the
// stream driver follows only when the selection succeeded. Returning false lets InitAudioEngine
// try the next engine.
bool TSoundManager::InitSpecificAudioEngine(const std::string& name) {
  TRtAudioDriver::Init(name);
  if (SetAudioDriver("RtAudio")) {
    SetAudioStreamDriver("RtAudio");
    return true;
  }
  const std::string which = name == audioEngine ? " (configured)" : "";
  TLogger::Log("SoundManager.SetAudioEngine()", "audio engine " + Quoted(name) + which + " failed.",
               LOG_ERR);
  return false;
}

bool TSoundManager::InitAudioEngine() {
  // The audio library's own messages (a machine without a sound card gets several) are for the
  // log, not the player's terminal.
  SetAudioMessageSink(
      [](const std::string& line) { TLogger::Log("SoundManager.AudioLibrary", line, LOG_DBG); });
  // Warnings are off while engines are tried, since failures on the way to a working one are
  // expected, and come back on once an engine starts.
  TRtAudioDriver::showWarnings(false);
  for (const std::string& engine : AudioEngineTryList(audioEngine, WindowsBuild())) {
    if (InitSpecificAudioEngine(engine)) {
      TRtAudioDriver::showWarnings(true);
      TLogger::Log("SoundManager.SetAudioEngine()",
                   "initialized with engine " + Quoted(engine) + ".", LOG_DBG);
      return true;
    }
    // A start that was given up ends the search: no other engine can start in this run.
    if (!AudioOutputUnavailable().empty()) {
      TLogger::Log("SoundManager.SetAudioEngine()", AudioOutputUnavailable(), LOG_ERR);
      break;
    }
  }
  TLogger::Log("SoundManager.SetAudioEngine()", "No working audio engine found. Disabling sound.",
               LOG_ERR);
  DisableAudioEngine();
  return false;
}

// The engine starts before any channel is allocated. Its result is not checked: without an engine
// the manager still serves registration and lookups, and the play methods return early on
// audioEngineEnabled.
std::shared_ptr<TSoundManager> TSoundManager::Create() {
  InitAudioEngine();
  auto manager = std::make_shared<TSoundManager>();
  manager->musicChannel1 = AllocChannel();
  manager->musicChannel2 = AllocChannel();
  manager->sfxChannel_Elevator = AllocChannel();
  manager->sfxChannel_Elevator2 = AllocChannel();
  manager->defaulTSfxDynamicSettings = TSfxSettings::Create();
  return manager;
}

std::shared_ptr<TSoundManager> TSoundManager::GetInstance() {
  if (!instance) {
    instance = Create();
  }
  return instance;
}

void TSoundManager::DisableAudioEngine() {
  audioEngineEnabled = 0;
}

// The next GetInstance builds a new manager and starts the engine again; shared pointers held
// elsewhere keep the old manager alive.
void TSoundManager::ResetForTests() {
  instance = nullptr;
  audioEngine = "AUTOMATIC";
  audioEngineEnabled = 1;
}

std::shared_ptr<TSoundManager> GetSoundManager() {
  return TSoundManager::GetInstance();
}

// --- registry and playlists --------------------------------------------------------------------

std::shared_ptr<TSoundSourcePosition> TSoundManager::GetDefaultReceiver() {
  return receiver;
}

void TSoundManager::SetDefaultReceiver(const std::shared_ptr<TSoundSourcePosition>& position) {
  receiver = position;
}

void TSoundManager::AddSound(const std::string& name, const TObjectPtr& sound,
                             const std::string& playlists) {
  if (!sound) {
    const std::string message = "sound object is null. Cannot add sound " + Quoted(name) + ".";
    TLogger::Log("TSoundManager.AddSound()", message, LOG_ERR);
    throw std::runtime_error("TSoundManager.AddSound: " + message);
  }
  // A name added twice leads to the newer sound here, while the playlists keep the older entry as
  // well.
  soundFiles[LowerCase(name)] = sound;
  size_t start = 0;
  // Runs at least once, so an empty list files the sound under the empty playlist name. For "calm,
  // menu" the comma at 4 gives "calm"; start becomes 5 and the rest, " menu", is trimmed to
  // "menu". With no comma left, comma - start is a huge length that substr cuts off at the end of
  // the text.
  for (;;) {
    const size_t comma = playlists.find(',', start);
    AddSoundToPlaylist(TrimBlanks(playlists.substr(start, comma - start)), name, sound);
    if (comma == std::string::npos) {
      break;
    }
    start = comma + 1;
  }
}

// The sound's type picks the key prefix, so an effect playlist and a music playlist may share a
// name without mixing. Adding the same sound twice gives it two entries in the draw. An object of
// neither type is filed under the bare name, its case unchanged.
void TSoundManager::AddSoundToPlaylist(const std::string& playlist, const std::string& name,
                                       const TObjectPtr& sound) {
  if (!sound) {
    const std::string message = "sound object is null. Cannot add sound " + Quoted(name) + ".";
    TLogger::Log("TSoundManager.AddSoundToPlaylist()", message, LOG_ERR);
    throw std::runtime_error("TSoundManager.AddSoundToPlaylist: " + message);
  }
  std::string key = playlist;
  if (dynamic_cast<TSound*>(sound.get()) != nullptr) {
    key = PREFIX_SFX + LowerCase(playlist);
  } else if (dynamic_cast<TQuormAudioStream*>(sound.get()) != nullptr) {
    key = PREFIX_MUSIC + LowerCase(playlist);
  }
  playlists[key].push_back(sound);
}

std::string TSoundManager::GetCurrentPlaylist() {
  return _currentPlaylistName;
}

void TSoundManager::SetCurrentPlaylist(const std::string& name) {
  _currentPlaylistName = name;
}

TSoundPtr TSoundManager::GetRandomSfxFromPlaylist(const std::string& playlist) {
  auto it = playlists.find(PREFIX_SFX + LowerCase(playlist));
  if (it == playlists.end()) {
    TLogger::Log("SoundManager.GetRandomSfxFromPlaylist()",
                 "Playlist " + Quoted(playlist) + " not found.", LOG_WRN);
    return nullptr;
  }
  const std::vector<TObjectPtr>& list = it->second;
  if (list.empty()) {
    TLogger::Log("SoundManager.GetRandomSfxFromPlaylist()",
                 "Playlist " + Quoted(playlist) + " is empty.", LOG_WRN);
    return nullptr;
  }
  // The empty check above keeps last at 0 or more, so the index stays inside the list.
  const auto last = static_cast<int32_t>(list.size()) - 1;
  return std::dynamic_pointer_cast<TSound>(list[static_cast<size_t>(Rand(0, last))]);
}

std::shared_ptr<TQuormAudioStream> TSoundManager::GetRandomMusicFromPlaylist(
    const std::string& playlist, const std::shared_ptr<TQuormAudioStream>& avoid) {
  auto it = playlists.find(PREFIX_MUSIC + LowerCase(playlist));
  if (it == playlists.end() || it->second.empty()) {
    return nullptr;
  }
  const std::vector<TObjectPtr>& list = it->second;
  const auto last = static_cast<int32_t>(list.size()) - 1;
  auto draw = [&] {
    return std::dynamic_pointer_cast<TQuormAudioStream>(list[static_cast<size_t>(Rand(0, last))]);
  };
  // A list that holds nothing but the stream to avoid would never give another: one draw then.
  const bool onlyAvoid =
      std::all_of(list.begin(), list.end(), [&avoid](const TObjectPtr& e) { return e == avoid; });
  if (!avoid || list.size() == 1 || onlyAvoid) {
    return draw();
  }
  std::shared_ptr<TQuormAudioStream> stream = draw();
  // This ends because at least one entry differs from avoid here. In a list of A, A and B with A
  // to avoid, each drawn A is thrown away until B comes up.
  while (stream == avoid) {
    stream = draw();
  }
  return stream;
}

void TSoundManager::RegisterSoundSource(const std::shared_ptr<TManagedSoundSource>& source) {
  if (!source) {
    return;
  }
  soundSources.try_emplace(source->GetGUID(), source);
}

std::shared_ptr<TManagedSoundSource> TSoundManager::GetSoundSource(const std::string& guid) {
  auto it = soundSources.find(guid);
  return it == soundSources.end() ? nullptr : it->second;
}

std::shared_ptr<TQuormAudioStream> TSoundManager::GetQuormAudioStream(const std::string& name,
                                                                      const std::string& playlist) {
  // A non-empty playlist wins and the name is then ignored. The title avoided is the one
  // nextMusicTitleStream holds at this moment; null there avoids nothing.
  if (!playlist.empty()) {
    return GetRandomMusicFromPlaylist(playlist, nextMusicTitleStream);
  }
  TLogger::Log("TSoundManager.GetQuormAudioStream()", "Play music: " + name, LOG_DBG);
  auto it = soundFiles.find(LowerCase(name));
  if (it == soundFiles.end()) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<TQuormAudioStream>(it->second);
}

bool TSoundManager::HasMusicStream(const std::string& name, const std::string& playlist) {
  if (!playlist.empty()) {
    // This makes a real draw, so a later GetQuormAudioStream may return another title than the one
    // found here.
    return GetRandomMusicFromPlaylist(playlist, nextMusicTitleStream) != nullptr;
  }
  auto it = soundFiles.find(LowerCase(name));
  return it != soundFiles.end() && dynamic_cast<TQuormAudioStream*>(it->second.get()) != nullptr;
}

TSoundPtr TSoundManager::GetSfx(const std::string& name, const std::string& playlist) {
  if (!playlist.empty()) {
    return GetRandomSfxFromPlaylist(playlist);
  }
  auto it = soundFiles.find(LowerCase(name));
  if (it == soundFiles.end()) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<TSound>(it->second);
}

float TSoundManager::GetSfxVolume(const std::string& /*name*/) {
  return 0.2f;
}

float TSoundManager::GetMusicVolume(const std::string& /*name*/) {
  return defaultMusicVolume;
}

// --- playing -----------------------------------------------------------------------------------

bool TSoundManager::IsPlaying() {
  // During a cross-fade this still asks the title fading out, because the channels swap only after
  // the last step.
  return activeMusicChannel && activeMusicChannel->Playing();
}

// With the engine off, effects muted or a null sound, the request is dropped and not kept for
// later.
void TSoundManager::PlaySfx(const TSoundPtr& sound, const TChannelPtr& channel) {
  if (audioEngineEnabled == 0) {
    return;
  }
  if (sfxOn != 0 && sound) {
    PlaySound(sound, channel);
  }
}

void TSoundManager::PlayMusicPlaylist(const std::string& name) {
  PlayMusicOrPlaylist(name, true);
}

void TSoundManager::PlayMusic(const std::string& name) {
  PlayMusicOrPlaylist(name, false);
}

void TSoundManager::PlayMusicOrPlaylist(const std::string& name, bool fromPlaylist) {
  // A request made while music is muted is dropped; unmuting resumes only the channel that was
  // active.
  if (audioEngineEnabled == 0 || musicOn == 0) {
    return;
  }
  if (fromPlaylist) {
    // This overwrites a title still waiting, so the latest request wins, and a failed lookup
    // leaves null.
    nextMusicTitleStream = GetQuormAudioStream("", name);
    nextMusicVolume = GetMusicVolume(name);
    if (nextMusicTitleStream) {
      // Stored only after a title was found, so that an unknown name does not replace the playlist
      // Update draws from when a title ends.
      SetCurrentPlaylist(name);
      TLogger::Log("PlayMusicOrPlaylist",
                   "GetQuormAudioStream from Playlist " + Quoted(name) +
                       ". Also set current playlist to it.",
                   LOG_DBG);
    } else {
      TLogger::Log(
          "PlayMusicOrPlaylist",
          "GetQuormAudioStream from Playlist " + Quoted(name) + " not possible. No Playlist.",
          LOG_DBG);
    }
  } else {
    nextMusicTitleStream = GetQuormAudioStream(name, "");
    nextMusicVolume = GetMusicVolume(name);
    if (nextMusicTitleStream) {
      TLogger::Log("PlayMusicOrPlaylist", "GetQuormAudioStream by name " + Quoted(name), LOG_DBG);
    } else {
      TLogger::Log("PlayMusicOrPlaylist",
                   "GetQuormAudioStream by name " + Quoted(name) + " not possible. Not found.",
                   LOG_DBG);
    }
  }
  // Update starts a fade only when nextMusicTitleStream is set too, so after a failed lookup a
  // playing title goes on.
  forceNextMusicTitle = 1;

  // Nothing heard yet: the title starts at once. Otherwise the updates fade it in.
  if (!activeMusicChannel || !activeMusicChannel->Playing()) {
    if (!nextMusicTitleStream) {
      return;
    }
    TLogger::Log("PlayMusicOrPlaylist", "start activeMusicChannel", LOG_DBG);
    TChannelPtr channel = nextMusicTitleStream->GetChannel(nextMusicVolume);
    if (!channel) {
      nextMusicTitleStream = nullptr;
      forceNextMusicTitle = 0;
      return;
    }
    activeMusicChannel = channel;
    ResumeChannel(activeMusicChannel);
    currentMusicStream = nextMusicTitleStream;
    forceNextMusicTitle = 0;
  }
}

void TSoundManager::Update() {
  // Placed before the mute checks so that it runs on every update, muted or not.
  PassAudioMessages();
  if (sfxOn == 0 && musicOn == 0) {
    return;
  }
  if (sfxOn != 0) {
    // A copy: a source's update may play and so register further sources.
    const auto sources = soundSources;
    for (const auto& [guid, source] : sources) {
      source->Update();
    }
  }
  if (musicOn == 0 || !activeMusicChannel) {
    return;
  }

  if (activeMusicChannel->Playing()) {
    // A looped title whose length nobody set has no end to fade before: it keeps looping.
    if (currentMusicStream && currentMusicStream->IsPlaying() && autoCrossFadeTime > 0 &&
        autoCrossFadeNextSong != 0 && currentMusicStream->loop != 0 &&
        currentMusicStream->GetLoopedPlaytime() > 0 &&
        currentMusicStream->GetLoopedPlaytimeLeft() < autoCrossFadeTime) {
      // With a playtime of 60000 and 58600 played, 1400 ms are left, below the default 1500, and
      // the change begins. Clearing the flag makes this happen once per start; otherwise each
      // further update would ask again when no title follows. The active channel is still playing,
      // so the call below only queues a title, and the check after it starts the fade in this same
      // update.
      currentMusicStream->SetPlaying(0);
      forceNextMusicTitle = 1;
      PlayMusicPlaylist(GetCurrentPlaylist());
    }
    // The first fade step clears the queued title, so fadeProcess is what keeps the later steps
    // coming.
    if ((forceNextMusicTitle != 0 && nextMusicTitleStream) || fadeProcess != 0) {
      FadeOverToNextTitle();
    }
  } else {
    TLogger::Log("TSoundManager.Update()", "PlayMusicPlaylist", LOG_DBG);
    // The ended channel is no longer playing, so PlayMusicPlaylist starts the next title directly,
    // without a fade, and replaces activeMusicChannel. This copy shows whether it did.
    const TChannelPtr ended = activeMusicChannel;
    PlayMusicPlaylist(GetCurrentPlaylist());
    // Nothing followed (an empty playlist, a title that cannot be played): let go of the ended
    // channel, so that the next updates do not ask (and log) again; a later PlayMusic starts anew.
    if (activeMusicChannel == ended) {
      activeMusicChannel = nullptr;
    }
  }
}

// The fade moves both levels 15 of 1000 per step, so it takes 67 steps and follows the update
// rate. Its last step would reach -5 and 1005 thousandths; the levels are held to 0..1000 there
// so that the faded-in title ends exactly at its own volume.
void TSoundManager::FadeOverToNextTitle() {
  if (audioEngineEnabled == 0) {
    return;
  }
  // A title queued during a running fade waits until that fade is over; starting it now would
  // replace the channel still fading in.
  if (fadeProcess == 0 && nextMusicTitleStream) {
    // Opened at volume 0, so that ResumeChannel starts it silently and the steps below raise it.
    TChannelPtr channel = nextMusicTitleStream->GetChannel(0);
    const std::shared_ptr<TQuormAudioStream> next = nextMusicTitleStream;
    // The request is cleared before the channel is checked, so a title that cannot be opened is
    // not tried again on every update.
    nextMusicTitleStream = nullptr;
    forceNextMusicTitle = 0;
    if (!channel) {
      return;  // the title is skipped; the one playing goes on
    }
    fadeProcess = 1;
    inactiveMusicChannel = channel;
    ResumeChannel(inactiveMusicChannel);
    currentMusicStream = next;
    fadeOutVolume = 1000;
    fadeInVolume = 0;
  }
  // The first step runs in the same call as the setup. At step 40 the levels are 400 and 600: with
  // musicVolume 1.0 and nextMusicVolume 0.5 the channels get 0.4 and 0.3.
  if (fadeProcess == 1) {
    fadeOutVolume -= 15;
    if (activeMusicChannel) {
      activeMusicChannel->SetVolume(static_cast<float>(std::max(fadeOutVolume, 0)) / 1000.0f *
                                    musicVolume);
    }
    fadeInVolume += 15;
    if (inactiveMusicChannel) {
      inactiveMusicChannel->SetVolume(static_cast<float>(std::min(fadeInVolume, 1000)) / 1000.0f *
                                      nextMusicVolume);
    }
  }
  // The levels themselves are not clamped: step 66 leaves 10 and 990, step 67 leaves -5 and 1005,
  // so both conditions turn true together.
  if (fadeOutVolume <= 0 && fadeInVolume >= 1000) {
    fadeProcess = 0;
    // The next fade-out scales from musicVolume, so it has to take the new title's volume or that
    // fade would begin with a jump.
    musicVolume = nextMusicVolume;
    SwitchMusicChannels();
  }
}

// After the swap the inactive channel is the faded-out title. It is stopped but stays referenced
// until the next fade puts its own channel there.
void TSoundManager::SwitchMusicChannels() {
  std::swap(activeMusicChannel, inactiveMusicChannel);
  if (inactiveMusicChannel) {
    inactiveMusicChannel->Stop();
  }
}

// --- muting ------------------------------------------------------------------------------------

void TSoundManager::Mute(bool flag) {
  TLogger::Log("TSoundManager.Mute()", flag ? "Muting all sounds" : "Unmuting all sounds", LOG_DBG);
  MuteSfx(flag);
  MuteMusic(flag);
}

bool TSoundManager::MuteSfx(bool flag) {
  if ((sfxOn == 0) == flag) {
    return false;
  }
  TLogger::Log("TSoundManager.MuteSfx()",
               flag ? "Muting all sound effects" : "Unmuting all sound effects", LOG_DBG);
  // The sources are told directly because Update skips them while effects are muted.
  for (const auto& [guid, source] : soundSources) {
    source->Mute(flag);
  }
  sfxOn = flag ? 0 : 1;
  return true;
}

bool TSoundManager::MuteMusic(bool flag) {
  if ((musicOn == 0) == flag) {
    return false;
  }
  // Without an engine musicOn keeps its value, so HasMutedMusic and IsMuted do not follow the
  // request.
  if (audioEngineEnabled == 0) {
    return false;
  }
  TLogger::Log("TSoundManager.MuteMusic()", flag ? "Muting music" : "Unmuting music", LOG_DBG);
  if (flag) {
    // The active title is paused, not stopped, so that unmuting continues it; the other channel is
    // stopped and not resumed.
    if (activeMusicChannel) {
      PauseChannel(activeMusicChannel);
    }
    if (inactiveMusicChannel) {
      inactiveMusicChannel->Stop();
    }
  } else {
    if (activeMusicChannel) {
      ResumeChannel(activeMusicChannel);
    }
  }
  musicOn = flag ? 0 : 1;
  return true;
}

bool TSoundManager::IsMuted() {
  return sfxOn == 0 && musicOn == 0;
}

bool TSoundManager::HasMutedMusic() {
  return musicOn == 0;
}

bool TSoundManager::HasMutedSfx() {
  return sfxOn == 0;
}
