/*
 * Takes the sound manager from the choice of an audio engine through registering sounds to
 * playing, cross-fading and muting music. SetAudioEngine just stores a name; the first
 * GetSoundManager starts an engine, so names and probes must be set before it. Music starts
 * directly when nothing plays, and is otherwise queued until Update fades it in. Three things move
 * time forward here: Update calls drive a fade, the fake clock drives the play time of looped
 * titles, and MixAudio brings a title to its real end. The framework is reset before and after
 * each test because the manager and the engine choice are shared state.
 */
#include "quorm/base.sfx.soundmanager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.audio.h"
#include "platform/platform.build.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.system.h"
#include "quorm/base.util.logger.h"
#include "quorm/base.util.time.h"
#include "support/test.support.framework.h"
#include "support/test.support.h"

namespace {

// 200 samples make 100 stereo frames. Each call returns a new object, so tests can tell equal
// sounds apart by pointer.
TSoundPtr Beep() {
  return std::make_shared<TSound>(std::vector<float>(200, 0.5f), 44100);
}

// The streams share one file but are separate objects, so two titles can be told apart and each
// keeps its own play state.
std::shared_ptr<TQuormAudioStream> Tone(int32_t loop) {
  return TQuormAudioStream::Create(TestDataPath("sound/tone.ogg").string(), loop);
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFramework();
    InitLogger();
    // The probe notes each engine it is asked about, in order. It holds a pointer to the fixture
    // and must not be called after the fixture is gone.
    SetAudioEngineProbe([this](const std::string& engine) {
      tried.push_back(engine);
      return working.empty() || engine == working;
    });
  }
  void TearDown() override {
    ResetFramework();
    ResetAudioForTests();
  }

  // Log lines without their time stamp, the tag column kept ("DBG      | NAME: text").
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines;
    for (const auto& line : AppLog->Strings) {
      // Cuts the first 11 characters, the time stamp. A shorter line would make substr throw.
      lines.push_back(line.substr(11));
    }
    return lines;
  }
  bool WasLogged(const std::string& tag, const std::string& message) const {
    for (const auto& line : Logged()) {
      // The name between tag and message is not compared, because the logger may have blanked it.
      // The ": " in front makes the message match as a whole and not as the tail of a longer one.
      if (line.starts_with(tag) && line.ends_with(": " + message)) {
        return true;
      }
    }
    return false;
  }

  TTempWorkingFolder folder;
  TCapturedConsole console;
  TFakeClock clock{1000};
  std::vector<std::string> tried;
  std::string working;  // the one engine that works; "" = every one
};

}  // namespace

TEST_F(SoundManagerTest, SetAudioEngineStoresKnownNamesUpperCased) {
  // The cases build on each other and must keep their order: the flag tells whether the stored
  // name changed. "Linux_Alsa" repeats the name before it, so it gives false; the unknown
  // "pulseaudio" falls back to AUTOMATIC, so "automatic" right after it changes nothing.
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {"linux_alsa", true, "LINUX_ALSA"},
      {"Linux_Alsa", false, "LINUX_ALSA"},
      {"pulseaudio", true, "AUTOMATIC"},
      {"automatic", false, "AUTOMATIC"},
      {"none", true, "NONE"},
      {"WINDOWS_DS", true, "WINDOWS_DS"},
      {"macosx_core", true, "MACOSX_CORE"},
  };
  for (const auto& [name, changed, stored] : cases) {
    EXPECT_EQ(TSoundManager::SetAudioEngine(name), changed) << name;
    EXPECT_EQ(TSoundManager::audioEngine, stored) << name;
  }
  EXPECT_TRUE(tried.empty());  // storing never starts an engine
}

