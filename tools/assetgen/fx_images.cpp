// Procedural effect pictures; every look is set by parameters in the effects source.
#include "fx_images.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rng.hpp"

namespace {

constexpr double kTau = 6.283185307179586;

// Looks up the key with a fallback string and hands parseColour a label made of the section name
// and the key.
Colour colourOf(const Section& s, const std::string& key, const std::string& fallback) {
  return Colour::fromPacked(parseColour(s.get(key, fallback), s.name + " " + key));
}

// The cast truncates toward zero, so 3.9 reads as 3.
int intOf(const Section& s, const std::string& key, int fallback) {
  return static_cast<int>(s.num(key, fallback));
}

// ---- crack stages ---------------------------------------------------------------------

struct Segment {
  double x0, y0, x1, y1, width;
};

// Builds a strip of `stages` cells, each size × size. Every cell draws a longer prefix of the same
// segment list, so a crack only ever grows from one cell to the next.
Canvas buildCracks(const Section& s) {
  const int size = intOf(s, "size", 32), stages = intOf(s, "stages", 10);
  Colour dark = colourOf(s, "colour", "140c08e0"), lip = colourOf(s, "edge", "ffffff40");
  // The generator is seeded from the section's name.
  Rng rng(hashName(s.name));
  // Grow a crack tree from near the centre: the order of growth is the order of reveal.
  std::vector<Segment> segs;
  struct Tip {
    double x, y, angle, width;
    int life;
  };
  std::vector<Tip> tips;
  int roots = intOf(s, "branches", 4);
  double cx = size / 2.0 + rng.real(-2, 2), cy = size / 2.0 + rng.real(-2, 2);
  // Root i points into its own slice of the circle, between 0.1 and 0.9 of that slice, so with 4
  // roots each root falls in a different quarter turn.
  for (int i = 0; i < roots; ++i)
    tips.push_back({cx, cy, kTau * (i + rng.real(0.1, 0.9)) / roots, 1.6, rng.range(4, 7)});
  // The 200-segment cap bounds growth even while branching keeps tips alive.
  while (!tips.empty() && segs.size() < 200) {
    std::vector<Tip> next;
    for (auto t : tips) {
      double len = rng.real(2.5, 4.5);
      double nx = std::clamp(t.x + std::cos(t.angle) * len, 0.5, size - 0.5);
      double ny = std::clamp(t.y + std::sin(t.angle) * len, 0.5, size - 0.5);
      segs.push_back({t.x, t.y, nx, ny, t.width});
      // A tip stops when its life runs out or when its clamped end touches the border.
      if (--t.life <= 0 || nx <= 0.5 || ny <= 0.5 || nx >= size - 0.5 || ny >= size - 0.5) continue;
      // The continuation turns by up to 0.6 radians and narrows by 0.85 per step, never below 0.9.
      Tip cont{nx, ny, t.angle + rng.real(-0.6, 0.6), std::max(0.9, t.width * 0.85), t.life};
      next.push_back(cont);
      // With a 0.28 chance a side branch splits off, turned 0.7–1.3 radians to either side, with a
      // narrower stroke and two fewer steps of life, never below 1.
      if (rng.real() < 0.28)
        next.push_back({nx, ny, t.angle + (rng.real() < 0.5 ? -1 : 1) * rng.real(0.7, 1.3),
                        std::max(0.8, t.width * 0.7), std::max(1, t.life - 2)});
    }
    // Growth goes one generation at a time, so segments are ordered by depth from the roots.
    // Showing a prefix therefore reveals the tree from the centre outward.
    tips = next;
  }
  Canvas strip(size * stages, size);
  for (int st = 0; st < stages; ++st) {
    Canvas cell(size, size);
    // The first stage already shows a small crack; later stages reveal the whole tree and
    // widen it.
    double frac = 0.12 + 0.88 * st / std::max(1, stages - 1);
    // At least one segment is shown; 150 segments at 0.12 gives 18.
    size_t shown = std::max<size_t>(1, static_cast<size_t>(segs.size() * frac));
    double widen = 1.0 + 0.5 * st / std::max(1, stages - 1);
    for (size_t i = 0; i < shown; ++i) {
      const auto& g = segs[i];
      // The light lip is drawn first, shifted 0.8 down and right, so the dark stroke on top leaves
      // a light edge on its lower-right side.
      cell.line(g.x0 + 0.8, g.y0 + 0.8, g.x1 + 0.8, g.y1 + 0.8, g.width * widen, lip);
    }
    for (size_t i = 0; i < shown; ++i) {
      const auto& g = segs[i];
      cell.line(g.x0, g.y0, g.x1, g.y1, g.width * widen, dark);
    }
    // Loose chips near the crack in the late stages.
    Rng chips(hashName(s.name) + 31);
    for (int k = 0; k < st * 2; ++k) {
      const auto& g = segs[chips.range(0, static_cast<int>(shown) - 1)];
      cell.blend(static_cast<int>(g.x1 + chips.real(-2, 2)), static_cast<int>(g.y1 + chips.real(-2, 2)), dark, 0.7);
    }
    // A plain copy, so the cell's transparent pixels also replace what is in the strip.
    strip.paste(cell, st * size, 0, false);
  }
  return strip;
}

// ---- ore glint ------------------------------------------------------------------------

Canvas buildGlint(const Section& s) {
  // Every ore tile shows the same frames at the same moment, so the glint is kept small: a few
  // soft four-pointed sparkles, each twinkling up and away in turn at its own spot, so a wall of
  // ore shimmers rather than flashing. Each "sparkle = x y peak" names a spot in the cell and the
  // frame at which it is brightest.
  const int size = intOf(s, "size", 32), frames = intOf(s, "frames", 64), lit = intOf(s, "glint_frames", 10);
  const double reach = s.num("radius", 5.0);
  Colour col = colourOf(s, "colour", "ffffff");
  // Only the first glint_frames frames get drawn; the rest of the strip stays transparent.
  Canvas strip(size * frames, size);
  for (const std::string& entry : s.all("sparkle")) {
    double sx = 0, sy = 0, peak = 0;
    // Needs three numbers in the entry; otherwise the section's fail is called.
    if (std::sscanf(entry.c_str(), "%lf %lf %lf", &sx, &sy, &peak) != 3) s.fail("sparkle needs x y peak");
    for (int f = 0; f < lit; ++f) {
      // Rises over two frames, fades over three.
      double t = f - peak;
      // Strength rises by 1/2.5 per frame before the peak and falls by 1/3.5 after it. With peak
      // 4: frame 2 gives 0.2, frame 4 gives 1, frame 6 about 0.43, and frame 8 goes negative and
      // is skipped.
      double strength = t < 0 ? 1.0 + t / 2.5 : 1.0 - t / 3.5;
      if (strength <= 0) continue;
      strength = std::min(1.0, strength);
      // The rays grow from 0.45 of the radius to the full radius as strength reaches 1.
      double arm = reach * (0.45 + 0.55 * strength);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
          double core = std::exp(-(dx * dx + dy * dy) / 2.2);
          // Thin rays along the axes, tapering toward their tips.
          double rayH = std::exp(-dy * dy / 0.35) * std::max(0.0, 1.0 - std::fabs(dx) / arm);
          double rayV = std::exp(-dx * dx / 0.35) * std::max(0.0, 1.0 - std::fabs(dy) / arm);
          double a = std::min(1.0, (core + 0.9 * std::max(rayH, rayV)) * strength);
          // Values under 0.03 are skipped, and the colour's own alpha scales the rest.
          if (a > 0.03) strip.blend(f * size + x, y, col, a * col.a);
        }
    }
  }
  return strip;
}

