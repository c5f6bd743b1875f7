#include "platform/platform.audio.h"

#include <vorbis/vorbisfile.h>

#include <RtAudio.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <alsa/error.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#endif

#include "platform/platform.audio.mediafoundation.h"
#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"
#include "platform/platform.system.h"
#include "platform/platform.unicode.h"

#ifdef PlaySound
// Windows' multimedia header names its own function so; ours is meant here.
#undef PlaySound
#endif

QUORM_REGISTER_CLASS(TSound)
QUORM_REGISTER_CLASS(TChannel)

namespace {

std::string lastError;

bool Fail(const std::string& path, const std::string& why) {
  lastError = path + ": " + why;
  return false;
}

void FailTooLong(const std::string& path) {
  Fail(path, "longer than the limit of " + std::to_string(kSoundFrameLimit) +
                 " frames for a sound loaded whole");
}

// What a sound or a stream will hold is charged before it is decoded or kept, from the length it
// states, so that a file the budget cannot take costs no decoding; false, with the reason noted,
// when the charge cannot hold `bytes`.
bool ChargeSound(const std::string& path, TFileCharge& charge, int64_t bytes) {
  if (charge.Settle(bytes)) {
    return true;
  }
  return Fail(path, "its " + std::to_string(bytes) +
                        " bytes would pass the file budget: " + FileBudgetState());
}

// The file's bytes, read once through one descriptor that is checked to be a regular file and
// never waits; at most the sound file limit.
bool ReadSoundFile(const std::string& path, std::string& bytes) {
  switch (ReadFileLimited(path, bytes, kSoundFileByteLimit)) {
    case TFileResult::Ok:
      return true;
    case TFileResult::Missing:
      return Fail(path, "no such file");
    case TFileResult::NotRegular:
    case TFileResult::Linked:
      return Fail(path, "not a regular file");
    case TFileResult::TooLarge:
      return Fail(path, "larger than the limit of " + std::to_string(kSoundFileByteLimit) +
                            " bytes for sound files");
    case TFileResult::Failed:
      break;
  }
  return Fail(path, "cannot be read");
}

// --- decoding ----------------------------------------------------------------------------------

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

class TSoundCursor : public TAudioSource {
 public:
  explicit TSoundCursor(TSoundPtr sound) : _sound(std::move(sound)) {}
  int Read(float* stereo, int frames) override {
    const int64_t left = _sound->FrameCount() - _pos;
    const int n = static_cast<int>(std::min<int64_t>(frames, left));
    if (n <= 0) {
      return 0;
    }
    std::memcpy(stereo, _sound->Frames().data() + _pos * 2, sizeof(float) * 2 * n);
    _pos += n;
    return n;
  }
  bool Rewind() override {
    _pos = 0;
    return true;
  }
  int Rate() const override { return _sound->SampleRate(); }

 private:
  TSoundPtr _sound;
  int64_t _pos = 0;
};

// Reads decoded Vorbis into stereo frames. Holes in the stream are skipped; any other error ends
// the data. Chained streams may change the channel count from link to link, so it is read anew
// for every block.
int ReadVorbis(OggVorbis_File& file, float* stereo, int frames) {
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(&file, &pcm, frames - done, &link);
    if (got == OV_HOLE) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    const vorbis_info* info = ov_info(&file, link);
    const int channels = info != nullptr ? info->channels : 1;
    for (long i = 0; i < got; ++i) {
      stereo[(done + i) * 2] = pcm[0][i];
      stereo[(done + i) * 2 + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
    }
    done += static_cast<int>(got);
  }
  return done;
}

// vorbisfile reading from a file already in memory.
struct TMemoryFile {
  const std::string* bytes;
  size_t pos;
};

size_t MemoryRead(void* into, size_t size, size_t count, void* source) {
  auto* file = static_cast<TMemoryFile*>(source);
  if (size == 0) {
    return 0;
  }
  const size_t items = std::min(count, (file->bytes->size() - file->pos) / size);
  std::memcpy(into, file->bytes->data() + file->pos, items * size);
  file->pos += items * size;
  return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<TMemoryFile*>(source);
  const auto size = static_cast<ogg_int64_t>(file->bytes->size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<ogg_int64_t>(file->pos);
  }
  if (whence == SEEK_END) {
    base = size;
  }
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > size) {
    return -1;
  }
  file->pos = static_cast<size_t>(target);
  return 0;
}

