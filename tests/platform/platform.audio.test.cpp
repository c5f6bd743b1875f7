#include "platform/platform.audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.filebudget.h"
#include "support/test.support.h"

#ifdef __linux__
#include <alsa/asoundlib.h>
#endif
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace {

void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A RIFF WAVE file around raw sample bytes. `declaredData` overrides the data chunk's size.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data,
                int64_t declaredData = -1) {
  std::string fmt;
  Put16(fmt, format);
  Put16(fmt, channels);
  Put32(fmt, rate);
  Put32(fmt, rate * channels * bits / 8);
  Put16(fmt, channels * bits / 8);
  Put16(fmt, bits);
  std::string b = "RIFF";
  Put32(b, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
  b += "WAVE";
  b += "fmt ";
  Put32(b, static_cast<uint32_t>(fmt.size()));
  b += fmt;
  b += "data";
  Put32(b, static_cast<uint32_t>(declaredData >= 0 ? declaredData : data.size()));
  b += data;
  return b;
}

// 16-bit mono PCM from sample values in -1..1 (multiples of 1/32768 come back exactly).
std::string Pcm16(const std::vector<float>& samples) {
  std::string data;
  for (float s : samples) {
    Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32768)));
  }
  return data;
}

std::vector<float> Mix(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
  MixAudio(out.data(), frames);
  return out;
}

float RampValue(int i) {
  return static_cast<float>(i) / 32768;
}

class AudioKit : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    SetAudioEngineProbe([](const std::string&) { return true; });
  }
  void TearDown() override { ResetPlatform(); }

  TSoundPtr LoadWav(const std::string& bytes) {
    return LoadSound(folder.Write("sound.wav", bytes).string());
  }
  // A mono 44,100 Hz sound holding 0, 1/32768, 2/32768 ... so that every frame is recognisable.
  TSoundPtr Ramp(int frames) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
      samples[i] = RampValue(i);
    }
    return LoadWav(Wav(1, 1, 44100, 16, Pcm16(samples)));
  }

  TTempFolder folder;
};

}  // namespace

TEST_F(AudioKit, WavSampleFormatsDecodeToTheSameFloats) {
  struct Case {
    int format, bits;
    std::string data;  // the samples -0.5 and 0.25 in this format
  };
  std::string f32, f64, p32;
  const float fa = -0.5f, fb = 0.25f;
  const double da = -0.5, db = 0.25;
  f32.append(reinterpret_cast<const char*>(&fa), 4).append(reinterpret_cast<const char*>(&fb), 4);
  f64.append(reinterpret_cast<const char*>(&da), 8).append(reinterpret_cast<const char*>(&db), 8);
  Put32(p32, 0xC0000000u);
  Put32(p32, 0x20000000u);
  const std::vector<Case> cases = {
      {1, 8, std::string{char(64), char(160)}},
      {1, 16, Pcm16({-0.5f, 0.25f})},
      {1, 24, std::string{char(0), char(0), char(0xC0), char(0), char(0), char(0x20)}},
      {1, 32, p32},
      {3, 32, f32},
      {3, 64, f64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    TSoundPtr sound = LoadWav(Wav(c.format, 1, 22050, c.bits, c.data));
    ASSERT_NE(sound, nullptr) << AudioLastError();
    EXPECT_EQ(sound->SampleRate(), 22050);
    // Mono lands on both sides.
    EXPECT_EQ(sound->Frames(), (std::vector<float>{-0.5f, -0.5f, 0.25f, 0.25f}));
  }
}

TEST_F(AudioKit, StereoWavKeepsItsSides) {
  TSoundPtr sound = LoadWav(Wav(1, 2, 44100, 16, Pcm16({0.5f, -0.25f, 0, 0.125f})));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Frames(), (std::vector<float>{0.5f, -0.25f, 0, 0.125f}));
}

