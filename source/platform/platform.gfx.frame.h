#pragma once
// A frame as every backend receives it (clears, and batches of quads on one texture in one blend
// mode and clip rectangle) beside the frame shown last, and their comparison: nothing changed,
// these boxes changed, or the whole picture must be drawn, and why. Every backend keeps one; it
// feeds it the calls it gets, tells it what happened to it (an opening, new pixels of an image,
// drawing before the flip) and draws what the verdict says: the rules live here alone. No GL or
// SDL types appear here, so the rules are tested against the recording backend without a window.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// Whether a quad of this texture, blend mode and clip is drawn as the quads of `step` are: only
// such a quad may join the step, and only such a quad in the frame shown may be the same.
inline bool DrawnAlike(const TFrameStep& step, uintptr_t texture, int blend,
                       const TPixelRect& clip) {
  return texture == step.texture && blend == step.blend && SameRect(clip, step.clip);
}

// The vertices of a frame: a vector that adds room without filling it, so that a quad is written
// once, where it stays.
class TVertexStore {
 public:
  size_t size() const { return _size; }
  const TVertex* data() const { return _room.get(); }
  const TVertex& operator[](size_t i) const { return _room[i]; }
  // Room for `count` more vertices at the end, for the caller to write.
  TVertex* Extend(size_t count) {
    if (_capacity - _size < count) {
      Grow(count);
    }
    TVertex* room = _room.get() + _size;
    _size += count;
    return room;
  }
  void Append(const TVertex* vertices, size_t count) {
    std::copy_n(vertices, count, Extend(count));
  }
  void clear() { _size = 0; }
  void swap(TVertexStore& other) noexcept {
    _room.swap(other._room);
    std::swap(_size, other._size);
    std::swap(_capacity, other._capacity);
  }

 private:
  void Grow(size_t count);

  std::unique_ptr<TVertex[]> _room;
  size_t _size = 0, _capacity = 0;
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
            size_t quads) {
    // Most draws join the step before: that path is short enough to inline into every backend.
    if (_openStep == 0 || !DrawnAlike(_steps.back(), texture, blend, clip)) {
      StartStep(blend, clip, texture);
    }
    _steps.back().quads += quads;
    _vertices.Append(corners, quads * 4);
  }
  // The backend drew the steps so far; the next draw starts a step of its own.
  void Seal() {
    _sealed = _steps.size();
    _openStep = 0;
  }

  // The draw step a quad may still join, named by a number no other step of this record gets;
  // 0 when there is none (a clear came last, or the steps so far were drawn).
  uint64_t OpenStep() const { return _openStep; }
  // One more quad in the open step `step` (a number OpenStep gave), where the caller knows the
  // quad is of that step's texture: its four corners, for the caller to write; null (nothing
  // done) when `step` is no longer open or the blend mode or clip differ. The drawing layer adds
  // runs of one image so, without a call to its backend.
  TVertex* Continue(uint64_t step, int blend, const TPixelRect& clip) {
    if (step != _openStep) {
      return nullptr;
    }
    TFrameStep& last = _steps.back();
    if (!DrawnAlike(last, last.texture, blend, clip)) {
      return nullptr;
    }
    ++last.quads;
    return _vertices.Extend(4);
  }

  // What happened to the backend; each draws the frame in the making whole. A window was opened,
  // anew or again, with a picture of that size (another size than the last opening's counts as a
  // new size).
  void Opened(int width, int height);
  // The picture drawing goes into got another size.
  void Resized() { Redraw(TRedrawReason::Size); }
  // An image is about to get new pixels (its first ones, or new ones after a change): the frame
  // in the making is drawn whole. True when steps not drawn yet use its old pixels: the backend
  // draws them first.
  bool RedrawForNewPixels();
  // Something needs the frame's pixels before its flip (a grab, another target). True when steps
  // wait to be drawn: the backend draws them now, over all of the picture, and the frame in the
  // making is drawn whole.
  bool RedrawForEarlyDraw();

  // Where this frame differs from the frame shown in a picture of width x height; with `parts`
  // also the boxes of the differing quads (merged where that costs no pixels, at most
  // kMostParts of them) in Parts(). Counts the verdict in RedrawCounts().
  TFrameVerdict Compare(int width, int height, bool parts);
  // The backend drew what the verdict said: a frame equal to the one shown is dropped, any
  // other is now the one shown. The next frame starts empty.
  void Finish(const TFrameVerdict& verdict);

  const std::vector<TFrameStep>& Steps() const { return _steps; }
  const TVertexStore& Vertices() const { return _vertices; }
  const std::vector<TPixelRect>& Parts() const { return _parts; }
  // The frame shown last, as it was recorded.
  const std::vector<TFrameStep>& ShownSteps() const { return _shownSteps; }
  const TVertexStore& ShownVertices() const { return _shownVertices; }

 private:
  // An open step of its own for the quads drawn next, empty.
  void StartStep(int blend, const TPixelRect& clip, uintptr_t texture);
  bool DiffersFromShown(int width, int height, bool parts, TFrameVerdict& verdict);
  // The frame in the making is drawn whole for this reason (the first one given counts).
  void Redraw(TRedrawReason reason);
  void Drop();

  std::vector<TFrameStep> _steps, _shownSteps;
  TVertexStore _vertices, _shownVertices;
  std::vector<TPixelRect> _parts;
  size_t _sealed = 0;
  // The number of the last step while a draw may join it (a draw step the backend has not drawn
  // yet), else 0; every new step gets a number of its own.
  uint64_t _openStep = 0, _lastStepNumber = 0;
  bool _forced = true;
  TRedrawReason _reason = TRedrawReason::Other;
  int _shownWidth = 0, _shownHeight = 0;
  int _openedWidth = 0, _openedHeight = 0;
  unsigned _exposuresShown = 0;
};
