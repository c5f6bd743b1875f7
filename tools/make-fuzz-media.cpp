// Writes the binary seeds of the fuzz corpora: tiny PNGs in every colour type and bit depth
// (one interlaced), tiny JPEGs (grey, colour with each common subsampling, progressive,
// arithmetic-coded, with restart markers, one of 300 scans), a short Ogg Vorbis file and WAVs in
// each sample form, and sound files that cost: an Ogg that decodes long and a WAV that claims a
// huge length.
// Built with the program (target make-fuzz-media); run from the repository root:
//   build/release/tools/make-fuzz-media
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "ogg-vorbis-writer.h"

namespace {

const std::string kCorpus = "fuzz/corpus/";

// A small picture: a colour gradient whose alpha falls from left to right.
uint8_t Channel(int x, int y, int c) {
  return static_cast<uint8_t>((x * 53 + y * 31 + c * 85) & 0xFF);
}

bool WritePng(const std::string& name, int width, int height, int colorType, int depth,
              bool interlaced) {
  std::FILE* out = std::fopen((kCorpus + "png/" + name).c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, depth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(1u << depth);
    std::vector<png_byte> alpha(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
      palette[i] = {Channel(int(i), 0, 0), Channel(int(i), 1, 1), Channel(int(i), 2, 2)};
      alpha[i] = static_cast<png_byte>(255 - i * 255 / palette.size());
    }
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  }
  if (colorType == PNG_COLOR_TYPE_GRAY && depth == 8) {
    png_color_16 transparent{};
    transparent.gray = Channel(1, 1, 0);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  png_set_gAMA(png, info, 0.45455);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
  for (int y = 0; y < height; ++y) {
    // Samples packed at the bit depth: a running pattern is enough for a seed.
    for (size_t i = 0; i < rowBytes; ++i) rows[y][i] = Channel(int(i), y, channels);
  }
  std::vector<png_bytep> pointers;
  pointers.reserve(rows.size());
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return true;
}

struct TJpegSeed {
  const char* name;
  int components;        // 1 grey, 3 colour
  int hSample, vSample;  // luma sampling factors (colour only)
  bool progressive, arithmetic;
  int restartRows;
};

bool WriteJpeg(const TJpegSeed& seed, int width, int height) {
  std::FILE* out = std::fopen((kCorpus + "jpeg/" + seed.name).c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = width;
  info.image_height = height;
  info.input_components = seed.components;
  info.in_color_space = seed.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 50, TRUE);
  if (seed.components == 3) {
    info.comp_info[0].h_samp_factor = seed.hSample;
    info.comp_info[0].v_samp_factor = seed.vSample;
  }
  if (seed.progressive) jpeg_simple_progression(&info);
  info.arith_code = seed.arithmetic;
  info.restart_in_rows = seed.restartRows;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * seed.components);
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < seed.components; ++c) row[x * seed.components + c] = Channel(x, y, c);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
  return true;
}

// A short mono sine at a low rate and quality: the smallest file that still has audio packets.
bool WriteOgg(const std::string& name, int rate, int frames) {
  return WriteOggVorbis(
      kCorpus + "ogg/" + name, 1, rate, -0.1f, 7, frames,
      [rate](int, int frame) { return 0.5f * float(std::sin(2 * M_PI * 300.0 * frame / rate)); },
      "seed");
}

// Silence at a low quality: about 3 bytes a thousand frames, so a small file that decodes to
// more frames than a sound loaded whole may have.
bool WriteSilentOgg(const std::string& name, int frames) {
  return WriteOggVorbis(kCorpus + "ogg/" + name, 1, 44100, -0.1f, 7, frames,
                        [](int, int) { return 0.0f; });
}