// ---- dust speck -----------------------------------------------------------------------

Canvas buildSpeck(const Section& s) {
  const int size = intOf(s, "size", 16);
  const double soft = s.num("softness", 1.5);
  Canvas c(size, size);
  double r = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
      if (d >= 1) continue;
      // Alpha is 1 at the centre and 0 at the rim; a larger softness makes the falloff steeper.
      double a = std::pow(1 - d * d, soft);
      // A slightly lit top-left keeps the speck round-looking when tinted.
      double lit = 0.85 + 0.15 * std::clamp(-((x + 0.5 - r) + (y + 0.5 - r)) / size + 0.5, 0.0, 1.0);
      c.at(x, y) = Colour::rgb(lit, lit, lit, a);
    }
  return c;
}

// ---- additive animation sheets ----------------------------------------------------------

// A light canvas: opaque black that effects add colour into.
struct Light {
  Canvas c;
  // addLight keeps alpha at 1, so the picture stays opaque and only gains colour.
  explicit Light(int w, int h) : c(w, h, Colour::rgb(0, 0, 0, 1)) {}
  void glow(double cx, double cy, double r, const Colour& col, double k) {
    int x0 = static_cast<int>(cx - r * 2), x1 = static_cast<int>(cx + r * 2);
    int y0 = static_cast<int>(cy - r * 2), y1 = static_cast<int>(cy + r * 2);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
        // A Gaussian in units of r, cut at 2r, where it has fallen to about 0.00015.
        if (d < 2) c.addLight(x, y, col, k * std::exp(-d * d * 2.2));
      }
  }
  void streak(double x0, double y0, double x1, double y1, double w, const Colour& col, double k) {
    double len = std::hypot(x1 - x0, y1 - y0);
    // About two stamps per pixel of length, with at least two steps.
    int steps = std::max(2, static_cast<int>(len * 2));
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      // Each stamp's strength grows with t, from 0 at the start to 4k/steps at the end, so the
      // streak brightens toward (x1, y1).
      glow(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w, col, k * t / steps * 4);
    }
  }
  void star(double cx, double cy, double r, const Colour& col, double k) {
    glow(cx, cy, r * 0.35, col, k);
    // The arms fall off quadratically: k at the centre and k/(r+1)² at the tips. The centre pixel
    // is lit by both arms.
    for (int i = -static_cast<int>(r); i <= static_cast<int>(r); ++i) {
      double a = k * std::pow(1.0 - std::fabs(i) / (r + 1), 2);
      c.addLight(static_cast<int>(cx) + i, static_cast<int>(cy), col, a);
      c.addLight(static_cast<int>(cx), static_cast<int>(cy) + i, col, a);
    }
  }
  void ellipseRing(double cx, double cy, double rx, double ry, double w, const Colour& col, double k) {
    for (int y = static_cast<int>(cy - ry - w * 2); y <= static_cast<int>(cy + ry + w * 2); ++y)
      for (int x = static_cast<int>(cx - rx - w * 2); x <= static_cast<int>(cx + rx + w * 2); ++x) {
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        // Distance from the ellipse outline, measured in units of w after scaling by the smaller
        // semi-axis, and lit as a Gaussian across the outline.
        double d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry) / w;
        c.addLight(x, y, col, k * std::exp(-d * d));
      }
  }
};

