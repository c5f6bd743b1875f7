#include "platform/platform.pixmap.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/platform.file.h"
#include "platform/platform.filebudget.h"

QUORM_REGISTER_CLASS(TPixmap)

int BytesPerPixel(int format) {
  switch (format) {
    case PF_I8:
    case PF_A8:
      return 1;
    case PF_RGB888:
    case PF_BGR888:
      return 3;
    case PF_BGRA8888:
    case PF_RGBA8888:
      return 4;
    default:
      return 0;
  }
}

bool FormatHasAlpha(int format) {
  return format == PF_A8 || format == PF_BGRA8888 || format == PF_RGBA8888;
}

namespace {

uint32_t Decode(const uint8_t* p, int format) {
  switch (format) {
    case PF_I8:
      return 0xFF000000u | p[0] * 0x010101u;
    case PF_A8:
      return static_cast<uint32_t>(p[0]) << 24 | 0xFFFFFFu;
    case PF_RGB888:
      return 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
    case PF_BGR888:
      return 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
    case PF_BGRA8888:
      return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    case PF_RGBA8888:
      return static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    default:
      return 0;
  }
}

void Encode(uint8_t* p, int format, uint32_t argb) {
  const uint8_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (format) {
    case PF_I8:
      p[0] = static_cast<uint8_t>((r + g + b) / 3);
      break;
    case PF_A8:
      p[0] = a;
      break;
    case PF_RGB888:
      p[0] = r, p[1] = g, p[2] = b;
      break;
    case PF_BGR888:
      p[0] = b, p[1] = g, p[2] = r;
      break;
    case PF_BGRA8888:
      p[0] = b, p[1] = g, p[2] = r, p[3] = a;
      break;
    case PF_RGBA8888:
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
      break;
    default:
      break;
  }
}

}  // namespace

TPixmapPtr TPixmap::Create(int width, int height, int format, int align) {
  return Allocate(width, height, format, align, true, TFileCharge());
}

TPixmapPtr TPixmap::CreateUncleared(int width, int height, int format, int align) {
  return Allocate(width, height, format, align, false, TFileCharge());
}

TPixmapPtr TPixmap::CreatePaid(int width, int height, int format, TFileCharge charge) {
  return Allocate(width, height, format, 4, false, std::move(charge));
}

// The one place pixel memory is allocated, and so the one place it is charged: before the
// buffer exists, so that what the budget has no room for is never allocated.
TPixmapPtr TPixmap::Allocate(int width, int height, int format, int align, bool cleared,
                             TFileCharge charge) {
  const int bpp = BytesPerPixel(format);
  if (bpp == 0 || width < 0 || height < 0) {
    return nullptr;
  }
  if (align < 1) {
    align = 1;
  }
  // Rows and offsets are counted in int, well inside the byte limit.
  const int64_t pitch = (static_cast<int64_t>(width) * bpp + align - 1) / align * align;
  if (pitch > kMaxPixmapBytes || pitch * height > kMaxPixmapBytes ||
      !charge.Settle(pitch * height)) {
    return nullptr;
  }
  auto pixmap = std::make_shared<TPixmap>();
  pixmap->_charge = std::make_shared<const TFileCharge>(std::move(charge));
  pixmap->_width = width;
  pixmap->_height = height;
  pixmap->_format = format;
  pixmap->_pitch = static_cast<int>(pitch);
  const size_t bytes = static_cast<size_t>(pixmap->_pitch) * static_cast<size_t>(height);
  pixmap->_buffer = cleared ? std::make_shared<uint8_t[]>(bytes)
                            : std::make_shared_for_overwrite<uint8_t[]>(bytes);
  return pixmap;
}

uint8_t* TPixmap::PixelPtr(int x, int y) {
  return _buffer.get() + _offset + static_cast<size_t>(y) * _pitch +
         static_cast<size_t>(x) * BytesPerPixel(_format);
}

const uint8_t* TPixmap::PixelPtr(int x, int y) const {
  return _buffer.get() + _offset + static_cast<size_t>(y) * _pitch +
         static_cast<size_t>(x) * BytesPerPixel(_format);
}

uint32_t TPixmap::ReadPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) {
    return 0;
  }
  return Decode(PixelPtr(x, y), _format);
}

