// Rock, soil, glass and fluid textures and the chips built from them.
#include "textures.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rng.hpp"

namespace {

constexpr double kTau = 6.283185307179586;

// Smoothstep 3t² − 2t³ has zero slope at 0 and 1, so interpolation shows no crease at lattice
// lines; smooth(0.5) = 0.5.
double smooth(double t) { return t * t * (3 - 2 * t); }

// C++ % keeps the sign of the dividend, so this folds negatives back into [0, m): posMod(-1, 32) =
// 31.
int posMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The fallback text goes through the same colour parser as a value from the file; errors name the
// section and key.
Colour param(const Section& s, const std::string& key, const std::string& fallback) {
  return Colour::fromPacked(parseColour(s.get(key, fallback), s.name + " " + key));
}

// Shortest distance on a torus of size w × h.
double wrapDist(double dx, double dy, int w, int h) {
  // Each axis takes the shorter way round: with w = 32, dx = 30 becomes min(30, 2) = 2.
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  dx = std::min(dx, w - dx);
  dy = std::min(dy, h - dy);
  return std::sqrt(dx * dx + dy * dy);
}

struct Facet {
  double x, y, shade;
};

// The mask of a shape, so it can get a dark rim before it is filled.
struct Mask {
  int w, h;
  std::vector<double> v;
  // Both accessors wrap coordinates, so a lump drawn past one edge continues on the opposite side.
  Mask(int w_, int h_) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, 0.0) {}
  double& at(int x, int y) { return v[static_cast<size_t>(posMod(y, h)) * w + posMod(x, w)]; }
  double get(int x, int y) const { return v[static_cast<size_t>(posMod(y, h)) * w + posMod(x, w)]; }
};

}  // namespace

// Lattice indices are wrapped modulo cells, so x and x + size read the same corners. With size 32
// and cells 2, x = 24 gives fx = 1.5, ix = 1, and its right neighbour 2 wraps to lattice column 0.
// The four corner values are blended bilinearly with smoothed weights.
double tiledNoise(double x, double y, int size, int cells, uint64_t seed) {
  double fx = x * cells / size, fy = y * cells / size;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = smooth(fx - ix), ty = smooth(fy - iy);
  auto v = [&](int a, int b) { return latticeValue(posMod(a, cells), posMod(b, cells), seed); };
  double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// Each octave doubles the cells and halves the weight, with its own seed offset; dividing by the
// total weight (1.75 for three octaves) keeps the result a weighted average of the octaves.
double tiledFbm(double x, double y, int size, int cells, int octaves, uint64_t seed) {
  double sum = 0, norm = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * tiledNoise(x, y, size, cells << o, seed + 977 * o);
    norm += amp;
    amp *= 0.5;
  }
  return sum / norm;
}

