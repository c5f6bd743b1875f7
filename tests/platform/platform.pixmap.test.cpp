#include "platform/platform.pixmap.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/platform.filebudget.h"
#include "support/test.support.h"
#include "support/test.support.heap.h"

namespace {

struct TFormatCase {
  int format;
  uint32_t read;               // what 0x80A0B0C0 reads back as
  std::vector<uint8_t> bytes;  // how it is stored
};

TEST(Pixmap, EachFormatStoresAndReadsArgb) {
  const TFormatCase cases[] = {
      {PF_I8, 0xFFB0B0B0u, {176}},
      {PF_A8, 0x80FFFFFFu, {0x80}},
      {PF_RGB888, 0xFFA0B0C0u, {0xA0, 0xB0, 0xC0}},
      {PF_BGR888, 0xFFA0B0C0u, {0xC0, 0xB0, 0xA0}},
      {PF_BGRA8888, 0x80A0B0C0u, {0xC0, 0xB0, 0xA0, 0x80}},
      {PF_RGBA8888, 0x80A0B0C0u, {0xA0, 0xB0, 0xC0, 0x80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    auto pixmap = TPixmap::Create(3, 2, c.format);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->Pitch() % 4, 0);
    EXPECT_EQ(pixmap->PixelPtr(2, 1)[0], 0);  // new pixmaps start cleared
    pixmap->WritePixel(2, 1, 0x80A0B0C0u);
    EXPECT_EQ(pixmap->ReadPixel(2, 1), c.read);
    EXPECT_EQ(std::vector<uint8_t>(pixmap->PixelPtr(2, 1), pixmap->PixelPtr(2, 1) + c.bytes.size()),
              c.bytes);
    pixmap->WritePixel(3, 0, 0xFFFFFFFFu);  // outside: ignored
    EXPECT_EQ(pixmap->ReadPixel(-1, 0), 0u);
    pixmap->ClearPixels(0xFF102030u);
    EXPECT_EQ(pixmap->ReadPixel(0, 0), pixmap->ReadPixel(2, 1));
  }
  EXPECT_EQ(TPixmap::Create(3, 3, PF_RGB888)->Pitch(), 12);
  EXPECT_FALSE(TPixmap::Create(3, 3, 7));
}

TEST(Pixmap, ConvertCopyWindowAndPaste) {
  auto rgba = TPixmap::Create(4, 4, PF_RGBA8888);
  rgba->WritePixel(1, 1, 0x40112233u);
  auto rgb = rgba->Convert(PF_RGB888);
  EXPECT_EQ(rgb->Format(), PF_RGB888);
  EXPECT_EQ(rgb->ReadPixel(1, 1), 0xFF112233u);
  EXPECT_EQ(rgb->Convert(PF_BGRA8888)->ReadPixel(1, 1), 0xFF112233u);

  auto copy = rgba->Copy();
  copy->WritePixel(0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(rgba->ReadPixel(0, 0), 0u);

  // A window shares its parent's pixels and is cut to the parent.
  auto window = rgba->Window(1, 1, 10, 2);
  EXPECT_EQ(window->Width(), 3);
  EXPECT_EQ(window->Height(), 2);
  EXPECT_EQ(window->ReadPixel(0, 0), 0x40112233u);
  window->WritePixel(2, 1, 0xFF00FF00u);
  EXPECT_EQ(rgba->ReadPixel(3, 2), 0xFF00FF00u);
  auto inner = window->Window(1, 1, 2, 1);
  inner->WritePixel(0, 0, 0xFF0000FFu);
  EXPECT_EQ(rgba->ReadPixel(2, 2), 0xFF0000FFu);

  // Paste converts and skips what falls outside.
  auto target = TPixmap::Create(3, 3, PF_BGR888);
  target->Paste(*rgba, -1, -1);
  EXPECT_EQ(target->ReadPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(target->ReadPixel(2, 1), 0xFF00FF00u);
}

TEST(Pixmap, PngSaveAndLoadKeepEveryPixelAlsoUnderFullTransparency) {
  TTempFolder folder;
  auto pixmap = TPixmap::Create(5, 3, PF_RGBA8888);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      pixmap->WritePixel(
          x, y,
          static_cast<uint32_t>(x) * 0x3F000000u + static_cast<uint32_t>(y) * 0x10305u + 0x123456u);
  }
  pixmap->WritePixel(0, 0, 0x00ABCDEFu);  // invisible, but its colour is kept
  const auto path = folder.Path("a.png").string();
  ASSERT_TRUE(SavePixmapPNG(*pixmap, path));
  auto loaded = LoadPixmap(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Format(), PF_RGBA8888);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(loaded->ReadPixel(x, y), pixmap->ReadPixel(x, y));
  }

  // Colour-only pixmaps stay colour-only.
  auto rgb = pixmap->Convert(PF_BGR888);
  ASSERT_TRUE(SavePixmapPNG(*rgb, folder.Path("b.png").string()));
  auto loadedRgb = LoadPixmap(folder.Path("b.png").string());
  ASSERT_TRUE(loadedRgb);
  EXPECT_EQ(loadedRgb->Format(), PF_RGB888);
  EXPECT_EQ(loadedRgb->ReadPixel(4, 2), rgb->ReadPixel(4, 2));

  EXPECT_FALSE(SavePixmapPNG(*pixmap, folder.Path("missing/c.png").string()));
}

std::vector<uint8_t> EncodeJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (size_t x = 0; x < row.size(); x += 3) row[x] = r, row[x + 1] = g, row[x + 2] = b;
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

#ifndef _WIN32
// A picture that does not fit (the disk full, the file size limit reached) is a failure that
// leaves nothing behind: no cut-off file under the name, no temporary file beside it, and a file
// that was there before is kept as it was.
TEST(Pixmap, PngThatCannotBeWrittenWholeLeavesNoFile) {
  TTempFolder folder;
  auto noise = TPixmap::Create(64, 64, PF_RGB888);
  for (int i = 0; i < 64 * 64; ++i)
    noise->WritePixel(i % 64, i / 64, static_cast<uint32_t>(i) * 2654435761u);
  const std::string fresh = folder.Path("fresh.png").string();
  const std::string kept = folder.Path("kept.png").string();
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(2, 2, PF_RGB888), kept));
  const std::string before = ReadFileBytes(kept);
  {
    TFileSizeLimit limit(1024);
    EXPECT_FALSE(SavePixmapPNG(*noise, fresh));
    EXPECT_FALSE(SavePixmapPNG(*noise, kept));
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(ReadFileBytes(kept), before);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.png"});
  EXPECT_TRUE(SavePixmapPNG(*noise, fresh));
}
#endif

TEST(Pixmap, JpegLoadsAsColourPixels) {
  const auto bytes = EncodeJpeg(16, 8, 200, 40, 90);
  auto pixmap = LoadPixmapFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->Format(), PF_RGB888);
  EXPECT_EQ(pixmap->Width(), 16);
  EXPECT_EQ(pixmap->Height(), 8);
  const uint32_t p = pixmap->ReadPixel(7, 4);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 40, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 3);
}

