#pragma once
// Writes the Ogg Vorbis files of the test data and the fuzz seeds: one stream at a variable bit
// rate, under a fixed serial number so that a file comes out the same on every run. Shared by the
// tools that make those files; not part of the build.
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <functional>
#include <string>

// `sample(channel, frame)` gives each sample, -1 to 1. A title, when given, goes into the
// comment header.
inline bool WriteOggVorbis(const std::string& path, int channels, int rate, float quality,
                           int serial, int frames,
                           const std::function<float(int channel, int frame)>& sample,
                           const char* title = nullptr) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    std::fclose(out);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  if (title != nullptr) vorbis_comment_add_tag(&comment, "TITLE", title);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  const auto writePages = [&](bool flush) {
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
      std::fwrite(page.header, 1, page.header_len, out);
      std::fwrite(page.body, 1, page.body_len, out);
    }
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  writePages(true);  // the headers on pages of their own

  // The samples go in by pieces: the encoder's end-of-stream step works on the stack over all
  // the samples it holds, which a long sound would overflow.
  ogg_packet packet;
  const auto encode = [&]() {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        writePages(false);
      }
    }
  };
  constexpr int kPiece = 1 << 16;
  for (int at = 0; at < frames; at += kPiece) {
    const int count = frames - at < kPiece ? frames - at : kPiece;
    float** buffer = vorbis_analysis_buffer(&dsp, count);
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < count; ++i) buffer[c][i] = sample(c, at + i);
    vorbis_analysis_wrote(&dsp, count);
    encode();
  }
  vorbis_analysis_wrote(&dsp, 0);
  encode();
  writePages(true);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return std::fclose(out) == 0;
}
