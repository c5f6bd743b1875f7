// A frame whose steps are those of the frame shown last, and whose result does not depend on the
// picture under it (it starts by clearing the whole picture, or it blends nothing), differs from
// the picture shown only where its quads differ from the last frame's. Quads are compared in
// drawing order, each with its texture, blend mode and clip: every pixel outside those that
// differ sees the same quads in the same order as in the picture shown. The boxes of the quads
// that differ, in both frames, are what must be drawn again; a frame with none draws nothing.
// Anything else (other clears or another number of quads, a frame blending over the picture, new
// pixels in a texture, the window system asking for the picture, a new size) draws it whole.

#include "platform/platform.gfx.frame.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>

#include "platform/platform.system.h"
#include "platform/platform.windowsystem.h"

namespace {

TRedrawCounts gCounts;
// Set by the signal handler; nothing else may be done there.
volatile std::sig_atomic_t gCountsAsked = 0;

#ifndef _WIN32
void AskForCounts(int) {
  gCountsAsked = 1;
}
#endif

int64_t Area(const TPixelRect& r) {
  return static_cast<int64_t>(r.width) * r.height;
}

TPixelRect Bounds(const TPixelRect& a, const TPixelRect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

bool SameStep(const TFrameStep& a, const TFrameStep& b) {
  return a.clear == b.clear && a.color == b.color && a.quads == b.quads &&
         DrawnAlike(b, a.texture, a.blend, a.clip);
}

// Adds `rect` (not empty) to the parts of a changed area. Two parts become one where their bounds
// cover no more pixels than the two do apart; at the most parts, `rect` joins the part it grows
// least.
void AddChangedPart(std::vector<TPixelRect>& parts, TPixelRect rect) {
  for (size_t k = 0; k < parts.size();) {
    const TPixelRect both = Bounds(parts[k], rect);
    if (Area(both) <= Area(parts[k]) + Area(rect)) {
      rect = both;
      parts[k] = parts.back();
      parts.pop_back();
      // The larger part may now take in parts it did not before.
      k = 0;
    } else {
      ++k;
    }
  }
  if (parts.size() == TFrameRecord::kMostParts) {
    size_t cheapest = 0;
    for (size_t k = 1; k < parts.size(); ++k) {
      if (Area(Bounds(parts[k], rect)) - Area(parts[k]) <
          Area(Bounds(parts[cheapest], rect)) - Area(parts[cheapest])) {
        cheapest = k;
      }
    }
    rect = Bounds(parts[cheapest], rect);
    parts[cheapest] = parts.back();
    parts.pop_back();
  }
  parts.push_back(rect);
}

}  // namespace

const char* RedrawReasonName(TRedrawReason reason) {
  switch (reason) {
    case TRedrawReason::NewTexture:
      return "new texture";
    case TRedrawReason::Exposure:
      return "exposure";
    case TRedrawReason::Size:
      return "size";
    case TRedrawReason::BlendOver:
      return "blend over the picture";
    case TRedrawReason::ManyChanges:
      return "too many changed parts";
    case TRedrawReason::OtherCalls:
      return "other calls";
    case TRedrawReason::Other:
      break;
  }
  return "other";
}

const TRedrawCounts& RedrawCounts() {
  return gCounts;
}

std::string RedrawCountsLine() {
  uint64_t whole = 0;
  std::string reasons;
  for (size_t r = 0; r < kRedrawReasons; ++r) {
    whole += gCounts.whole[r];
    reasons += std::string(r == 0 ? "" : ", ") + RedrawReasonName(static_cast<TRedrawReason>(r)) +
               " " + std::to_string(gCounts.whole[r]);
  }
  return "Frames: " + std::to_string(whole) + " whole (" + reasons + "), " +
         std::to_string(gCounts.partial) + " in part, " + std::to_string(gCounts.unchanged) +
         " unchanged";
}

void AnswerRedrawCountsSignal() {
#ifndef _WIN32
  std::signal(SIGUSR1, AskForCounts);
#endif
}

void PrintAskedRedrawCounts() {
  if (gCountsAsked != 0) {
    gCountsAsked = 0;
    Print(RedrawCountsLine());
  }
}

void TVertexStore::Grow(size_t count) {
  // Doubling, as a vector grows: a frame's vertices are copied a few times in the program's life.
  const size_t capacity = std::max({_capacity * 2, _size + count, size_t{256}});
  auto room = std::make_unique_for_overwrite<TVertex[]>(capacity);
  std::copy_n(_room.get(), _size, room.get());
  _room = std::move(room);
  _capacity = capacity;
}

TPixelRect Intersection(const TPixelRect& a, const TPixelRect& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void TFrameRecord::Clear(uint32_t color, const TPixelRect& clip) {
  TFrameStep step;
  step.clear = true;
  step.color = color;
  step.clip = clip;
  _steps.push_back(step);
  _openStep = 0;
}

void TFrameRecord::StartStep(int blend, const TPixelRect& clip, uintptr_t texture) {
  TFrameStep step;
  step.blend = blend;
  step.texture = texture;
  step.clip = clip;
  step.first = _vertices.size();
  _steps.push_back(step);
  _openStep = ++_lastStepNumber;
}

void TFrameRecord::Redraw(TRedrawReason reason) {
  if (!_forced) {
    _forced = true;
    _reason = reason;
  }
}

void TFrameRecord::Opened(int width, int height) {
  Redraw(width != _openedWidth || height != _openedHeight ? TRedrawReason::Size
                                                          : TRedrawReason::Other);
  _openedWidth = width;
  _openedHeight = height;
}

bool TFrameRecord::RedrawForNewPixels() {
  // A frame with new pixels is never the one shown again, whatever its steps.
  Redraw(TRedrawReason::NewTexture);
  return RedrawForEarlyDraw();
}

bool TFrameRecord::RedrawForEarlyDraw() {
  if (_sealed == _steps.size()) {
    return false;
  }
  // What is drawn now is drawn over all of the picture, whatever the verdict at the flip.
  Redraw(TRedrawReason::Other);
  return true;
}

TFrameVerdict TFrameRecord::Compare(int width, int height, bool parts) {
  TFrameVerdict verdict;
  verdict.bounds = {0, 0, width, height};
  _parts.clear();
  const unsigned exposures = WindowExposures();
  if (_forced) {
    verdict.reason = _reason;
  } else if (exposures != _exposuresShown) {
    verdict.reason = TRedrawReason::Exposure;
  } else if (width != _shownWidth || height != _shownHeight) {
    verdict.reason = TRedrawReason::Size;
  } else if (!DiffersFromShown(width, height, parts, verdict)) {
    verdict.kind =
        Area(verdict.bounds) == 0 ? TFrameVerdict::TKind::Same : TFrameVerdict::TKind::Boxes;
  }
  if (verdict.kind == TFrameVerdict::TKind::Whole) {
    _parts.clear();
    verdict.bounds = {0, 0, width, height};
    ++gCounts.whole[static_cast<size_t>(verdict.reason)];
  } else if (verdict.kind == TFrameVerdict::TKind::Boxes) {
    ++gCounts.partial;
  } else {
    ++gCounts.unchanged;
  }
  _exposuresShown = exposures;
  _shownWidth = width;
  _shownHeight = height;
  return verdict;
}

void TFrameRecord::Finish(const TFrameVerdict& verdict) {
  if (verdict.kind == TFrameVerdict::TKind::Same) {
    Drop();
    return;
  }
  _steps.swap(_shownSteps);
  _vertices.swap(_shownVertices);
  Drop();
  _forced = false;
}

void TFrameRecord::Drop() {
  _steps.clear();
  _vertices.clear();
  _sealed = 0;
  _openStep = 0;
}

// True, with the reason in `verdict`, when the whole picture must be drawn; else the bounds of
// what differs in `verdict.bounds` (empty: nothing).
bool TFrameRecord::DiffersFromShown(int width, int height, bool parts, TFrameVerdict& verdict) {
  verdict.reason = TRedrawReason::OtherCalls;
  if (_vertices.size() != _shownVertices.size()) {
    return true;
  }
  const bool clearsAll = !_steps.empty() && _steps.front().clear &&
                         SameRect(_steps.front().clip, {0, 0, width, height});
  if (!clearsAll && std::any_of(_steps.begin(), _steps.end(), [](const TFrameStep& step) {
        return !step.clear && step.blend != SOLIDBLEND;
      })) {
    verdict.reason = TRedrawReason::BlendOver;
    return true;
  }
  TPixelRect bounds;
  size_t changed = 0;
  // A pixel on the border, however little of it a quad covers, is drawn again.
  const auto pixel = [](float value, int limit) {
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  const auto include = [&](const TVertex* quad) {
    for (int k = 0; k < 4; ++k) {
      if (!std::isfinite(quad[k].x) || !std::isfinite(quad[k].y)) {
        return false;
      }
    }
    float x0 = quad[0].x, y0 = quad[0].y, x1 = quad[0].x, y1 = quad[0].y;
    for (int k = 1; k < 4; ++k) {
      x0 = std::min(x0, quad[k].x), x1 = std::max(x1, quad[k].x);
      y0 = std::min(y0, quad[k].y), y1 = std::max(y1, quad[k].y);
    }
    const int left = pixel(std::floor(x0) - 1, width);
    const int top = pixel(std::floor(y0) - 1, height);
    const int right = pixel(std::ceil(x1) + 1, width);
    const int bottom = pixel(std::ceil(y1) + 1, height);
    // Nothing of a quad off the picture is drawn.
    if (right > left && bottom > top) {
      const TPixelRect rect{left, top, right - left, bottom - top};
      bounds = Area(bounds) == 0 ? rect : Bounds(bounds, rect);
      if (parts) {
        AddChangedPart(_parts, rect);
      }
    }
    return true;
  };
  // Both frames step by step, `used` quads into the current step of each.
  size_t i = 0, j = 0, usedI = 0, usedJ = 0;
  const auto skipDrawn = [](const std::vector<TFrameStep>& steps, size_t& s, size_t& used) {
    while (s < steps.size() && !steps[s].clear && used == steps[s].quads) {
      ++s;
      used = 0;
    }
  };
  for (;;) {
    skipDrawn(_steps, i, usedI);
    skipDrawn(_shownSteps, j, usedJ);
    if (i == _steps.size() || j == _shownSteps.size()) {
      if (i != _steps.size() || j != _shownSteps.size()) {
        return true;
      }
      break;
    }
    const TFrameStep& now = _steps[i];
    const TFrameStep& shown = _shownSteps[j];
    if (now.clear || shown.clear) {
      if (!SameStep(now, shown)) {
        return true;
      }
      ++i, ++j;
      continue;
    }
    const size_t run = std::min(now.quads - usedI, shown.quads - usedJ);
    const bool sameKind = DrawnAlike(shown, now.texture, now.blend, now.clip);
    for (size_t q = 0; q < run; ++q) {
      const TVertex* a = &_vertices[now.first + (usedI + q) * 4];
      const TVertex* b = &_shownVertices[shown.first + (usedJ + q) * 4];
      // Bit for bit on purpose: a vertex that differs only as -0 from 0 is drawn again, which
      // costs a redraw and never a stale picture.
      static_assert(sizeof(TVertex) == 4 * sizeof(float) + sizeof(uint32_t), "no padding");
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
      if (sameKind && std::memcmp(a, b, 4 * sizeof(TVertex)) == 0) {
        continue;
      }
      if (++changed > kMostChangedQuads) {
        verdict.reason = TRedrawReason::ManyChanges;
        return true;
      }
      if (!include(a) || !include(b)) {
        verdict.reason = TRedrawReason::Other;
        return true;
      }
    }
    usedI += run;
    usedJ += run;
  }
  verdict.bounds = bounds;
  return false;
}