TEST(Pixmap, BrokenFilesGiveNullAndTheProcessGoesOn) {
  TTempFolder folder;
  auto pixmap = TPixmap::Create(8, 8, PF_RGBA8888);
  ASSERT_TRUE(SavePixmapPNG(*pixmap, folder.Path("ok.png").string()));
  const std::string png = ReadFileBytes(folder.Path("ok.png"));
  auto jpeg = EncodeJpeg(8, 8, 1, 2, 3);
  std::vector<uint8_t> garbledJpeg(jpeg.begin(), jpeg.begin() + 4);
  garbledJpeg.insert(garbledJpeg.end(), 64, 0x5A);
  std::vector<uint8_t> damagedPng(png.begin(), png.end());
  damagedPng[20] ^= 0xFF;  // inside the header chunk: its checksum fails

  const std::vector<std::vector<uint8_t>> broken = {
      {},
      {'n', 'o', 'p', 'e'},
      std::vector<uint8_t>(png.begin(), png.begin() + 40),  // truncated
      damagedPng,
      garbledJpeg,
  };
  for (size_t i = 0; i < broken.size(); ++i) {
    EXPECT_FALSE(LoadPixmapFromMemory(broken[i].data(), broken[i].size())) << i;
  }
  EXPECT_FALSE(LoadPixmap(folder.Path("absent.png").string()));
}

}  // namespace

