#pragma once
// Pixmaps: pixel buffers in memory, in one of six formats, read and written as 0xAARRGGBB.
// Every buffer is charged to the file budget (platform.filebudget.h) for its bytes where it is
// made, whoever makes it (a decoder, a copy, a cut cell, a sheet's atlas, a screenshot): no
// caller can forget it, and a buffer the budget has no room for is not made (null). A window onto
// a pixmap shares its parent's pixels (the buffer lives while any window uses it), and with them
// the charge, which goes back when the last of them goes.
// Loading PNG and JPEG never ends the process: a broken file gives null.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.filebudget.h"
#include "platform/platform.object.h"

constexpr int PF_I8 = 1;        // 8-bit grey
constexpr int PF_A8 = 2;        // 8-bit alpha (white)
constexpr int PF_RGB888 = 3;    // bytes R, G, B
constexpr int PF_BGR888 = 4;    // bytes B, G, R
constexpr int PF_BGRA8888 = 5;  // bytes B, G, R, A
constexpr int PF_RGBA8888 = 6;  // bytes R, G, B, A

// Bytes per pixel of a format; 0 for an unknown one.
int BytesPerPixel(int format);

// The most pixel bytes one pixmap may hold. A picture file claiming more is refused before
// anything is allocated for it, so that a few bytes of header cannot take the machine's memory.
constexpr int64_t kMaxPixmapBytes = int64_t{256} << 20;
// True for the two formats with an alpha channel per colour pixel (5, 6) and the alpha-only one
// (2).
bool FormatHasAlpha(int format);

class TPixmap : public TObject {
  QUORM_CLASS(TPixmap, TObject)
 public:
  // An empty 0 x 0 pixmap; use Create for a real one.
  TPixmap() = default;

  // A new pixmap with undefined pixels (cleared to 0 here); rows padded to `align` bytes.
  // Null for an unknown format, a negative size, more than kMaxPixmapBytes, or bytes the file
  // budget has no room for.
  [[nodiscard]] static std::shared_ptr<TPixmap> Create(int width, int height, int format,
                                                       int align = 4);
  // The same with pixels left as the memory happens to be, for a caller that writes every pixel
  // at once (a copy, a decoder): clearing large pictures first took a fifth of the start-up.
  [[nodiscard]] static std::shared_ptr<TPixmap> CreateUncleared(int width, int height, int format,
                                                                int align = 4);
  // The same, paid for by `charge`, which a decoder made from a picture's header before it read
  // the pixels: settled on the buffer's bytes and held by the pixmap.
  [[nodiscard]] static std::shared_ptr<TPixmap> CreatePaid(int width, int height, int format,
                                                           TFileCharge charge);

  int Width() const { return _width; }
  int Height() const { return _height; }
  int Format() const { return _format; }
  int Pitch() const { return _pitch; }
  uint8_t* PixelPtr(int x, int y);
  const uint8_t* PixelPtr(int x, int y) const;

  // Positions outside the pixmap read 0 and are not written.
  uint32_t ReadPixel(int x, int y) const;
  void WritePixel(int x, int y, uint32_t argb);
  void ClearPixels(uint32_t argb);

  // A copy with its own pixels (and its own charge) in the same format.
  [[nodiscard]] std::shared_ptr<TPixmap> Copy() const;
  // A copy in another format (alpha is dropped or becomes opaque as the format requires).
  [[nodiscard]] std::shared_ptr<TPixmap> Convert(int format) const;
  // A pixmap sharing the pixels of the rectangle; the rectangle is cut to this pixmap.
  [[nodiscard]] std::shared_ptr<TPixmap> Window(int x, int y, int width, int height) const;
  // Copies `source` into this pixmap at (x, y), converting the format; pixels outside are skipped.
  void Paste(const TPixmap& source, int x, int y);

  // The file budget's charge that pays for these pixels (null only for an empty 0 x 0 pixmap
  // made without Create); windows share it.
  const TSharedFileCharge& FileCharge() const { return _charge; }
  // The bytes the pixels' buffer holds: what its charge states.
  int64_t BufferBytes() const { return static_cast<int64_t>(_pitch) * _height; }

