// What a computer miner can see: the cells of the shaft inside the view that are lit. A dark
// cell, or one off the screen, is unknown to it, as it is to a person watching.
#pragma once
#include <array>
#include <cstdint>

class CMap;

// A window of whole rows of the shaft, copied out so planning reads no live map.
class Sight {
 public:
  static constexpr int kColumns = 25;
  static constexpr int kMaxRows = 40;
  // Stands for every cell the miner cannot see.
  static constexpr uint8_t kUnknown = 255;

  // Rows top … top + rows − 1, all unknown.
  Sight(int top = 0, int rows = 0);

  // The view of a map seen from camera top camY, stretched up to the miner's own row when it
  // lags above the view; only lit cells are known.
  static Sight look(const CMap& map, double camY, int minerRow);

  int top() const { return top_; }
  int rows() const { return rows_; }
  bool contains(int x, int y) const { return x >= 0 && x < kColumns && y >= top_ && y < top_ + rows_; }
  // The block id, or kUnknown (also outside the window).
  uint8_t at(int x, int y) const { return contains(x, y) ? cells_[index(x, y)] : kUnknown; }
  void set(int x, int y, uint8_t id) {
    if (contains(x, y)) cells_[index(x, y)] = id;
  }
  // Damage already dealt to a cell (what its cracks show).
  uint8_t damage(int x, int y) const { return contains(x, y) ? damage_[index(x, y)] : 0; }
  void setDamage(int x, int y, uint8_t d) {
    if (contains(x, y)) damage_[index(x, y)] = d;
  }

 private:
  int index(int x, int y) const { return (y - top_) * kColumns + x; }
  int top_;
  int rows_;
  std::array<uint8_t, kColumns * kMaxRows> cells_;
  std::array<uint8_t, kColumns * kMaxRows> damage_{};
};