TEST_F(SoundManagerTest, EngineTryLists) {
  using List = std::vector<std::string>;
  // The configured engine comes first, then AUTOMATIC unless that was configured, then the engines
  // of the platform. The platform is an argument, so both lists are checked on any build machine.
  // NONE leaves nothing to try.
  const std::vector<std::tuple<std::string, bool, List>> cases = {
      {"AUTOMATIC", false, {"AUTOMATIC", "LINUX_PULSE", "LINUX_ALSA", "LINUX_OSS"}},
      {"LINUX_ALSA", false, {"LINUX_ALSA", "AUTOMATIC", "LINUX_PULSE", "LINUX_OSS"}},
      {"WINDOWS_DS", false, {"WINDOWS_DS", "AUTOMATIC", "LINUX_PULSE", "LINUX_ALSA", "LINUX_OSS"}},
      {"AUTOMATIC", true, {"AUTOMATIC", "WINDOWS_ASIO", "WINDOWS_DS"}},
      {"WINDOWS_DS", true, {"WINDOWS_DS", "AUTOMATIC", "WINDOWS_ASIO", "WINDOWS_DS"}},
      {"NONE", false, {}},
      {"NONE", true, {}},
  };
  for (const auto& [configured, windows, expected] : cases) {
    EXPECT_EQ(AudioEngineTryList(configured, windows), expected) << configured << windows;
  }
}

TEST_F(SoundManagerTest, EngineStartTriesUntilOneWorks) {
  // The working engine is chosen to be third in the try list, so two failures come first and only
  // the first of them is logged as configured.
  const std::string configured = WindowsBuild() ? "WINDOWS_DS" : "LINUX_ALSA";
  const std::string works = WindowsBuild() ? "WINDOWS_ASIO" : "LINUX_PULSE";
  TSoundManager::SetAudioEngine(configured);
  working = works;
  auto manager = GetSoundManager();
  EXPECT_EQ(tried, (std::vector<std::string>{configured, "AUTOMATIC", works}));
  // The logger blanks a name repeated with the same type.
  const std::string name = "SOUNDMANAGER.SETAUDIOENGINE()";
  EXPECT_EQ(
      Logged(),
      (std::vector<std::string>{
          "ERR      | " + name + ": audio engine \"" + configured + "\" (configured) failed.",
          "ERR      | " + std::string(name.size(), ' ') + ": audio engine \"AUTOMATIC\" failed.",
          "DBG      | " + name + ": initialized with engine \"" + works + "\".",
      }));
  EXPECT_EQ(TSoundManager::audioEngineEnabled, 1);
  EXPECT_EQ(GetSoundManager(), manager);  // started once
  // Still three: fetching the manager again asked no engine.
  EXPECT_EQ(tried.size(), 3u);
  EXPECT_NE(manager->musicChannel1, nullptr);
  EXPECT_NE(manager->sfxChannel_Elevator2, nullptr);
  EXPECT_NE(manager->defaulTSfxDynamicSettings, nullptr);
}

// The first start is held inside the audio library past its limit: no other engine is tried,
// and the log says why the game plays without sound.
TEST_F(SoundManagerTest, AStartGivenUpEndsTheSearchWithTheReasonLogged) {
  if (WindowsBuild()) {
    GTEST_SKIP() << "the Windows engines start on the calling thread, without a limit";
  }
  // Shared between the test and the probe, which may run on another thread and still be inside its
  // wait when the manager has given up. The shared pointer keeps the lock alive for whichever
  // finishes last.
  struct THeld {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int asked = 0;
  };
  const auto held = std::make_shared<THeld>();
  SetAudioEngineProbe([held](const std::string&) {
    std::unique_lock<std::mutex> guard(held->lock);
    ++held->asked;
    held->changed.notify_all();
    // Waiting releases the lock, so the test can read the count and set the flag meanwhile. The
    // condition is checked again after each wake-up, so a stray one does not end the hold.
    held->changed.wait(guard, [&held] { return held->released; });
    return true;
  });
  SetAudioStartLimit(100);
  auto manager = GetSoundManager();
  {
    // The start began before its limit counted, but may reach the probe only now.
    std::unique_lock<std::mutex> guard(held->lock);
    // The wait covers a start that reaches the probe late. Its minute is just an upper bound that
    // turns a hang into a failure.
    EXPECT_TRUE(held->changed.wait_for(guard, std::chrono::minutes(1),
                                       [&held] { return held->asked != 0; }));
    // AUTOMATIC has further engines behind it, yet none was asked: an engine that refuses leads to
    // the next one, a start that hangs ends the search.
    EXPECT_EQ(held->asked, 1);
    // Without this release the held start would wait for ever.
    held->released = true;
    held->changed.notify_all();
  }
  EXPECT_EQ(TSoundManager::audioEngineEnabled, 0);
  const std::string name = "SOUNDMANAGER.SETAUDIOENGINE()";
  const std::string blank(name.size(), ' ');
  EXPECT_EQ(Logged(),
            (std::vector<std::string>{
                "ERR      | " + name + ": audio engine \"AUTOMATIC\" (configured) failed.",
                "ERR      | " + blank + ": " + AudioOutputUnavailable(),
                "ERR      | " + blank + ": No working audio engine found. Disabling sound.",
            }));
  EXPECT_NE(AudioOutputUnavailable(), "");
}

