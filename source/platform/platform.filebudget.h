#pragma once
// The one budget of what the program holds from files, over its whole run: decoded pictures
// (whoever loads them, by definition or by name), definition text, font files, language text and
// decoded sounds. Every loader charges it before the expensive work, from what the file says it
// will cost (a picture's header, a file's size, a sound's stated length), and again on what was
// actually read when that differs; what would pass it is refused and the caller logs the file and
// goes on with its fallback. Charges stay for the run: a later load never gets back what an
// earlier one took, so no sequence of loads, however split, holds more than the total.
// Thread-safe; the loaders that charge it run on the main thread.

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes the files loaded may hold together. With the program's own memory (about 175 MiB at the
// start screen) and the one picture or sound being decoded beside it, a run inside it stays
// under 768 MiB.
constexpr int64_t kFileBudgetBytes = int64_t{448} << 20;

// What each kind of file holds once loaded, in bytes: the figures the loaders charge. Definition
// and language text cost far more parsed than as text (a document's nodes, one registry entry or
// table entry for a few bytes); the weights are the most measured for the smallest entries.
constexpr int64_t kPictureBytesPerPixel = 4;
constexpr int64_t kDefinitionBytesPerTextByte = 96;
constexpr int64_t kLanguageBytesPerTextByte = 16;
constexpr int64_t kSoundBytesPerFrame = 8;  // stereo 32-bit float

// The cost of a picture of width x height pixels (0 for a negative side).
int64_t PictureCost(int64_t width, int64_t height);

// Adds `bytes` to what the files hold; false, adding nothing, when the total would pass the
// budget in force.
[[nodiscard]] bool ChargeFileBudget(int64_t bytes);
// Gives back a charge whose work came to nothing (a picture whose pixels turned out broken).
void RefundFileBudget(int64_t bytes);
int64_t FileBudgetCharged();
int64_t FileBudgetTotal();
// "the files loaded hold N of at most M bytes", for log lines that refuse a file.
std::string FileBudgetState();

// For tests that start from a fresh program: forgets every charge (the total stays).
void ResetFileBudgetForTests();

// For tests: while it lives, the budget is `total` with nothing charged; the budget and its
// charges before are restored when it goes.
class TFileBudgetOverride {
 public:
  explicit TFileBudgetOverride(int64_t total);
  ~TFileBudgetOverride();
  TFileBudgetOverride(const TFileBudgetOverride&) = delete;
  TFileBudgetOverride& operator=(const TFileBudgetOverride&) = delete;

 private:
  int64_t _total;
  int64_t _charged;
};