 private:
  static std::shared_ptr<TPixmap> Allocate(int width, int height, int format, int align,
                                           bool cleared, TFileCharge charge);

  std::shared_ptr<uint8_t[]> _buffer;
  TSharedFileCharge _charge;
  size_t _offset = 0;
  int _width = 0;
  int _height = 0;
  int _format = PF_RGBA8888;
  int _pitch = 0;
};

using TPixmapPtr = std::shared_ptr<TPixmap>;

// The largest picture a file may hold: 16 mega-pixels (64 MB as RGBA), 4096 x 4096 or any other
// shape within kMaxPictureSide. The game's largest picture has 1.3 mega-pixels.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;
// The longest side a picture may have: the texture size that every OpenGL 3.3 driver of the last
// decade offers (Mesa's software renderer: 16384). A longer picture could never be drawn.
constexpr int kMaxPictureSide = 8192;

// The most bytes a picture file may have, counted as it is read (whatever size the system
// states for it): as many as the largest pixmap holds, which no compressed picture needs.
constexpr std::size_t kMaxPictureFileBytes = static_cast<std::size_t>(kMaxPixmapBytes);
// The most scans a JPEG may have. Each scan of a progressive picture passes over all of its
// pixels again (about 10 ms for 4096 x 4096); photos have about 10, a file may repeat them
// thousands of times.
constexpr int kMaxJpegScans = 100;
// The most bytes of a PNG chunk that is kept (libpng's default is 8,000,000): palettes and
// transparency take 1 KB. Every other chunk is skipped as it is read, whatever its size.
constexpr std::size_t kMaxPngChunkBytes = std::size_t{8} << 20;

// What a picture file was found to be: its size as the header claims it (0 x 0 when it has no
// readable header) and why it gave no pixmap.
struct TPictureInfo {
  // TOO_LARGE: too many pixels; FILE_TOO_LARGE: more bytes than kMaxPictureFileBytes;
  // TOO_MUCH_WORK: a JPEG of more than kMaxJpegScans scans; OVER_BUDGET: its pixels would take
  // the file budget (platform.filebudget.h) past its total; TEXTURE_OVER_BUDGET: its pixels fit,
  // but an image of them drawn (its texture) would take the budget past its total.
  enum TProblem {
    NONE,
    NOT_A_FILE,
    TOO_LARGE,
    UNREADABLE,
    FILE_TOO_LARGE,
    TOO_MUCH_WORK,
    OVER_BUDGET,
    TEXTURE_OVER_BUDGET
  };
  TProblem problem = NONE;
  int width = 0;
  int height = 0;
};

// PNG (any colour type, loaded as format 6) or JPEG (format 3), chosen by the file's contents.
// Null for anything else, for a path that is not a regular file (a device such as /dev/zero would
// be read for ever), for a file above kMaxPictureFileBytes, for a JPEG of more than
// kMaxJpegScans scans, and for a picture with more than `maxPixels` pixels (at most
// kMaxPicturePixels) or a side longer than kMaxPictureSide, which is refused from its header,
// before anything of its size is allocated or decoded. `info`, when given, tells which.
// A picture read from a file is charged to the file budget (its pixels at PictureCost) from its
// header, before decoding, and refused when they do not fit; the pixmap holds that charge (see
// FileCharge), settled on its buffer. One from memory is charged when its buffer is made.
[[nodiscard]] TPixmapPtr LoadPixmap(const std::string& path, TPictureInfo* info = nullptr,
                                    int64_t maxPixels = kMaxPicturePixels);
[[nodiscard]] TPixmapPtr LoadPixmapFromMemory(const uint8_t* data, size_t size,
                                              TPictureInfo* info = nullptr,
                                              int64_t maxPixels = kMaxPicturePixels);
// Writes RGBA for formats with alpha, RGB otherwise; compression 0 to 9. The file is written
// whole beside the name and renamed (ReplaceFileBytes): false on failure, and then nothing new
// lies under the name.
[[nodiscard]] bool SavePixmapPNG(const TPixmap& pixmap, const std::string& path,
                                 int compression = 5);