namespace {

// A small JPEG whose frame header claims another size.
std::vector<uint8_t> JpegClaimingSize(uint16_t width, uint16_t height) {
  auto bytes = EncodeJpeg(8, 8, 10, 20, 30);
  for (size_t i = 2; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      // Marker, length (2), precision (1), height (2), width (2).
      bytes[i + 5] = height >> 8, bytes[i + 6] = height & 0xFF;
      bytes[i + 7] = width >> 8, bytes[i + 8] = width & 0xFF;
      break;
    }
  }
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

// The sanitizer build runs with an allocation ceiling just above the limit, so a decoder that
// allocated for the claimed size would fail there even where it would get the memory here.
TEST(Pixmap, PicturesOverTheLimitAreRefusedBeforeAllocating) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> claims = {
      {"png 30000 x 30000", Bytes(PngClaimingSize(30000, 30000))},
      {"png 32768 x 32768", Bytes(PngClaimingSize(32768, 32768))},
      {"png 20000 x 20000", Bytes(PngClaimingSize(20000, 20000))},
      {"png 1 x 70000000", Bytes(PngClaimingSize(1, 70000000))},
      {"jpeg 30000 x 30000", JpegClaimingSize(30000, 30000)},
      {"jpeg 65535 x 2000", JpegClaimingSize(65535, 2000)},
  };
  for (const auto& [name, bytes] : claims) {
    EXPECT_FALSE(LoadPixmapFromMemory(bytes.data(), bytes.size())) << name;
  }
  // The maker itself is sound: claiming the picture's own size loads.
  const auto small = Bytes(PngClaimingSize(1, 1));
  EXPECT_TRUE(LoadPixmapFromMemory(small.data(), small.size()));

  EXPECT_FALSE(TPixmap::Create(16384, 16385, PF_RGBA8888));
  EXPECT_FALSE(TPixmap::Create(INT32_MAX, 1, PF_I8));
  EXPECT_FALSE(TPixmap::Create(70000, 70000, PF_A8));
}

// What a caller logs comes from here: the size the header claims and why nothing was loaded.
TEST(Pixmap, RefusedPicturesSayWhyAndHowLarge) {
  TTempFolder folder;
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(2, 2, PF_RGBA8888), folder.Path("ok.png").string()));
  const struct {
    std::string bytes;
    int64_t maxPixels;
    TPictureInfo::TProblem problem;
    int width, height;
  } cases[] = {
      {PngClaimingSize(8193, 1), kMaxPicturePixels, TPictureInfo::TOO_LARGE, 8193, 1},
      {PngClaimingSize(1, 8193), kMaxPicturePixels, TPictureInfo::TOO_LARGE, 1, 8193},
      {PngClaimingSize(4096, 4097), kMaxPicturePixels, TPictureInfo::TOO_LARGE, 4096, 4097},
      {PngClaimingSize(4096, 4096), kMaxPicturePixels * 2, TPictureInfo::UNREADABLE, 4096, 4096},
      {PngClaimingSize(2, 2), 3, TPictureInfo::TOO_LARGE, 2, 2},
      {"not a picture", kMaxPicturePixels, TPictureInfo::UNREADABLE, 0, 0},
  };
  for (const auto& c : cases) {
    TPictureInfo info;
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_FALSE(LoadPixmapFromMemory(data, c.bytes.size(), &info, c.maxPixels));
    EXPECT_EQ(info.problem, c.problem) << c.width << " x " << c.height;
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
  }
  TPictureInfo info;
  EXPECT_FALSE(LoadPixmap(folder.Path("absent.png").string(), &info));
  EXPECT_EQ(info.problem, TPictureInfo::NOT_A_FILE);
  const auto ok = LoadPixmap(folder.Path("ok.png").string(), &info, 4);
  ASSERT_TRUE(ok);
  EXPECT_EQ(info.problem, TPictureInfo::NONE);
  EXPECT_EQ(ok->ReadPixel(1, 1), 0u);  // decoded pixels, not whatever the memory held
}

