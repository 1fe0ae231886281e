// Comparing two pictures of the back buffer: how many pixels differ by more than a few levels.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct PictureDifference {
  int maxLevels = 0;      // the largest difference of one channel
  long beyond = 0;        // pixels with a channel more than the tolerance apart
  long pixels = 0;
  double beyondShare() const { return pixels ? static_cast<double>(beyond) / pixels : 0.0; }
};

inline PictureDifference comparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                         int tolerance) {
  PictureDifference d;
  d.pixels = static_cast<long>(std::min(a.size(), b.size()));
  for (long i = 0; i < d.pixels; ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      int ca = (a[i] >> shift) & 255, cb = (b[i] >> shift) & 255;
      worst = std::max(worst, std::abs(ca - cb));
    }
    d.maxLevels = std::max(d.maxLevels, worst);
    if (worst > tolerance) d.beyond += 1;
  }
  return d;
}
