#include "fuzz.support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/platform.system.h"

void SilenceConsole() {
  SetConsoleSink([](const std::string&) {});
}

std::string InputText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

const std::string& TFuzzFolder::Path() {
  // Never destroyed: the exit handler that removes the folder still needs the name.
  static const std::string* const path = [] {
    // In memory where the system offers it: on a disk file system, rewriting a file for every
    // input makes the kernel flush it each time, and a target then runs ten times slower.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto* pattern = new std::string((base / "vornix-fuzz-XXXXXX").string());
    if (!mkdtemp(pattern->data())) {
      throw std::runtime_error("cannot create a scratch folder");
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Path(), ignored);
    });
    return pattern;
  }();
  return *path;
}

std::string TFuzzFolder::Write(const std::string& name, const std::string& bytes) {
  std::string path = Path() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

std::string SeedPath(const std::string& relative) {
  return std::string(VORNIX_FUZZ_CORPUS) + "/" + relative;
}
