// The headless window every presentation test draws into, and the file writers.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <random>

#include "platform/system.hpp"
#include "platform/window.hpp"

namespace {

// Registered as a gtest global environment, so SetUp opens one headless window before the first
// test runs and TearDown closes it after the last; the tests draw into this one shared window and
// its back buffer.
class HeadlessWindow : public ::testing::Environment {
 public:
  void SetUp() override {
    plat::RunOptions ro;
    ro.headless = true;
    // init must succeed before a window can be opened, and TearDown undoes the two steps in the
    // reverse order.
    ASSERT_EQ(plat::init(ro), 0);
    plat::WindowConfig wc;
    wc.title = "presentation tests";
    ASSERT_EQ(plat::openWindow(wc), 0);
  }
  void TearDown() override {
    plat::closeWindow();
    plat::shutdown();
  }
};

// The pointer is never read. Placing the call in a namespace-scope initializer registers the
// environment during static initialization, before the test runner starts, and gtest takes
// ownership of the object.
const auto* const kWindow = ::testing::AddGlobalTestEnvironment(new HeadlessWindow);

// CRC-32 in the form PNG chunks carry it. Because the value is inverted both on entry and on exit,
// passing an earlier result as crc continues the checksum over more bytes.
uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0) {
  // The lookup table is built once, on the first call, and is then shared by every later call.
  static std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

// Writes big-endian, as PNG stores lengths, sizes and CRCs: 0x0A0B0C0D becomes the bytes 0A 0B 0C
// 0D.
void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// Appends the data length, the four type bytes, the data, and then a CRC. The CRC covers the type
// and the data but not the length.
void chunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

}  // namespace

TempDir::TempDir() {
  // Seeded once per process, so each TempDir in one run draws a new number for its folder name.
  static std::mt19937 rng(std::random_device{}());
  path_ = fs::temp_directory_path() / ("dolvek_pres_" + std::to_string(rng()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void touchFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  // Writes a single byte so the file exists and is not empty.
  std::ofstream(path) << "x";
}

void writePng(const fs::path& path, int w, int h, uint32_t argb) {
  // Multiplying in size_t avoids int overflow for large w × h.
  writePng(path, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

void writePng(const fs::path& path, int w, int h, const std::vector<uint32_t>& argb) {
  // RGBA rows, each led by filter byte 0, in stored (uncompressed) deflate blocks.
  std::vector<unsigned char> raw;
  // Each row is a filter byte followed by four bytes per pixel, with ARGB reordered to R, G, B, A.
  // A 400 × 120 image gives 1601-byte rows and 192120 bytes in total.
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      uint32_t p = argb[static_cast<size_t>(y) * w + x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
      raw.push_back(static_cast<unsigned char>(p >> 24));
    }
  }
  std::vector<unsigned char> z{0x78, 0x01};
  // A stored block holds at most 65535 bytes, so 192120 bytes split into 65535, 65535 and 61050,
  // and only the third block carries the final flag. The pos == 0 test lets empty data still emit
  // one final empty block.
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    // LEN is followed by its ones' complement NLEN, both little-endian.
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
    if (last) break;
  }
  // Adler-32 of the uncompressed bytes, the checksum that ends the zlib stream, written
  // big-endian.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8 and colour type 6 (RGBA, matching the four bytes per pixel), with the default
  // compression and filter methods and no interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

void writeWav(const fs::path& path, int rate, int frames, double freq, double amplitude) {
  std::vector<unsigned char> out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after itself: the 36 bytes of header that follow it plus the
  // 2-byte samples.
  put(36 + frames * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  // The byte rate and block align are rate × 2 and 2, because each mono 16-bit frame takes two
  // bytes.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(frames * 2, 4);
  for (int i = 0; i < frames; ++i) {
    // A freq of 0 or less gives silence. At amplitude 0.5 the peak sample is lround(0.5 × 32767) =
    // 16384.
    double s = freq > 0 ? std::sin(2 * M_PI * freq * i / rate) * amplitude : 0.0;
    // Going through int16_t stores negative samples as two's complement, written low byte first.
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767))), 2);
  }
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

std::string builtResourceRoot() {
  std::string root = std::string(DOLVEK_GAME_DIR) + "/res";
  // Both the chip folder and the font must exist. The empty string tells callers that the asset
  // build is absent.
  return fs::exists(root + "/chip") && fs::exists(root + "/font/pelora-P.ttf") ? root : std::string();
}

std::string fontResourceRoot() {
  std::string built = std::string(DOLVEK_GAME_DIR) + "/res";
  if (fs::exists(built + "/font/pelora-P.ttf")) return built;
  // Static, so the copied font lives until the program exits and the copy is made at most once per
  // process.
  static TempDir fallback;
  fs::path font = fallback.path() / "font" / "pelora-P.ttf";
  if (!fs::exists(font)) {
    fs::create_directories(font.parent_path());
    fs::copy_file("/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf", font);
  }
  return fallback.str();
}
