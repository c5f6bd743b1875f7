#pragma once
// The sound manager: the audio engine start, registered effects and music streams by name and in
// playlists, music on two channels with a cross-fade from title to title, effects by sound
// source, and muting. One process-wide instance (GetSoundManager), created on first use and kept
// to the end of the program. Main thread only; the audio kit mixes on its own thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.audio.h"
#include "platform/platform.object.h"
#include "quorm/base.sfx.soundsource.h"

// One streamed music title by file name. The manager owns the registered streams.
class TQuormAudioStream : public TObject {
  QUORM_CLASS(TQuormAudioStream, TObject)
 public:
  int32_t loop = 0;
  std::string url;
  // Length of one pass in milliseconds, set by the owner for looped titles.
  int32_t playtime = 0;
  int32_t playing = 0;
  // Time::MilliSecsLong when the title's channel was last created.
  int64_t lastChannelTime = 0;

  // `url` "unknown" when empty.
  static std::shared_ptr<TQuormAudioStream> Create(const std::string& url, int32_t loop);
  // Same class, loop and url; playtime and state are not copied; n is not used.
  virtual std::shared_ptr<TQuormAudioStream> Clone(int32_t n);
  // True when the url is set and names an existing plain file.
  virtual bool isValid();
  virtual bool IsPlaying();
  virtual void SetPlaying(int32_t flag);
  virtual void SetLoopedPlaytime(int32_t milliseconds);
  virtual int32_t GetLoopedPlaytime();
  virtual int32_t GetLoopedTimePlayed();
  virtual int32_t GetLoopedPlaytimeLeft();
  // A paused channel playing the title at the volume; null (and an error logged) when there is no
  // url or the kit cannot open the file.
  virtual TChannelPtr GetChannel(float volume);
};

class TQuormAudioStreamOgg : public TQuormAudioStream {
  QUORM_CLASS(TQuormAudioStreamOgg, TQuormAudioStream)
 public:
  std::shared_ptr<TQuormAudioStream> Clone(int32_t n) override;
  // Sets loop and url as Create does and returns this stream; n is not used.
  virtual std::shared_ptr<TQuormAudioStreamOgg> CreateWithFile(const std::string& url, int32_t loop,
                                                               int32_t n);
};

class TSoundManager : public TObject {
  QUORM_CLASS(TSoundManager, TObject)
 public:
  // Effects (TSound) and streams by lower-case name.
  std::map<std::string, TObjectPtr> soundFiles;
  TChannelPtr musicChannel1;
  TChannelPtr musicChannel2;
  // The channel of the title being heard.
  TChannelPtr activeMusicChannel;
  // The channel of the title fading in, or of the one faded out.
  TChannelPtr inactiveMusicChannel;
  TChannelPtr sfxChannel_Elevator;
  TChannelPtr sfxChannel_Elevator2;
  float sfxVolume = 1.0f;
  std::shared_ptr<TSfxSettings> defaulTSfxDynamicSettings;
  int32_t sfxOn = 1;
  int32_t musicOn = 1;
  // Volume of the active title, where its fade-out starts.
  float musicVolume = 1.0f;
  float nextMusicVolume = 1.0f;
  int32_t lastTitleNumber = 0;
  std::shared_ptr<TQuormAudioStream> nextMusicTitleStream;
  std::shared_ptr<TQuormAudioStream> currentMusicStream;
  // Milliseconds before the end of a looped title at which the next one starts.
  int32_t autoCrossFadeTime = 1500;
  int32_t autoCrossFadeNextSong = 1;
  float defaultMusicVolume = 1.0f;
  TSoundPtr nextMusicTitle;
  int32_t forceNextMusicTitle = 0;
  int32_t fadeProcess = 0;
  // Fade levels, 0 to 1000.
  int32_t fadeOutVolume = 1000;
  int32_t fadeInVolume = 0;
  // Registered sound sources by GUID; held until the program ends.
  std::map<std::string, std::shared_ptr<TManagedSoundSource>> soundSources;
  // The listener of positional effects.
  std::shared_ptr<TSoundSourcePosition> receiver;
  // "SFX_" or "MUSIC_" + lower-case playlist name -> entries in insertion order.
  std::map<std::string, std::vector<TObjectPtr>> playlists;

