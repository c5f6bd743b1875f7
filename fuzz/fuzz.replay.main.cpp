// Runs a fuzz target once on every file of the folders (or files) given, in name order, without
// libFuzzer: the ordinary builds replay the committed corpora with it. A fault ends the run the
// way it would end the program (crash, sanitizer report); an empty corpus is an error too. Under
// AddressSanitizer an input that holds more than kHeapLimit bytes of heap at once fails as well:
// a small file must not cost a reader hundreds of megabytes (the limit leaves room for the
// largest picture the readers accept, 4096 x 4096 pixels, and a copy of it).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test.support.heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

constexpr std::size_t kHeapLimit = std::size_t{192} << 20;

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg = argv[i];
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) {
          inputs.push_back(entry.path());
        }
      }
    } else {
      inputs.push_back(arg);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::printf("%s\n", input.c_str());
    std::fflush(stdout);
    std::size_t peak = 0;
    {
      const THeapMeter meter;
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      peak = meter.Peak();
    }
    if (peak > kHeapLimit) {
      std::fprintf(stderr, "%s held %zu bytes of heap at once, more than the limit of %zu\n",
                   input.c_str(), peak, kHeapLimit);
      return 1;
    }
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