void explosionFrame(Light& L, const Section& s, int f, int frames, Rng& rng, uint64_t seed) {
  const double half = L.c.width() / 2.0;
  // p runs from 0 on the first frame to 1 on the last.
  double p = static_cast<double>(f) / (frames - 1);
  Colour core = colourOf(s, "core", "fff6d0"), mid = colourOf(s, "mid", "ffa030"), outer = colourOf(s, "outer", "c02808");
  // The radius follows the square root of p, so the fireball grows fast early and slowly later.
  double radius = half * (0.35 + 0.5 * std::sqrt(p));
  double hollow = p * p * 0.85;  // the centre burns out first, leaving a ring
  // The phases come from the seed alone, so the flame outline keeps its shape from frame to frame
  // and moves only through p.
  Rng shape(seed);
  double ph[4];
  for (double& v : ph) v = shape.real(0, kTau);
  for (int y = 0; y < L.c.height(); ++y)
    for (int x = 0; x < L.c.width(); ++x) {
      double dx = x + 0.5 - half, dy = y + 0.5 - half;
      double ang = std::atan2(dy, dx);
      // The ripples can stretch or shrink the radius by at most 0.26 at any angle.
      double tongue = 1 + 0.13 * std::sin(5 * ang + ph[0] + p * 2) + 0.08 * std::sin(9 * ang + ph[1]) +
                      0.05 * std::sin(14 * ang + ph[2] - p * 3);
      double r = std::hypot(dx, dy) / (radius * tongue);
      if (r >= 1.15) continue;
      double body = std::clamp((1.15 - r) / 0.35, 0.0, 1.0);
      double inner = hollow > 0 ? std::clamp((r - hollow * 0.8) / 0.3, 0.0, 1.0) : 1.0;
      double heat = std::clamp(1.0 - r - p * 0.55, 0.0, 1.0);
      // Heat above 0.5 blends mid toward core; below it blends outer toward mid.
      Colour col = heat > 0.5 ? mix(mid, core, (heat - 0.5) * 2) : mix(outer, mid, heat * 2);
      double k = body * (0.25 + 0.75 * inner) * (1.0 - 0.55 * p);
      L.c.addLight(x, y, col, k);
    }
  // Sparks fly out on straight lines and leave short trails.
  int sparks = intOf(s, "sparks", 16);
  // Seeded the same way in every frame, so each spark keeps its angle and speed and moves outward
  // along a straight line.
  Rng sp(seed + 5);
  for (int i = 0; i < sparks; ++i) {
    double a = sp.real(0, kTau), speed = sp.real(0.55, 0.95);
    // The trail starts 0.18 × half behind the head and is clamped so it never crosses the centre.
    double r1 = half * speed * (0.25 + 0.75 * p), r0 = r1 - half * 0.18;
    double k = 1.2 * (1 - p * 0.7);
    L.streak(half + std::cos(a) * std::max(0.0, r0), half + std::sin(a) * std::max(0.0, r0),
             half + std::cos(a) * r1, half + std::sin(a) * r1, 1.1, mix(core, mid, p), k);
  }
  if (f == 0) L.glow(half, half, half * 0.35, core, 1.3);
  // The ring shows on frames 0 to 2 only, with 1 − 2p fading it.
  if (f <= 2) L.ellipseRing(half, half, radius * 1.15, radius * 1.15, 2.0, mid, 0.35 * (1 - p * 2));
  (void)rng;
}