TEST_F(AudioKit, BadOrTruncatedFilesGiveNull) {
  const std::string good = Wav(1, 1, 44100, 16, Pcm16({0.5f, 0.5f, 0.5f, 0.5f}));
  const std::string ogg = ReadFileBytes(TestDataPath("sound/tone.ogg"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"text", "this is no sound at all"},
      {"riff header only", good.substr(0, 12)},
      {"cut in the data", good.substr(0, good.size() - 3)},
      {"data size beyond the file", Wav(1, 1, 44100, 16, Pcm16({0.5f}), 0x7FFFFFF0)},
      {"compressed wav", Wav(2, 1, 44100, 4, std::string(8, '\0'))},
      {"12-bit pcm", Wav(1, 1, 44100, 12, std::string(8, '\0'))},
      {"no channels", Wav(1, 0, 44100, 16, std::string(8, '\0'))},
      {"ogg cut in its headers", ogg.substr(0, 200)},
      {"ogg signature only", "OggS"},
      {"ogg cut by a few bytes", ogg.substr(0, ogg.size() - 5)},
      {"ogg cut in its sound data", ogg.substr(0, ogg.size() / 2)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadWav(bytes), nullptr);
    EXPECT_NE(AudioLastError(), "");
  }
  EXPECT_EQ(LoadSound(folder.Path("missing.wav").string()), nullptr);
  EXPECT_EQ(CueMusic(folder.Write("x.wav", good).string(), false), nullptr);
  EXPECT_EQ(CueMusic(folder.Path("missing.ogg").string(), false), nullptr);
  // Devices are no sound files: /dev/zero would be read until memory runs out.
  EXPECT_EQ(LoadSound("/dev/zero"), nullptr);
  EXPECT_EQ(CueMusic("/dev/zero", false), nullptr);
  EXPECT_EQ(LoadSound(folder.Path().string()), nullptr);
  EXPECT_EQ(ActiveChannelCount(), 0);
}

// A sound loaded whole is bounded by its decoded length, not by its file's size: 45 KB of Ogg
// silence state 15 minutes, a WAV of 8-bit samples takes eight times its bytes once decoded.
// Music of any length streams.
TEST_F(AudioKit, SoundsLongerThanTheLimitAreRefusedAndStillStream) {
  const std::string silence = TestDataPath("../../fuzz/corpus/ogg/long-silence.ogg").string();
  EXPECT_EQ(LoadSound(silence), nullptr);
  EXPECT_EQ(AudioLastError(), silence + ": longer than the limit of " +
                                  std::to_string(kSoundFrameLimit) +
                                  " frames for a sound loaded whole");
  TChannelPtr music = CueMusic(silence, false);
  ASSERT_NE(music, nullptr) << AudioLastError();
  ResumeChannel(music);
  Mix(4096);
  EXPECT_TRUE(music->Playing());

  const std::string longWav =
      folder.Write("long.wav", Wav(1, 1, 44100, 8, std::string(kSoundFrameLimit + 1, '\x80')))
          .string();
  EXPECT_EQ(LoadSound(longWav), nullptr);
  EXPECT_EQ(AudioLastError(), longWav + ": longer than the limit of " +
                                  std::to_string(kSoundFrameLimit) +
                                  " frames for a sound loaded whole");
}