long MemoryTell(void* source) {
  return static_cast<long>(static_cast<TMemoryFile*>(source)->pos);
}

// Opens vorbisfile on bytes in memory (which must outlive `file`); 0 on success.
int OpenVorbis(TMemoryFile& memory, OggVorbis_File& file) {
  const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
  return ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
}

// Music decoded while it plays, from the file's bytes read once: a library that opened the file
// again by its name could meet something else there (a named pipe, which blocks for ever). The
// stream holds the budget's charge for those bytes. A stream that has ended is never read again:
// its charge goes back at once, on the audio thread, though the bytes wait for the main thread to
// free them with the channel's voice; a music cued per screen must not keep every file it played.
class TVorbisStream : public TAudioSource {
 public:
  TVorbisStream(std::string bytes, TFileCharge charge)
      : _bytes(std::move(bytes)), _charge(std::move(charge)) {}
  ~TVorbisStream() override {
    if (_open) {
      ov_clear(&_file);
    }
  }
  TVorbisStream(const TVorbisStream&) = delete;
  TVorbisStream& operator=(const TVorbisStream&) = delete;

  bool Open() {
    if (OpenVorbis(_memory, _file) != 0) {
      return false;
    }
    _open = true;
    const vorbis_info* info = ov_info(&_file, -1);
    if (info == nullptr || info->rate <= 0 || info->channels < 1) {
      return false;
    }
    _rate = static_cast<int>(info->rate);
    return true;
  }
  int Read(float* stereo, int frames) override { return ReadVorbis(_file, stereo, frames); }
  bool Rewind() override { return ov_pcm_seek(&_file, 0) == 0; }
  int Rate() const override { return _rate; }
  int64_t Charged() const override { return _charge.Bytes(); }
  void Finish() override { _charge.Release(); }

 private:
  std::string _bytes;
  TFileCharge _charge;
  TMemoryFile _memory{&_bytes, 0};
  OggVorbis_File _file{};
  bool _open = false;
  int _rate = kAudioSampleRate;
};

// Whether the Ogg pages run whole to a page that ends the stream. vorbisfile silently drops a
// page cut short, so a file missing its last few bytes would decode as a shorter (or empty)
// sound without a word. Bytes after the last page (an appended tag) are left alone.
bool OggPagesComplete(const std::string& bytes) {
  constexpr size_t kHeader = 27;
  size_t at = 0;
  bool ended = false;
  while (at + 4 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
    if (at + kHeader > bytes.size()) {
      return false;
    }
    const auto segments = static_cast<unsigned char>(bytes[at + 26]);
    if (at + kHeader + segments > bytes.size()) {
      return false;
    }
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) {
      body += static_cast<unsigned char>(bytes[at + kHeader + i]);
    }
    const size_t next = at + kHeader + segments + body;
    if (next > bytes.size()) {
      return false;
    }
    ended = ended || (static_cast<unsigned char>(bytes[at + 5]) & 0x04) != 0;
    at = next;
  }
  return ended;
}