void riseFrame(Light& L, const Section& s, int f, int frames, uint64_t seed) {
  const double w = L.c.width(), h = L.c.height();
  double p = static_cast<double>(f) / (frames - 1);
  Colour col = colourOf(s, "colour", "60ff90"), accent = colourOf(s, "accent", "e0ffe8");
  // A soft pool of light at the feet and a widening ring.
  L.glow(w / 2, h * 0.72, w * 0.22, col, 0.55 * (1 - p));
  L.ellipseRing(w / 2, h * 0.75, w * (0.15 + 0.3 * p), h * (0.05 + 0.08 * p), 2.2, col, 0.9 * (1 - p));
  int n = intOf(s, "particles", 14);
  bool stars = s.get("shape", "plus") == "star";
  Rng r(seed);
  for (int i = 0; i < n; ++i) {
    double x0 = w / 2 + r.real(-0.32, 0.32) * w, start = r.real(0, 0.45), speed = r.real(0.5, 0.9);
    // A particle appears at its own start fraction, and t runs from 0 there to 1 at the last
    // frame.
    double t = (p - start) / (1 - start);
    if (t < 0) continue;
    double y = h * 0.8 - t * h * 0.7 * speed;
    double x = x0 + std::sin(t * 5 + i) * w * 0.03;
    // Brightness peaks at t of about 0.42 and falls to nearly zero by t of about 0.83.
    double k = std::sin(3.14159265 * std::min(1.0, t * 1.2)) * 1.2;
    double size = r.real(3.5, 6.5);
    if (stars)
      L.star(x, y, size * 1.3, accent, k);
    else
      L.star(x, y, size, mix(col, accent, 0.5), k);
    L.glow(x, y, size * 0.9, col, k * 0.5);
  }
  // A bright plus at the centre in the first half (the heal sign or the power-up flash).
  if (p < 0.6) {
    // Peaks at p 0.3 and falls back to zero at p 0.6.
    double k = std::sin(3.14159265 * p / 0.6);
    L.star(w / 2, h * 0.45, w * 0.22, accent, k * 0.9);
    L.glow(w / 2, h * 0.45, w * 0.1, col, k * 0.8);
  }
}

void barsFrame(Light& L, const Section& s, int f, int frames, uint64_t seed) {
  const double w = L.c.width(), h = L.c.height();
  double p = static_cast<double>(f) / (frames - 1);
  Colour col = colourOf(s, "colour", "50b0ff"), accent = colourOf(s, "accent", "d0f0ff");
  L.ellipseRing(w / 2, h * 0.78, w * (0.2 + 0.22 * p), h * (0.06 + 0.05 * p), 2.4, col, 1.0 - p);
  int n = intOf(s, "particles", 9);
  Rng r(seed);
  for (int i = 0; i < n; ++i) {
    // The bars are spaced evenly across 70% of the width around the centre; with n 9, bar 0 sits
    // 0.31 w left of the middle before jitter.
    double x = w / 2 + (i - (n - 1) / 2.0) / n * w * 0.7 + r.real(-3, 3);
    double start = r.real(0, 0.35), t = (p - start) / (1 - start);
    if (t < 0) continue;
    double top = h * 0.78 - t * h * r.real(0.55, 0.75), len = h * 0.25 * (1 - t * 0.5);
    double k = std::sin(3.14159265 * std::min(1.0, t)) * 0.9;
    for (int y = static_cast<int>(top); y < static_cast<int>(top + len); ++y) {
      // Each bar fades from k at its top to 0 at its bottom. The centre column uses the accent,
      // and the columns one and two pixels away use the colour at 70% and 40%.
      double a = k * (1 - (y - top) / len);
      for (int dx = -2; dx <= 2; ++dx)
        L.c.addLight(static_cast<int>(x) + dx, y, dx == 0 ? accent : col, a * (1 - std::fabs(dx) * 0.3));
    }
  }
  // A shield outline that brightens and fades.
  double k = std::sin(3.14159265 * p) * 0.7;
  L.ellipseRing(w / 2, h * 0.5, w * 0.26, h * 0.32, 1.8, accent, k);
}