// What a picture from a file holds is charged to the file budget from its header, before its
// pixels exist: a picture that would pass what is left is refused undecoded, saying its size; one
// whose pixels turn out broken gives its charge back; a picture from memory (no file) is charged
// when its pixels are made, and refused as one from a file when they do not fit.
TEST(Pixmap, PicturesFromFilesAreChargedToTheFileBudgetFromTheirHeader) {
  TTempFolder folder;
  const std::string path = folder.Path("a.png").string();
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(10, 20, PF_RGBA8888), path));
  const std::string broken = folder.Write("broken.png", PngClaimingSize(10, 20)).string();
  const TFileBudgetOverride budget(2399);  // two 10 x 20 pictures of 800 bytes, not three
  TPictureInfo info;
  const TPixmapPtr first = LoadPixmap(path, &info);
  EXPECT_TRUE(first);
  EXPECT_EQ(FileBudgetCharged(), 800);
  EXPECT_FALSE(LoadPixmap(broken, &info));
  EXPECT_EQ(info.problem, TPictureInfo::UNREADABLE);
  EXPECT_EQ(FileBudgetCharged(), 800);
  TPixmapPtr second = LoadPixmap(path, &info);
  EXPECT_TRUE(second);
  EXPECT_FALSE(LoadPixmap(path, &info));
  EXPECT_EQ(info.problem, TPictureInfo::OVER_BUDGET);
  EXPECT_EQ(info.width, 10);
  EXPECT_EQ(info.height, 20);
  EXPECT_EQ(FileBudgetCharged(), 1600);
  const std::string bytes = ReadFileBytes(path);
  const auto fromMemory = [&bytes, &info] {
    return LoadPixmapFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                &info);
  };
  EXPECT_FALSE(fromMemory());
  EXPECT_EQ(info.problem, TPictureInfo::OVER_BUDGET);
  EXPECT_EQ(FileBudgetCharged(), 1600);
  TPixmapPtr third = fromMemory();
  EXPECT_FALSE(third);
  second.reset();
  third = fromMemory();
  EXPECT_TRUE(third);
  EXPECT_EQ(FileBudgetCharged(), 1600);
}

// The charge is the pixels' buffer's: a window onto them and a JPEG's pixmap hold it as a PNG's
// does (a JPEG's RGB rows padded to 4 bytes: 16 x 8 take 384 bytes), and it goes back when the
// last of them goes. A copy pays for its own.
TEST(Pixmap, APicturesChargeGoesBackWithTheLastPixmapOfItsPixels) {
  TTempFolder folder;
  const std::string png = folder.Path("a.png").string();
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(10, 20, PF_RGBA8888), png));
  const auto jpegBytes = EncodeJpeg(16, 8, 200, 40, 90);
  const std::string jpeg =
      folder.Write("b.jpg", std::string(jpegBytes.begin(), jpegBytes.end())).string();
  const TFileBudgetOverride budget(int64_t{1} << 20);
  TPixmapPtr picture = LoadPixmap(png);
  TPixmapPtr window = picture->Window(2, 2, 3, 3);
  TPixmapPtr photo = LoadPixmap(jpeg);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->Format(), PF_RGB888);
  EXPECT_EQ(FileBudgetCharged(), 800 + 384);
  picture.reset();
  EXPECT_EQ(FileBudgetCharged(), 800 + 384);
  window.reset();
  EXPECT_EQ(FileBudgetCharged(), 384);
  TPixmapPtr copy = photo->Convert(PF_RGBA8888);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->FileCharge(), photo->FileCharge());
  EXPECT_EQ(FileBudgetCharged(), 384 + 512);
  photo.reset();
  EXPECT_EQ(FileBudgetCharged(), 512);
  copy.reset();
  EXPECT_EQ(FileBudgetCharged(), 0);
}