TEST_F(SoundManagerTest, WithoutEngineMusicIsOffButRegistryAndEffectMutingWork) {
  for (const char* configured : {"NONE", "AUTOMATIC"}) {
    SCOPED_TRACE(configured);
    // The manager is shared, so the second round needs a fresh one to start an engine again. The
    // name is stored after the reset and before the fetch, which uses it.
    TSoundManager::ResetForTests();
    TSoundManager::SetAudioEngine(configured);
    tried.clear();
    // No engine has this name, so each one tried fails.
    working = "NO SUCH ENGINE";
    auto manager = GetSoundManager();
    // AUTOMATIC, then WINDOWS_ASIO and WINDOWS_DS, or the three Linux engines.
    const size_t automaticTries = WindowsBuild() ? 3 : 4;
    EXPECT_EQ(tried.size(), std::string(configured) == "NONE" ? 0u : automaticTries);
    EXPECT_TRUE(WasLogged("ERR", "No working audio engine found. Disabling sound."));
    EXPECT_EQ(TSoundManager::audioEngineEnabled, 0);

    manager->AddSound("Title", Tone(0), "default");
    manager->PlayMusicPlaylist("default");
    EXPECT_EQ(manager->activeMusicChannel, nullptr);
    EXPECT_EQ(manager->nextMusicTitleStream, nullptr);
    // Music muting is refused without an engine and leaves musicOn at 1, while effect muting below
    // still takes effect.
    EXPECT_FALSE(manager->MuteMusic(true));
    EXPECT_EQ(manager->musicOn, 1);
    EXPECT_TRUE(manager->MuteSfx(true));
    // Effects are switched on again by hand, so the silent channel below is due to the missing
    // engine and not to the muting just tested.
    manager->sfxOn = 1;
    const TChannelPtr channel = AllocChannel();
    manager->PlaySfx(Beep(), channel);
    EXPECT_FALSE(channel->Playing());
  }
}

// The real devices: either an output runs, or (no sound device, as on a build machine) sound is
// switched off with the log line, so that nothing waits for an effect that never ends.
TEST_F(SoundManagerTest, RealDevicesGiveALiveOutputOrSoundOff) {
  // Null removes the fixture's probe, so the real devices are asked.
  SetAudioEngineProbe(nullptr);
  auto manager = GetSoundManager();
  // Either outcome passes, but the flag, the platform's own answer and the log must agree.
  EXPECT_EQ(TSoundManager::audioEngineEnabled, AudioOutputIsLive() ? 1 : 0);
  EXPECT_EQ(WasLogged("ERR", "No working audio engine found. Disabling sound."),
            !AudioOutputIsLive());
}

TEST_F(SoundManagerTest, SoundsAndPlaylistsByCaseInsensitiveName) {
  auto manager = GetSoundManager();
  const TSoundPtr click = Beep();
  const auto title = Tone(0);
  const TObjectPtr other = BoxString("not a sound");
  // Playlist names are split at commas, trimmed and lower-cased, and the kind of sound puts SFX_
  // or MUSIC_ in front: "ui, menu" becomes SFX_ui and SFX_menu. An effect and a title can
  // therefore both use "menu" without mixing. An object of another kind keeps its list name as
  // given.
  manager->AddSound("Click", click, "ui, menu");
  manager->AddSound("Theme", title, " Menu ");
  manager->AddSound("Note", other, "Mixed");
  manager->AddSound("Blip", Beep(), "");

  EXPECT_EQ(manager->soundFiles.at("click"), click);
  EXPECT_EQ(manager->GetSfx("CLICK", ""), click);
  EXPECT_EQ(manager->GetSfx("theme", ""), nullptr);  // a stream is no effect
  EXPECT_EQ(manager->GetQuormAudioStream("THEME", ""), title);
  EXPECT_TRUE(manager->HasMusicStream("tHeMe", ""));
  EXPECT_FALSE(manager->HasMusicStream("click", ""));
  EXPECT_EQ(manager->playlists.at("SFX_ui"), std::vector<TObjectPtr>{click});
  EXPECT_EQ(manager->playlists.at("SFX_menu"), std::vector<TObjectPtr>{click});
  EXPECT_EQ(manager->playlists.at("MUSIC_menu"), std::vector<TObjectPtr>{title});
  EXPECT_EQ(manager->playlists.at("Mixed"), std::vector<TObjectPtr>{other});
  EXPECT_EQ(manager->playlists.count("SFX_"), 1u);
  // Without a name the sound is drawn from the playlist. Each of these lists has one entry, so the
  // result is certain.
  EXPECT_EQ(manager->GetSfx("", "MENU"), click);
  EXPECT_EQ(manager->GetQuormAudioStream("", "Menu"), title);
  EXPECT_TRUE(WasLogged("DBG", "Play music: THEME"));

  // A later registration under the same name replaces the first; lists keep both.
  const TSoundPtr second = Beep();
  manager->AddSound("CLICK", second, "ui");
  EXPECT_EQ(manager->GetSfx("click", ""), second);
  EXPECT_EQ(manager->playlists.at("SFX_ui"), (std::vector<TObjectPtr>{click, second}));
}

