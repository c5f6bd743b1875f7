#pragma once
// Helpers shared by the fuzz targets. A target runs millions of inputs in one process, so these
// keep per-input work small: one scratch folder for the whole run, console output dropped.

#include <cstddef>
#include <cstdint>
#include <string>

// The console lines that readers print for bad input go nowhere (formatting them still runs).
void SilenceConsole();

// The input as text.
std::string InputText(const uint8_t* data, size_t size);

// One scratch folder per process, removed at exit. Write replaces a file in it and gives its path.
class TFuzzFolder {
 public:
  static const std::string& Path();
  static std::string Write(const std::string& name, const std::string& bytes);
};

// A committed seed file ("truetype/plain.ttf"), for targets that need a real file beside the input.
std::string SeedPath(const std::string& relative);
