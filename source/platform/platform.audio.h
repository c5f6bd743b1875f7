#pragma once
// The audio kit: loaded sounds, playback channels, streamed Ogg Vorbis music and one output.
//
// Every playing channel is mixed into one stereo 32-bit float stream at 44,100 Hz, 1,024 frames
// per buffer. The output is an RtAudio stream whose callback runs on the kit's one audio thread.
// Without one (no device opened; tests through the engine probe) nothing mixes: MixAudio is the
// mixer itself and may be called directly (tests do).
//
// All functions here are for the main thread, except MixAudio, which the audio thread calls.
// The channel list and every channel's settings are shared with the audio thread under the
// kit's lock; the audio thread never logs and never touches anything else.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.filebudget.h"
#include "platform/platform.object.h"

constexpr int kAudioSampleRate = 44100;
constexpr int kAudioOutputChannels = 2;
constexpr int kAudioBufferFrames = 1024;

// A sound file, loaded whole or streamed, is read once into memory and may have at most this many
// bytes (64 MiB: a WAV of 6 minutes in 16-bit stereo at 44,100 Hz).
constexpr std::size_t kSoundFileByteLimit = std::size_t{64} << 20;
// A configuration file of the sound library that ALSA_CONFIG_PATH names may have at most this many
// bytes (1 MiB; the system's own has about 10 KiB): the library reads it whole, on the thread that
// opens a device. A larger one keeps the ALSA engine shut.
constexpr int64_t kAlsaConfigByteLimit = int64_t{1} << 20;
// A sound loaded whole may decode to at most this many frames (2^24: 6 min 20 s at 44,100 Hz,
// 128 MiB of samples). Longer sounds are refused; music streams and has no such limit.
constexpr int64_t kSoundFrameLimit = int64_t{1} << 24;

// A sound decoded into memory: interleaved stereo float frames at the file's own sample rate
// (mono files are spread to both sides). Shared by every channel that plays it; a loaded one
// holds its samples' part of the file budget until it is freed.
class TSound : public TObject {
  QUORM_CLASS(TSound, TObject)
 public:
  TSound(std::vector<float> stereoFrames, int sampleRate, TFileCharge charge = {});
  TSound() = default;

  int64_t FrameCount() const { return static_cast<int64_t>(_frames.size() / 2); }
  int SampleRate() const { return _sampleRate; }
  const std::vector<float>& Frames() const { return _frames; }
  // Bytes of the file budget the sound holds.
  int64_t Charged() const { return _charge.Bytes(); }

 private:
  std::vector<float> _frames;
  int _sampleRate = kAudioSampleRate;
  TFileCharge _charge;
};
using TSoundPtr = std::shared_ptr<TSound>;

// Loads a WAV (PCM 8/16/24/32 bit or float) or Ogg Vorbis file, chosen by its content. Null for a
// missing, unknown, bad or truncated file, one that is no regular file or above the limits above;
// AudioLastError() then tells why.
[[nodiscard]] TSoundPtr LoadSound(const std::string& path);
// What the last failed LoadSound or CueMusic found wrong ("" after a success).
std::string AudioLastError();

class TAudioVoice;

// One playback slot. The caller owns it; while it plays, the kit's channel list holds it too.
// Volume 0 to 1; pan -1 (left) to 1 (right); depth -1 (behind) to 1 (in front), which a stereo
// mix cannot place, so it is kept for the caller but does not change the mix; rate 1 is the
// sound's own speed (0 holds the sound where it is). Values outside the ranges are clamped.
class TChannel : public TObject {
  QUORM_CLASS(TChannel, TObject)
 public:
  TChannel();
  ~TChannel() override;

  // Ends the sound; the channel can play again.
  void Stop();
  void SetVolume(float volume);
  void SetPan(float pan);
  void SetDepth(float depth);
  void SetRate(float rate);
  void SetPaused(bool paused);
  // Whether the sound starts again at its end.
  void SetLoop(bool loop);

  float GetVolume() const;
  float GetPan() const;
  float GetDepth() const;
  float GetRate() const;
  bool Paused() const;
  bool Looping() const;
  // A sound is attached and has not ended (a paused one still counts).
  bool Playing() const;
  // Bytes of the file budget the channel's music stream holds: its file while it is open, 0 once
  // it has ended or was stopped or replaced, and for a sound (which holds its own).
  int64_t Charged() const;

 private:
  friend struct TAudioKitAccess;
  std::unique_ptr<TAudioVoice> _voice;
  float _volume = 1;
  float _pan = 0;
  float _depth = 0;
  float _rate = 1;
  bool _paused = false;
  bool _loop = false;
  bool _ended = false;
};
using TChannelPtr = std::shared_ptr<TChannel>;

