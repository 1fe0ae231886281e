#include "icons.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "canvas.hpp"
#include "pixel_art.hpp"
#include "textures.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIconName = "org.dolvek.Dolvek";
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// The miner in front of an ore block, on the 32 × 32 grid of the art itself.
Canvas drawBase(const PixelArt& art, const std::map<std::string, Canvas>& chips) {
  Canvas base(32, 32);
  base.paste(chips.at("ore04").crop(0, 0, 32, 32), 0, 0, false);
  // Darken the block so the miner stands out at small sizes.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) base.at(x, y) = base.at(x, y).scaled(0.7);
  // The miner's sprite is drawn white and tinted per player in the game; the icon wears 1P's colour.
  Canvas miner = art.images.at("hito01").crop(0, 0, 32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      Colour& c = miner.at(x, y);
      c = Colour::rgb(c.r * 0.25, c.g * 0.85, c.b * 0.9, c.a);
    }
  base.paste(miner, 0, 0, true);
  return base;
}

// Area-weighted resampling: exact pixel blocks for whole-number enlargements, a box average
// for reductions, and soft seams only where a source pixel falls across two target pixels.
Canvas resample(const Canvas& src, int size) {
  Canvas out(size, size);
  const double k = static_cast<double>(src.width()) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double x0 = x * k, x1 = (x + 1) * k, y0 = y * k, y1 = (y + 1) * k;
      double r = 0, g = 0, b = 0, a = 0, area = 0;
      for (int sy = static_cast<int>(y0); sy < std::min<double>(std::ceil(y1), src.height()); ++sy) {
        double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < std::min<double>(std::ceil(x1), src.width()); ++sx) {
          double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          if (w <= 0) continue;
          const Colour& c = src.at(sx, sy);
          r += c.r * c.a * w;  // weigh colour by coverage so transparent pixels add no colour
          g += c.g * c.a * w;
          b += c.b * c.a * w;
          a += c.a * w;
          area += w;
        }
      }
      if (a > 0) out.at(x, y) = Colour::rgb(r / a, g / a, b / a, a / area);
    }
  }
  return out;
}

}  // namespace

int iconsMain(const std::string& assets, const std::string& outDir) {
  try {
    PixelArt art;
    std::vector<fs::path> sprites;
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "sprites"))
      if (e.path().extension() == ".txt") sprites.push_back(e.path());
    std::sort(sprites.begin(), sprites.end());
    for (const auto& f : sprites) readPixelArt(readSource(f.string()), art);
    auto chips = buildChips(readSource((fs::path(assets) / "chips.txt").string()), art);
    const Canvas base = drawBase(art, chips);
    for (int size : kSizes) {
      fs::path dir = fs::path(outDir) / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(dir);
      writePng((dir / (std::string(kIconName) + ".png")).string(), resample(base, size));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