// Builds the tile in a fixed order: per-pixel noise and facet shading, then the fluid swells and
// ripples, pebbles, speckles, veins and glints, and finally the alpha cap.
Canvas renderRock(const Section& rock, int w, int h, uint64_t seed) {
  Rng rng(seed);
  const std::string style = rock.get("style", "rock");
  Colour base = param(rock, "base", "808080");
  Colour light = param(rock, "light", "ffffff");
  Colour dark = param(rock, "dark", "000000");
  double noise = rock.num("noise", 0.3);
  int noiseCells = static_cast<int>(rock.num("noise_cells", 2));
  double grain = rock.num("grain", 0.08);
  int facetCount = static_cast<int>(rock.num("facets", 0));
  double facetShade = rock.num("facet_shade", 0.25);
  double edge = rock.num("edge", 0.5);
  double bevel = rock.num("bevel", 0.3);
  double alpha = rock.num("alpha", 1.0);

  std::vector<Facet> facets;
  for (int i = 0; i < facetCount; ++i)
    facets.push_back({rng.real(0, w), rng.real(0, h), rng.real(-1, 1)});

  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Shifts the fractal noise down by 0.5 and doubles it before scaling by noise; positive
      // values then lighten the base colour and negative values darken it.
      double v = (tiledFbm(x, y, w, noiseCells, 3, seed) - 0.5) * 2 * noise;
      if (!facets.empty()) {
        // Voronoi chunks: each one lit from the top left, with a dark seam where two meet.
        double d1 = 1e9, d2 = 1e9;
        const Facet* f1 = nullptr;
        for (const auto& f : facets) {
          double d = wrapDist(x + 0.5 - f.x, y + 0.5 - f.y, w, h);
          if (d < d1) {
            d2 = d1;
            d1 = d;
            f1 = &f;
          } else if (d < d2) {
            d2 = d;
          }
        }
        // The offset to the owning facet is folded into [−w/2, w/2] so the top-left lighting stays
        // continuous across the tile seam.
        double dx = x + 0.5 - f1->x, dy = y + 0.5 - f1->y;
        if (dx > w / 2.0) dx -= w;
        if (dx < -w / 2.0) dx += w;
        if (dy > h / 2.0) dy -= h;
        if (dy < -h / 2.0) dy += h;
        // scale is the typical facet spacing: a 32 × 32 tile with 8 facets gives √128 ≈ 11.3, so a
        // pixel 11 px right and 11 px down of its centre loses about 2 × bevel.
        double scale = std::sqrt(static_cast<double>(w) * h / facetCount);
        v += f1->shade * facetShade - (dx + dy) / scale * bevel;
        // A small gap means the pixel is nearly equidistant from two facets, i.e. on a seam. Gap
        // 0.6 darkens by edge × 0.5, and gap 1.8 lightens by edge × 0.125.
        double gap = d2 - d1;
        if (gap < 1.2) v -= edge * (1.2 - gap) / 1.2;
        else if (gap < 2.4) v += edge * 0.25 * (2.4 - gap) / 1.2;  // lit lip beside the seam
      }
      v += rng.real(-grain, grain);
      // The shade is clamped to 1, so beyond that the pixel is pure light or pure dark.
      Colour col = v >= 0 ? mix(base, light, std::min(1.0, v)) : mix(base, dark, std::min(1.0, -v));
      col.a = alpha;
      c.at(x, y) = col;
    }

  if (style == "fluid") {
    // Slow swells and short bright ripples, periodic in both axes.
    Colour ripple = param(rock, "ripple", "ffffff");
    double phase = rng.real(0, kTau);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // 2y/h gives exactly two waves down the tile, and the sideways wobble uses one whole
        // period of x, so both axes wrap without a seam.
        double s = std::sin(kTau * (2.0 * y / h + 0.18 * std::sin(kTau * x / w + phase)));
        Colour& p = c.at(x, y);
        p = mix(p, s > 0 ? light : dark, std::fabs(s) * rock.num("swell", 0.25));
        p.a = alpha;
      }
    int ripples = static_cast<int>(rock.num("ripples", 6));
    for (int i = 0; i < ripples; ++i) {
      int rx = rng.range(0, w - 1), ry = rng.range(0, h - 1), len = rng.range(3, 6);
      for (int k = 0; k < len; ++k) {
        // Brightness peaks mid-ripple: with len 5, k = 2 gives t = 1 and k = 0 gives t = 0.6.
        double t = 1.0 - std::fabs(k - (len - 1) / 2.0) / len;
        c.blendWrap(rx + k, ry, ripple, 0.75 * t);
      }
    }
    int bubbles = static_cast<int>(rock.num("bubbles", 0));
    for (int i = 0; i < bubbles; ++i) {
      int bx = rng.range(0, w - 1), by = rng.range(0, h - 1);
      c.blendWrap(bx, by, ripple, 0.8);
      c.blendWrap(bx + 1, by, ripple, 0.35);
      c.blendWrap(bx, by + 1, ripple, 0.35);
      c.blendWrap(bx - 1, by, ripple, 0.35);
      c.blendWrap(bx, by - 1, ripple, 0.35);
    }
  }

  int pebbles = static_cast<int>(rock.num("pebbles", 0));
  if (pebbles > 0) {
    Colour pebble = param(rock, "pebble", "a0a0a0");
    for (int i = 0; i < pebbles; ++i) {
      // Pebble radii run from 1 to 2.2 px. The scan box adds 2 px on each side to cover the shadow
      // ring, and its coordinates are passed to blendWrap even when they lie off the tile.
      double px = rng.real(0, w), py = rng.real(0, h), r = rng.real(1.0, 2.2);
      Colour tone = mix(pebble, dark, rng.real(0, 0.35));
      for (int y = static_cast<int>(py - r - 2); y <= static_cast<int>(py + r + 2); ++y)
        for (int x = static_cast<int>(px - r - 2); x <= static_cast<int>(px + r + 2); ++x) {
          double dx = x + 0.5 - px, dy = y + 0.5 - py;
          double d = std::sqrt(dx * dx + dy * dy);
          if (d <= r) {
            // dx + dy is negative toward the top left, so that side mixes toward light; the lower
            // right darkens 1.5 times as fast.
            double lit = -(dx + dy) / (r * 2.8);
            c.blendWrap(x, y, lit >= 0 ? mix(tone, light, lit) : mix(tone, dark, -lit * 1.5));
          } else if (d <= r + 0.9 && dy > -0.3) {
            c.blendWrap(x, y, dark, 0.45);  // contact shadow under the stone
          }
        }
    }
  }

  int speckles = static_cast<int>(rock.num("speckles", 0));
  if (speckles > 0) {
    Colour sa = param(rock, "speckle_a", "ffffff"), sb = param(rock, "speckle_b", "000000");
    for (int i = 0; i < speckles; ++i) {
      int x = rng.range(0, w - 1), y = rng.range(0, h - 1);
      // Odd and even speckles alternate between the two colours; about three in ten gain a fainter
      // right neighbour.
      c.blendWrap(x, y, i % 2 ? sa : sb, rng.real(0.5, 0.9));
      if (rng.real() < 0.3) c.blendWrap(x + 1, y, i % 2 ? sa : sb, 0.4);
    }
  }

  int veins = static_cast<int>(rock.num("veins", 0));
  if (veins > 0) {
    Colour vein = param(rock, "vein", "ffffff");
    for (int i = 0; i < veins; ++i) {
      // A whole number of waves across the tile keeps the vein continuous over the seam.
      double y0 = rng.real(0, h), amp = rng.real(2, 5), ph = rng.real(0, kTau);
      // k whole waves and a slope that is a whole multiple of h/w keep the vein seamless. With
      // slope = h/w, the vein at xf = w sits at y0 + h, the same row as y0 after wrapping; the 3×
      // harmonic also completes whole periods.
      int k = rng.range(1, 2);
      double slope = rng.range(-1, 1) * static_cast<double>(h) / w;
      for (int x = 0; x < w; ++x)
        for (int sub = 0; sub < 3; ++sub) {
          double xf = x + sub / 3.0;
          double y = y0 + slope * xf + amp * std::sin(kTau * k * xf / w + ph) +
                     1.2 * std::sin(kTau * 3 * xf / w + 2 * ph);
          c.blendWrap(x, static_cast<int>(std::floor(y)), vein, 0.22);
        }
    }
  }

  int streaks = static_cast<int>(rock.num("streaks", 0));
  if (streaks > 0) {
    // Glassy highlights: short diagonal glints.
    Colour glint = param(rock, "glint", "ffffff");
    for (int i = 0; i < streaks; ++i) {
      int x = rng.range(0, w - 1), y = rng.range(0, h - 1), len = rng.range(3, 7);
      for (int k = 0; k < len; ++k) {
        // The glint runs up and to the right and fades toward its ends: with len 3, the middle
        // step gets t = 1 and the ends t = 0.5.
        double t = 1.0 - std::fabs(k - (len - 1) / 2.0) / (len / 2.0 + 0.5);
        c.blendWrap(x + k, y - k, glint, 0.55 * t);
      }
    }
  }

  // After every overlay, each pixel's alpha is capped at the section's alpha.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.at(x, y).a = std::min(c.at(x, y).a, alpha);
  return c;
}