TEST_F(SoundManagerTest, NullSoundsAreLoggedAndThrown) {
  auto manager = GetSoundManager();
  try {
    // The exception is caught by hand because its text is checked too; FAIL reports a call that
    // returned normally.
    manager->AddSound("Gone", nullptr, "ui");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "TSoundManager.AddSound: sound object is null. Cannot add sound \"Gone\".");
  }
  // The same text is logged before the throw, with the class and method name in upper case.
  EXPECT_EQ(Logged().back(),
            "ERR      | TSOUNDMANAGER.ADDSOUND(): sound object is null. Cannot add "
            "sound \"Gone\".");
  try {
    manager->AddSoundToPlaylist("ui", "Gone", nullptr);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "TSoundManager.AddSoundToPlaylist: sound object is null. Cannot add sound "
                 "\"Gone\".");
  }
  EXPECT_EQ(Logged().back(),
            "ERR      | TSOUNDMANAGER.ADDSOUNDTOPLAYLIST(): sound object is "
            "null. Cannot add sound \"Gone\".");
  // The null check comes before the sound is stored, so a refused sound leaves no entry behind.
  EXPECT_TRUE(manager->soundFiles.empty());
}

TEST_F(SoundManagerTest, RandomChoiceFromPlaylists) {
  auto manager = GetSoundManager();
  const std::vector<TSoundPtr> sfx = {Beep(), Beep(), Beep()};
  for (const auto& s : sfx) {
    manager->AddSoundToPlaylist("Hits", "hit", s);
  }
  // The platform generator is never seeded: the draws repeat on every run.
  ResetRand();
  // The expected draws are taken first and the generator is then set back, so the manager must get
  // the same numbers. This also requires exactly one draw from 0 to 2 per choice; an extra one
  // would shift the sequence. Elements in braces are evaluated left to right, so their order is
  // certain.
  const std::vector<int32_t> draws = {Rand(0, 2), Rand(0, 2), Rand(0, 2), Rand(0, 2)};
  ResetRand();
  for (int32_t index : draws) {
    EXPECT_EQ(manager->GetRandomSfxFromPlaylist("hits"), sfx[index]);
  }

  EXPECT_EQ(manager->GetRandomSfxFromPlaylist("Missing"), nullptr);
  EXPECT_TRUE(WasLogged("WRN", "Playlist \"Missing\" not found."));
  // Indexing the map creates the list without entries, which is a different case from a missing
  // list and has its own warning.
  manager->playlists["SFX_empty"];
  EXPECT_EQ(manager->GetRandomSfxFromPlaylist("Empty"), nullptr);
  EXPECT_TRUE(WasLogged("WRN", "Playlist \"Empty\" is empty."));

  const size_t lines = Logged().size();
  EXPECT_EQ(manager->GetRandomMusicFromPlaylist("missing", nullptr), nullptr);
  EXPECT_EQ(Logged().size(), lines);  // music asks quietly

  const auto a = Tone(1), b = Tone(1);
  manager->AddSoundToPlaylist("pair", "a", a);
  manager->AddSoundToPlaylist("pair", "b", b);
  // With two titles in the list, avoiding one leaves the other. Forty checks in a row make it
  // practically impossible for an unfiltered random choice to pass by luck.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(manager->GetRandomMusicFromPlaylist("PAIR", a), b);
    EXPECT_EQ(manager->GetRandomMusicFromPlaylist("PAIR", b), a);
  }
  // A list of nothing but the stream to avoid still answers.
  manager->AddSoundToPlaylist("same", "a", a);
  manager->AddSoundToPlaylist("same", "a", a);
  // Both entries are the avoided stream, so a search that insisted on a different one would never
  // end.
  EXPECT_EQ(manager->GetRandomMusicFromPlaylist("same", a), a);
}