// A side of exactly the limit is drawable and loads, both ways round; one pixel more is refused.
TEST(Pixmap, PicturesAtTheSideLimitLoadAndOnePixelMoreIsRefused) {
  TTempFolder folder;
  const struct {
    int width, height;
    bool loads;
  } cases[] = {
      {kMaxPictureSide, 1, true},
      {1, kMaxPictureSide, true},
      {kMaxPictureSide + 1, 1, false},
      {1, kMaxPictureSide + 1, false},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Path("side.png").string();
    ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(c.width, c.height, PF_RGBA8888), path));
    TPictureInfo info;
    const auto loaded = LoadPixmap(path, &info);
    ASSERT_EQ(loaded != nullptr, c.loads) << c.width << " x " << c.height;
    EXPECT_EQ(info.problem, c.loads ? TPictureInfo::NONE : TPictureInfo::TOO_LARGE);
    if (loaded) {
      EXPECT_EQ(loaded->Width(), c.width);
      EXPECT_EQ(loaded->Height(), c.height);
    }
  }
}

// A progressive JPEG that repeats its last scan: 8 x 8 pixels and a few kilobytes, but each scan
// is a pass over the whole picture, so the work is bounded by the count of scans. The same
// picture cut after its own scans loads; one with the most scans allowed would too.
TEST(Pixmap, JpegsOfMoreScansThanTheLimitAreRefused) {
  const std::string bytes = ReadFileBytes(TestDataPath("pictures/many-scans.jpg"));
  ASSERT_GT(bytes.size(), 1000u);
  TPictureInfo info;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_FALSE(LoadPixmapFromMemory(data, bytes.size(), &info));
  EXPECT_EQ(info.problem, TPictureInfo::TOO_MUCH_WORK);
  EXPECT_EQ(info.width, 8);

  // Scans start with the marker 0xFF 0xDA: keep kMaxJpegScans of them and end the picture.
  std::string fewer;
  size_t at = 0;
  for (int scan = 0; scan <= kMaxJpegScans; ++scan) {
    at = bytes.find("\xFF\xDA", at + 1);
    ASSERT_NE(at, std::string::npos);
  }
  fewer = bytes.substr(0, at) + "\xFF\xD9";
  const auto pixmap =
      LoadPixmapFromMemory(reinterpret_cast<const uint8_t*>(fewer.data()), fewer.size(), &info);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(info.problem, TPictureInfo::NONE);
  EXPECT_EQ(pixmap->Width(), 8);
}

#ifdef __linux__
// A file under /proc states 0 bytes; /proc/self/pagemap gives gigabytes. Reading stops at the
// picture file limit and says so.
TEST(Pixmap, AFileThatNeverEndsIsRefusedAtTheByteLimit) {
  TPictureInfo info;
  EXPECT_FALSE(LoadPixmap("/proc/self/pagemap", &info));
  EXPECT_EQ(info.problem, TPictureInfo::FILE_TOO_LARGE);
  EXPECT_FALSE(LoadPixmap("/dev/urandom", &info));
  EXPECT_EQ(info.problem, TPictureInfo::NOT_A_FILE);
}
#endif

