// Sound files on any bytes: loaded whole (Ogg Vorbis, and WAV, which the same loader picks by
// content) and played, then streamed as looping music, each mixed for a few buffers.

#include <cstdint>
#include <vector>

#include "fuzz.support.h"
#include "platform/platform.audio.h"

namespace {

void Mix(int buffers) {
  std::vector<float> out(static_cast<size_t>(kAudioBufferFrames) * 2);
  for (int i = 0; i < buffers; ++i) {
    MixAudio(out.data(), kAudioBufferFrames);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = TFuzzFolder::Write("input.ogg", InputText(data, size));
  if (const TSoundPtr sound = LoadSound(path)) {
    (void)PlaySound(sound);
    Mix(4);
  }
  if (const TChannelPtr music = CueMusic(path, true)) {
    ResumeChannel(music);
    Mix(8);
  }
  ResetAudioForTests();
  return 0;
}
