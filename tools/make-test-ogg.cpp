// Writes the Ogg Vorbis test fixture: a quarter second (11,025 frames) at 44,100 Hz, stereo, a
// 441 Hz sine at amplitude 0.5 on the left and silence on the right. Built with the program
// (target make-test-ogg); run from the repository root:
//   build/release/tools/make-test-ogg tests/data/sound/tone.ogg
#include <cmath>
#include <cstdio>

#include "ogg-vorbis-writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.ogg\n", argv[0]);
    return 2;
  }
  const int rate = 44100;
  const auto sine = [](int channel, int frame) {
    return channel == 0 ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 441.0 * frame / rate))
                        : 0.0f;
  };
  return WriteOggVorbis(argv[1], 2, rate, 0.1f, 1, 11025, sine) ? 0 : 1;
}