// Ogg pages carry a checksum of their own (polynomial 0x04C11DB7, unreflected, starting at 0),
// which the reader checks: a page changed without it is dropped.
uint32_t OggChecksum(const std::string& page) {
  uint32_t crc = 0;
  for (const char c : page) {
    crc ^= static_cast<uint32_t>(static_cast<unsigned char>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
  }
  return crc;
}

// The pages of an Ogg stream, whole.
std::vector<std::string> OggPages(const std::string& ogg) {
  std::vector<std::string> pages;
  size_t at = 0;
  while (at + 27 <= ogg.size()) {
    const auto segments = static_cast<unsigned char>(ogg[at + 26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) {
      body += static_cast<unsigned char>(ogg[at + 27 + i]);
    }
    pages.push_back(ogg.substr(at, 27 + segments + body));
    at += pages.back().size();
  }
  return pages;
}

// The page marked as the stream's last.
std::string EndingWith(std::string page) {
  page[5] = static_cast<char>(page[5] | 0x04);
  page.replace(22, 4, std::string(4, '\0'));
  std::string checksum;
  Put32(checksum, OggChecksum(page));
  page.replace(22, 4, checksum);
  return page;
}

// What a sound holds is charged to the file budget before it is decoded, from the length it
// states: its samples when loaded whole (8 bytes a frame), its file (tone.ogg has 4,447 bytes)
// when streamed. A sound that would pass what is left is refused, saying so; the charge of a
// Vorbis sound is then settled on what it decoded (tone.ogg: 11,025 frames), and the sound holds
// it until it is freed.
TEST_F(AudioKit, SoundsAreChargedToTheFileBudgetBeforeTheyAreDecoded) {
  const std::string tone = TestDataPath("sound/tone.ogg").string();
  {
    const TFileBudgetOverride budget(88200 + 4447 + 800);
    const TSoundPtr whole = LoadSound(tone);
    ASSERT_NE(whole, nullptr) << AudioLastError();
    EXPECT_EQ(whole->Charged(), 88200);
    EXPECT_EQ(FileBudgetCharged(), 88200);
    const TChannelPtr music = CueMusic(tone, false);
    ASSERT_NE(music, nullptr) << AudioLastError();
    EXPECT_EQ(music->Charged(), 4447);
    EXPECT_EQ(FileBudgetCharged(), 92647);
    const std::string wav =
        folder.Write("a.wav", Wav(1, 2, 44100, 16, std::string(404, '\0'))).string();
    EXPECT_EQ(LoadSound(wav), nullptr);
    EXPECT_EQ(AudioLastError(), wav +
                                    ": its 808 bytes would pass the file budget: the files "
                                    "loaded hold 92647 of at most 93447 bytes");
    EXPECT_EQ(LoadSound(tone), nullptr);
    EXPECT_EQ(FileBudgetCharged(), 92647);
    const std::string fits =
        folder.Write("b.wav", Wav(1, 2, 44100, 16, std::string(400, '\0'))).string();
    TSoundPtr wavSound = LoadSound(fits);
    ASSERT_NE(wavSound, nullptr) << AudioLastError();
    EXPECT_EQ(wavSound->Charged(), 800);
    EXPECT_EQ(FileBudgetCharged(), 93447);
    wavSound = nullptr;
    EXPECT_EQ(FileBudgetCharged(), 92647);
    music->Stop();
  }

  // Silence whose last page states 1,563,776 frames, with the page before it missing: the gap
  // is skipped, and 1,041,536 frames decode. It is refused by a budget short of what it states,
  // before decoding, and once decoded holds what it gave.
  const std::vector<std::string> pages =
      OggPages(ReadFileBytes(TestDataPath("../../fuzz/corpus/ogg/long-silence.ogg")));
  ASSERT_GT(pages.size(), 4u);
  const std::string gap =
      folder.Write("gap.ogg", pages[0] + pages[1] + pages[2] + EndingWith(pages[4])).string();
  {
    const TFileBudgetOverride budget(12510207);
    EXPECT_EQ(LoadSound(gap), nullptr);
    EXPECT_EQ(AudioLastError(), gap +
                                    ": its 12510208 bytes would pass the file budget: the files "
                                    "loaded hold 0 of at most 12510207 bytes");
  }
  {
    const TFileBudgetOverride budget(12510208);
    const TSoundPtr sound = LoadSound(gap);
    ASSERT_NE(sound, nullptr) << AudioLastError();
    EXPECT_EQ(sound->FrameCount(), 1041536);
    EXPECT_EQ(sound->Charged(), 8332288);
    EXPECT_EQ(FileBudgetCharged(), 8332288);
  }
}

// A music stream holds its file's bytes of the budget while it may still play: a title that
// loops keeps them past its end; one that ends, is stopped or gives its channel to another
// sound gives them back, so that titles cued one after another never add up.
TEST_F(AudioKit, AMusicStreamHoldsItsFileOnlyWhileItsChannelPlaysIt) {
  const std::string tone = TestDataPath("sound/tone.ogg").string();
  const auto beep = std::make_shared<TSound>(std::vector<float>(200, 0.5f), 44100);
  const struct {
    const char* name;
    bool loop;
    std::function<void(const TChannelPtr&)> then;
    int64_t held;
  } cases[] = {
      {"ended", false, [](const TChannelPtr&) { Mix(12000); }, 0},
      {"looping past its end", true, [](const TChannelPtr&) { Mix(12000); }, 4447},
      {"stopped", true, [](const TChannelPtr& c) { c->Stop(); }, 0},
      {"given another sound", true, [&](const TChannelPtr& c) { PlaySound(beep, c); }, 0},
  };
  const TFileBudgetOverride budget(4447);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TChannelPtr music = CueMusic(tone, c.loop);
    ASSERT_NE(music, nullptr) << AudioLastError();
    EXPECT_EQ(FileBudgetCharged(), 4447);
    ResumeChannel(music);
    c.then(music);
    EXPECT_EQ(music->Charged(), c.held);
    EXPECT_EQ(FileBudgetCharged(), c.held);
    music->Stop();
    EXPECT_EQ(FileBudgetCharged(), 0);
  }
}

// Sound files are read once through a descriptor that is checked and never waits: a named pipe
// (nobody at its other end) is refused at once, loaded or streamed.
TEST_F(AudioKit, PipesAreRefusedAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes of the file system are POSIX";
#else
  const std::string pipe = folder.Path("pipe.ogg").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(LoadSound(pipe), nullptr);
  EXPECT_EQ(AudioLastError(), pipe + ": not a regular file");
  EXPECT_EQ(CueMusic(pipe, true), nullptr);
  EXPECT_EQ(AudioLastError(), pipe + ": not a regular file");
#endif
}

TEST_F(AudioKit, OggVorbisSoundDecodesWhole) {
  TSoundPtr sound = LoadSound(TestDataPath("sound/tone.ogg").string());
  ASSERT_NE(sound, nullptr) << AudioLastError();
  EXPECT_EQ(sound->SampleRate(), 44100);
  ASSERT_EQ(sound->FrameCount(), 11025);
  // A lossy copy of a 0.5 sine on the left and silence on the right.
  float leftPeak = 0, rightPeak = 0;
  for (int64_t i = 0; i < sound->FrameCount(); ++i) {
    leftPeak = std::max(leftPeak, std::abs(sound->Frames()[i * 2]));
    rightPeak = std::max(rightPeak, std::abs(sound->Frames()[i * 2 + 1]));
  }
  EXPECT_NEAR(leftPeak, 0.5f, 0.05f);
  EXPECT_LT(rightPeak, 0.02f);
}

TEST_F(AudioKit, VolumeAndPanScaleTheSides) {
  TSoundPtr sound = LoadWav(Wav(1, 1, 44100, 16, Pcm16({0.5f, 0.5f})));
  ASSERT_NE(sound, nullptr);
  struct Case {
    float volume, pan, left, right;
  };
  const std::vector<Case> cases = {
      {1, 0, 0.5f, 0.5f},
      {0.5f, 0, 0.25f, 0.25f},
      {1, -1, 0.5f, 0},
      {1, 1, 0, 0.5f},
      {1, 0.5f, 0.25f, 0.5f},
      {1, -0.5f, 0.5f, 0.25f},
      {2, 0, 0.5f, 0.5f},  // volumes are clamped
                           // to 0..1
      {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    TChannelPtr channel = AllocChannel();
    channel->SetVolume(c.volume);
    channel->SetPan(c.pan);
    PlaySound(sound, channel);
    const std::vector<float> out = Mix(1);
    EXPECT_FLOAT_EQ(out[0], c.left);
    EXPECT_FLOAT_EQ(out[1], c.right);
    channel->Stop();
  }
}

TEST_F(AudioKit, ChannelsAddUpAndTheMixIsClipped) {
  TSoundPtr sound = LoadWav(Wav(1, 1, 44100, 16, Pcm16({0.5f, 0.5f})));
  PlaySound(sound);
  PlaySound(sound);
  EXPECT_FLOAT_EQ(Mix(1)[0], 1.0f);
  PlaySound(sound);
  EXPECT_FLOAT_EQ(Mix(1)[0], 1.0f);  // 1.5 clipped
  EXPECT_EQ(ActiveChannelCount(), 3);
}

TEST_F(AudioKit, SoundEndsOrLoops) {
  TSoundPtr sound = Ramp(100);
  ASSERT_NE(sound, nullptr);

  TChannelPtr once = PlaySound(sound);
  std::vector<float> out = Mix(150);
  for (int i = 0; i < 150; ++i) {
    ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], i < 100 ? RampValue(i) : 0) << i;
  }
  EXPECT_FALSE(once->Playing());
  // An ended channel leaves the kit's list at the next start and can play again.
  TChannelPtr looped = AllocChannel();
  looped->SetLoop(true);
  PlaySound(sound, looped);
  EXPECT_EQ(ActiveChannelCount(), 1);

  out = Mix(250);
  for (int i = 0; i < 250; ++i) {
    ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], RampValue(i % 100)) << i;
  }
  EXPECT_TRUE(looped->Playing());
  PlaySound(sound, once);
  EXPECT_TRUE(once->Playing());
}

