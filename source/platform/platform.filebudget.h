#pragma once
// The one budget of what the program holds from files and makes of them: every pixel buffer and
// texture (charged where it is made, by the pixmap and the image themselves, whoever makes them),
// definition text, font files, language text, decoded sounds and music streams. It is an
// account of what is held, not a ledger of loads: every byte in it belongs to a TFileCharge, and a
// charge belongs to what holds the bytes it pays for (a pixmap, an image, a sound, a stream, a
// font, a definition file's entries, a language table). A loader makes the charge before the
// costly work, from what the file says it will cost (a picture's header, a file's size, a sound's
// stated length), settles it on what was read, and hands it to what it made; the bytes come back
// when that is freed or replaced. What would pass the budget is refused and the caller logs the
// file and goes on with its fallback. At any moment the total is the sum of the live charges.
// Thread-safe: a music stream's charge may end on the audio thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Bytes the files loaded may hold together. With the program's own memory (about 175 MiB) and
// the one picture or sound being decoded beside it, a run inside it stays under 768 MiB, in the
// office as at the start screen.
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

// One holder's part of the budget. Empty when made; Settle sets what it holds, up or down; the
// destructor, Release and a move onto it give the bytes back. Move-only, like what it pays for.
class TFileCharge {
 public:
  TFileCharge() = default;
  ~TFileCharge();
  TFileCharge(TFileCharge&& other) noexcept;
  TFileCharge& operator=(TFileCharge&& other) noexcept;
  TFileCharge(const TFileCharge&) = delete;
  TFileCharge& operator=(const TFileCharge&) = delete;

  // Holds `bytes` from now on (a negative count holds 0). Less always succeeds; more is false,
  // and the charge keeps what it held, when the rest would pass the budget in force.
  [[nodiscard]] bool Settle(int64_t bytes);
  void Release();
  int64_t Bytes() const { return _bytes; }

 private:
  int64_t _bytes = 0;
};

// A charge several holders share (the windows onto one pixmap, the frames cut from one sheet):
// given back when the last of them goes.
using TSharedFileCharge = std::shared_ptr<const TFileCharge>;

// A charge made and settled at `bytes` in one step, shared; null when the budget refused it.
[[nodiscard]] TSharedFileCharge ShareFileCharge(int64_t bytes);

int64_t FileBudgetCharged();
int64_t FileBudgetTotal();
// "the files loaded hold N of at most M bytes", for log lines that refuse a file.
std::string FileBudgetState();

// While it lives, the charges this thread makes are taken even past the total: for the
// fallbacks of fixed size that stand in for what the budget refused (the placeholder picture and
// what is made of it), without which the program could not go on. They are counted all the same,
// so the figure stays what is held.
class TFileBudgetFallback {
 public:
  TFileBudgetFallback();
  ~TFileBudgetFallback();
  TFileBudgetFallback(const TFileBudgetFallback&) = delete;
  TFileBudgetFallback& operator=(const TFileBudgetFallback&) = delete;

 private:
  bool _outer;
};

// For tests: while it lives, the budget is `total` with nothing charged; the budget and its
// charges before are restored when it goes. Charges made under it must be given back before it
// goes (as the holders made in a test's scope are).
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