TEST_F(SoundManagerTest, MusicStartsAtOnceWhenNothingPlays) {
  auto manager = GetSoundManager();
  // Must be set before the start, because a title started directly takes its channel volume from
  // here.
  manager->defaultMusicVolume = 0.7f;
  const auto title = Tone(0);
  manager->AddSound("Title", title, "calm");

  manager->PlayMusic("missing");
  EXPECT_TRUE(WasLogged("DBG", "GetQuormAudioStream by name \"missing\" not possible. Not found."));
  EXPECT_EQ(manager->activeMusicChannel, nullptr);
  // A missing playlist starts nothing and also leaves the current playlist as it was.
  manager->PlayMusicPlaylist("nolist");
  EXPECT_TRUE(
      WasLogged("DBG", "GetQuormAudioStream from Playlist \"nolist\" not possible. No Playlist."));
  EXPECT_EQ(manager->GetCurrentPlaylist(), "default");

  manager->PlayMusicPlaylist("calm");
  EXPECT_TRUE(WasLogged(
      "DBG", "GetQuormAudioStream from Playlist \"calm\". Also set current playlist to it."));
  EXPECT_TRUE(WasLogged("DBG", "start activeMusicChannel"));
  EXPECT_EQ(manager->GetCurrentPlaylist(), "calm");
  ASSERT_NE(manager->activeMusicChannel, nullptr);
  EXPECT_TRUE(manager->IsPlaying());
  EXPECT_FALSE(manager->activeMusicChannel->Paused());
  EXPECT_FLOAT_EQ(manager->activeMusicChannel->GetVolume(), 0.7f);
  EXPECT_FLOAT_EQ(manager->musicVolume, 1.0f);  // not changed by a direct start
  EXPECT_EQ(manager->currentMusicStream, title);
  // The started stream stays in this field. The flag at 0 is what keeps later updates from fading
  // it in a second time.
  EXPECT_EQ(manager->nextMusicTitleStream, title);
  EXPECT_EQ(manager->forceNextMusicTitle, 0);
  EXPECT_EQ(title->playing, 1);
  // The start time comes from the fake clock, which is why tests can move a looped title towards
  // its end.
  EXPECT_EQ(title->lastChannelTime, Time::MilliSecsLong());
}

TEST_F(SoundManagerTest, NextTitleCrossFadesOver67Updates) {
  auto manager = GetSoundManager();
  // Titles without a loop, so that only the queued title starts a fade.
  const auto first = Tone(0), second = Tone(0);
  manager->AddSound("First", first, "default");
  manager->AddSound("Second", second, "default");
  // The fade-out starts from musicVolume, and the new title rises towards defaultMusicVolume. The
  // two differ so that a mix-up would show.
  manager->musicVolume = 0.8f;
  manager->PlayMusic("First");
  const TChannelPtr old = manager->activeMusicChannel;

  manager->defaultMusicVolume = 0.5f;
  manager->PlayMusicPlaylist("default");
  EXPECT_EQ(manager->nextMusicTitleStream, second);  // the playing title is avoided
  EXPECT_EQ(manager->activeMusicChannel, old);
  EXPECT_EQ(manager->forceNextMusicTitle, 1);

  TChannelPtr fresh;
  // Each update moves the fade by 15 of 1000, and 1000 / 15 is just under 67. After step 1 the old
  // title is at 0.985 * 0.8 = 0.788 and the new one at 0.015 * 0.5 = 0.0075; after step 66 the new
  // one is at 0.99 * 0.5 = 0.495, and step 67 completes it.
  for (int step = 1; step <= 67; ++step) {
    manager->Update();
    if (step == 1) {
      // The new title plays on the inactive channel until the fade ends; then the two channels
      // swap roles.
      fresh = manager->inactiveMusicChannel;
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(manager->currentMusicStream, second);
      EXPECT_EQ(manager->nextMusicTitleStream, nullptr);
    }
    if (step < 67) {
      ASSERT_EQ(manager->fadeProcess, 1) << step;
      EXPECT_NEAR(old->GetVolume(), (1000 - 15 * step) / 1000.0f * 0.8f, 1e-6) << step;
      EXPECT_NEAR(fresh->GetVolume(), 15 * step / 1000.0f * 0.5f, 1e-6) << step;
    }
  }
  EXPECT_EQ(manager->fadeProcess, 0);
  EXPECT_EQ(manager->activeMusicChannel, fresh);
  EXPECT_EQ(manager->inactiveMusicChannel, old);
  EXPECT_FALSE(old->Playing());
  EXPECT_FLOAT_EQ(old->GetVolume(), 0);
  EXPECT_FLOAT_EQ(fresh->GetVolume(), 0.5f);
  // The new title's volume has become the music volume, the level from which a later fade-out
  // would start.
  EXPECT_FLOAT_EQ(manager->musicVolume, 0.5f);
  manager->Update();
  EXPECT_EQ(manager->activeMusicChannel, fresh);  // nothing more queued
}

