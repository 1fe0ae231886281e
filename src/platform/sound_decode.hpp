// Decoding for the sound layer, shared by its OpenAL and Windows halves: whole files to 16-bit
// samples (WAV through SDL, Ogg Vorbis through vorbisfile) and Ogg tracks decoded while playing.
#pragma once
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace plat::detail {

// The samples of a file in memory, 16-bit interleaved.
struct Pcm {
  std::vector<short> samples;
  int channels = 1;
  int rate = 44100;
  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Compressed bytes read through vorbisfile's callbacks.
struct MemoryFile {
  const std::vector<unsigned char>* bytes;
  size_t pos = 0;
};

bool isOgg(const std::vector<unsigned char>& b);
bool isWav(const std::vector<unsigned char>& b);

// A source of 16-bit frames that can start over (music loops).
class Decoder {
 public:
  virtual ~Decoder() = default;
  virtual int channels() const = 0;
  virtual int rate() const = 0;
  // Up to frames frames into out; 0 at the end.
  virtual int read(short* out, int frames) = 0;
  virtual void rewind() = 0;
};

class OggDecoder final : public Decoder {
 public:
  explicit OggDecoder(std::shared_ptr<const std::vector<unsigned char>> bytes);
  ~OggDecoder() override;
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;
  bool ok() const { return ok_; }
  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  int read(short* out, int frames) override;
  void rewind() override;

 private:
  std::shared_ptr<const std::vector<unsigned char>> bytes_;
  MemoryFile file_{};
  OggVorbis_File vf_{};
  bool ok_ = false;
  int channels_ = 0, rate_ = 0;
};

class PcmDecoder final : public Decoder {
 public:
  explicit PcmDecoder(std::shared_ptr<const Pcm> pcm) : pcm_(std::move(pcm)) {}
  int channels() const override { return pcm_->channels; }
  int rate() const override { return pcm_->rate; }
  int read(short* out, int frames) override {
    size_t n = std::min(static_cast<size_t>(frames), pcm_->frames() - pos_);
    std::memcpy(out, pcm_->samples.data() + pos_ * pcm_->channels, n * pcm_->channels * sizeof(short));
    pos_ += n;
    return static_cast<int>(n);
  }
  void rewind() override { pos_ = 0; }

 private:
  std::shared_ptr<const Pcm> pcm_;
  size_t pos_ = 0;
};

// The whole file as samples (WAV or Ogg Vorbis, told by its contents); false when neither.
bool decodeAll(const std::shared_ptr<const std::vector<unsigned char>>& bytes, Pcm* out);
// Stereo samples averaged to one channel.
std::vector<short> toMono(const Pcm& pcm);
bool readFile(const std::string& path, std::vector<unsigned char>* out);

}  // namespace plat::detail