namespace {

// Ore nuggets: a few lumps in the ore's colour with a dark rim, a lit top-left and sparkles,
// spread over a jittered 3 × 3 grid so they never clump in one corner.
void drawNuggets(Canvas& c, const Section& chip, const Colour& rockDark, Rng& rng) {
  // The ore key has no fallback, so a chip without it fails here; buildChips only calls this when
  // ore is present.
  Colour ore = Colour::fromPacked(parseColour(chip.get("ore"), chip.name));
  int count = static_cast<int>(chip.num("nuggets", 5));
  double size = chip.num("nugget_size", 2.0);
  double shine = chip.num("shine", 0.3);
  Colour hiCol = mix(ore, Colour::rgb(1, 1, 1), 0.55);
  Colour loCol = mix(ore, Colour::rgb(0, 0, 0), 0.45);
  const int n = c.width();
  // Shuffles the nine cells of a 3 × 3 grid (Fisher–Yates); each nugget takes a different cell, so
  // count is capped at 9.
  std::vector<int> slots(9);
  for (int i = 0; i < 9; ++i) slots[i] = i;
  for (int i = 8; i > 0; --i) std::swap(slots[i], slots[rng.range(0, i)]);
  // The mask is n × n from the canvas width, which assumes a square canvas; buildChips passes 32 ×
  // 32 cells.
  Mask mask(n, n);
  std::vector<std::pair<double, double>> centres;
  for (int i = 0; i < std::min(count, 9); ++i) {
    // The jitter keeps centres inside their cell: for n = 32, the middle slot puts cx between 12.8
    // and 19.2.
    double cx = (slots[i] % 3 + rng.real(0.2, 0.8)) * n / 3.0;
    double cy = (slots[i] / 3 + rng.real(0.2, 0.8)) * n / 3.0;
    centres.push_back({cx, cy});
    // Each nugget is the union of two or three overlapping circles stamped into the wrapping mask.
    int lumps = rng.range(2, 3);
    for (int l = 0; l < lumps; ++l) {
      double lx = cx + rng.real(-size, size) * 0.7, ly = cy + rng.real(-size, size) * 0.7;
      double r = size * rng.real(0.6, 1.0);
      for (int y = static_cast<int>(ly - r - 1); y <= static_cast<int>(ly + r + 1); ++y)
        for (int x = static_cast<int>(lx - r - 1); x <= static_cast<int>(lx + r + 1); ++x)
          if (std::hypot(x + 0.5 - lx, y + 0.5 - ly) <= r) mask.at(x, y) = 1;
    }
  }
  Colour rim = mix(rockDark, Colour::rgb(0, 0, 0), 0.5);
  // The rim is drawn first on outside pixels that touch the mask, so the fill pass below never
  // covers it.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (mask.get(x, y) > 0) continue;
      bool near = mask.get(x - 1, y) > 0 || mask.get(x + 1, y) > 0 || mask.get(x, y - 1) > 0 ||
                  mask.get(x, y + 1) > 0;
      if (near) c.blendWrap(x, y, rim, 0.75);
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (mask.get(x, y) <= 0) continue;
      // A pixel open only on its top or left is lit and one open only on its bottom or right is
      // shaded; pixels open on both or neither keep the plain ore colour before up to 15% random
      // darkening.
      bool topLeftEdge = mask.get(x - 1, y) <= 0 || mask.get(x, y - 1) <= 0;
      bool bottomRightEdge = mask.get(x + 1, y) <= 0 || mask.get(x, y + 1) <= 0;
      Colour col = ore;
      if (topLeftEdge && !bottomRightEdge) col = hiCol;
      else if (bottomRightEdge && !topLeftEdge) col = loCol;
      col = mix(col, loCol, rng.real(0, 0.15));
      c.blendWrap(x, y, col);
    }
  // Each nugget gets a white sparkle up-left of its centre with probability shine.
  for (const auto& [cx, cy] : centres)
    if (rng.real() < shine) {
      int x = static_cast<int>(cx - size * 0.4), y = static_cast<int>(cy - size * 0.4);
      c.blendWrap(x, y, Colour::rgb(1, 1, 1), 0.95);
    }
}