TEST_F(SoundManagerTest, LoopedTitleQueuesTheNextBeforeItsEnd) {
  auto manager = GetSoundManager();
  const auto first = Tone(1), second = Tone(1);
  first->SetLoopedPlaytime(60000);
  manager->AddSound("First", first, "default");
  manager->AddSound("Second", second, "default");
  manager->PlayMusic("First");

  clock.Advance(58500);
  // The handover needs less than 1500 ms to be left. At exactly 1500 the title plays on; one
  // millisecond later, with 1499 left, the next title is queued and its fade begins in the same
  // update.
  EXPECT_EQ(first->GetLoopedPlaytimeLeft(), 1500);
  manager->Update();
  EXPECT_EQ(manager->fadeProcess, 0);
  EXPECT_EQ(first->IsPlaying(), true);

  clock.Advance(1);
  manager->Update();
  // The stream counts as no longer playing as soon as its fade-out starts, so it cannot ask for a
  // successor again during the fade.
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_EQ(manager->fadeProcess, 1);
  EXPECT_EQ(manager->currentMusicStream, second);
}

TEST_F(SoundManagerTest, EndedTitleIsFollowedAtOnce) {
  auto manager = GetSoundManager();
  manager->AddSound("First", Tone(0), "default");
  manager->AddSound("Second", Tone(0), "default");
  manager->PlayMusicPlaylist("default");
  const TChannelPtr first = manager->activeMusicChannel;
  // Room for 12000 stereo frames, two samples each.
  std::vector<float> out(size_t{12000} * 2);
  MixAudio(out.data(), 12000);  // the whole title
  ASSERT_FALSE(first->Playing());

  manager->Update();
  EXPECT_TRUE(WasLogged("DBG", "PlayMusicPlaylist"));
  // The old channel has ended and there is nothing to fade from, so the next title starts on a new
  // channel within this one update.
  ASSERT_NE(manager->activeMusicChannel, first);
  EXPECT_TRUE(manager->IsPlaying());
  EXPECT_EQ(manager->fadeProcess, 0);
}

