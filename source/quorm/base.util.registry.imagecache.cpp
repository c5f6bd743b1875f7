#include "quorm/base.util.registry.imagecache.h"

#include <algorithm>
#include <filesystem>

#include "quorm/base.util.logger.h"

QUORM_REGISTER_CLASS(TImageFileCache)

namespace {

constexpr const char* kWho = "TImageFileCache";

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

// One spelling per file, so that "gfx/a.png" and "./gfx/../gfx/a.png" share their entry.
std::string TImageFileCache::Key(const std::string& path) const {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

bool TImageFileCache::Charge(int64_t pixels, const std::string& what) {
  if (pixels <= kMaxTotalPixels - _charged) {
    _charged += std::max<int64_t>(pixels, 0);
    return true;
  }
  TLogger::Log(kWho,
               what + " is not made: it needs " + std::to_string(pixels) +
                   " pixels, and the pictures loaded hold " + std::to_string(_charged) +
                   " of at most " + std::to_string(kMaxTotalPixels) + ".",
               LOG_LOAD | LOG_ERR);
  return false;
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
  } else if (info.problem == TPictureInfo::TOO_LARGE) {
    const int64_t pixels = int64_t{info.width} * info.height;
    if (info.width > kMaxPictureSide || info.height > kMaxPictureSide ||
        pixels > kMaxPicturePixels) {
      TLogger::Log(kWho,
                   "File \"" + path + "\" is " + Size(info.width, info.height) +
                       " pixels: a picture may have at most " + std::to_string(kMaxPicturePixels) +
                       " pixels and " + std::to_string(kMaxPictureSide) + " per side. Not loaded.",
                   LOG_LOAD | LOG_ERR);
    } else {
      (void)Charge(pixels,
                   "The picture of \"" + path + "\" (" + Size(info.width, info.height) + ")");
    }
  } else if (info.problem == TPictureInfo::FILE_TOO_LARGE) {
    TLogger::Log(kWho,
                 "File \"" + path + "\" has more than " + std::to_string(kMaxPictureFileBytes) +
                     " bytes, the most a picture file may have. Not loaded.",
                 LOG_LOAD | LOG_ERR);
  } else if (info.problem == TPictureInfo::TOO_MUCH_WORK) {
    TLogger::Log(kWho,
                 "File \"" + path + "\" has more than " + std::to_string(kMaxJpegScans) +
                     " scans, the most a JPEG picture may have. Not loaded.",
                 LOG_LOAD | LOG_ERR);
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
  // The image holds a copy of the decoded pixels; the decoded pixmap goes at the end of the load,
  // so the budget counts the picture once.
  TImagePtr image = LoadImage(Pixmap(path), flags);
  if (image) {
    _images[key] = image;
  }
  return image;
}

TImagePtr TImageFileCache::OwnImage(const std::string& path, int flags) {
  const TPixmapPtr pixmap = Pixmap(path);
  if (!pixmap ||
      !Charge(int64_t{pixmap->Width()} * pixmap->Height(), "A copy of \"" + path + "\"")) {
    return nullptr;
  }
  return LoadImage(pixmap, flags);
}

void TImageFileCache::EndLoad() {
  _pixmaps.clear();
}