void TPixmap::WritePixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) {
    return;
  }
  Encode(PixelPtr(x, y), _format, argb);
}

void TPixmap::ClearPixels(uint32_t argb) {
  if (_width == 0 || _height == 0) {
    return;
  }
  const int bpp = BytesPerPixel(_format);
  uint8_t encoded[4] = {};
  Encode(encoded, _format, argb);
  for (int y = 0; y < _height; ++y) {
    uint8_t* row = PixelPtr(0, y);
    for (int x = 0; x < _width; ++x) {
      std::memcpy(row + static_cast<ptrdiff_t>(x) * bpp, encoded, bpp);
    }
  }
}

TPixmapPtr TPixmap::Copy() const {
  auto copy = CreateUncleared(_width, _height, _format);
  if (!copy) {
    return nullptr;
  }
  const size_t rowBytes = static_cast<size_t>(_width) * BytesPerPixel(_format);
  for (int y = 0; y < _height; ++y) {
    std::memcpy(copy->PixelPtr(0, y), PixelPtr(0, y), rowBytes);
  }
  return copy;
}

TPixmapPtr TPixmap::Convert(int format) const {
  if (format == _format) {
    return Copy();
  }
  auto result = CreateUncleared(_width, _height, format);
  if (!result) {
    return nullptr;
  }
  result->Paste(*this, 0, 0);
  return result;
}

TPixmapPtr TPixmap::Window(int x, int y, int width, int height) const {
  if (!_buffer) {
    return nullptr;
  }
  // The far edges in 64 bits: a position near INT_MAX plus a width must not overflow.
  const int x0 = std::clamp(x, 0, _width), y0 = std::clamp(y, 0, _height);
  const int x1 = static_cast<int>(std::clamp<int64_t>(int64_t{x} + std::max(width, 0), x0, _width));
  const int y1 =
      static_cast<int>(std::clamp<int64_t>(int64_t{y} + std::max(height, 0), y0, _height));
  auto window = std::make_shared<TPixmap>();
  window->_buffer = _buffer;
  window->_charge = _charge;
  window->_format = _format;
  window->_pitch = _pitch;
  window->_width = x1 - x0;
  window->_height = y1 - y0;
  window->_offset =
      _offset + static_cast<size_t>(y0) * _pitch + static_cast<size_t>(x0) * BytesPerPixel(_format);
  return window;
}

void TPixmap::Paste(const TPixmap& source, int x, int y) {
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(source._width, _width - x), y1 = std::min(source._height, _height - y);
  const bool same = source._format == _format;
  const int bpp = BytesPerPixel(_format);
  for (int j = y0; j < y1; ++j) {
    if (same && x1 > x0) {
      std::memmove(PixelPtr(x + x0, y + j), source.PixelPtr(x0, j),
                   static_cast<size_t>(x1 - x0) * bpp);
      continue;
    }
    for (int i = x0; i < x1; ++i) {
      WritePixel(x + i, y + j, source.ReadPixel(i, j));
    }
  }
}

// --- PNG -----------------------------------------------------------------------------------------
//
// libpng reports errors by longjmp to the setjmp of the reading function; nothing allocated with
// C++ ownership may be created between setjmp and a possible longjmp, so the pixels are read into
// a buffer made before setjmp, through plain pointers.

namespace {

// Whether a picture of the size its header claims may be decoded; asked before a decoder
// allocates anything of the picture's size. The claimed size is noted for the caller either way.
// With `charge` given, the picture's cost is settled on it here, before its pixels exist; a
// decoding that fails later gives it back as the charge goes.
bool FitsLimit(uint64_t width, uint64_t height, int64_t maxPixels, TPictureInfo& info,
               TFileCharge* charge) {
  info.width = static_cast<int>(std::min<uint64_t>(width, INT32_MAX));
  info.height = static_cast<int>(std::min<uint64_t>(height, INT32_MAX));
  const uint64_t limit =
      static_cast<uint64_t>(std::clamp<int64_t>(maxPixels, 0, kMaxPicturePixels));
  // Each side is checked first, so the product of the two cannot overflow.
  if (width > static_cast<uint64_t>(kMaxPictureSide) ||
      height > static_cast<uint64_t>(kMaxPictureSide) || width * height > limit) {
    info.problem = TPictureInfo::TOO_LARGE;
    return false;
  }
  if (charge &&
      !charge->Settle(PictureCost(static_cast<int64_t>(width), static_cast<int64_t>(height)))) {
    info.problem = TPictureInfo::OVER_BUDGET;
    return false;
  }
  return true;
}

constexpr png_uint_32 kMaxPngKeptChunks = 32;

struct TMemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<TMemoryReader*>(png_get_io_ptr(png));
  if (reader->size - reader->pos < count) {
    png_error(png, "truncated");
  }
  std::memcpy(out, reader->data + reader->pos, count);
  reader->pos += count;
}