TEST(Pixmap, WindowNearTheIntegerLimitIsCutWithoutOverflow) {
  auto pixmap = TPixmap::Create(4, 4, PF_RGBA8888);
  const struct {
    int x, y, w, h, width, height;
  } cases[] = {
      {2, 1, INT32_MAX, INT32_MAX, 2, 3},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0},
      {-2, -2, 4, INT32_MIN, 2, 0},
  };
  for (const auto& c : cases) {
    auto window = pixmap->Window(c.x, c.y, c.w, c.h);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Width(), c.width) << c.x << " " << c.w;
    EXPECT_EQ(window->Height(), c.height) << c.y << " " << c.h;
  }
}

// Texts, colour profiles and the like are skipped as they are read: a picture of 4 x 3 pixels with
// 24 text chunks of 4 MB each loads as the same pixels and holds far less than one of those texts
// at any moment (libpng kept every one of them, inflated, until the picture was done).
TEST(Pixmap, TextChunksAreNeitherInflatedNorKept) {
  if (!THeapMeter::Available()) GTEST_SKIP() << "counts the heap through AddressSanitizer";
  auto pixmap = TPixmap::Create(4, 3, PF_RGBA8888);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x)
      pixmap->WritePixel(x, y, 0x80102030u + static_cast<uint32_t>(x + y));
  }
  constexpr std::size_t kText = std::size_t{4} << 20;
  const auto bytes = Bytes(PngWithTextChunks(*pixmap, 24, kText));
  ASSERT_GT(bytes.size(), 24 * 4000u);
  TPixmapPtr loaded;
  std::size_t peak = 0;
  {
    THeapMeter meter;
    loaded = LoadPixmapFromMemory(bytes.data(), bytes.size());
    peak = meter.Peak();
  }
  ASSERT_TRUE(loaded);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(loaded->ReadPixel(x, y), pixmap->ReadPixel(x, y));
  }
  EXPECT_LT(peak, kText / 4);
}

// The PNG's bytes with one uncompressed text chunk of `length` bytes after its header chunk.
std::string PngWithPlainText(const std::string& png, std::size_t length) {
  std::string chunk = "    tEXtComment";
  chunk += '\0';
  chunk += std::string(length - 8, 'a');
  const auto put = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) chunk[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(0, static_cast<uint32_t>(length));
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 4; i < chunk.size(); ++i) {
    crc ^= static_cast<unsigned char>(chunk[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  chunk += std::string(4, '\0');
  put(chunk.size() - 4, ~crc);
  return png.substr(0, 33) + chunk + png.substr(33);
}

// A chunk the picture does not need is skipped whatever its size: one past the limit of a kept
// chunk does not keep the picture from loading.
TEST(Pixmap, ATextChunkLargerThanAKeptChunkMayBeIsSkipped) {
  TTempFolder folder;
  auto pixmap = TPixmap::Create(2, 2, PF_RGBA8888);
  for (int i = 0; i < 4; ++i) pixmap->WritePixel(i % 2, i / 2, 0xFF000000u + 0x1020u * i);
  ASSERT_TRUE(SavePixmapPNG(*pixmap, folder.Path("p.png").string()));
  const auto bytes =
      Bytes(PngWithPlainText(ReadFileBytes(folder.Path("p.png")), kMaxPngChunkBytes + 1));
  const auto loaded = LoadPixmapFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(loaded);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded->ReadPixel(i % 2, i / 2), 0xFF000000u + 0x1020u * i);
}

TEST(Pixmap, OnlyRegularFilesAreRead) {
  TTempFolder folder;
  ASSERT_TRUE(SavePixmapPNG(*TPixmap::Create(2, 2, PF_RGBA8888), folder.Path("ok.png").string()));
  EXPECT_TRUE(LoadPixmap(folder.Path("ok.png").string()));
  EXPECT_FALSE(LoadPixmap("/dev/zero"));
  EXPECT_FALSE(LoadPixmap(folder.Path().string()));
}