// Music is cued again and again as titles follow one another (tone.ogg has 4,447 bytes): a
// cross-fade holds the two titles it joins, and the title faded out, stopped or ended gives its
// file back, so that with room for two files cue after cue still starts.
TEST_F(SoundManagerTest, TitlesFollowingOneAnotherDoNotAddUpInTheFileBudget) {
  auto manager = GetSoundManager();
  manager->AddSound("First", Tone(0), "default");
  manager->AddSound("Second", Tone(0), "default");
  // Twice 4,447, so exactly two titles fit. If a faded title kept its charge, the next cue would
  // need 13,341 and could not start.
  const TFileBudgetOverride budget(8894);
  manager->PlayMusicPlaylist("default");
  EXPECT_EQ(FileBudgetCharged(), 4447);
  for (int cue = 1; cue <= 4; ++cue) {
    SCOPED_TRACE(cue);
    const TChannelPtr before = manager->activeMusicChannel;
    manager->PlayMusicPlaylist("default");
    // The first update opens the queued file, so both titles are charged from here on.
    manager->Update();
    EXPECT_EQ(FileBudgetCharged(), 8894);
    // One update of the fade is already done, so the count goes on at 2 and the swap comes at 67.
    for (int step = 2; step <= 67; ++step) {
      manager->Update();
    }
    ASSERT_NE(manager->activeMusicChannel, before);
    EXPECT_EQ(FileBudgetCharged(), 4447);
  }
  std::vector<float> out(size_t{12000} * 2);
  MixAudio(out.data(), 12000);  // the whole title
  EXPECT_EQ(FileBudgetCharged(), 0);
  // The ended title has already given its file back, so its successor is charged alone.
  manager->Update();
  ASSERT_TRUE(manager->IsPlaying());
  EXPECT_EQ(FileBudgetCharged(), 4447);
  manager->activeMusicChannel->Stop();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

TEST_F(SoundManagerTest, MutingMusicAndEffects) {
  auto manager = GetSoundManager();
  manager->AddSound("First", Tone(1), "default");
  manager->AddSound("Second", Tone(1), "default");
  manager->PlayMusicPlaylist("default");
  // The first call started a title at once; this one finds it playing and queues the other.
  manager->PlayMusicPlaylist("default");
  manager->Update();  // a fade runs: both channels play
  const TChannelPtr active = manager->activeMusicChannel;
  const TChannelPtr inactive = manager->inactiveMusicChannel;

  EXPECT_TRUE(manager->MuteMusic(true));
  EXPECT_FALSE(manager->MuteMusic(true));
  // The title that was fading out is merely paused and can go on later. The one fading in is
  // stopped, so unmuting brings back the old title alone.
  EXPECT_TRUE(active->Paused());
  EXPECT_FALSE(inactive->Playing());
  EXPECT_TRUE(manager->HasMutedMusic());
  // IsMuted needs both music and effects to be muted; so far it is just the music.
  EXPECT_FALSE(manager->IsMuted());
  manager->PlayMusic("Second");  // muted music starts nothing
  EXPECT_EQ(manager->activeMusicChannel, active);
  EXPECT_TRUE(manager->MuteMusic(false));
  EXPECT_FALSE(active->Paused());

  EXPECT_TRUE(manager->MuteSfx(true));
  EXPECT_FALSE(manager->MuteSfx(true));
  const TChannelPtr channel = AllocChannel();
  // A muted effect is dropped and not kept for later: the channel stays silent until PlaySfx is
  // called again after unmuting.
  manager->PlaySfx(Beep(), channel);
  EXPECT_FALSE(channel->Playing());
  EXPECT_TRUE(manager->MuteSfx(false));
  manager->PlaySfx(Beep(), channel);
  EXPECT_TRUE(channel->Playing());

  manager->Mute(true);
  EXPECT_TRUE(manager->IsMuted());
  EXPECT_TRUE(manager->HasMutedSfx());
  const std::vector<std::string> lines = Logged();
  // Mute logs itself first, then silences effects and then music through the same calls tested
  // above, so the last three lines have this order.
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"DBG      | TSOUNDMANAGER.MUTE(): Muting all sounds",
                                            "DBG      | TSOUNDMANAGER.MUTESFX(): Muting all "
                                            "sound effects",
                                            "DBG      | TSOUNDMANAGER.MUTEMUSIC(): Muting music"}));
  EXPECT_TRUE(WasLogged("DBG", "Unmuting all sound effects"));
  EXPECT_TRUE(WasLogged("DBG", "Unmuting music"));
}