TEST_F(AudioKit, PauseHoldsThePlaceAndStopEnds) {
  TSoundPtr sound = Ramp(100);
  TChannelPtr channel = PlaySound(sound);
  Mix(10);
  PauseChannel(channel);
  EXPECT_TRUE(channel->Playing());
  EXPECT_FLOAT_EQ(Mix(5)[0], 0);
  ResumeChannel(channel);
  EXPECT_FLOAT_EQ(Mix(1)[0], RampValue(10));

  channel->Stop();
  EXPECT_FALSE(channel->Playing());
  EXPECT_EQ(ActiveChannelCount(), 0);
  EXPECT_FLOAT_EQ(Mix(1)[0], 0);
  PlaySound(sound, channel);
  EXPECT_FLOAT_EQ(Mix(1)[0], RampValue(0));
}

TEST_F(AudioKit, RateAndSampleRateResampleLinearly) {
  // Half speed and a 22,050 Hz sound both step half a frame per output frame.
  TSoundPtr fast = Ramp(8);
  std::vector<float> samples(8);
  for (int i = 0; i < 8; ++i) {
    samples[i] = RampValue(i);
  }
  TSoundPtr slow = LoadWav(Wav(1, 1, 22050, 16, Pcm16(samples)));
  TChannelPtr channel = AllocChannel();
  channel->SetRate(0.5f);
  for (int run = 0; run < 2; ++run) {
    PlaySound(run == 0 ? fast : slow, run == 0 ? channel : nullptr);
    const std::vector<float> out = Mix(16);
    for (int i = 0; i < 14; ++i) {
      ASSERT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], RampValue(i) / 2) << run << " " << i;
    }
    ResetAudioForTests();
  }
  // Double speed skips every other frame.
  channel->SetRate(2);
  PlaySound(fast, channel);
  const std::vector<float> out = Mix(5);
  EXPECT_FLOAT_EQ(out[6], RampValue(6));
  EXPECT_FLOAT_EQ(out[8], 0);
  EXPECT_FALSE(channel->Playing());
}

