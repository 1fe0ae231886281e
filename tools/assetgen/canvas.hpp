// RGBA picture in floating point with the few drawing operations the generators share, and
// its PNG writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
  double r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) alpha, 0 … 1
  static Colour fromPacked(uint32_t rgba);
  static Colour rgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
  Colour withAlpha(double na) const { return {r, g, b, na}; }
  Colour scaled(double k) const { return {r * k, g * k, b * k, a}; }
};

Colour mix(const Colour& x, const Colour& y, double t);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, Colour fill = {});
  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Colour& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Colour& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  // Wrapping access, for pictures that must tile.
  Colour& wrap(int x, int y);
  void set(int x, int y, const Colour& c) {
    if (inside(x, y)) at(x, y) = c;
  }
  // Porter-Duff "over" with an extra coverage factor.
  void blend(int x, int y, const Colour& c, double coverage = 1.0);
  void blendWrap(int x, int y, const Colour& c, double coverage = 1.0);
  // Adds light (for pictures shown with additive blending on black).
  void addLight(int x, int y, const Colour& c, double k);
  void fillRect(int x, int y, int w, int h, const Colour& c);
  // Soft disc: coverage 1 inside r - feather, falling to 0 at r.
  void disc(double cx, double cy, double r, const Colour& c, double feather = 1.0);
  void line(double x0, double y0, double x1, double y1, double width, const Colour& c, bool wrapped = false);
  void paste(const Canvas& src, int dx, int dy, bool overBlend = true);
  Canvas crop(int x, int y, int w, int h) const;
  Canvas scaledNearest(int factor) const;
  // 8-bit RGBA, rounded; fully transparent pixels are written as 0,0,0,0 so hidden colour
  // never shows through bilinear filtering.
  std::vector<uint8_t> bytes() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Colour> px_;
};

void writePng(const std::string& path, const Canvas& canvas);