TEST_F(SoundManagerTest, StreamFields) {
  const auto unnamed = TQuormAudioStream::Create("", 1);
  EXPECT_EQ(unnamed->url, "unknown");
  EXPECT_EQ(unnamed->loop, 1);
  EXPECT_EQ(unnamed->GetLoopedTimePlayed(), 0);

  auto ogg = std::make_shared<TQuormAudioStreamOgg>();
  EXPECT_EQ(ogg->CreateWithFile("music.ogg", 1, 99), ogg);
  ogg->playtime = 5000;
  ogg->playing = 1;
  // A clone keeps the class, the file name and the loop setting but not the play state, so the
  // copy counts as a title that has not been played.
  const auto copy = ogg->Clone(0);
  EXPECT_EQ(copy->GetClassName(), "TQuormAudioStreamOgg");
  EXPECT_EQ(copy->url, "music.ogg");
  EXPECT_EQ(copy->loop, 1);
  EXPECT_EQ(copy->playtime, 0);
  EXPECT_EQ(copy->playing, 0);

  // Valid means: named, and a plain file of that name exists.
  EXPECT_FALSE(ogg->isValid());
  EXPECT_TRUE(Tone(0)->isValid());
  // The folder exists, but a stream needs a plain file.
  EXPECT_FALSE(TQuormAudioStream::Create(TestDataPath("sound").string(), 0)->isValid());
  ogg->url = "";
  EXPECT_FALSE(ogg->isValid());

  // A title that cannot be played is logged and gives no channel.
  EXPECT_EQ(ogg->GetChannel(1), nullptr);
  EXPECT_TRUE(WasLogged("ERR", "no url to play"));
  EXPECT_EQ(TQuormAudioStream::Create("missing.ogg", 0)->GetChannel(1), nullptr);
  EXPECT_TRUE(WasLogged("ERR", "failed to CueMusic \"missing.ogg\""));
}

// A missing music file is logged and skipped: nothing starts, or the title playing goes on.
TEST_F(SoundManagerTest, MissingMusicFilesAreSkipped) {
  auto manager = GetSoundManager();
  manager->AddSound("Broken", TQuormAudioStream::Create("missing.ogg", 0), "broken");
  manager->PlayMusicPlaylist("broken");
  EXPECT_EQ(manager->activeMusicChannel, nullptr);
  // The failed title is taken out of the queue as well, so no update tries it again.
  EXPECT_EQ(manager->nextMusicTitleStream, nullptr);
  EXPECT_TRUE(WasLogged("ERR", "failed to CueMusic \"missing.ogg\""));

  const auto title = Tone(1);
  manager->AddSound("Title", title, "");
  manager->PlayMusic("Title");
  const TChannelPtr playing = manager->activeMusicChannel;
  ASSERT_NE(playing, nullptr);
  manager->PlayMusic("Broken");  // queued for a cross-fade
  // The broken file is noticed when an update tries to start the fade. The further updates show
  // that the failure leaves no half-begun fade behind.
  for (int step = 0; step < 3; ++step) manager->Update();
  EXPECT_EQ(manager->fadeProcess, 0);
  EXPECT_EQ(manager->activeMusicChannel, playing);
  // The current stream must still name the title that is heard, not the one that failed.
  EXPECT_EQ(manager->currentMusicStream, title);
  EXPECT_TRUE(playing->Playing());
}

// After an ended title with nothing to follow, the manager asks once and then rests; a looped
// title whose length was never set loops on instead of handing over every 67 updates.
TEST_F(SoundManagerTest, MusicWithNothingToFollowRests) {
  auto manager = GetSoundManager();
  manager->AddSound("Once", Tone(0), "");
  manager->PlayMusic("Once");
  // No playlist of this name exists, so the ended title has no successor.
  manager->SetCurrentPlaylist("empty");
  std::vector<float> out(size_t{12000} * 2);
  MixAudio(out.data(), 12000);  // the whole title
  // The first update finds the title ended and asks for another; the other four must stay quiet,
  // or the log would grow with each update.
  for (int step = 0; step < 5; ++step) manager->Update();
  int asked = 0;
  // Each comparison adds 1 or 0, which counts the log lines in which the manager asked for a next
  // title.
  for (const auto& line : Logged()) asked += line.ends_with(": PlayMusicPlaylist");
  EXPECT_EQ(asked, 1);

  const auto looped = Tone(1), other = Tone(1);
  manager->AddSound("Looped", looped, "loops");
  manager->AddSound("Other", other, "loops");
  manager->PlayMusic("Looped");
  // The current playlist holds a second title, so a handover would be possible and its absence
  // means something.
  manager->SetCurrentPlaylist("loops");
  const TChannelPtr channel = manager->activeMusicChannel;
  // 200 updates cover almost three fades of 67, and the clock moves on by 6,600 ms, so a wrong
  // handover would have time to show.
  for (int step = 0; step < 200; ++step) {
    clock.Advance(33);
    manager->Update();
  }
  EXPECT_EQ(manager->fadeProcess, 0);
  EXPECT_EQ(manager->activeMusicChannel, channel);
  EXPECT_EQ(manager->currentMusicStream, looped);
  EXPECT_TRUE(looped->IsPlaying());
}