void SilentWarning(png_structp, png_const_charp) {}
void LongJumpError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

struct TDecodeState {
  TPixmapPtr pixmap;
  std::vector<uint8_t*> rows;
};

TPixmapPtr DecodePng(const uint8_t* data, size_t size, int64_t maxPixels, TPictureInfo& picture,
                     TFileCharge* charge) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, LongJumpError, SilentWarning);
  if (!png) {
    return nullptr;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  TMemoryReader reader{data, size, 0};
  // Allocated before setjmp and never reassigned afterwards, so it stays valid after a jump.
  const auto state = std::make_unique<TDecodeState>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  // Only the pixels are used: every ancillary chunk but transparency (texts, colour profiles,
  // Exif data, unknown chunks) is skipped as it is read, never inflated nor kept. libpng would
  // otherwise keep up to a thousand of them, each inflated to 8 MB, for one small file. The two
  // limits back that up should a chunk still be kept.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_cache_max(png, kMaxPngKeptChunks);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(kMaxPngChunkBytes));
  png_read_info(png, info);
  if (!FitsLimit(png_get_image_width(png, info), png_get_image_height(png, info), maxPixels,
                 picture, charge)) {
    png_error(png, "too large");
  }
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Pictures without any transparency stay colour-only, so that masking can apply to them; they
  // are read as such, never held as RGBA on the way.
  const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparent;
  const int format = hasAlpha ? PF_RGBA8888 : PF_RGB888;
  // Everything becomes 8-bit RGB(A); libpng keeps the colour of fully transparent pixels as stored.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (hasAlpha) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * BytesPerPixel(format)) {
    png_error(png, "unsupported");
  }
  // Every row is read into it (or the decoding fails and it goes), paid for by the charge the
  // header made.
  state->pixmap = TPixmap::CreatePaid(static_cast<int>(width), static_cast<int>(height), format,
                                      charge ? std::move(*charge) : TFileCharge());
  if (!state->pixmap) {
    picture.problem = TPictureInfo::OVER_BUDGET;
    png_error(png, "too large");
  }
  state->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    state->rows[y] = state->pixmap->PixelPtr(0, static_cast<int>(y));
  }
  png_read_image(png, state->rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return state->pixmap;
}

// --- JPEG ----------------------------------------------------------------------------------------
//
// libjpeg's default error handler ends the process; ours jumps back to the decoding function.

struct TJpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  TPictureInfo* picture = nullptr;
};

void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Each scan of a progressive picture passes over all of its coefficients again, and a file
// may repeat scans without end (the library only warns): the work is bounded by counting them,
// as the library's own tools do.
void JpegCountScans(j_common_ptr common) {
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMaxJpegScans) {
    auto* error = reinterpret_cast<TJpegError*>(common->err);
    error->picture->problem = TPictureInfo::TOO_MUCH_WORK;
    std::longjmp(error->jump, 1);
  }
}

