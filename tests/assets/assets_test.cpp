// The generated res/ folder: every name the game asks for exists with the right size, a
// second generator run gives the same bytes, tracks loop without a click and no effect clips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/base/assets/asset_names.hpp"

namespace fs = std::filesystem;

namespace {

// All tests read the generated files from the res folder of the game directory the build names.
const fs::path kRes = fs::path(DOLVEK_GAME_DIR) / "res";

// A file that cannot be opened gives an empty vector, which the callers' size checks then reject.
std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its integers big-endian; le32 and le16 read the little-endian fields of WAV.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct Wav {
  int channels = 0, bits = 0, rate = 0;
  std::vector<int16_t> samples;
};

// Walks the RIFF chunks instead of assuming a 44-byte header.
bool readWav(const fs::path& p, Wav& w) {
  auto b = readFile(p);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return false;
  // Each chunk is a 4-byte id, a 4-byte little-endian size and its body. A body running past the
  // end of the file fails the read.
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    uint32_t size = le32(b, at + 4);
    if (at + 8 + size > b.size()) return false;
    if (id == "fmt ") {
      // The fmt body starts at at + 8: channels sit at offset 2, sample rate at 4 and bits per
      // sample at 14.
      w.channels = le16(b, at + 10);
      w.rate = static_cast<int>(le32(b, at + 12));
      w.bits = le16(b, at + 22);
    } else if (id == "data") {
      // The body is read as 16-bit little-endian samples; the caller checks bits separately.
      for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(static_cast<int16_t>(le16(b, at + 8 + i)));
    }
    // RIFF pads odd-sized chunks to an even length, hence the extra byte.
    at += 8 + size + (size & 1);
  }
  return w.channels > 0 && !w.samples.empty();
}

#ifdef DOLVEK_ASSETGEN
fs::path scratchDir(const std::string& what) {
  // The process id keeps concurrent runs apart, and removing first clears anything an earlier run
  // left.
  fs::path d = fs::temp_directory_path() / ("dolvek_" + what + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::vector<float> decodeTrack(const fs::path& ogg, int& channels, int& rate) {
  fs::path raw = scratchDir("decode") / "track.f32";
  fs::path info = raw.parent_path() / "info.txt";
  std::string cmd = std::string("\"") + DOLVEK_ASSETGEN + "\" --decode \"" + ogg.string() + "\" \"" +
                    raw.string() + "\" > \"" + info.string() + "\"";
  // A failed decode returns no samples and leaves channels at 0, which the caller's ASSERT_GT
  // reports.
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(info);
  size_t frames = 0;
  in >> channels >> rate >> frames;
  auto bytes = readFile(raw);
  std::vector<float> pcm(bytes.size() / sizeof(float));
  // The raw floats are copied byte for byte, so their byte order must match the machine's.
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * sizeof(float));
  fs::remove_all(raw.parent_path());
  return pcm;
}
#endif

}  // namespace

TEST(GeneratedAssets, EveryNamedImageExistsWithTheSizeTheGameExpects) {
  for (const auto& want : kImageAssetNames) {
    SCOPED_TRACE(std::string(want.folder) + "/" + want.name);
    auto b = readFile(kRes / want.folder / (std::string(want.name) + ".png"));
    // After one leading byte a PNG holds "PNG", then the first chunk's type at 12, width at 16 and
    // height at 20; 24 bytes cover them.
    ASSERT_GE(b.size(), 24u);
    ASSERT_EQ(std::string(b.begin() + 1, b.begin() + 4), "PNG");
    ASSERT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    EXPECT_EQ(be32(b, 16), static_cast<uint32_t>(want.width));
    EXPECT_EQ(be32(b, 20), static_cast<uint32_t>(want.height));
  }
  EXPECT_GT(fs::file_size(kRes / kFontAssetPath), 100000u);
}

