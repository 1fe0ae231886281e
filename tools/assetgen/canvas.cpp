// Drawing helpers and the PNG writer (libpng) for the generated pictures.
#include "canvas.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

// Unpacks 0xRRGGBBAA. The top byte is red and the low byte is alpha, and each is scaled to 0…1, so
// 0xff800040 gives r 1, g about 0.502, b 0 and a about 0.251.
Colour Colour::fromPacked(uint32_t v) {
  return {((v >> 24) & 255) / 255.0, ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0,
          (v & 255) / 255.0};
}

// Interpolates all four channels, alpha included. t 0 gives x and t 1 gives y; nothing clamps t,
// so values outside 0…1 extrapolate.
Colour mix(const Colour& x, const Colour& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

Canvas::Canvas(int w, int h, Colour fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

// C++ % keeps the sign of the dividend, so -1 on a width of 32 stays -1 after the modulo and is
// then moved to 31. A zero width or height would divide by zero.
Colour& Canvas::wrap(int x, int y) {
  x %= w_;
  y %= h_;
  if (x < 0) x += w_;
  if (y < 0) y += h_;
  return at(x, y);
}

static void blendInto(Colour& d, const Colour& c, double coverage) {
  // Coverage scales the source alpha before the clamp, so a half-covered pixel of alpha 0.8 blends
  // at 0.4.
  double sa = std::clamp(c.a * coverage, 0.0, 1.0);
  if (sa <= 0) return;
  double oa = sa + d.a * (1 - sa);
  if (oa <= 0) {
    d = {};
    return;
  }
  // Straight-alpha over: each colour is weighted by its layer's share and then divided by the
  // result alpha. For example, source alpha 0.5 over an opaque pixel gives oa 1 and an even mix.
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

void Canvas::blend(int x, int y, const Colour& c, double coverage) {
  if (inside(x, y)) blendInto(at(x, y), c, coverage);
}

void Canvas::blendWrap(int x, int y, const Colour& c, double coverage) {
  blendInto(wrap(x, y), c, coverage);
}

// Colour channels may rise above 1 here; bytes() clamps them when writing. Alpha is forced opaque
// whatever it was.
void Canvas::addLight(int x, int y, const Colour& c, double k) {
  if (!inside(x, y)) return;
  Colour& d = at(x, y);
  d.r += c.r * k;
  d.g += c.g * k;
  d.b += c.b * k;
  d.a = 1.0;
}

void Canvas::fillRect(int x, int y, int w, int h, const Colour& c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) blend(i, j, c);
}

void Canvas::disc(double cx, double cy, double r, const Colour& c, double feather) {
  int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
  int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // Coverage comes from the distance of the pixel centre to the disc centre. With r 3 and
      // feather 1, a centre 2.5 away gets 0.5; the 1e-6 floor turns a zero feather into a hard
      // edge instead of a division by zero.
      double cov = std::clamp((r - d) / std::max(feather, 1e-6), 0.0, 1.0);
      if (cov > 0) blend(x, y, c, cov);
    }
}

void Canvas::line(double x0, double y0, double x1, double y1, double width, const Colour& c,
                  bool wrapped) {
  double len = std::hypot(x1 - x0, y1 - y0);
  // Three stamps per pixel of length, so a 10-pixel line takes 30 steps and 31 stamps.
  int steps = std::max(1, static_cast<int>(std::ceil(len * 3)));
  // Mark covered pixels once so overlapping stamps do not darken the stroke.
  std::vector<std::pair<int, int>> done;
  for (int s = 0; s <= steps; ++s) {
    double t = static_cast<double>(s) / steps;
    double px = x0 + (x1 - x0) * t, py = y0 + (y1 - y0) * t;
    // Half the width plus one, rounded up, so the scanned square always holds the stamp's circle
    // of radius width/2.
    int r = static_cast<int>(std::ceil(width / 2 + 1));
    for (int y = static_cast<int>(std::floor(py)) - r; y <= static_cast<int>(std::floor(py)) + r; ++y)
      for (int x = static_cast<int>(std::floor(px)) - r; x <= static_cast<int>(std::floor(px)) + r; ++x) {
        double d = std::hypot(x + 0.5 - px, y + 0.5 - py);
        if (d > width / 2) continue;
        std::pair<int, int> key{x, y};
        // A linear search over every pixel already drawn in this call, so each pixel is blended
        // once per stroke.
        if (std::find(done.begin(), done.end(), key) != done.end()) continue;
        done.push_back(key);
        if (wrapped)
          blendWrap(x, y, c);
        else
          blend(x, y, c);
      }
  }
}

// With overBlend false the source replaces the target outright, transparent pixels included;
// pixels landing outside the target are skipped either way.
void Canvas::paste(const Canvas& src, int dx, int dy, bool overBlend) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      if (!inside(dx + x, dy + y)) continue;
      if (overBlend)
        blend(dx + x, dy + y, src.at(x, y));
      else
        at(dx + x, dy + y) = src.at(x, y);
    }
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
  // Source pixels outside the picture leave the default transparent colour in the crop.
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (inside(x + i, y + j)) out.at(i, j) = at(x + i, y + j);
  return out;
}

Canvas Canvas::scaledNearest(int f) const {
  Canvas out(w_ * f, h_ * f);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.at(x, y) = at(x / f, y / f);
  return out;
}

std::vector<uint8_t> Canvas::bytes() const {
  // The vector starts zeroed, so skipped pixels stay 0,0,0,0.
  std::vector<uint8_t> out(px_.size() * 4);
  // Rounds to nearest after clamping, so 0.5 becomes 128.
  auto q = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  for (size_t i = 0; i < px_.size(); ++i) {
    uint8_t a = q(px_[i].a);
    // Any alpha that rounds to 0, below about 0.002, is treated as fully transparent.
    if (a == 0) continue;
    out[i * 4 + 0] = q(px_[i].r);
    out[i * 4 + 1] = q(px_[i].g);
    out[i * 4 + 2] = q(px_[i].b);
    out[i * 4 + 3] = a;
  }
  return out;
}

void writePng(const std::string& path, const Canvas& canvas) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point, where the structs are freed, the file
  // closed and the error turned into an exception. It has to be set before the calls below that
  // can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("libpng failed on " + path);
  }
  png_init_io(png, f);
  png_set_compression_level(png, 6);
  // Eight bits per channel in RGBA order with no interlacing, matching the four bytes per pixel,
  // row by row, that bytes() produces.
  png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> data = canvas.bytes();
  for (int y = 0; y < canvas.height(); ++y)
    png_write_row(png, data.data() + static_cast<size_t>(y) * canvas.width() * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}
