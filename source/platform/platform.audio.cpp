#include "platform/platform.audio.h"

#include <RtAudio.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#ifdef __linux__
#include <alsa/error.h>
#include <sys/stat.h>
#endif

#include "platform/platform.audio.internal.h"
#include "platform/platform.audio.mediafoundation.h"
#include "platform/platform.unicode.h"

// The kit is in parts: reading sound files (platform.audio.decode.cpp), the channels and their
// mix (platform.audio.mix.cpp), the start within a time limit (platform.audio.trial.cpp); here
// the kit itself and its output.

using namespace AudioDetail;

// --- the kit -----------------------------------------------------------------------------------

AudioDetail::TAudioKit::TAudioKit() : startLimit(kAudioStartLimitMilliseconds) {}

TAudioKit& AudioDetail::Kit() {
  static TAudioKit kit;
  return kit;
}

// --- output ------------------------------------------------------------------------------------

namespace {

int OutputCallback(void* out, void* /*in*/, unsigned int frames, double /*time*/,
                   RtAudioStreamStatus /*status*/, void* /*user*/) {
  MixAudio(static_cast<float*>(out), static_cast<int>(frames));
  return 0;
}

// Must not hold the kit's lock: closing waits for the audio thread, which may be waiting for it.
void CloseOutput() {
  std::unique_ptr<RtAudio> output = std::move(Kit().output);
  if (!output) {
    return;
  }
  try {
    if (output->isStreamRunning()) {
      output->stopStream();
    }
    if (output->isStreamOpen()) {
      output->closeStream();
    }
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): closing is best effort
  }
}

bool OpenDevice(RtAudio::Api api, bool warnings, std::unique_ptr<RtAudio>& opened) {
  try {
    auto output = std::make_unique<RtAudio>(api);
    output->showWarnings(warnings);
    if (output->getDeviceCount() == 0) {
      return false;
    }
    RtAudio::StreamParameters parameters;
    parameters.deviceId = output->getDefaultOutputDevice();
    parameters.nChannels = kAudioOutputChannels;
    unsigned int frames = kAudioBufferFrames;
    output->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, kAudioSampleRate, &frames,
                       &OutputCallback);
    output->startStream();
    opened = std::move(output);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsCompiled(RtAudio::Api api) {
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  return std::find(apis.begin(), apis.end(), api) != apis.end();
}
}  // namespace

struct AudioDetail::TEngineApi {
  const char* name;
  RtAudio::Api api;
};

namespace {

constexpr TEngineApi kEngineApis[] = {
    {"AUTOMATIC", RtAudio::UNSPECIFIED},
#ifdef _WIN32
    {"WINDOWS_ASIO", RtAudio::WINDOWS_ASIO},
    {"WINDOWS_DS", RtAudio::WINDOWS_DS},
#else
    {"LINUX_PULSE", RtAudio::LINUX_PULSE},
    {"LINUX_ALSA", RtAudio::LINUX_ALSA},
    {"LINUX_OSS", RtAudio::LINUX_OSS},
#endif
};

const TEngineApi* FindEngine(const std::string& name) {
  for (const TEngineApi& engine : kEngineApis) {
    if (name == engine.name) {
      return &engine;
    }
  }
  return nullptr;
}

}  // namespace

void TRtAudioDriver::showWarnings(bool flag) {
  Kit().warnings = flag;
  if (Kit().output) {
    Kit().output->showWarnings(flag);
  }
}

void TRtAudioDriver::Init(const std::string& engine) {
  Kit().engine = engine;
}

const std::string& TRtAudioDriver::GetEngine() {
  return Kit().engine;
}

const std::vector<std::string>& TRtAudioDriver::EngineNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const TEngineApi& engine : kEngineApis) {
      list.emplace_back(engine.name);
    }
    return list;
  }();
  return names;
}

TAudioMessages& AudioDetail::Messages() {
  static TAudioMessages messages;
  return messages;
}

#ifdef __linux__
// Same text as libasound's own default handler, without the trip to stderr.
void AudioDetail::QueueAlsaMessage(const char* file, int line, const char* function, int err,
                                   const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string message = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) +
                        ":(" + (function ? function : "") + ") " + text;
  if (err != 0) {
    message += ": ";
    message += std::strerror(err < 0 ? -err : err);
  }
  TAudioMessages& messages = Messages();
  const std::lock_guard<std::mutex> guard(messages.lock);
  messages.queue.push_back(std::move(message));
}
#endif

void SetAudioMessageSink(std::function<void(const std::string& line)> sink) {
  Messages().sink = std::move(sink);
#ifdef __linux__
  snd_lib_error_set_handler(&QueueAlsaMessage);
#endif
}

void PassAudioMessages() {
  TAudioMessages& messages = Messages();
  if (!messages.sink) {
    return;
  }
  std::deque<std::string> lines;
  {
    const std::lock_guard<std::mutex> guard(messages.lock);
    lines.swap(messages.queue);
  }
  for (const std::string& line : lines) {
    messages.sink(line);
  }
}

