#pragma once
// Pictures read from files for the resource loaders. Each file is read and decoded once however
// many definitions name it, and the pictures together stay within a budget of pixels, so that no
// set of definition files can make the program decode for minutes or take gigabytes.
//
// The cache belongs to the registry and is released with it (TRegistry::Init, ResetInstance).
// Images stay for its whole life, one per file, flags and mask colour. Decoded pixmaps, from
// which images with other flags are made, stay only while a load runs (an outermost
// TRegistryLoader::LoadFromXML); a file that does not load is also remembered for that time, so a
// broken or oversized file named by many entries is read and logged once. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/platform.gfx.h"
#include "platform/platform.object.h"

class TImageFileCache : public TObject {
  QUORM_CLASS(TImageFileCache, TObject)
 public:
  // Pixels of all pictures decoded from files plus those of the copies the loaders make of them
  // (colourised sprites, script results), over the registry's life: 64 mega-pixels, 256 MB as
  // RGBA. The game's own definitions use about 14 mega-pixels.
  static constexpr int64_t kMaxTotalPixels = int64_t{64} << 20;

  // The picture of the file; shared, so its pixels must not be changed. Null when the file
  // cannot be read, is too large or would pass the budget (each logged once per load).
  [[nodiscard]] TPixmapPtr Pixmap(const std::string& path);
  // An image of the file with the flags (-1: the platform's default) and the current mask
  // colour; shared like Pixmap's result.
  [[nodiscard]] TImagePtr Image(const std::string& path, int flags);
  // An image of the file that is the caller's own to change, counted against the budget.
  [[nodiscard]] TImagePtr OwnImage(const std::string& path, int flags);
  // Counts the pixels of a copy that a loader is about to make against the cache's total, and
  // asks the file budget whether it has room for them (and, for a copy that is `drawn`, its
  // texture): the copy itself is charged when it is made, as every pixmap and image is. False,
  // logged naming `what` and the limit, when they would pass either (the copy is then not made).
  [[nodiscard]] bool CountCopy(int64_t pixels, const std::string& what, bool drawn);

  // The end of a load: decoded pixmaps and remembered failures are let go.
  void EndLoad();

  int64_t ChargedPixels() const { return _charged; }
  // Files decoded so far (for tests and benchmarks).
  int FilesDecoded() const { return _decoded; }

 private:
  std::string Key(const std::string& path) const;

  // Resolved path -> decoded picture; null for a file that gave none in this load.
  std::map<std::string, TPixmapPtr> _pixmaps;
  // (resolved path, flags, mask colour) -> image.
  std::map<std::tuple<std::string, int, int>, TImagePtr> _images;
  int64_t _charged = 0;
  int _decoded = 0;
};

// Logs, under `who`, why a picture file gave no pixmap or image when it was refused by a limit
// (too large, too many scans, past the file budget with its pixels or its texture), naming the
// file; false, logging nothing, for a file that is missing or broken, which the caller reports in
// its own words.
bool LogPictureRefusal(const std::string& who, const std::string& path, const TPictureInfo& info);

// A picture read by name outside the definitions (a program's own sheets, tiles and logos),
// charged to the file budget like every picture: its image (sharing the decoded pixels), or null
// with a line naming the file and why. `refused`, when given, tells whether a limit refused it.
[[nodiscard]] TImagePtr LoadNamedImage(const std::string& path, int flags, const std::string& who,
                                       bool* refused = nullptr);