TEST_F(AudioKit, MusicStreamsDecodeWhilePlaying) {
  const std::string path = TestDataPath("sound/tone.ogg").string();
  TSoundPtr whole = LoadSound(path);
  ASSERT_NE(whole, nullptr);
  const std::vector<float>& expected = whole->Frames();

  TChannelPtr channel = CueMusic(path, false);
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->Paused());
  EXPECT_FLOAT_EQ(Mix(64)[0], 0);  // cued channels wait for a resume
  ResumeChannel(channel);
  std::vector<float> out = Mix(12000);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_FLOAT_EQ(out[i], expected[i]) << i;
  }
  EXPECT_FLOAT_EQ(out[expected.size()], 0);
  EXPECT_FALSE(channel->Playing());

  TChannelPtr looped = CueMusic(path, true);
  ResumeChannel(looped);
  out = Mix(11025 * 2 + 10);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_FLOAT_EQ(out[expected.size() + i], expected[i]) << i;
  }
  EXPECT_TRUE(looped->Playing());
}

TEST_F(AudioKit, DriverStartsOnlyKnownEngines) {
  // Each build knows its own system's engines; the other system's names are foreign.
#ifdef _WIN32
  const std::vector<std::string> known = {"AUTOMATIC", "WINDOWS_ASIO", "WINDOWS_DS"};
  const std::string first = "WINDOWS_ASIO", second = "WINDOWS_DS", foreign = "LINUX_ALSA";
#else
  const std::vector<std::string> known = {"AUTOMATIC", "LINUX_PULSE", "LINUX_ALSA", "LINUX_OSS"};
  const std::string first = "LINUX_PULSE", second = "LINUX_ALSA", foreign = "WINDOWS_DS";
#endif
  EXPECT_EQ(TRtAudioDriver::EngineNames(), known);
  EXPECT_FALSE(SetAudioDriver("OpenAL"));
  EXPECT_TRUE(SetAudioStreamDriver("rtaudio"));
  EXPECT_FALSE(SetAudioStreamDriver("OpenAL"));

  std::vector<std::string> asked;
  SetAudioEngineProbe([&asked, &second](const std::string& engine) {
    asked.push_back(engine);
    return engine == second;
  });
  for (const std::string& engine :
       {first, second, std::string("NONE"), foreign, std::string("AUTOMATIC")}) {
    TRtAudioDriver::Init(engine);
    EXPECT_EQ(SetAudioDriver("RtAudio"), engine == second) << engine;
  }
  // Names the build does not know never reach a device.
  EXPECT_EQ(asked, (std::vector<std::string>{first, second, "AUTOMATIC"}));
  EXPECT_FALSE(AudioOutputIsLive());
}

