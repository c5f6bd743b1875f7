// The channels and the mixer: every playing channel's voice is mixed into the kit's one stereo
// stream, on the audio thread or by a direct call.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/platform.audio.h"
#include "platform/platform.audio.internal.h"

#ifdef PlaySound
// Windows' multimedia header names its own function so; ours is meant here.
#undef PlaySound
#endif

using namespace AudioDetail;

QUORM_REGISTER_CLASS(TChannel)

// --- voices ------------------------------------------------------------------------------------

// A playing sound: its source, a window of source frames and a fractional read position in it.
// Output frames interpolate linearly between the two source frames around the position, which
// advances by (source rate / output rate) x channel rate per output frame. The window keeps the
// frame under the position and refills behind it; at the source's end a looping voice rewinds
// the source and reads on, so the loop seam is interpolated like any other pair of frames.
class TAudioVoice {
 public:
  explicit TAudioVoice(std::unique_ptr<TAudioSource> source)
      : _source(std::move(source)), _window(kWindowFrames * 2) {}

  int64_t Charged() const { return _source->Charged(); }
  void Finish() { _source->Finish(); }

  // Adds `frames` frames scaled by the side gains; false once the sound has ended.
  bool Render(float* out, int frames, float left, float right, float rate, bool loop) {
    const double step = static_cast<double>(_source->Rate()) / kAudioSampleRate * rate;
    if (step <= 0) {
      return Fill(loop);
    }
    for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
      if (!Fill(loop)) {
        return false;
      }
      const auto i = static_cast<int64_t>(_pos);
      const int64_t j = i + 1 < _count ? i + 1 : i;
      const auto frac = static_cast<float>(_pos - static_cast<double>(i));
      const float l = _window[i * 2] + (_window[j * 2] - _window[i * 2]) * frac;
      const float r = _window[i * 2 + 1] + (_window[j * 2 + 1] - _window[i * 2 + 1]) * frac;
      out[f * 2] += l * left;
      out[f * 2 + 1] += r * right;
      _pos += step;
    }
    return Fill(loop);
  }

 private:
  static constexpr int64_t kWindowFrames = 2048;

  // Makes the frames under and after the position available; false when the position has run
  // past the last frame of a source that has ended.
  bool Fill(bool loop) {
    for (;;) {
      const auto i = static_cast<int64_t>(_pos);
      if (i + 1 < _count) {
        return true;
      }
      if (_sourceEnded) {
        return i < _count;
      }
      const int64_t drop = std::min(i, _count);
      std::memmove(_window.data(), _window.data() + drop * 2,
                   sizeof(float) * 2 * static_cast<size_t>(_count - drop));
      _count -= drop;
      _pos -= static_cast<double>(drop);
      float* into = _window.data() + _count * 2;
      const int space = static_cast<int>(kWindowFrames - _count);
      int got = _source->Read(into, space);
      if (got == 0 && loop && _source->Rewind()) {
        got = _source->Read(into, space);
      }
      if (got <= 0) {
        _sourceEnded = true;
      } else {
        _count += got;
      }
    }
  }

  std::unique_ptr<TAudioSource> _source;
  std::vector<float> _window;
  int64_t _count = 0;
  double _pos = 0;
  bool _sourceEnded = false;
};

// --- the kit -----------------------------------------------------------------------------------

struct TAudioKitAccess;

namespace {

// Under the kit's lock: ended channels leave the list (on the main thread, so their decoders are
// freed there and never on the audio thread).
void Prune(TAudioKit& kit);

}  // namespace

struct TAudioKitAccess {
  static void Attach(const TChannelPtr& channel, std::unique_ptr<TAudioSource> source,
                     bool paused) {
    TAudioKit& kit = Kit();
    // What the channel played before is freed after the lock, not while the mix waits for it.
    std::unique_ptr<TAudioVoice> replaced;
    std::lock_guard guard(kit.lock);
    Prune(kit);
    replaced = std::move(channel->_voice);
    channel->_voice = std::make_unique<TAudioVoice>(std::move(source));
    channel->_ended = false;
    channel->_paused = paused;
    if (std::find(kit.channels.begin(), kit.channels.end(), channel) == kit.channels.end()) {
      kit.channels.push_back(channel);
    }
  }

  static void Mix(TChannel& channel, float* out, int frames) {
    if (!channel._voice || channel._ended || channel._paused) {
      return;
    }
    const float left = channel._volume * (channel._pan > 0 ? 1 - channel._pan : 1);
    const float right = channel._volume * (channel._pan < 0 ? 1 + channel._pan : 1);
    if (!channel._voice->Render(out, frames, left, right, channel._rate, channel._loop)) {
      channel._ended = true;
      channel._voice->Finish();
    }
  }