TSoundPtr DecodeVorbis(const std::string& path, const std::string& bytes) {
  if (!OggPagesComplete(bytes)) {
    Fail(path, "Ogg Vorbis data cut short");
    return nullptr;
  }
  TMemoryFile memory{&bytes, 0};
  OggVorbis_File file{};
  if (OpenVorbis(memory, file) != 0) {
    Fail(path, "not a readable Ogg Vorbis file");
    return nullptr;
  }
  const vorbis_info* info = ov_info(&file, -1);
  const int rate = info != nullptr ? static_cast<int>(info->rate) : 0;
  // A few kilobytes of silence may decode to gigabytes: the length the stream states is checked
  // first, and the decoding stops at the limit whatever it stated.
  const int64_t stated = std::max<int64_t>(ov_pcm_total(&file, -1), 0);
  if (stated > kSoundFrameLimit) {
    ov_clear(&file);
    FailTooLong(path);
    return nullptr;
  }
  TFileCharge charge;
  if (!ChargeSound(path, charge, stated * kSoundBytesPerFrame)) {
    ov_clear(&file);
    return nullptr;
  }
  std::vector<float> frames;
  bool broken = false;
  bool tooLong = false;
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(&file, &pcm, 4096, &link);
    if (got == OV_HOLE) {
      continue;
    }
    if (got < 0) {
      broken = true;
    }
    if (got <= 0) {
      break;
    }
    if (static_cast<int64_t>(frames.size() / 2) + got > kSoundFrameLimit) {
      tooLong = true;
      break;
    }
    const vorbis_info* linkInfo = ov_info(&file, link);
    const int channels = linkInfo != nullptr ? linkInfo->channels : 1;
    for (long i = 0; i < got; ++i) {
      frames.push_back(pcm[0][i]);
      frames.push_back(channels > 1 ? pcm[1][i] : pcm[0][i]);
    }
  }
  ov_clear(&file);
  if (tooLong) {
    FailTooLong(path);
    return nullptr;
  }
  if (broken || rate <= 0) {
    Fail(path, "damaged Ogg Vorbis data");
    return nullptr;
  }
  // The charge follows what was decoded, not what the stream stated.
  if (!ChargeSound(path, charge, static_cast<int64_t>(frames.size() / 2) * kSoundBytesPerFrame)) {
    return nullptr;
  }
  return std::make_shared<TSound>(std::move(frames), rate, std::move(charge));
}

uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}

// One sample of a WAV data block as a float in -1..1.
float WavSample(const unsigned char* p, int bits, bool isFloat) {
  if (isFloat) {
    if (bits == 32) {
      float f = 0;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d = 0;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16:
      return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
    case 24: {
      int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      if ((v & 0x800000) != 0) {
        v -= 0x1000000;
      }
      return static_cast<float>(v) / 8388608.0f;
    }
    default:
      return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(p[0]) | p[1] << 8 |
                                                     p[2] << 16 |
                                                     static_cast<uint32_t>(p[3]) << 24)) /
             2147483648.0f;
  }
}

// RIFF WAVE: the "fmt " and "data" chunks are found by walking the chunk list; every chunk must
// lie wholly inside the file, so a cut file is refused rather than played in part.
TSoundPtr DecodeWav(const std::string& path, const std::string& b) {
  size_t at = 12;
  bool haveFormat = false;
  int format = 0, channels = 0, bits = 0, block = 0;
  uint32_t rate = 0;
  for (;;) {
    if (at + 8 > b.size()) {
      Fail(path, "WAV file without sound data");
      return nullptr;
    }
    const std::string id = b.substr(at, 4);
    const uint32_t size = Le32(b, at + 4);
    at += 8;
    if (size > b.size() - at) {
      Fail(path, "truncated WAV file");
      return nullptr;
    }
    if (id == "fmt ") {
      if (size < 16) {
        Fail(path, "bad WAV format chunk");
        return nullptr;
      }
      format = Le16(b, at);
      channels = Le16(b, at + 2);
      rate = Le32(b, at + 4);
      block = Le16(b, at + 12);
      bits = Le16(b, at + 14);
      if (format == 0xFFFE && size >= 26) {
        format = Le16(b, at + 24);
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        Fail(path, "WAV data before its format");
        return nullptr;
      }
      const bool isFloat = format == 3;
      const bool bitsOk = isFloat ? (bits == 32 || bits == 64)
                                  : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      if ((format != 1 && !isFloat) || !bitsOk || channels < 1 || rate == 0 || rate > 1000000 ||
          block != channels * bits / 8) {
        Fail(path, "unsupported WAV format");
        return nullptr;
      }
      const size_t count = size / static_cast<size_t>(block);
      if (count > static_cast<size_t>(kSoundFrameLimit)) {
        FailTooLong(path);
        return nullptr;
      }
      TFileCharge charge;
      if (!ChargeSound(path, charge, static_cast<int64_t>(count) * kSoundBytesPerFrame)) {
        return nullptr;
      }
      std::vector<float> frames(count * 2);
      const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
      const int bytes = bits / 8;
      for (size_t i = 0; i < count; ++i, p += block) {
        frames[i * 2] = WavSample(p, bits, isFloat);
        frames[i * 2 + 1] = channels > 1 ? WavSample(p + bytes, bits, isFloat) : frames[i * 2];
      }
      return std::make_shared<TSound>(std::move(frames), static_cast<int>(rate), std::move(charge));
    }
    at += size + (size & 1);
  }
}

}  // namespace