void Put(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

// format 1 = PCM, 3 = float; a LIST chunk before the data so the chunk walk has to skip one.
// `declared`, when not 0, is the data chunk's size in the header whatever the data's.
bool WriteWav(const std::string& name, int format, int channels, int bits, int frames,
              uint32_t declared = 0) {
  std::string data;
  for (int i = 0; i < frames * channels; ++i) {
    const double v = 0.5 * std::sin(i * 0.3);
    if (format == 3) {
      float f = float(v);
      uint32_t raw;
      std::memcpy(&raw, &f, 4);
      Put(data, raw, 4);
    } else if (bits == 8) {
      Put(data, uint32_t(128 + int(v * 127)), 1);
    } else {
      Put(data, uint32_t(int32_t(v * ((1 << (bits - 1)) - 1))), bits / 8);
    }
  }
  std::string file = "RIFF";
  Put(file, 0, 4);
  file += "WAVEfmt ";
  Put(file, 16, 4);
  Put(file, uint32_t(format), 2);
  Put(file, uint32_t(channels), 2);
  Put(file, 8000, 4);
  Put(file, uint32_t(8000 * channels * bits / 8), 4);
  Put(file, uint32_t(channels * bits / 8), 2);
  Put(file, uint32_t(bits), 2);
  file += "LIST";
  Put(file, 3, 4);
  file += "abc";
  file.push_back('\0');  // odd chunks are padded to an even size
  file += "data";
  Put(file, declared != 0 ? declared : uint32_t(data.size()), 4);
  file += data;
  const uint32_t riff = uint32_t(file.size() - 8);
  std::memcpy(&file[4], &riff, 4);
  std::FILE* out = std::fopen((kCorpus + "ogg/" + name).c_str(), "wb");
  if (!out) return false;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

// A grey progressive JPEG of 8 x 8 pixels whose last scan is repeated until the file has
// `scans` of them: the library only warns about scans that refine nothing new, and each one
// costs a pass over every coefficient (minutes for thousands of scans of a large picture).
// Written to the corpus and as a test fixture.
bool WriteManyScanJpeg(const std::string& name, int scans) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 8;
  info.image_height = 8;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  const int ownScans = info.num_scans;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(8);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < 8; ++x) row[x] = Channel(x, int(info.next_scanline), 0);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  const std::string encoded(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  // Entropy-coded data stuffs every 0xFF byte, so 0xFF 0xDA is only ever the marker.
  const size_t lastScan = encoded.rfind("\xFF\xDA");
  const size_t end = encoded.size() - 2;  // the end-of-image marker
  if (lastScan == std::string::npos || encoded.compare(end, 2, "\xFF\xD9") != 0) return false;
  std::string bytes = encoded.substr(0, end);
  for (int i = ownScans; i < scans; ++i) bytes += encoded.substr(lastScan, end - lastScan);
  bytes += "\xFF\xD9";
  return WriteBytes(kCorpus + "jpeg/" + name, bytes) &&
         WriteBytes("tests/data/pictures/" + name, bytes);
}

}  // namespace

int main() {
  bool ok = true;
  ok &= WritePng("grey1.png", 9, 3, PNG_COLOR_TYPE_GRAY, 1, false);
  ok &= WritePng("grey8-trns.png", 5, 3, PNG_COLOR_TYPE_GRAY, 8, false);
  ok &= WritePng("grey16.png", 4, 3, PNG_COLOR_TYPE_GRAY, 16, false);
  ok &= WritePng("grey-alpha.png", 4, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false);
  ok &= WritePng("palette4.png", 5, 3, PNG_COLOR_TYPE_PALETTE, 4, false);
  ok &= WritePng("rgb16.png", 3, 2, PNG_COLOR_TYPE_RGB, 16, false);
  ok &= WritePng("rgba.png", 6, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
  ok &= WritePng("rgba-interlaced.png", 9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true);
  const TJpegSeed jpegs[] = {
      {"grey.jpg", 1, 1, 1, false, false, 0},
      {"colour444.jpg", 3, 1, 1, false, false, 0},
      {"colour420.jpg", 3, 2, 2, false, false, 0},
      {"colour422-restarts.jpg", 3, 2, 1, false, false, 1},
      {"progressive.jpg", 3, 2, 2, true, false, 0},
      {"arithmetic.jpg", 3, 1, 2, false, true, 0},
  };
  for (const TJpegSeed& seed : jpegs) ok &= WriteJpeg(seed, 19, 17);
  ok &= WriteManyScanJpeg("many-scans.jpg", 300);
  ok &= WriteOgg("mono.ogg", 8000, 600);
  ok &= WriteWav("pcm8-mono.wav", 1, 1, 8, 16);
  ok &= WriteWav("pcm16-stereo.wav", 1, 2, 16, 16);
  ok &= WriteWav("pcm24-mono.wav", 1, 1, 24, 16);
  ok &= WriteWav("float-stereo.wav", 3, 2, 32, 16);
  // Costs: 15 minutes of silence in 45 KB (decoded whole: 320 MB, more than the sanitizer build
  // lets one allocation take), and a WAV whose header claims 4 GiB of 8-bit samples.
  ok &= WriteSilentOgg("long-silence.ogg", 40000000);
  ok &= WriteWav("claims-4-gib.wav", 1, 1, 8, 16, 0xFFFFFFF0u);
  if (!ok) std::fprintf(stderr, "a seed could not be written\n");
  return ok ? 0 : 1;
}
