// Horizon strips from layered periodic hill profiles; cave walls from the rock renderer.
#include "backgrounds.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rng.hpp"
#include "textures.hpp"

namespace {

// 2π, so a harmonic's argument makes one full turn per cycle.
constexpr double kTau = 6.283185307179586;

// One sine term of a hill line: whole cycles across the strip, its weight, and a random starting
// phase.
struct Harmonic {
  int cycles;
  double weight, phase;
};

// Height of a hill line at x: whole cycles across the strip so it repeats seamlessly.
double profile(const std::vector<Harmonic>& hs, double x, int width) {
  double v = 0;
  // Because cycles is whole, x and x + width give the same height, so the strip's left and right
  // edges join.
  for (const auto& h : hs) v += h.weight * std::sin(kTau * h.cycles * x / width + h.phase);
  return v;
}

// Draws the clouds first, then each layer in source order, so later layers cover earlier ones,
// each with its own trees and grass. The generator is seeded from the section name, and phases,
// tree spots and grass tufts draw from it in that order, so reordering those draws changes the
// picture.
Canvas buildSurface(const Section& s) {
  auto size = splitWords(s.get("size"));
  // The size line holds width then height; at() throws when it has fewer than two words.
  int w = static_cast<int>(parseNumber(size.at(0), s.name)), h = static_cast<int>(parseNumber(size.at(1), s.name));
  Canvas c(w, h);
  Rng rng(hashName(s.name));

  for (const std::string& cloud : s.all("cloud")) {
    // A cloud: a few overlapping puffs over a flat base, white on top, bluish underneath.
    auto v = splitWords(cloud);  // x y size
    double cx = parseNumber(v.at(0), s.name), cy = parseNumber(v.at(1), s.name), r = parseNumber(v.at(2), s.name);
    // Each puff is an x offset, a y offset and a radius, all in units of the cloud size r.
    const double puffs[][3] = {{-1.0, 0.1, 0.5}, {-0.4, -0.3, 0.72}, {0.35, -0.15, 0.62}, {0.95, 0.12, 0.42}};
    // The flat bottom lies 0.38 r below the centre, and the factor applied to cover fades out rows
    // beneath it.
    const double base = cy + 0.38 * r;
    for (int y = static_cast<int>(cy - r * 1.2); y <= static_cast<int>(base) + 1; ++y)
      for (int x = static_cast<int>(cx - r * 1.8); x <= static_cast<int>(cx + r * 1.8); ++x) {
        double cover = 0;
        for (const auto& p : puffs) {
          double d = std::hypot(x + 0.5 - (cx + p[0] * r), y + 0.5 - (cy + p[1] * r));
          // Each puff is an antialiased disc that ramps from 1 to 0 over one pixel at its edge;
          // taking the maximum merges overlapping puffs without brightening them.
          cover = std::max(cover, std::clamp(p[2] * r - d + 0.5, 0.0, 1.0));
        }
        cover *= std::clamp(base - (y + 0.5) + 0.5, 0.0, 1.0);
        if (cover <= 0) continue;
        // Shade runs from 0 at 0.3 r above the centre to 1 at 0.4 r below it, and squaring makes
        // the blue tint come in late.
        double shade = std::clamp((y + 0.5 - (cy - 0.3 * r)) / (0.7 * r), 0.0, 1.0);
        Colour col = mix(Colour::rgb(1, 1, 1), Colour::rgb(0.80, 0.88, 0.97), shade * shade);
        // Columns wrap even when negative, so x = -3 with w = 100 lands on 97 and a cloud crossing
        // one edge continues at the other.
        c.blend((x % w + w) % w, y, col.withAlpha(0.95), cover);
      }
  }

  // Counts layers in source order and is matched against the first number of each trees and grass
  // line.
  int layerIndex = 0;
  for (const std::string& layer : s.all("layer")) {
    // colour baseline amplitude cycles:weight ...
    auto v = splitWords(layer);
    Colour col = Colour::fromPacked(parseColour(v.at(0), s.name));
    double base = parseNumber(v.at(1), s.name), amp = parseNumber(v.at(2), s.name);
    std::vector<Harmonic> hs;
    for (size_t i = 3; i < v.size(); ++i) {
      // Each word after the third reads cycles:weight.
      auto colon = v[i].find(':');
      hs.push_back({static_cast<int>(parseNumber(v[i].substr(0, colon), s.name)),
                    parseNumber(v[i].substr(colon + 1), s.name), rng.real(0, kTau)});
    }
    Colour rimLight = mix(col, Colour::rgb(1, 1, 0.85), 0.22);
    Colour deep = mix(col, Colour::rgb(0, 0, 0), 0.18);
    std::vector<double> top(w);
    // Since y grows downward, a larger profile value lifts the crest higher.
    for (int x = 0; x < w; ++x) top[x] = base - amp * profile(hs, x + 0.5, w);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        double d = y + 0.5 - top[x];
        if (d < -0.5) continue;
        // Coverage ramps from 0 to 1 across the pixel that holds the crest.
        double cov = std::clamp(d + 0.5, 0.0, 1.0);
        // A lit rim along the crest and slightly darker ground further down.
        Colour px = d < 2.5 ? rimLight : mix(col, deep, std::clamp((d - 2.5) / 60.0, 0.0, 1.0));
        // The noise is seeded from the name plus the layer index, so each layer gets its own
        // texture.
        double n = tiledFbm(x, y, w, 16, 2, hashName(s.name) + layerIndex) - 0.5;
        px = mix(px, n > 0 ? rimLight : deep, std::fabs(n) * 0.5);
        c.blend(x, y, px, cov);
      }
    // Trees on this layer: round crowns on short trunks, standing on the crest line.
    for (const std::string& trees : s.all("trees")) {
      auto t = splitWords(trees);  // layer count crown trunk
      if (static_cast<int>(parseNumber(t.at(0), s.name)) != layerIndex) continue;
      int count = static_cast<int>(parseNumber(t.at(1), s.name));
      Colour crown = Colour::fromPacked(parseColour(t.at(2), s.name));
      Colour trunk = Colour::fromPacked(parseColour(t.at(3), s.name));
      Colour crownLit = mix(crown, Colour::rgb(1, 1, 0.8), 0.25);
      Colour crownDark = mix(crown, Colour::rgb(0, 0, 0), 0.3);
      for (int i = 0; i < count; ++i) {
        // One tree per slot of width w / count, placed in the middle 80% of its slot; with w 400
        // and count 4, tree 0 stands between x 10 and 90.
        int tx = static_cast<int>((i + rng.real(0.1, 0.9)) * w / count);
        double r = rng.real(5, 9);
        // Ground sits 2 pixels below the crest, so the trunk base is buried in the hill.
        double gy = top[tx] + 2;
        // Each tree is drawn shifted by -w, 0 and +w, so a crown crossing an edge also shows at
        // the other side.
        for (int dx = -1; dx <= 1; ++dx) {
          int ox = tx + dx * w;
          // The trunk is 3 pixels wide and ends at the ground; then come a shadow disc offset down
          // and right, the crown, and a small lit highlight up and left.
          c.fillRect(ox - 1, static_cast<int>(gy - r - 3), 3, static_cast<int>(r + 3), trunk);
          c.disc(ox + 1, gy - r * 1.6 + 1, r, crownDark, 1.0);
          c.disc(ox, gy - r * 1.6, r, crown, 1.0);
          c.disc(ox - r * 0.3, gy - r * 1.9, r * 0.45, crownLit, 1.0);
        }
      }
    }
    // Grass tufts along the crest.
    for (const std::string& grass : s.all("grass")) {
      auto g = splitWords(grass);  // layer colour density
      if (static_cast<int>(parseNumber(g.at(0), s.name)) != layerIndex) continue;
      Colour blade = Colour::fromPacked(parseColour(g.at(1), s.name));
      double density = parseNumber(g.at(2), s.name);
      for (int x = 0; x < w; ++x) {
        // A column gets a tuft with chance density, and each pixel up from the crest is blended
        // 0.2 weaker.
        if (rng.real() > density) continue;
        int len = rng.range(2, 4);
        for (int k = 0; k < len; ++k) c.blend(x, static_cast<int>(top[x]) - k, blade, 1.0 - k * 0.2);
      }
    }
    ++layerIndex;
  }
  return c;
}

}  // namespace

// Surfaces are drawn before walls, and both go into one map keyed by name, so a wall sharing a
// surface's name replaces it.
std::map<std::string, Canvas> buildBackgrounds(const SourceFile& src) {
  std::map<std::string, Canvas> out;
  for (const Section* s : src.ofKind("surface")) out[s->name] = buildSurface(*s);
  for (const Section* s : src.ofKind("wall")) {
    auto size = splitWords(s->get("size"));
    int w = static_cast<int>(parseNumber(size.at(0), s->name)), h = static_cast<int>(parseNumber(size.at(1), s->name));
    out[s->name] = renderRock(*s, w, h, hashName(s->name));
  }
  return out;
}
