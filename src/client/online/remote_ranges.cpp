// Holding remote values to their ranges, in the wire's own units.
#include "client/online/remote_ranges.hpp"

#include <algorithm>

#include "world/map.hpp"

namespace remote_range {
namespace {

constexpr int kAimDown = 3;
constexpr int kFixedPosition = 128;  // position × 128 on the wire
// Velocity on the wire is the value × 2048, and damage is the value × 128.
constexpr int kFixedVelocity = 2048;
constexpr int kFixedDamage = 128;

// The clamp is done in long long, so bounds beyond the int32 range cause no overflow. The result
// is either v or a bound that v crossed, so it fits back into int32_t.
int32_t clampWide(int32_t v, long long lo, long long hi) {
  return static_cast<int32_t>(std::clamp<long long>(v, lo, hi));
}

int32_t wireVelocity(int32_t v) {
  const long long limit = static_cast<long long>(kMaxSpeed) * kFixedVelocity;
  return clampWide(v, -limit, limit);
}

}  // namespace

int32_t wireX(int32_t x, const CMap& map) {
  // x may run from kSideMarginPx to the left of the map to kSideMarginPx past its right edge,
  // scaled by 128.
  const long long right = static_cast<long long>(map.width) * CMap::kCellSize + kSideMarginPx;
  return clampWide(x, -static_cast<long long>(kSideMarginPx) * kFixedPosition, right * kFixedPosition);
}

int32_t wireY(int32_t y, const CMap& map) {
  // y may run from kSkyMarginPx above the top down to kRowsBelowEnd rows below the end row, scaled
  // by 128.
  const long long bottom = (static_cast<long long>(map.endRow) + kRowsBelowEnd) * CMap::kCellSize;
  return clampWide(y, -static_cast<long long>(kSkyMarginPx) * kFixedPosition, bottom * kFixedPosition);
}

// Rows run from 0 to endRow+kRowsBelowEnd inclusive, and columns from 0 to width-1.
bool rowInWorld(int row, const CMap& map) { return row >= 0 && row <= map.endRow + kRowsBelowEnd; }
bool columnInWorld(int column, const CMap& map) { return column >= 0 && column < map.width; }

void bringIntoRange(PlayerState& m, const CMap& map) {
  m.x = wireX(m.x, map);
  m.y = wireY(m.y, map);
  m.vx = wireVelocity(m.vx);
  m.vy = wireVelocity(m.vy);
  // The deepest row keeps the same range as deepestRowInRange: -1 to endRow-1.
  m.maxDepthRow = static_cast<int16_t>(std::clamp<int>(m.maxDepthRow, -1, map.endRow - 1));
  m.frenzy = static_cast<int16_t>(std::clamp<int>(m.frenzy, 0, kMaxFrenzy));
  // Button bits outside kButtonMask are dropped, and any aim above 3 becomes 3.
  m.buttons &= kButtonMask;
  if (m.aim > kAimDown) m.aim = kAimDown;
}

void bringIntoRange(PlayerLook& m) {
  // A negative experience value becomes 0, and a negative ping does too.
  m.pickExp = std::max<int16_t>(m.pickExp, 0);
  m.armourExp = std::max<int16_t>(m.armourExp, 0);
}

void bringIntoRange(PlayerRespawn& m, const CMap& map) {
  m.x = wireX(m.x, map);
  m.y = wireY(m.y, map);
}

void bringIntoRange(PlayerDamage& m) {
  m.damage = clampWide(m.damage, 0, static_cast<long long>(kMaxDamage) * kFixedDamage);
}

void bringIntoRange(PingReport& m) { m.ping = std::max<int16_t>(m.ping, 0); }

int deepestRowInRange(int row, const CMap& map) { return std::clamp(row, -1, map.endRow - 1); }

}  // namespace remote_range