// --- sounds ------------------------------------------------------------------------------------

TSound::TSound(std::vector<float> stereoFrames, int sampleRate, TFileCharge charge)
    : _frames(std::move(stereoFrames)), _sampleRate(sampleRate), _charge(std::move(charge)) {
  if (_frames.size() % 2 != 0) {
    _frames.pop_back();
  }
}

TSoundPtr LoadSound(const std::string& path) {
  std::string bytes;
  if (!ReadSoundFile(path, bytes)) {
    return nullptr;
  }
  TSoundPtr sound;
  if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) {
    sound = DecodeWav(path, bytes);
  } else if (bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0) {
    sound = DecodeVorbis(path, bytes);
  } else {
    Fail(path, "neither WAV nor Ogg Vorbis");
  }
  if (sound) {
    lastError.clear();
  }
  return sound;
}

std::string AudioLastError() {
  return lastError;
}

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

struct TAudioKit {
  std::mutex lock;
  std::vector<TChannelPtr> channels;
  std::string engine = "AUTOMATIC";
  bool warnings = true;
  std::function<bool(const std::string&)> probe;
  int32_t startLimit = kAudioStartLimitMilliseconds;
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

TAudioKit& Kit() {
  static TAudioKit kit;
  return kit;
}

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
  TAudioKitAccess::Attach(target, std::make_unique<TSoundCursor>(sound), false);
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
  std::string bytes;
  if (!ReadSoundFile(path, bytes)) {
    return nullptr;
  }
  // Music is decoded while it plays: what it holds is its file.
  TFileCharge charge;
  if (!ChargeSound(path, charge, static_cast<int64_t>(bytes.size()))) {
    return nullptr;
  }
  auto stream = std::make_unique<TVorbisStream>(std::move(bytes), std::move(charge));
  if (!stream->Open()) {
    Fail(path, "cannot be streamed as Ogg Vorbis");
    return nullptr;
  }
  lastError.clear();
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

struct TEngineApi {
  const char* name;
  RtAudio::Api api;
};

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

namespace {

struct TAudioMessages {
  std::mutex lock;
  std::deque<std::string> queue;
  std::function<void(const std::string&)> sink;  // main thread only
};

TAudioMessages& Messages() {
  static TAudioMessages messages;
  return messages;
}

#ifdef __linux__
// Same text as libasound's own default handler, without the trip to stderr.
void QueueAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt,
                      ...) {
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

}  // namespace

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

namespace {

void QueueAudioMessage(std::string line) {
  TAudioMessages& messages = Messages();
  const std::lock_guard<std::mutex> guard(messages.lock);
  messages.queue.push_back(std::move(line));
}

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

// What a start of the output asks for, copied from the kit: the start may run on a thread of its
// own, which must not meet the kit changed under it.
struct TStartRequest {
  const TEngineApi* engine;
  bool warnings;
  std::function<bool(const std::string&)> probe;
};

bool StartOutput(const TStartRequest& request, std::unique_ptr<RtAudio>& opened) {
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

#ifndef _WIN32

// A start of the output on its own thread. The audio libraries read files that the environment
// names (ALSA_CONFIG_PATH, ~/.asoundrc, PULSE_CLIENTCONFIG and whatever they include) and connect
// to servers, on the thread that opens a device: a named pipe there, or a file that never ends,
// would hold that thread for ever. No list of names can be complete, so the start gets a time
// limit instead. A start past it is left to itself: its thread is detached, holds nothing of
// the kit's (only this shared state), and closes what it opened should it ever return. Since it
// may hold the library's own locks, no output starts again in this run. At the process's end the
// thread is simply cut off with the rest. As for a trial, the limit counts from when the thread
// begins the start.
struct TOutputStart {
  std::mutex lock;
  std::condition_variable done;
  bool began = false;
  bool finished = false;
  bool abandoned = false;
  bool started = false;
  std::unique_ptr<RtAudio> output;
};

std::string Seconds(int32_t milliseconds) {
  const int32_t tenths = (milliseconds + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
         (tenths == 10 ? " second" : " seconds");
}

// The first start of a run, while the program has not used the audio libraries, runs first as a
// trial in a child process: a library held there on a file that never ends (a huge sparse
// ~/.asoundrc, which libasound reads and grows on by about 30 MB a second) or on a server that
// does not answer is killed with the child at the limit, and costs the game nothing after it. A
// thread held so could only be left to itself, growing for the rest of the run. Only after a
// trial that started does the program start the output itself (on a thread, with the same limit
// as a backstop). PulseAudio's client refuses to work in a child of a process that used it, so
// there is no trial once the program has started an output of its own.
//
// The child has only the thread that forked: whatever lock another thread held at the fork (the
// console writer's, the logger's) stays held there. So it logs nothing and writes nothing to the
// console; what it does goes back through a pipe, as records: first "b\0" as it begins the start,
// then the library's messages "m<message>\0", and at the end "v1\0" (started) or "v0\0".
//
// The limit is the library's: it counts from the child's "b", not from the fork, so that a machine
// too busy to run the child at once does not end a start that never had its time. A child that
// does not even begin within the usual limit is ended all the same.

// The library's messages a trial passes back, at most this many bytes (the rest is dropped),
// then its verdict.
constexpr size_t kTrialRecordLimit = size_t{64} << 10;

// A trial that cannot tell the program has nothing more to do.
void WriteTrialRecords(int into, const std::string& records) {
  for (size_t done = 0; done < records.size();) {
    const ssize_t wrote = write(into, records.data() + done, records.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      _exit(1);
    }
    done += static_cast<size_t>(wrote);
  }
}

[[noreturn]] void RunTrial(const TStartRequest& request, int into, pid_t parent) {
#ifdef __linux__
  // The program ended at once (a request to end, a backstop): the trial goes with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != parent) {
    _exit(1);
  }
  // The program's handlers belong to its threads (the end's backstop, the frame counts).
  const auto dropHandler = [](int number) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      std::signal(number, SIG_DFL);
    }
  };
  for (const int number : kEndSignals) {
    dropHandler(number);
  }
  dropHandler(SIGALRM);
  dropHandler(SIGUSR1);
  // What the libraries write by themselves (RtAudio's warnings, libpulse's) is not the console's.
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (quiet >= 0) {
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
  }
  TAudioMessages& messages = Messages();
  // What the program had queued is its own to pass on.
  messages.queue.clear();
#ifdef __linux__
  snd_lib_error_set_handler(&QueueAlsaMessage);
#endif
  WriteTrialRecords(into, std::string(1, 'b') + '\0');
  std::unique_ptr<RtAudio> opened;
  const bool started = StartOutput(request, opened);
  std::string records;
  {
    const std::lock_guard<std::mutex> guard(messages.lock);
    for (const std::string& message : messages.queue) {
      if (records.size() + message.size() >= kTrialRecordLimit) {
        break;
      }
      records += 'm' + message + '\0';
    }
  }
  records += started ? "v1" : "v0";
  records += '\0';
  WriteTrialRecords(into, records);
  // The output stays as it is: closing it could wait on the library once more.
  static_cast<void>(opened.release());
  _exit(0);
}

enum class TTrial { Started, Failed, Ended, NotRun };

// Steps of 10 ms.
constexpr int kTrialReapSteps = 100;

// Forks the trial; the end of the pipe its records come through, or -1 when it could not start.
int ForkTrial(const TStartRequest& request, pid_t& child) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return -1;
  }
  const pid_t parent = getpid();
  child = fork();
  if (child == 0) {
    close(ends[0]);
    RunTrial(request, ends[1], parent);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

// Reads the trial's records until it closes its end; false when it ran out of time first.
bool ReadTrialRecords(int from, int32_t startLimit, std::string& records) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kAudioStartLimitMilliseconds);
  bool began = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd wait{from, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) {
      return false;
    }
    if (ready <= 0) {
      continue;
    }
    char chunk[4096];
    const ssize_t got = read(from, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return true;
    }
    if (records.size() < kTrialRecordLimit * 2) {
      records.append(chunk, static_cast<size_t>(got));
    }
    if (!began && records.size() >= 2) {
      began = true;
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimit);
    }
  }
}

