// Copying the visible, lit part of the shaft.
#include "client/game/computer/sight.hpp"

#include <algorithm>
#include <cmath>

#include "world/map.hpp"

Sight::Sight(int top, int rows) : top_(top), rows_(std::clamp(rows, 0, kMaxRows)) { cells_.fill(kUnknown); }

Sight Sight::look(const CMap& map, double camY, int minerRow) {
  constexpr int kViewRows = 600 / CMap::kCellSize + 1;
  const int viewTop = CMap::pixelToCell(camY);
  const int viewBottom = viewTop + kViewRows;
  int top = std::max(-4, std::min(viewTop, minerRow));
  // A miner far above the view still plans from its own row; the view's lowest rows are the
  // ones dropped then.
  const int rows = std::min(viewBottom - top + 1, kMaxRows);
  Sight sight(top, rows);
  const int columns = std::min(map.width, kColumns);
  for (int y = std::max(top, viewTop); y < top + rows && y <= viewBottom; ++y) {
    if (y >= map.endRow) break;
    for (int x = 0; x < columns; ++x) {
      if (map.getLight(x, y) == 0) continue;
      sight.set(x, y, map.getBlock(x, y));
      sight.setDamage(x, y, map.getDamage(x, y));
    }
  }
  return sight;
}