// An item icon set into the rock: a soft glow in the item colour, a dark halo, then the icon.
void drawIcon(Canvas& c, const Section& chip, const Canvas& icon) {
  // The icon is centred; when the size difference is odd, integer division puts the extra pixel on
  // the right or bottom.
  int ox = (c.width() - icon.width()) / 2, oy = (c.height() - icon.height()) / 2;
  if (chip.has("glow")) {
    Colour glow = Colour::fromPacked(parseColour(chip.get("glow"), chip.name));
    double cx = c.width() / 2.0, cy = c.height() / 2.0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        // d is distance over half the width, and the glow falls off as (1 − d)²: 0.45 at the
        // centre, about 0.11 halfway out, none at the edge.
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / (c.width() / 2.0);
        if (d < 1) c.blend(x, y, glow, 0.45 * (1 - d) * (1 - d));
      }
  }
  // The loop runs one pixel past each side of the icon to draw a dark outline on non-solid pixels
  // beside solid ones; pixels outside the icon, or with alpha 0.5 or less, count as empty.
  for (int y = -1; y <= icon.height(); ++y)
    for (int x = -1; x <= icon.width(); ++x) {
      auto solid = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < icon.width() && j < icon.height() && icon.at(i, j).a > 0.5;
      };
      if (solid(x, y)) continue;
      if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
        c.blend(ox + x, oy + y, Colour::rgb(0.04, 0.03, 0.05), 0.7);
    }
  // The icon is pasted last, over its glow and outline.
  c.paste(icon, ox, oy);
}

}  // namespace

