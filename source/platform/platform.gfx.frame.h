#pragma once
// A frame as every backend receives it (clears, and batches of quads on one texture in one blend
// mode and clip rectangle) beside the frame shown last, and their comparison: nothing changed,
// these boxes changed, or the whole picture must be drawn, and why. Each backend that draws into
// a window keeps one; it feeds it the calls it gets and draws what the verdict says. No GL or
// SDL types appear here, so the rules are tested against the recording backend without a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.gfx.backend.h"

// Why a frame was drawn whole.
enum class TRedrawReason {
  NewTexture,   // an image it draws got new pixels
  Exposure,     // the window system asked for the picture anew
  Size,         // the window or the frame picture has another size
  BlendOver,    // it blends over the picture without clearing all of it first
  ManyChanges,  // more of its quads differ than comparing them part by part is worth
  OtherCalls,   // other clears, or another number of quads, than the frame shown
  Other,        // a new opening, or drawing that had to start before the flip
};
constexpr size_t kRedrawReasons = 7;
const char* RedrawReasonName(TRedrawReason reason);

// What was drawn since the program started: frames drawn whole, by reason, frames drawn in part
// and frames equal to the one shown (neither drawn nor presented).
struct TRedrawCounts {
  std::array<uint64_t, kRedrawReasons> whole{};
  uint64_t partial = 0, unchanged = 0;
};
const TRedrawCounts& RedrawCounts();
// One line for the console: "Frames: 12 whole (new texture 3, ...), 40 in part, 900 unchanged".
std::string RedrawCountsLine();
// From now on the signal SIGUSR1 (not on Windows) asks for that line, which the next
// PrintAskedRedrawCounts prints: a benchmark reads what an idle program draws.
void AnswerRedrawCountsSignal();
void PrintAskedRedrawCounts();

inline bool SameRect(const TPixelRect& a, const TPixelRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// No limit to the area drawn.
constexpr TPixelRect kWholePicture{0, 0, 1 << 30, 1 << 30};
TPixelRect Intersection(const TPixelRect& a, const TPixelRect& b);

// One step of a frame: a clear of `clip` to `color`, or `quads` quads from vertex `first` on,
// on the backend's texture `texture`.
struct TFrameStep {
  bool clear = false;
  int blend = SOLIDBLEND;
  uint32_t color = 0;
  uintptr_t texture = 0;
  TPixelRect clip;
  size_t first = 0, quads = 0;
};

struct TFrameVerdict {
  enum class TKind { Same, Boxes, Whole };
  TKind kind = TKind::Whole;
  TRedrawReason reason = TRedrawReason::Other;  // of a whole redraw
  TPixelRect bounds;  // of the boxes; the whole picture for a whole redraw
};

class TFrameRecord {
 public:
  // Most parts the changed area is kept as; past that, parts are merged though it costs pixels.
  static constexpr size_t kMostParts = 32;
  // More differing quads than this draw the frame whole.
  static constexpr size_t kMostChangedQuads = 1024;

  void Clear(uint32_t color, const TPixelRect& clip);
  // `texture` names the texture for the backend (0: plain colour).
  void Draw(int blend, const TPixelRect& clip, uintptr_t texture, const TVertex* corners,
            size_t quads);
  // The next draw starts a step of its own (the backend drew the steps so far).
  void Seal() { _sealed = _steps.size(); }
  // The frame in the making is drawn whole for this reason (the first one given counts).
  void Redraw(TRedrawReason reason);

  // Where this frame differs from the frame shown in a picture of width x height; with `parts`
  // also the boxes of the differing quads (merged where that costs no pixels, at most
  // kMostParts of them) in Parts(). Counts the verdict in RedrawCounts().
  TFrameVerdict Compare(int width, int height, bool parts);
  // This frame is now the one shown; the next one starts empty.
  void Shown();
  // This frame is dropped (it equals the one shown); the next one starts empty.
  void Drop();

  const std::vector<TFrameStep>& Steps() const { return _steps; }
  const std::vector<TVertex>& Vertices() const { return _vertices; }
  const std::vector<TPixelRect>& Parts() const { return _parts; }

 private:
  bool DiffersFromShown(int width, int height, bool parts, TFrameVerdict& verdict);

  std::vector<TFrameStep> _steps, _shownSteps;
  std::vector<TVertex> _vertices, _shownVertices;
  std::vector<TPixelRect> _parts;
  size_t _sealed = 0;
  bool _forced = true;
  TRedrawReason _reason = TRedrawReason::Other;
  int _shownWidth = 0, _shownHeight = 0;
  unsigned _exposuresShown = 0;
};
