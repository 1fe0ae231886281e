// How the world changes after generation: digging with its damage accounting, and the
// light flood of lamps and blasts.
#include <algorithm>

#include "world/map.hpp"

int CMap::dig(int x, int y, int power, int amount, DigMode mode) {
  if (y < 0 || !inColumns(x)) return 0;
  const uint8_t id = getBlock(x, y);
  if (id == kBlockAir) return 0;
  const BlockType& type = blockType(id);
  if (type.kind <= 0 && mode != DigMode::Explosion) return 0;

  long long d = getDamage(x, y);
  // Bedrock can never be removed, so no power may count as progress on it; otherwise a
  // strong enough hit would report a break that did not happen.
  if (power >= type.minPower && id != bedrockId) d = std::max(0LL, d + amount);

  int result = 1;
  if (d >= type.durability) {
    if (mode != DigMode::NoBreak) {
      setBlock(x, y, kBlockAir);
      lastBrokenId = id;
      d = 0;
      result = 2;
    } else {
      d = type.durability - 1;
    }
  }
  setDamage(x, y, static_cast<uint8_t>(d));
  return result;
}

void CMap::spreadLight(int x, int y, int level) {
  // The flood keeps to the rule "a cell takes the light brought to it when that is brighter
  // than what it has, and passes it on". Working through the brightest pending light first
  // gives the same final light as following each path in turn, sets each cell at most once
  // per flood, and needs no call stack however far the light reaches.
  constexpr int kTopLevel = static_cast<int>(std::tuple_size_v<decltype(lightBuckets_)>) - 1;
  level = std::min(level, kTopLevel);
  if (level <= 0) return;
  lightBuckets_[level].push_back(LightStep{x, y});
  for (int current = level; current > 0; --current) {
    std::vector<LightStep>& bucket = lightBuckets_[current];
    while (!bucket.empty()) {
      const LightStep step = bucket.back();
      bucket.pop_back();
      if (step.y < 0 || !inColumns(step.x)) continue;
      if (getLight(step.x, step.y) >= current) continue;
      setLight(step.x, step.y, static_cast<uint8_t>(current));
      const LightStep next[4] = {
          {step.x + 1, step.y}, {step.x - 1, step.y}, {step.x, step.y + 1}, {step.x, step.y - 1}};
      for (const LightStep& n : next) {
        const int cost = getBlock(n.x, n.y) == kBlockAir ? 1 : 2;
        const int brought = current - cost;
        if (brought > 0) lightBuckets_[brought].push_back(n);
      }
    }
  }
}