// A child that SIGKILL does not end at once (held in the kernel, on a file system that does not
// answer) is waited for a second at most, and then left: it must not hold the game either.
int ReapTrial(pid_t child) {
  int status = 0;
  for (int waited = 0; waited < kTrialReapSteps; ++waited) {
    const pid_t reaped = waitpid(child, &status, WNOHANG);
    if (reaped == child || (reaped < 0 && errno != EINTR)) {
      break;
    }
    const timespec step{0, 10'000'000L};
    nanosleep(&step, nullptr);
  }
  return status;
}

// Queues the library's messages the trial passed back; whether its verdict was a start.
bool PassTrialRecords(const std::string& records) {
  bool started = false;
  for (size_t at = 0; at < records.size();) {
    const size_t end = std::min(records.find('\0', at), records.size());
    const std::string record = records.substr(at, end - at);
    if (record.size() > 0 && record[0] == 'm') {
      QueueAudioMessage(record.substr(1));
    }
    started = record == "v1";
    at = end + 1;
  }
  return started;
}

TTrial StartOnTrial(TAudioKit& kit, const TStartRequest& request) {
  pid_t child = 0;
  const int from = ForkTrial(request, child);
  if (from < 0) {
    return TTrial::NotRun;
  }
  std::string records;
  const bool ended = !ReadTrialRecords(from, kit.startLimit, records);
  close(from);
  if (ended) {
    kill(child, SIGKILL);
  }
  const int status = ReapTrial(child);
  if (ended) {
    kit.unavailable = "The sound output did not start within " + Seconds(kit.startLimit) +
                      ": the audio library waits on something (a file it reads that does not "
                      "end, as one that ALSA_CONFIG_PATH, ~/.asoundrc or PULSE_CLIENTCONFIG may "
                      "name, or a sound server that does not answer); its trial start was ended, "
                      "and the game plays without sound.";
    return TTrial::Ended;
  }
  const bool started = PassTrialRecords(records);
  return started && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TTrial::Started
                                                                  : TTrial::Failed;
}