TPixmapPtr DecodeJpeg(const uint8_t* data, size_t size, int64_t maxPixels, TPictureInfo& picture,
                      TFileCharge* charge) {
  jpeg_decompress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.output_message = JpegSilent;
  error.picture = &picture;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegCountScans;
  const auto state = std::make_unique<TDecodeState>();
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  // libjpeg's own buffers (a progressive picture keeps every coefficient) stay within the limit
  // too: past it, the memory manager fails instead of allocating.
  info.mem->max_memory_to_use = static_cast<long>(kMaxPixmapBytes);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !FitsLimit(info.image_width, info.image_height, maxPixels, picture, charge)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  state->pixmap =
      TPixmap::CreatePaid(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                          PF_RGB888, charge ? std::move(*charge) : TFileCharge());
  if (!state->pixmap) {
    picture.problem = TPictureInfo::OVER_BUDGET;
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = state->pixmap->PixelPtr(0, static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return state->pixmap;
}

TPixmapPtr Decode(const uint8_t* data, size_t size, TPictureInfo& picture, int64_t maxPixels,
                  TFileCharge* charge) {
  picture = TPictureInfo{};
  TPixmapPtr pixmap;
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data && size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
    pixmap = DecodePng(data, size, maxPixels, picture, charge);
  } else if (data && size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    pixmap = DecodeJpeg(data, size, maxPixels, picture, charge);
  }
  if (!pixmap && picture.problem == TPictureInfo::NONE) {
    picture.problem = TPictureInfo::UNREADABLE;
  }
  return pixmap;
}

}  // namespace

TPixmapPtr LoadPixmapFromMemory(const uint8_t* data, size_t size, TPictureInfo* info,
                                int64_t maxPixels) {
  TPictureInfo local;
  return Decode(data, size, info ? *info : local, maxPixels, nullptr);
}

TPixmapPtr LoadPixmap(const std::string& path, TPictureInfo* info, int64_t maxPixels) {
  TPictureInfo local;
  TPictureInfo& picture = info ? *info : local;
  picture = TPictureInfo{};
  std::string bytes;
  switch (ReadFileLimited(path, bytes, kMaxPictureFileBytes)) {
    case TFileResult::Ok:
      break;
    case TFileResult::Missing:
    case TFileResult::NotRegular:
    case TFileResult::Linked:
      picture.problem = TPictureInfo::NOT_A_FILE;
      return nullptr;
    case TFileResult::TooLarge:
      picture.problem = TPictureInfo::FILE_TOO_LARGE;
      return nullptr;
    case TFileResult::Failed:
      picture.problem = TPictureInfo::UNREADABLE;
      return nullptr;
  }
  // The pixels are charged from the header, before they are allocated, and the charge then goes
  // with them: held by the pixmap and its windows, given back when the last of them goes.
  TFileCharge charge;
  return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture, maxPixels,
                &charge);
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// The whole file's bytes into `out`, which lives outside this function: nothing of it is a local
// across libpng's longjmp.
bool EncodePng(const std::vector<png_bytep>& rows, int width, int height, bool alpha,
               int compression, std::string* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, LongJumpError, SilentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, FlushNothing);
  png_set_compression_level(png, std::clamp(compression, 0, 9));
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SavePixmapPNG(const TPixmap& pixmap, const std::string& path, int compression) {
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) {
    return false;
  }
  const bool alpha = FormatHasAlpha(pixmap.Format());
  const int channels = alpha ? 4 : 3;
  // Rows in the file's layout first, so that no C++ object lives across libpng's longjmp.
  std::vector<uint8_t> bytes(static_cast<size_t>(pixmap.Width()) * pixmap.Height() * channels);
  std::vector<png_bytep> rows(static_cast<size_t>(pixmap.Height()));
  for (int y = 0; y < pixmap.Height(); ++y) {
    uint8_t* row = bytes.data() + static_cast<size_t>(y) * pixmap.Width() * channels;
    rows[static_cast<size_t>(y)] = row;
    for (int x = 0; x < pixmap.Width(); ++x) {
      const uint32_t p = pixmap.ReadPixel(x, y);
      uint8_t* o = row + static_cast<ptrdiff_t>(x) * channels;
      o[0] = (p >> 16) & 0xFF, o[1] = (p >> 8) & 0xFF, o[2] = p & 0xFF;
      if (alpha) {
        o[3] = p >> 24;
      }
    }
  }
  std::string file;
  if (!EncodePng(rows, pixmap.Width(), pixmap.Height(), alpha, compression, &file)) {
    return false;
  }
  // Written whole under another name and then renamed: a full disk or a file size limit leaves
  // no cut-off picture under the name, only the failure.
  return ReplaceFileBytes(path, file) == TFileResult::Ok;
}