// With real devices, "AUTOMATIC" reports success only with a running output: on a machine
// without a sound device it fails rather than run a silent output on which nothing ends.
TEST_F(AudioKit, AutomaticSucceedsOnlyWithALiveOutput) {
  SetAudioEngineProbe({});
  TRtAudioDriver::showWarnings(false);
  TRtAudioDriver::Init("AUTOMATIC");
  EXPECT_EQ(SetAudioDriver("RtAudio"), AudioOutputIsLive());
}

#ifndef _WIN32
namespace {

// A start that never comes back by itself, as one inside a library that reads a named pipe: it
// waits until the test lets it go. Shared with the start's thread, which may outlive the test.
struct THeldStart {
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::string> asked;
};

std::function<bool(const std::string&)> HeldProbe(const std::shared_ptr<THeldStart>& held) {
  return [held](const std::string& engine) {
    std::unique_lock<std::mutex> guard(held->lock);
    held->asked.push_back(engine);
    held->changed.notify_all();
    held->changed.wait(guard, [&held] { return held->released; });
    return true;
  };
}

void Release(THeldStart& held) {
  const std::lock_guard<std::mutex> guard(held.lock);
  held.released = true;
  held.changed.notify_all();
}

}  // namespace

// A start held inside the audio library ends the wait at its limit: no output, a reason for the
// log, and no later start (the held one may keep the library's locks), until the tests' reset.
TEST_F(AudioKit, AStartThatOutlastsItsLimitIsGivenUpForTheRun) {
  const auto held = std::make_shared<THeldStart>();
  SetAudioEngineProbe(HeldProbe(held));
  SetAudioStartLimit(100);
  TRtAudioDriver::Init("AUTOMATIC");
  EXPECT_FALSE(SetAudioDriver("RtAudio"));
  EXPECT_EQ(AudioOutputUnavailable(),
            "The sound output did not start within 0.1 seconds: the audio library waits on "
            "something (a file it reads that does not end, as one that ALSA_CONFIG_PATH, "
            "~/.asoundrc or PULSE_CLIENTCONFIG may name, or a sound server that does not answer); "
            "the game plays without sound.");
  TRtAudioDriver::Init("LINUX_PULSE");
  EXPECT_FALSE(SetAudioDriver("RtAudio"));
  EXPECT_FALSE(AudioOutputIsLive());
  {
    // The start began before its limit counted, but may reach the probe only now.
    std::unique_lock<std::mutex> guard(held->lock);
    ASSERT_TRUE(held->changed.wait_for(guard, std::chrono::minutes(1),
                                       [&held] { return !held->asked.empty(); }));
    EXPECT_EQ(held->asked, std::vector<std::string>{"AUTOMATIC"});
  }
  Release(*held);
  ResetAudioForTests();
  EXPECT_EQ(AudioOutputUnavailable(), "");
  SetAudioEngineProbe([](const std::string&) { return true; });
  EXPECT_TRUE(SetAudioDriver("RtAudio"));
}