  static std::shared_ptr<TSoundManager> instance;
  static std::string audioEngine;
  static int32_t audioEngineEnabled;
  static inline const std::string PREFIX_SFX = "SFX_";
  static inline const std::string PREFIX_MUSIC = "MUSIC_";

  // Starts the audio engine, then allocates the spare channels and the settings object.
  static std::shared_ptr<TSoundManager> Create();
  // Stores the engine for a later start ("AUTOMATIC" for unknown names); false when unchanged.
  static bool SetAudioEngine(const std::string& name);
  static bool InitSpecificAudioEngine(const std::string& name);
  static bool InitAudioEngine();
  static std::shared_ptr<TSoundManager> GetInstance();
  static void DisableAudioEngine();
  // Drops the instance and restores the engine defaults (for tests).
  static void ResetForTests();

  virtual std::shared_ptr<TSoundSourcePosition> GetDefaultReceiver();
  virtual void SetDefaultReceiver(const std::shared_ptr<TSoundSourcePosition>& position);
  // Registers under the lower-cased name and in every comma-separated playlist; throws for null.
  virtual void AddSound(const std::string& name, const TObjectPtr& sound,
                        const std::string& playlists);
  virtual void AddSoundToPlaylist(const std::string& playlist, const std::string& name,
                                  const TObjectPtr& sound);
  virtual std::string GetCurrentPlaylist();
  virtual void SetCurrentPlaylist(const std::string& name);
  virtual TSoundPtr GetRandomSfxFromPlaylist(const std::string& playlist);
  // Draws until the stream differs from `avoid`, where the list offers another one.
  virtual std::shared_ptr<TQuormAudioStream> GetRandomMusicFromPlaylist(
      const std::string& playlist, const std::shared_ptr<TQuormAudioStream>& avoid);
  // Null is ignored; a GUID already taken keeps its source.
  virtual void RegisterSoundSource(const std::shared_ptr<TManagedSoundSource>& source);
  virtual std::shared_ptr<TManagedSoundSource> GetSoundSource(const std::string& guid);
  virtual bool IsPlaying();
  virtual void Mute(bool flag);
  virtual bool MuteSfx(bool flag);
  virtual bool MuteMusic(bool flag);
  virtual bool IsMuted();
  virtual bool HasMutedMusic();
  virtual bool HasMutedSfx();
  // Once per update step: sound sources, the automatic cross-fade and the playlist.
  virtual void Update();
  virtual void FadeOverToNextTitle();
  virtual void SwitchMusicChannels();
  virtual void PlaySfx(const TSoundPtr& sound, const TChannelPtr& channel);
  virtual void PlayMusicPlaylist(const std::string& name);
  virtual void PlayMusic(const std::string& name);
  virtual void PlayMusicOrPlaylist(const std::string& name, bool fromPlaylist);
  virtual bool HasMusicStream(const std::string& name, const std::string& playlist);
  virtual std::shared_ptr<TQuormAudioStream> GetQuormAudioStream(const std::string& name,
                                                                 const std::string& playlist);
  virtual TSoundPtr GetSfx(const std::string& name, const std::string& playlist);
  virtual float GetSfxVolume(const std::string& name);
  virtual float GetMusicVolume(const std::string& name);

 private:
  std::string _currentPlaylistName = "default";
};

std::shared_ptr<TSoundManager> GetSoundManager();

// The engines the start tries, in order, for a configured engine: the Linux list, or with
// `windowsBuild` the Windows one. Empty for "NONE".
std::vector<std::string> AudioEngineTryList(const std::string& configured, bool windowsBuild);