void starFrame(Light& L, const Section& s, int f, int frames, uint64_t seed) {
  const double w = L.c.width(), h = L.c.height();
  double p = static_cast<double>(f) / (frames - 1);
  Colour col = colourOf(s, "colour", "60e0ff"), accent = colourOf(s, "accent", "ffffff");
  int rays = intOf(s, "rays", 8);
  double spin = p * 0.6;
  for (int i = 0; i < rays; ++i) {
    // Odd rays are 60% as long as even ones.
    double a = kTau * i / rays + spin, len = w * (0.2 + 0.28 * std::sqrt(p)) * (i % 2 ? 0.6 : 1.0);
    L.streak(w / 2, h / 2, w / 2 + std::cos(a) * len, h / 2 + std::sin(a) * len, 1.4, col, 1.4 * (1 - p * 0.6));
  }
  // The gem: a rhombus of light at the centre.
  double gr = w * 0.14 * (1 + 0.3 * std::sin(p * 3.14159265));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A diamond distance that weights y by 0.8, so the gem is taller than it is wide. Below 1 is
      // the body; from 1 to 1.3 is a fading accent rim.
      double d = (std::fabs(x + 0.5 - w / 2) + std::fabs(y + 0.5 - h / 2) * 0.8) / gr;
      if (d < 1.3) L.c.addLight(x, y, d < 1 ? mix(col, accent, 0.25 + 0.5 * (1 - d)) : accent, (d < 1 ? 0.85 : 0.6 * (1.3 - d) / 0.3) * (1 - p * 0.7));
    }
  // Reseeded in every frame with an equal number of draws, so each of the ten sparkles keeps its
  // angle, distance jitter, delay and size while p carries it outward.
  Rng r(seed);
  for (int i = 0; i < 10; ++i) {
    double a = r.real(0, kTau), d = w * (0.15 + 0.35 * p) * r.real(0.6, 1.0);
    double k = std::sin(3.14159265 * std::clamp(p * 1.4 - r.real(0, 0.3), 0.0, 1.0));
    L.star(w / 2 + std::cos(a) * d, h / 2 + std::sin(a) * d, r.real(3, 6), accent, k);
  }
}

Canvas buildAnimation(const Section& s) {
  const int size = intOf(s, "size", 128), columns = intOf(s, "columns", 1), rows = intOf(s, "rows", 1);
  // Frames are laid out row by row across the sheet.
  const int frames = columns * rows;
  const std::string style = s.get("style");
  uint64_t seed = hashName(s.name);
  Canvas sheet(size * columns, size * rows);
  for (int f = 0; f < frames; ++f) {
    Light L(size, size);
    // Only explosionFrame takes this per-frame generator.
    Rng rng(seed + f);
    if (style == "explosion")
      explosionFrame(L, s, f, frames, rng, seed);
    else if (style == "rise")
      riseFrame(L, s, f, frames, seed);
    else if (style == "bars")
      barsFrame(L, s, f, frames, seed);
    else if (style == "star")
      starFrame(L, s, f, frames, seed);
    else
      s.fail("unknown animation style " + style);
    // Keep the outermost pixels black so bilinear filtering never shows a frame edge.
    for (int i = 0; i < size; ++i) {
      L.c.at(i, 0) = L.c.at(i, size - 1) = L.c.at(0, i) = L.c.at(size - 1, i) = Colour::rgb(0, 0, 0, 1);
    }
    // Frame f goes to column f % columns, row f / columns; with 4 columns, frame 6 lands at column
    // 2, row 1.
    sheet.paste(L.c, (f % columns) * size, (f / columns) * size, false);
  }
  return sheet;
}

}  // namespace

std::map<std::string, Canvas> buildEffectImages(const SourceFile& src) {
  std::map<std::string, Canvas> out;
  // Sections are keyed by name, so a name used by two sections keeps the one written last: cracks
  // first, then glint, speck and animation.
  for (const Section* s : src.ofKind("cracks")) out[s->name] = buildCracks(*s);
  for (const Section* s : src.ofKind("glint")) out[s->name] = buildGlint(*s);
  for (const Section* s : src.ofKind("speck")) out[s->name] = buildSpeck(*s);
  for (const Section* s : src.ofKind("animation")) out[s->name] = buildAnimation(*s);
  return out;
}
