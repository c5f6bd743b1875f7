#include "quorm/base.util.registry.imagecache.h"

#include <algorithm>
#include <filesystem>

#include "platform/platform.build.h"
#include "platform/platform.filebudget.h"
#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TImageFileCache)

namespace {

constexpr const char* kWho = "TImageFileCache";

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

void LogCopyRefused(const std::string& what, const std::string& need) {
  TLogger::Log(kWho, what + " is not made: " + need + ", and " + FileBudgetState() + ".",
               LOG_LOAD | LOG_ERR);
}

}  // namespace

// One spelling per file, so that "gfx/a.png" and "./gfx/../gfx/a.png" share their entry.
std::string TImageFileCache::Key(const std::string& path) const {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

bool TImageFileCache::CountCopy(int64_t pixels, const std::string& what, bool drawn) {
  if (pixels > kMaxTotalPixels - _charged) {
    TLogger::Log(kWho,
                 what + " is not made: it needs " + std::to_string(pixels) +
                     " pixels, and the pictures loaded hold " + std::to_string(_charged) +
                     " of at most " + std::to_string(kMaxTotalPixels) + ".",
                 LOG_LOAD | LOG_ERR);
    return false;
  }
  const int64_t cost = PictureCost(pixels, 1);
  const int64_t room = FileBudgetTotal() - FileBudgetCharged();
  if (cost > room) {
    LogCopyRefused(what, "it needs " + std::to_string(cost) + " bytes");
    return false;
  }
  const int64_t texture = drawn ? TextureCost(pixels, 1) : 0;
  if (texture > room - cost) {
    LogCopyRefused(what, "its texture needs " + std::to_string(texture) + " bytes");
    return false;
  }
  // The cache's own total bounds the work of a registry's loads, so it counts every copy made.
  _charged += std::max<int64_t>(pixels, 0);
  return true;
}

bool LogPictureRefusal(const std::string& who, const std::string& path, const TPictureInfo& info) {
  std::string why;
  switch (info.problem) {
    case TPictureInfo::TOO_LARGE:
      why = "is " + Size(info.width, info.height) + " pixels: a picture may have at most " +
            std::to_string(kMaxPicturePixels) + " pixels and " + std::to_string(kMaxPictureSide) +
            " per side";
      break;
    case TPictureInfo::FILE_TOO_LARGE:
      why = "has more than " + std::to_string(kMaxPictureFileBytes) +
            " bytes, the most a picture file may have";
      break;
    case TPictureInfo::TOO_MUCH_WORK:
      why = "has more than " + std::to_string(kMaxJpegScans) +
            " scans, the most a JPEG picture may have";
      break;
    case TPictureInfo::OVER_BUDGET:
    case TPictureInfo::TEXTURE_OVER_BUDGET:
      why = "is " + Size(info.width, info.height) + " pixels, " +
            std::to_string(PictureCost(info.width, info.height)) + " bytes decoded, and " +
            FileBudgetState();
      if (info.problem == TPictureInfo::TEXTURE_OVER_BUDGET) {
        why += ", with no room for the " + std::to_string(TextureCost(info.width, info.height)) +
               " of its texture";
      }
      break;
    default:
      return false;
  }
  TLogger::Log(who, "File \"" + ShownPath(path) + "\" " + why + ". Not loaded.",
               LOG_LOAD | LOG_ERR);
  return true;
}

TImagePtr LoadNamedImage(const std::string& path, int flags, const std::string& who,
                         bool* refused) {
  TPictureInfo info;
  // Kept until the refusal is logged, so that the figures it gives hold the picture's pixels.
  const TPixmapPtr pixmap = LoadPixmap(path, &info);
  TImagePtr image = LoadImageSharing(pixmap, flags, &info);
  const bool limit = !image && LogPictureRefusal(who, path, info);
  if (!image && !limit) {
    TLogger::Log(who, "File \"" + ShownPath(path) + "\" is missing or corrupt.",
                 LOG_LOAD | LOG_ERR);
  }
  if (refused) {
    *refused = limit;
  }
  return image;
}

TPixmapPtr TImageFileCache::Pixmap(const std::string& path) {
  const std::string key = Key(path);
  if (const auto found = _pixmaps.find(key); found != _pixmaps.end()) {
    return found->second;
  }
  // The budget left decides before decoding: a picture that does not fit is refused from its
  // header, without its pixels ever being allocated.
  TPictureInfo info;
  TPixmapPtr pixmap =
      LoadPixmap(path, &info, std::min(kMaxPicturePixels, kMaxTotalPixels - _charged));
  if (pixmap) {
    ++_decoded;
    _charged += int64_t{pixmap->Width()} * pixmap->Height();
  } else if (info.problem == TPictureInfo::TOO_LARGE && info.width <= kMaxPictureSide &&
             info.height <= kMaxPictureSide &&
             int64_t{info.width} * info.height <= kMaxPicturePixels) {
    // Within a picture's limits: only this cache's total refused it.
    (void)CountCopy(
        int64_t{info.width} * info.height,
        "The picture of \"" + ShownPath(path) + "\" (" + Size(info.width, info.height) + ")",
        false);
  } else {
    (void)LogPictureRefusal(kWho, path, info);
  }
  _pixmaps[key] = pixmap;
  return pixmap;
}

TImagePtr TImageFileCache::Image(const std::string& path, int flags) {
  int r = 0, g = 0, b = 0;
  GetMaskColor(r, g, b);
  const auto key = std::make_tuple(Key(path), flags, r << 16 | g << 8 | b);
  if (const auto found = _images.find(key); found != _images.end()) {
    return found->second;
  }
  // The image shares the decoded pixels (a colour-only picture's are copied, to be masked, and
  // keep the picture's charge); the decoded pixmap goes at the end of the load, so the budget
  // counts the picture once.
  TPictureInfo info;
  TImagePtr image = LoadImageSharing(Pixmap(path), flags, &info);
  if (image) {
    _images[key] = image;
  } else {
    (void)LogPictureRefusal(kWho, path, info);
  }
  return image;
}

TImagePtr TImageFileCache::OwnImage(const std::string& path, int flags) {
  const TPixmapPtr pixmap = Pixmap(path);
  if (!pixmap) {
    return nullptr;
  }
  // A copy, which pays for its own pixels and texture beside the shared picture's.
  const std::string what = "A copy of \"" + ShownPath(path) + "\"";
  if (!CountCopy(int64_t{pixmap->Width()} * pixmap->Height(), what, true)) {
    return nullptr;
  }
  return LoadImage(pixmap, flags);
}

void TImageFileCache::EndLoad() {
  _pixmaps.clear();
}