namespace {

// The processes a probe was asked in, in order, as it wrote them to `ends[1]`.
std::vector<pid_t> AskedIn(const int ends[2]) {
  close(ends[1]);
  std::vector<pid_t> pids;
  pid_t pid = 0;
  while (read(ends[0], &pid, sizeof pid) == sizeof pid) {
    pids.push_back(pid);
  }
  close(ends[0]);
  return pids;
}

}  // namespace

// A run's first start is tried in a child process first: this program starts (and so uses the
// audio library) only after a trial that started, and tries no more once it has.
TEST_F(AudioKit, TheFirstStartIsTriedInAChildProcessFirst) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int into = ends[1];
  SetAudioEngineProbe([into](const std::string& engine) {
    const pid_t self = getpid();
    EXPECT_EQ(write(into, &self, sizeof self), static_cast<ssize_t>(sizeof self));
    return engine == "LINUX_ALSA";
  });
  TrialNextAudioStartForTests();
  TRtAudioDriver::Init("LINUX_PULSE");
  EXPECT_FALSE(SetAudioDriver("RtAudio"));
  TRtAudioDriver::Init("LINUX_ALSA");
  EXPECT_TRUE(SetAudioDriver("RtAudio"));
  EXPECT_TRUE(SetAudioDriver("RtAudio"));
  const std::vector<pid_t> asked = AskedIn(ends);
  ASSERT_EQ(asked.size(), 4U);
  EXPECT_NE(asked[0], getpid());
  EXPECT_NE(asked[1], getpid());
  EXPECT_EQ(asked[2], getpid());
  EXPECT_EQ(asked[3], getpid());
  EXPECT_EQ(AudioOutputUnavailable(), "");
}

// A trial held inside the audio library (a file it reads without end keeps costing memory) is
// killed at the limit and reaped: no process is left, no zombie. The log gets the reason, and no
// start follows in this run. The limit counts from the trial's beginning, so a child that the
// machine runs late has it whole.
TEST_F(AudioKit, ATrialStartHeldPastItsLimitIsEnded) {
  // Held far longer than the limit; then it fails, so that a limit taken in the wrong unit
  // shows.
  SetAudioEngineProbe([](const std::string&) {
    const timespec held{20, 0};
    nanosleep(&held, nullptr);
    return false;
  });
  SetAudioStartLimit(100);
  TrialNextAudioStartForTests();
  TRtAudioDriver::Init("AUTOMATIC");
  EXPECT_FALSE(SetAudioDriver("RtAudio"));
  EXPECT_EQ(AudioOutputUnavailable(),
            "The sound output did not start within 0.1 seconds: the audio library waits on "
            "something (a file it reads that does not end, as one that ALSA_CONFIG_PATH, "
            "~/.asoundrc or PULSE_CLIENTCONFIG may name, or a sound server that does not answer); "
            "its trial start was ended, and the game plays without sound.");
  // Neither running nor a zombie: this process has no child at all.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  SetAudioEngineProbe([](const std::string&) { return true; });
  EXPECT_FALSE(SetAudioDriver("RtAudio"));
  EXPECT_FALSE(AudioOutputIsLive());
}

