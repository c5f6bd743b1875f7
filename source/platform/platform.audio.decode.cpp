// Reading sound files: WAV and Ogg Vorbis decoded whole into a sound, and Ogg Vorbis music
// decoded while it plays.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/platform.audio.h"
#include "platform/platform.audio.internal.h"
#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"

using namespace AudioDetail;

QUORM_REGISTER_CLASS(TSound)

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

// --- what the mixer reads ----------------------------------------------------------------------

std::unique_ptr<TAudioSource> AudioDetail::SoundCursor(std::shared_ptr<TSound> sound) {
  return std::make_unique<TSoundCursor>(std::move(sound));
}

std::unique_ptr<TAudioSource> AudioDetail::OpenMusicStream(const std::string& path) {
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
  return stream;
}

void AudioDetail::ClearAudioLastError() {
  lastError.clear();
}