void AudioDetail::QueueAudioMessage(std::string line) {
  TAudioMessages& messages = Messages();
  const std::lock_guard<std::mutex> guard(messages.lock);
  messages.queue.push_back(std::move(line));
}

namespace {

// libasound reads the files that ALSA_CONFIG_PATH names (separated by colons or blanks) whole,
// at the first use of a device, on the thread that opens it: a pipe there holds the start for
// ever, and /dev/zero or a large sparse file grows the process without end (about 30 MB a
// second, also after the start's limit has given that thread up). Named ones that are anything
// but regular files, or larger than any configuration (the system's own is about 10 KiB), keep
// the ALSA engine shut, with a line; an engine that does not read them may still play.

bool AlsaMayOpen() {
#ifdef __linux__
  const char* const named = std::getenv("ALSA_CONFIG_PATH");
  const std::string list = named != nullptr ? named : "";
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = std::min(list.find_first_of(": ", start), list.size());
    const std::string path = list.substr(start, end - start);
    struct stat info {};
    if (!path.empty() && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      QueueAudioMessage("ALSA_CONFIG_PATH names \"" + path +
                        "\", which is no regular file: the ALSA engine is not opened.");
      return false;
    }
    if (!path.empty() && S_ISREG(info.st_mode) && info.st_size > kAlsaConfigByteLimit) {
      QueueAudioMessage("ALSA_CONFIG_PATH names \"" + path +
                        "\", which is larger than 1 MiB: the ALSA engine is not opened.");
      return false;
    }
    start = end + 1;
  }
#endif
  return true;
}

bool OpenEngine(RtAudio::Api api, bool warnings, std::unique_ptr<RtAudio>& opened) {
  return (api != RtAudio::LINUX_ALSA || AlsaMayOpen()) && OpenDevice(api, warnings, opened);
}

}  // namespace

bool AudioDetail::StartOutput(const TStartRequest& request, std::unique_ptr<RtAudio>& opened) {
  const TEngineApi* engine = request.engine;
  const bool warnings = request.warnings;
  if (request.probe) {
    return request.probe(engine->name);
  }
  if (engine->api != RtAudio::UNSPECIFIED) {
    return IsCompiled(engine->api) && OpenEngine(engine->api, warnings, opened);
  }
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  for (RtAudio::Api api : apis) {
    if (api == RtAudio::WINDOWS_WASAPI && !WasapiResamplerMissing().empty()) {
      QueueAudioMessage("WASAPI left out: " + WasapiResamplerMissing() + " is missing.");
      continue;
    }
    if (api != RtAudio::RTAUDIO_DUMMY && OpenEngine(api, warnings, opened)) {
      return true;
    }
  }
  // No device: a silent output would never advance, so effects would play for ever and no
  // playlist would move on. Failing lets the caller switch sound off instead.
  return false;
}

bool SetAudioDriver(const std::string& name) {
  if (!EqualsIgnoreCase(name, "RtAudio")) {
    return false;
  }
  CloseOutput();
  TAudioKit& kit = Kit();
  const TEngineApi* engine = FindEngine(kit.engine);
  if (engine == nullptr || !kit.unavailable.empty()) {
    return false;
  }
  const TStartRequest request{engine, kit.warnings, kit.probe};
#ifdef _WIN32
  // The Windows engines are COM objects that stay with the thread that made them; they read no
  // files that the environment names.
  const bool started = StartOutput(request, kit.output);
#else
  bool started = false;
  const TTrial trial = kit.trialsOpen && (!request.probe || kit.trialWithProbe)
                           ? StartOnTrial(kit, request)
                           : TTrial::NotRun;
  if (trial == TTrial::Started || trial == TTrial::NotRun) {
    kit.trialsOpen = false;
    started = StartWithinLimit(kit, request);
  }
#endif
  PassAudioMessages();
  return started;
}

const std::string& AudioOutputUnavailable() {
  return Kit().unavailable;
}

void SetAudioStartLimit(int32_t milliseconds) {
  Kit().startLimit = milliseconds > 0 ? milliseconds : kAudioStartLimitMilliseconds;
}

bool SetAudioStreamDriver(const std::string& name) {
  return EqualsIgnoreCase(name, "RtAudio");
}

bool AudioOutputIsLive() {
  const auto& output = Kit().output;
  return output && output->isStreamRunning();
}

void EndAudioOutput() {
  CloseOutput();
}

void TrialNextAudioStartForTests() {
  Kit().trialsOpen = true;
  Kit().trialWithProbe = true;
}

void SetAudioEngineProbe(std::function<bool(const std::string& engine)> probe) {
  Kit().probe = std::move(probe);
}

void ResetAudioForTests() {
  CloseOutput();
  TAudioKit& kit = Kit();
  std::vector<TChannelPtr> dropped;
  {
    std::lock_guard guard(kit.lock);
    dropped.swap(kit.channels);
  }
  kit.engine = "AUTOMATIC";
  kit.warnings = true;
  kit.startLimit = kAudioStartLimitMilliseconds;
  kit.unavailable.clear();
  kit.trialWithProbe = false;
  ClearAudioLastError();
}