// A new stopped channel with volume 1, pan 0, depth 0 and rate 1.
TChannelPtr AllocChannel();
// Plays the sound from its start on the channel (a new one when null), replacing what the channel
// played; the channel's settings stay. Null sound: nothing happens and the result is null.
TChannelPtr PlaySound(const TSoundPtr& sound, const TChannelPtr& channel = nullptr);
// Null channels are ignored.
void PauseChannel(const TChannelPtr& channel);
void ResumeChannel(const TChannelPtr& channel);
// Opens an Ogg Vorbis file for streaming: its bytes are read at once (within the file limit) and
// decoded while the new paused channel plays; null when the file cannot be read or opened as Ogg
// Vorbis, or its bytes would pass the file budget. The stream holds its file's bytes of the budget
// until the channel ends, is stopped or plays something else.
[[nodiscard]] TChannelPtr CueMusic(const std::string& path, bool loop);

// Mixes every playing channel into `out` (frames x 2 interleaved floats, overwritten and
// clipped to -1..1) and advances them. Safe to call from any thread.
void MixAudio(float* out, int frames);
// Channels in the kit's list (playing, paused or ended but not yet cleared away).
int ActiveChannelCount();

// The kit's RtAudio driver: which audio interface the output uses.
class TRtAudioDriver {
 public:
  // The driver's own warnings on the console (RtAudio's messages).
  static void showWarnings(bool flag);
  // Prepares the next output start for one engine: "AUTOMATIC", "LINUX_PULSE", "LINUX_ALSA",
  // "LINUX_OSS" (Windows build: "WINDOWS_ASIO", "WINDOWS_DS"); other names make the start fail.
  static void Init(const std::string& engine);
  static const std::string& GetEngine();
  // The engine names this build knows, "AUTOMATIC" first.
  static const std::vector<std::string>& EngineNames();
};

// Selects the driver by name ("RtAudio" is the only one) and starts the output with the engine
// given to TRtAudioDriver::Init, closing an output that runs. True when it works: a named engine
// needs a device it can open; "AUTOMATIC" takes the first device that opens, and fails when
// none does. Any other driver name gives false.
bool SetAudioDriver(const std::string& name);
// The driver for streamed music; the same one. True for "RtAudio".
bool SetAudioStreamDriver(const std::string& name);
// Why no output starts any more in this run, for the log ("" while one can): on Linux a start
// may take kAudioStartLimitMilliseconds, counted from when it begins (its process or thread
// runs; one that has not begun after that long is given up too). Until the program has started
// an output of its own, a start first runs as a trial in a child process, which is killed at the
// limit; after a trial that started, the start runs on a thread of its own with the same limit:
// a trial that started and a start of its own that then waits take twice the limit. A start that
// outlasts it is given up (the audio library waits inside on something that never comes), and
// every later SetAudioDriver fails at once.
const std::string& AudioOutputUnavailable();
constexpr int32_t kAudioStartLimitMilliseconds = 5000;
// Test seam: another limit once a start began (0 restores the usual one).
void SetAudioStartLimit(int32_t milliseconds);
// True while an RtAudio stream (and so the audio thread) runs; false on the silent output.
bool AudioOutputIsLive();
// The program's end: the output stops and closes, so that the audio thread ends before the
// process does. Sounds play silently afterwards.
void EndAudioOutput();

// libasound speaks on stderr by itself ("ALSA lib ..." lines, eight of them on a machine without a
// sound card). Setting a sink installs the kit's own ALSA message handler: each message is queued
// under a lock (the library may speak on the audio thread, which must not log) and handed to the
// sink on the main thread, by PassAudioMessages and at the end of SetAudioDriver. Messages never
// go to stderr once a sink was set; without a sink they wait in the queue. Other systems: no-op.
void SetAudioMessageSink(std::function<void(const std::string& line)> sink);
// Hands the queued library messages to the sink, oldest first (main thread).
void PassAudioMessages();

// Test seam: replaces the opening of devices. The function is asked whether an engine works; a
// working engine then runs with no output (the test mixes by hand). An empty function restores real
// devices.
void SetAudioEngineProbe(std::function<bool(const std::string& engine)> probe);
// Test seam: the next start runs as a run's first one, with its trial in a child process, also
// with a probe set (the child calls the probe; a trial that started calls it again here).
void TrialNextAudioStartForTests();
// Closes the output, drops every channel and restores the defaults, the start's limit and a start
// given up included (for tests).
void ResetAudioForTests();