// Each chip becomes five 32 × 32 variants stacked top to bottom; a chip naming an unknown rock or
// icon part throws with its position.
std::map<std::string, Canvas> buildChips(const SourceFile& src, const PixelArt& art) {
  std::map<std::string, Canvas> out;
  for (const Section* chip : src.ofKind("chip")) {
    const Section* rock = src.find("rock", chip->get("rock"));
    if (!rock) chip->fail("unknown rock " + chip->get("rock"));
    Canvas sheet(32, 160);
    // The chip seed mixes the chip name's hash with its optional seed key.
    uint64_t seed = hashName(chip->name) ^ static_cast<uint64_t>(chip->num("seed", 0));
    for (int variant = 0; variant < 5; ++variant) {
      // The rock grain depends only on the rock, so an ore matches the plain block around it.
      uint64_t rockSeed = hashName(rock->name) + 7919 * variant + static_cast<uint64_t>(rock->num("seed", 0));
      Canvas cell = renderRock(*rock, 32, 32, rockSeed);
      // A separate generator for the chip's own decoration, offset per variant, so nugget
      // placement varies between the five cells.
      Rng rng(seed + 104729 * variant);
      if (chip->has("ore"))
        drawNuggets(cell, *chip, Colour::fromPacked(parseColour(rock->get("dark", "000000"), rock->name)), rng);
      if (chip->has("icon")) {
        auto icon = art.parts.find(chip->get("icon"));
        if (icon == art.parts.end()) chip->fail("unknown icon part " + chip->get("icon"));
        drawIcon(cell, *chip, icon->second);
      }
      sheet.paste(cell, 0, variant * 32, false);
    }
    // Chips with duplicate names overwrite earlier ones in the map.
    out[chip->name] = sheet;
  }
  return out;
}
