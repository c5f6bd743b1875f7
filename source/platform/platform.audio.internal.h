#pragma once
// What the parts of the audio kit share, and nothing outside them uses: platform.audio.cpp holds
// the kit and its output, platform.audio.decode.cpp reads sound files, platform.audio.mix.cpp
// holds the channels and the mixer, platform.audio.trial.cpp starts the output within a time
// limit. No RtAudio type appears here beyond its name, so the decoders and the mixer do not see
// the library.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtAudio;
class TChannel;
class TSound;

namespace AudioDetail {

// Where a voice reads its frames from: interleaved stereo floats at the source's own rate.
class TAudioSource {
 public:
  virtual ~TAudioSource() = default;
  // Up to `frames` frames; 0 at the end (or on a decoding error, which ends the sound).
  virtual int Read(float* stereo, int frames) = 0;
  // Back to the first frame; false when that is not possible.
  virtual bool Rewind() = 0;
  virtual int Rate() const = 0;
  // Bytes of the file budget the source holds itself.
  virtual int64_t Charged() const { return 0; }
  // The voice reading it has ended for good (called on the audio thread, which must not free).
  virtual void Finish() {}
};

// A loaded sound read from its first frame.
std::unique_ptr<TAudioSource> SoundCursor(std::shared_ptr<TSound> sound);
// The Ogg Vorbis music of a file, decoded while it plays; null when the file cannot be read,
// charged or opened (AudioLastError then tells why, and is cleared otherwise).
std::unique_ptr<TAudioSource> OpenMusicStream(const std::string& path);
void ClearAudioLastError();

// The kit's one state: the channels that the mixer plays and the output that calls it.
struct TAudioKit {
  TAudioKit();
  std::mutex lock;
  std::vector<std::shared_ptr<TChannel>> channels;
  std::string engine = "AUTOMATIC";
  bool warnings = true;
  std::function<bool(const std::string&)> probe;
  int32_t startLimit;  // kAudioStartLimitMilliseconds unless a test sets another
  // Why no output starts any more in this run ("" while one can).
  std::string unavailable;
  // The program has not used the audio libraries yet: a start first runs as a trial in a child
  // process (see StartOnTrial).
  bool trialsOpen = true;
  // Test seam: the trial also runs with an engine probe set, which it then calls.
  bool trialWithProbe = false;
  // Declared last so that it closes first at exit, before the channels it mixes go away.
  std::unique_ptr<RtAudio> output;
};

TAudioKit& Kit();

// The audio libraries' messages, queued on whichever thread speaks and passed on by the main one.
struct TAudioMessages {
  std::mutex lock;
  std::deque<std::string> queue;
  std::function<void(const std::string&)> sink;  // main thread only
};

TAudioMessages& Messages();
void QueueAudioMessage(std::string line);
#ifdef __linux__
// libasound's error handler: the message is queued, never written to stderr.
void QueueAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt,
                      ...);
#endif

struct TEngineApi;

// What a start of the output asks for, copied from the kit: the start may run on a thread of its
// own, which must not meet the kit changed under it.
struct TStartRequest {
  const TEngineApi* engine;
  bool warnings;
  std::function<bool(const std::string&)> probe;
};

// Opens and starts the output that the request names, on the calling thread.
bool StartOutput(const TStartRequest& request, std::unique_ptr<RtAudio>& opened);

#ifndef _WIN32
enum class TTrial { Started, Failed, Ended, NotRun };

// A run's first start, as a trial in a child process that is killed at the kit's limit.
TTrial StartOnTrial(TAudioKit& kit, const TStartRequest& request);
// A start on a thread of its own, given up at the kit's limit; the output it opened goes to
// the kit.
bool StartWithinLimit(TAudioKit& kit, const TStartRequest& request);
#endif

}  // namespace AudioDetail