  static bool Ended(const TChannel& channel) { return channel._ended; }
};

namespace {

void Prune(TAudioKit& kit) {
  std::erase_if(kit.channels, [](const TChannelPtr& c) { return TAudioKitAccess::Ended(*c); });
}

}  // namespace

// --- channels ----------------------------------------------------------------------------------

TChannel::TChannel() = default;
TChannel::~TChannel() = default;

void TChannel::Stop() {
  TAudioKit& kit = Kit();
  std::unique_ptr<TAudioVoice> voice;
  TChannelPtr self;
  {
    std::lock_guard guard(kit.lock);
    voice = std::move(_voice);
    _ended = false;
    auto it = std::find_if(kit.channels.begin(), kit.channels.end(),
                           [this](const TChannelPtr& c) { return c.get() == this; });
    if (it != kit.channels.end()) {
      self = *it;  // keeps this channel alive until the lock is released
      kit.channels.erase(it);
    }
  }
}

void TChannel::SetVolume(float volume) {
  std::lock_guard guard(Kit().lock);
  _volume = std::clamp(volume, 0.0f, 1.0f);
}

void TChannel::SetPan(float pan) {
  std::lock_guard guard(Kit().lock);
  _pan = std::clamp(pan, -1.0f, 1.0f);
}

void TChannel::SetDepth(float depth) {
  std::lock_guard guard(Kit().lock);
  _depth = std::clamp(depth, -1.0f, 1.0f);
}

void TChannel::SetRate(float rate) {
  std::lock_guard guard(Kit().lock);
  _rate = std::clamp(rate, 0.0f, 16.0f);
}

void TChannel::SetPaused(bool paused) {
  std::lock_guard guard(Kit().lock);
  _paused = paused;
}

void TChannel::SetLoop(bool loop) {
  std::lock_guard guard(Kit().lock);
  _loop = loop;
}

float TChannel::GetVolume() const {
  std::lock_guard guard(Kit().lock);
  return _volume;
}

float TChannel::GetPan() const {
  std::lock_guard guard(Kit().lock);
  return _pan;
}

float TChannel::GetDepth() const {
  std::lock_guard guard(Kit().lock);
  return _depth;
}

float TChannel::GetRate() const {
  std::lock_guard guard(Kit().lock);
  return _rate;
}

bool TChannel::Paused() const {
  std::lock_guard guard(Kit().lock);
  return _paused;
}

bool TChannel::Looping() const {
  std::lock_guard guard(Kit().lock);
  return _loop;
}

bool TChannel::Playing() const {
  std::lock_guard guard(Kit().lock);
  return _voice != nullptr && !_ended;
}

int64_t TChannel::Charged() const {
  std::lock_guard guard(Kit().lock);
  return _voice ? _voice->Charged() : 0;
}

TChannelPtr AllocChannel() {
  return std::make_shared<TChannel>();
}

TChannelPtr PlaySound(const TSoundPtr& sound, const TChannelPtr& channel) {
  if (!sound) {
    return nullptr;
  }
  TChannelPtr target = channel ? channel : AllocChannel();
  TAudioKitAccess::Attach(target, SoundCursor(sound), false);
  return target;
}

void PauseChannel(const TChannelPtr& channel) {
  if (channel) {
    channel->SetPaused(true);
  }
}

void ResumeChannel(const TChannelPtr& channel) {
  if (channel) {
    channel->SetPaused(false);
  }
}

TChannelPtr CueMusic(const std::string& path, bool loop) {
  std::unique_ptr<TAudioSource> stream = OpenMusicStream(path);
  if (!stream) {
    return nullptr;
  }
  TChannelPtr channel = AllocChannel();
  channel->SetLoop(loop);
  TAudioKitAccess::Attach(channel, std::move(stream), true);
  return channel;
}

void MixAudio(float* out, int frames) {
  if (frames <= 0) {
    return;
  }
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  TAudioKit& kit = Kit();
  {
    std::lock_guard guard(kit.lock);
    for (const TChannelPtr& channel : kit.channels) {
      TAudioKitAccess::Mix(*channel, out, frames);
    }
  }
  for (float* p = out; p != out + static_cast<size_t>(frames) * 2; ++p) {
    *p = std::clamp(*p, -1.0f, 1.0f);
  }
}

int ActiveChannelCount() {
  TAudioKit& kit = Kit();
  std::lock_guard guard(kit.lock);
  return static_cast<int>(kit.channels.size());
}
