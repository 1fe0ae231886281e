// Decoding for the sound layer: WAV through SDL, Ogg Vorbis from memory through vorbisfile.
#include "platform/sound_decode.hpp"

#include <SDL.h>

#include <fstream>
#include <iterator>

namespace plat::detail {
namespace {

// vorbisfile read callback over the in-memory bytes. It copies up to size × n bytes from pos and
// returns whole items, so a tail shorter than one item is consumed but not counted. It returns 0
// once pos reaches the end. Example: size 1, n 4096 with 100 bytes left copies 100 and returns
// 100.
size_t memRead(void* ptr, size_t size, size_t n, void* src) {
  auto* f = static_cast<MemoryFile*>(src);
  size_t want = size * n;
  size_t left = f->bytes->size() - f->pos;
  size_t got = std::min(want, left);
  std::memcpy(ptr, f->bytes->data() + f->pos, got);
  f->pos += got;
  return size ? got / size : 0;
}

// Seek callback: off is added to the start, the current pos or the end. A target below 0 or past
// the end returns -1 and leaves pos as it was. Seeking to exactly the size is allowed, and the
// next read then returns 0.
int memSeek(void* src, ogg_int64_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(src);
  long long base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<long long>(f->pos)
                                        : static_cast<long long>(f->bytes->size());
  long long p = base + off;
  if (p < 0 || p > static_cast<long long>(f->bytes->size())) return -1;
  f->pos = static_cast<size_t>(p);
  return 0;
}

long memTell(void* src) { return static_cast<long>(static_cast<MemoryFile*>(src)->pos); }

// There is no close callback: the bytes belong to the shared vector the decoder holds, not to
// vorbisfile.
const ov_callbacks kMemoryCallbacks{memRead, memSeek, nullptr, memTell};

bool decodeWav(const std::vector<unsigned char>& bytes, Pcm* out);

}  // namespace

// Formats are told by their leading magic bytes. isWav needs at least 12 bytes but compares only
// the first four.
bool isOgg(const std::vector<unsigned char>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }
bool isWav(const std::vector<unsigned char>& b) { return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0; }

// file_ points into bytes_, which this decoder keeps alive through its shared pointer while
// vorbisfile reads it. Only mono or stereo streams with a positive rate are kept. Any other stream
// is cleared here and ok_ is set false, so the destructor, which clears only when ok_, does not
// clear it a second time.
OggDecoder::OggDecoder(std::shared_ptr<const std::vector<unsigned char>> bytes) : bytes_(std::move(bytes)) {
  file_.bytes = bytes_.get();
  ok_ = ov_open_callbacks(&file_, &vf_, nullptr, 0, kMemoryCallbacks) == 0;
  if (ok_) {
    vorbis_info* info = ov_info(&vf_, -1);
    channels_ = info ? info->channels : 0;
    rate_ = info ? static_cast<int>(info->rate) : 0;
    if (channels_ < 1 || channels_ > 2 || rate_ <= 0) {
      ov_clear(&vf_);
      ok_ = false;
    }
  }
}

OggDecoder::~OggDecoder() {
  if (ok_) ov_clear(&vf_);
}

// Asks ov_read for little-endian (0), 16-bit (2), signed (1) samples until frames frames are
// filled. Holes are skipped; an error or the end of the stream stops the loop. Example: stereo
// with frames 4096 wants 16384 bytes, and a trailing partial frame is dropped by the final
// division.
int OggDecoder::read(short* out, int frames) {
  if (!ok_) return 0;
  int want = frames * channels_ * 2;
  int got = 0;
  char* dst = reinterpret_cast<char*>(out);
  while (got < want) {
    int section = 0;
    long n = ov_read(&vf_, dst + got, want - got, 0, 2, 1, &section);
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    got += static_cast<int>(n);
  }
  return got / (channels_ * 2);
}

void OggDecoder::rewind() {
  // A raw seek to byte 0 restarts the stream for looping.
  if (ok_) ov_raw_seek(&vf_, 0);
}

namespace {

bool decodeWav(const std::vector<unsigned char>& bytes, Pcm* out) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // With freesrc set to 1, SDL closes rw whether or not loading succeeds.
  if (!SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) return false;
  bool ok = false;
  // More than two channels are reduced to stereo. The converter also turns any source format into
  // native 16-bit signed samples while keeping the rate.
  int channels = wav.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, channels, wav.freq) >= 0) {
    // SDL converts in place, so the buffer is grown by len_mult (at least 1) to hold output larger
    // than the input. For example, 8-bit mono becomes twice as many bytes.
    std::vector<Uint8> work(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
      // When no conversion is needed the source is already in the target format, so the original
      // length applies.
      int outLen = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
      out->samples.resize(outLen / 2);
      std::memcpy(out->samples.data(), work.data(), out->samples.size() * 2);
      out->channels = channels;
      out->rate = wav.freq;
      ok = wav.freq > 0;
    }
  }
  SDL_FreeWAV(buf);
  return ok;
}

}  // namespace

// WAV is checked before Ogg. Ogg is decoded in 4096-frame chunks, each appended to out, until read
// returns 0. Anything else fails. out->samples is appended to, not cleared.
bool decodeAll(const std::shared_ptr<const std::vector<unsigned char>>& bytes, Pcm* out) {
  if (isWav(*bytes)) return decodeWav(*bytes, out);
  if (!isOgg(*bytes)) return false;
  OggDecoder dec(bytes);
  if (!dec.ok()) return false;
  out->channels = dec.channels();
  out->rate = dec.rate();
  std::vector<short> chunk(4096 * 2);
  for (;;) {
    int n = dec.read(chunk.data(), 4096);
    if (n <= 0) break;
    out->samples.insert(out->samples.end(), chunk.begin(), chunk.begin() + n * out->channels);
  }
  return true;
}

std::vector<short> toMono(const Pcm& pcm) {
  if (pcm.channels == 1) return pcm.samples;
  std::vector<short> mono(pcm.frames());
  for (size_t i = 0; i < mono.size(); ++i) {
    // The sum is computed in int, so it cannot overflow before halving: (-32768 + -32768) / 2 =
    // -32768.
    mono[i] = static_cast<short>((pcm.samples[2 * i] + pcm.samples[2 * i + 1]) / 2);
  }
  return mono;
}

// Reads the whole file in binary. An empty file gives an empty vector and true.
bool readFile(const std::string& path, std::vector<unsigned char>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace plat::detail