TEST(GeneratedAssets, EffectsAreShortCleanMonoAndNeverClip) {
  for (const auto& want : kSoundAssetNames) {
    if (std::string(want.folder) != "se") continue;
    SCOPED_TRACE(want.name);
    Wav w;
    ASSERT_TRUE(readWav(kRes / "se" / (std::string(want.name) + ".wav"), w));
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    // The file is mono, so samples equal frames; the effect must last under five seconds.
    EXPECT_LT(w.samples.size(), static_cast<size_t>(w.rate) * 5);
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767 * 96 / 100) << "no headroom";
    EXPECT_GT(peak, 32767 / 4) << "too quiet to hear";
    // Starting and ending at rest: no click when the sound starts or stops.
    EXPECT_LT(std::abs(w.samples.front()), 400);
    EXPECT_LT(std::abs(w.samples.back()), 400);
  }
}

#ifdef DOLVEK_ASSETGEN
TEST(GeneratedAssets, TracksLoopSeamlesslyWithoutClipping) {
  for (const auto& want : kSoundAssetNames) {
    if (std::string(want.folder) != "bgm") continue;
    SCOPED_TRACE(want.name);
    int channels = 0, rate = 0;
    auto pcm = decodeTrack(kRes / "bgm" / (std::string(want.name) + ".ogg"), channels, rate);
    ASSERT_GT(channels, 0);
    const size_t frames = pcm.size() / channels;
    EXPECT_GE(frames, static_cast<size_t>(rate) * 40);
    EXPECT_LE(frames, static_cast<size_t>(rate) * 90);
    for (int c = 0; c < channels; ++c) {
      // The index wraps, negative or past the end, so at(-1) is the last frame and a window
      // centred on 0 spans the loop join.
      auto at = [&](long i) { return pcm[static_cast<size_t>((i % long(frames) + long(frames)) % long(frames)) * channels + c]; };
      float peak = 0;
      for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(at(long(i))));
      EXPECT_LT(peak, 0.98f);
      // A click is a burst of high-frequency energy. Measure the second difference in a
      // window across the join (end then start) and in windows all over the track; the
      // join must look like ordinary music.
      auto roughness = [&](long centre) {
        // The mean squared second difference over 128 frames around centre grows where the signal
        // jumps.
        double e = 0;
        for (long i = centre - 64; i < centre + 64; ++i) {
          double d = at(i + 1) - 2.0 * at(i) + at(i - 1);
          e += d * d;
        }
        return e / 128;
      };
      std::vector<double> typical;
      // 399 windows are spread evenly over the track, k/400 of the way through.
      for (long k = 1; k < 400; ++k) typical.push_back(roughness(long(frames) * k / 400));
      std::sort(typical.begin(), typical.end());
      double join = roughness(0);
      // The join may reach 1.5 times the 95th-percentile window. The small constant lets a
      // near-silent track pass.
      EXPECT_LE(join, typical[typical.size() * 95 / 100] * 1.5 + 1e-7) << "channel " << c;
      // And the step from the last sample to the first is an ordinary step.
      std::vector<float> steps;
      // Every seventh step between neighbouring samples is collected and sorted, so the join step
      // at(0) − at(−1) is held to the 99.9th percentile.
      for (size_t i = 1; i < frames; i += 7) steps.push_back(std::fabs(at(long(i)) - at(long(i) - 1)));
      std::sort(steps.begin(), steps.end());
      EXPECT_LE(std::fabs(at(0) - at(-1)), steps[steps.size() * 999 / 1000] + 1e-4f) << "channel " << c;
    }
  }
}

TEST(GeneratedAssets, ASecondRunGivesByteIdenticalFiles) {
  // The generator runs again into a scratch folder, and every file it writes must match res byte
  // for byte.
  fs::path again = scratchDir("res");
  std::string cmd = std::string("\"") + DOLVEK_ASSETGEN + "\" \"" + DOLVEK_SOURCE_DIR + "/assets\" \"" +
                    again.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(again)) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), again);
    SCOPED_TRACE(rel.string());
    EXPECT_TRUE(readFile(e.path()) == readFile(kRes / rel));
    ++compared;
  }
  // The count must equal the named images and sounds plus one more file, so the run wrote no stray
  // file and left none out.
  EXPECT_EQ(compared, std::size(kImageAssetNames) + std::size(kSoundAssetNames) + 1);
  fs::remove_all(again);
}
#endif