// A program that ends at once while its trial is held (a request to end, the end's backstop, a
// crash) takes the trial with it: no process is left reading for ever. The program here is a
// child of the test, killed while its trial waits in the probe.
TEST_F(AudioKit, ATrialEndsWithTheProgramThatStartedIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    close(ends[0]);
    const int into = ends[1];
    // The trial tells who it is, then waits for what never comes.
    SetAudioEngineProbe([into](const std::string&) {
      const pid_t self = getpid();
      if (write(into, &self, sizeof self) != static_cast<ssize_t>(sizeof self)) _exit(2);
      for (;;) pause();
      return false;
    });
    SetAudioStartLimit(60000);
    TrialNextAudioStartForTests();
    static_cast<void>(SetAudioDriver("RtAudio"));
    _exit(1);
  }
  close(ends[1]);
  pid_t trial = 0;
  ASSERT_EQ(read(ends[0], &trial, sizeof trial), static_cast<ssize_t>(sizeof trial));
  ASSERT_EQ(kill(program, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  // The pipe ends once nobody holds its writing end: the trial is gone too. A minute guards
  // against a trial left alive.
  pollfd gone{ends[0], POLLIN, 0};
  const int ready = poll(&gone, 1, 60000);
  char rest = 0;
  const bool ended = ready == 1 && read(ends[0], &rest, 1) == 0;
  if (!ended) kill(trial, SIGKILL);
  close(ends[0]);
  EXPECT_TRUE(ended) << "the trial outlived its program";
}
#endif

#ifdef __linux__
// libasound would read a named pipe for ever, and /dev/zero or a large sparse file without end:
// such a name keeps the ALSA engine shut with a line, a list included (colons or blanks between the
// names).
TEST_F(AudioKit, AlsaStaysShutWhenItsConfigurationNamesNoRegularFile) {
  SetAudioEngineProbe({});
  const std::string pipe = folder.Path("asound.pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string plain = folder.Write("asound.conf", "").string();
  // Sparse: libasound would read its zeros and grow for ever.
  const std::string large = folder.Path("large.conf").string();
  ASSERT_EQ(truncate(folder.Write("large.conf", "").string().c_str(), (1 << 20) + 1), 0);
  const std::string notRegular = "no regular file", tooLarge = "larger than 1 MiB";
  std::vector<std::string> lines;
  SetAudioMessageSink([&lines](const std::string& line) { lines.push_back(line); });
  const TAtScopeEnd noSink([] { SetAudioMessageSink(nullptr); });
  const TEnvironmentVariable configuration("ALSA_CONFIG_PATH", nullptr);
  for (const auto& [named, refused, why] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"/dev/zero", "/dev/zero", notRegular},
           {plain + ":" + pipe, pipe, notRegular},
           {plain + " " + folder.Path().string(), folder.Path().string(), notRegular},
           {plain + ":" + large, large, tooLarge}}) {
    configuration.Set(named.c_str());
    TRtAudioDriver::Init("LINUX_ALSA");
    EXPECT_FALSE(SetAudioDriver("RtAudio")) << named;
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "ALSA_CONFIG_PATH names \"" + refused +
                                                     "\", which is " + why +
                                                     ": the ALSA engine is not opened.");
  }
  // 1 MiB itself is allowed: the library may read it (without a device, it opens nothing).
  lines.clear();
  const std::string mebibyte =
      folder.Write("mebibyte.conf", "#" + std::string((1 << 20) - 2, '-') + "\n").string();
  ASSERT_EQ(std::filesystem::file_size(mebibyte), 1u << 20);
  configuration.Set(mebibyte.c_str());
  static_cast<void>(SetAudioDriver("RtAudio"));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("ALSA_CONFIG_PATH names"), std::string::npos) << line;
  }
}

// A real libasound failure: its message reaches the sink, whole, and nothing reaches stderr.
TEST(AudioMessages, LibasoundMessagesGoToTheSinkNotToStderr) {
  std::vector<std::string> lines;
  SetAudioMessageSink([&lines](const std::string& line) { lines.push_back(line); });
  const TAtScopeEnd noSink([] { SetAudioMessageSink(nullptr); });
  // What an earlier test's real devices said without a sink waits in the queue.
  PassAudioMessages();
  lines.clear();
  testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  ASSERT_LT(snd_pcm_open(&pcm, "no_such_pcm_here", SND_PCM_STREAM_PLAYBACK, 0), 0);
  EXPECT_TRUE(lines.empty()) << "handed over before the main thread asked";
  PassAudioMessages();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("ALSA lib ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("no_such_pcm_here"), std::string::npos) << lines[0];
  const size_t seen = lines.size();
  PassAudioMessages();
  EXPECT_EQ(lines.size(), seen) << "a message was handed over twice";
}
#endif
