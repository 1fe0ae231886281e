// RIFF/WAV writer and the Ogg Vorbis encoder/decoder wrappers.
#include "audio_files.hpp"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace {

// Appends the low 16 bits of v, least significant byte first, which is the little-endian order
// every RIFF field uses; any higher bits are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
// Writes a 32-bit value as its low half, then its high half, so 0x00012345 becomes the bytes 45 23
// 01 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
// Copies exactly four characters of the tag and never its terminating zero.
void putTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// Either the whole buffer lands in the file or this throws; the file is closed before the count is
// checked, so a short write still releases the handle.
void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  size_t done = std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (done != bytes.size()) throw std::runtime_error("short write on " + path);
}

}  // namespace

// Builds the 44-byte canonical header, then the samples. The RIFF size field counts everything
// after itself: 36 header bytes plus the data.
void writeWav(const std::string& path, const std::vector<float>& mono, int rate) {
  std::vector<uint8_t> b;
  // Two bytes per sample, so 1000 samples give a data chunk of 2000 bytes and a RIFF size of 2036.
  const uint32_t dataBytes = static_cast<uint32_t>(mono.size() * 2);
  putTag(b, "RIFF");
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<uint32_t>(rate));
  // Byte rate is rate × 2 for one 16-bit channel; block align 2 and 16 bits per sample follow.
  put32(b, static_cast<uint32_t>(rate * 2));
  put16(b, 2);
  put16(b, 16);
  putTag(b, "data");
  put32(b, dataBytes);
  for (float v : mono) {
    // Samples are clamped to [-1, 1] and scaled by 32767, so -1.0 becomes -32767; the cast through
    // int16_t keeps the two's-complement bits.
    long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    put16(b, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  writeAll(path, b);
}

// Encodes both channels with VBR at the given quality; right is read for as many samples as left
// holds.
void writeOgg(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
              int rate, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) throw std::runtime_error("vorbis init failed");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Dolvek");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x446f6c76);  // fixed serial: identical bytes on every run

  std::vector<uint8_t> bytes;
  // Moves finished pages into the byte buffer; forcing flushes a partly filled page too, which the
  // headers and the final tail need, while pageout emits only full pages.
  auto flushPages = [&](bool force) {
    ogg_page og;
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      bytes.insert(bytes.end(), og.header, og.header + og.header_len);
      bytes.insert(bytes.end(), og.body, og.body + og.body_len);
    }
  };
  ogg_packet header, comment, code;
  // The three header packets go in first and are flushed onto their own pages before any audio
  // page.
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  flushPages(true);

  const size_t total = left.size(), chunk = 4096;
  size_t pos = 0;
  bool ended = false;
  while (!ended) {
    // Feeds at most 4096 frames per pass, and n reaching 0 signals end of stream; 10000 frames go
    // in as 4096, 4096, 1808, then 0.
    const size_t n = std::min(chunk, total - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream: the encoder flushes the last samples
      ended = true;
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(left.begin() + pos, left.begin() + pos + n, buf[0]);
      std::copy(right.begin() + pos, right.begin() + pos + n, buf[1]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      pos += n;
    }
    // Drains every block ready after each write, including the end-of-stream pass, so no packet is
    // left when the loop ends.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPages(false);
      }
    }
  }
  // Forces out the last partial page before the stream state is cleared.
  flushPages(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  writeAll(path, bytes);
}

// Returns false when the file cannot be opened or decoding fails; otherwise channels and rate come
// from the stream info.
bool readOgg(const std::string& path, std::vector<float>& interleaved, int& channels, int& rate) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return false;
  vorbis_info* vi = ov_info(&vf, -1);
  channels = vi->channels;
  rate = static_cast<int>(vi->rate);
  interleaved.clear();
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    // Up to 4096 frames per call, one array per channel; 0 means end of file, a negative value an
    // error.
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    // Interleaves frame by frame, so stereo reads L0 R0 L1 R1 ….
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) interleaved.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return true;
}