bool StartWithinLimit(TAudioKit& kit, const TStartRequest& request) {
  auto start = std::make_shared<TOutputStart>();
  try {
    std::thread([start, request] {
      {
        const std::lock_guard<std::mutex> guard(start->lock);
        start->began = true;
        start->done.notify_all();
      }
      std::unique_ptr<RtAudio> opened;
      const bool started = StartOutput(request, opened);
      std::unique_lock<std::mutex> guard(start->lock);
      if (start->abandoned) {
        guard.unlock();
        opened.reset();
        return;
      }
      start->started = started;
      start->output = std::move(opened);
      start->finished = true;
      start->done.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    kit.unavailable = std::string("The sound output has no thread to start on (") + error.what() +
                      "); the game plays without sound.";
    return false;
  }
  std::unique_lock<std::mutex> guard(start->lock);
  const bool began =
      start->done.wait_for(guard, std::chrono::milliseconds(kAudioStartLimitMilliseconds),
                           [&start] { return start->began; });
  if (!began || !start->done.wait_for(guard, std::chrono::milliseconds(kit.startLimit),
                                      [&start] { return start->finished; })) {
    start->abandoned = true;
    kit.unavailable = "The sound output did not start within " + Seconds(kit.startLimit) +
                      ": the audio library waits on something (a file it reads that does not "
                      "end, as one that ALSA_CONFIG_PATH, ~/.asoundrc or PULSE_CLIENTCONFIG may "
                      "name, or a sound server that does not answer); the game plays without "
                      "sound.";
    return false;
  }
  kit.output = std::move(start->output);
  return start->started;
}

#endif

}  // namespace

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
  lastError.clear();
}
