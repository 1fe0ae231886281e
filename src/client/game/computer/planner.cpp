// The route search: Dijkstra over the cells in sight, with a miner's moves as its edges.
#include "client/game/computer/planner.hpp"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "client/game/computer/sight.hpp"

namespace {

// What one row of depth is worth, in frames: more than a row of the hardest rock the miner digs
// at its pace, so it keeps descending, and little enough that ore nearby pulls it aside.
constexpr double kRowValue = 100.0;
constexpr double kWalkFrames = 8.0;
constexpr double kSwimFrames = 24.0;
constexpr double kJumpFrames = 30.0;
constexpr double kBombFrames = 90.0;
// A dark cell: most likely rock of the depth, at a middling price.
constexpr double kUnknownFrames = 45.0;
// A route into certain death is never worth it.
constexpr double kDeadly = 1.0e6;
constexpr double kGravityPerFrame = 0.3;
constexpr int kDarkDropRows = 6;

struct Probe {
  const Sight& sight;
  const BlockTable& table;
  const Digger& d;

  bool unknown(int x, int y) const { return sight.at(x, y) == Sight::kUnknown; }
  int kind(int x, int y) const {
    const uint8_t id = sight.at(x, y);
    return id == Sight::kUnknown ? kKindSolid : table[id].kind;
  }
  bool air(int x, int y) const { return !unknown(x, y) && kind(x, y) == kKindAir; }
  bool fluid(int x, int y) const { return !unknown(x, y) && kind(x, y) < 0; }
  bool solidOrUnknown(int x, int y) const { return kind(x, y) > 0; }

  // Frames per point of health: dearer the less is left.
  double hpWeight() const { return 25.0 / std::max(0.1, d.hp / std::max(1.0, d.maxHp)); }

  double hurt(double amount) const {
    const double dealt = std::max(1.0, amount * d.damageFactor - d.defense);
    if (dealt >= d.hp) return kDeadly;
    return dealt * hpWeight();
  }

  // What passing through a fluid cell costs: time and the hazards' hits.
  double fluidCost(int x, int y) const {
    switch (kind(x, y)) {
      case kKindAcid: return kSwimFrames + hurt(38.0);
      case kKindLava: return kSwimFrames + 3 * hurt(110.0);
      default: return kSwimFrames;
    }
  }

  // The cost of breaking a cell and whether a bomb is needed; negative when neither works.
  double breakCost(int x, int y, bool& bomb) const {
    bomb = false;
    if (unknown(x, y)) return kUnknownFrames;
    const uint8_t id = sight.at(x, y);
    if (id == bedrockId) return -1;
    const double frames = digFrames(table[id], sight.damage(x, y), d);
    if (frames >= 0) return frames;
    if (d.bombs > 0 && d.blastPower >= table[id].minPower) {
      bomb = true;
      return kBombFrames;
    }
    return -1;
  }

  // Where a miner entering (x, y) comes to rest, and the cost of the fall on the way.
  void settle(int x, int& y, double& cost) const {
    int rows = 0;
    while (air(x, y) && air(x, y + 1) && sight.contains(x, y + 2)) {
      y += 1;
      rows += 1;
    }
    if (air(x, y) && fluid(x, y + 1)) {
      // Water breaks the fall.
      y += 1;
      cost += fluidCost(x, y);
      return;
    }
    if (fluid(x, y)) return;
    // A drop that runs into the dark may go on: counted as a few rows deeper than seen.
    if (rows > 0 && unknown(x, y + 1)) rows += kDarkDropRows;
    const double v = std::sqrt(2 * kGravityPerFrame * 32.0 * rows);
    cost += rows * 3.0;
    if (v >= 12.0) cost += hurt((v - 11) * (v - 11) * 5.5);
  }

  // What the cell a move breaks or enters is worth as a goal.
  double worth(int x, int y) const {
    const uint8_t id = sight.at(x, y);
    if (id == Sight::kUnknown) return 0.0;
    const BlockType& t = table[id];
    const double low = d.hp < 0.5 * d.maxHp ? 1.0 : 0.0;
    switch (t.item) {
      case 1: return d.partnerDown ? 4000.0 : 150.0 + low * 0.5 * d.maxHp * hpWeight();
      case 2: return 500.0;
      case 3: return 450.0;
    }
    if (t.ore <= 0) return 0.0;
    if (t.ore > d.pickTier) return 450.0 * (t.ore - d.pickTier);
    if (t.ore > d.armourTier) return 300.0 * (t.ore - d.armourTier);
    return std::min(1.2 * t.ore, d.maxHp - d.hp) * hpWeight();
  }
};

struct Node {
  double cost;
  int index;
  bool operator>(const Node& o) const { return cost > o.cost; }
};

struct Link {
  int from = -1;
  int dx = 0, dy = 0;
  Move move = Move::Walk;
  double bonus = 0.0;
};

}  // namespace

double digFrames(const BlockType& type, int damage, const Digger& d) {
  if (!type.isSolid()) return 0.0;
  if (d.power < type.minPower || type.durability >= 127) return -1.0;
  const int left = std::max(1, type.durability - damage);
  const int hits = (left + d.digAmount - 1) / std::max(1, d.digAmount);
  return hits * d.digDelay;
}

Route planRoute(const Sight& sight, const BlockTable& table, const Digger& digger, int fromX, int fromY) {
  Route route;
  if (!sight.contains(fromX, fromY)) return route;
  const Probe probe{sight, table, digger};
  const int count = Sight::kColumns * sight.rows();
  auto indexOf = [&](int x, int y) { return (y - sight.top()) * Sight::kColumns + x; };
  std::vector<double> dist(static_cast<size_t>(count), 1e18);
  std::vector<Link> links(static_cast<size_t>(count));
  std::vector<bool> done(static_cast<size_t>(count), false);
  std::priority_queue<Node, std::vector<Node>, std::greater<>> open;

  int startY = fromY;
  double startCost = 0.0;
  probe.settle(fromX, startY, startCost);
  const int start = indexOf(fromX, startY);
  dist[start] = 0.0;
  open.push({0.0, start});

  int best = start;
  double bestScore = kRowValue * (startY - fromY);
  auto relax = [&](int from, int nx, int ny, double cost, int dx, int dy, Move move, double bonus) {
    probe.settle(nx, ny, cost);
    if (!sight.contains(nx, ny) || cost >= kDeadly) return;
    const int n = indexOf(nx, ny);
    const double c = dist[from] + cost;
    if (done[n] || c >= dist[n]) return;
    dist[n] = c;
    links[n] = Link{from, dx, dy, move, bonus};
    open.push({c, n});
  };

  while (!open.empty() && route.expanded < kMaxExpanded) {
    const Node top = open.top();
    open.pop();
    if (done[top.index] || top.cost > dist[top.index]) continue;
    done[top.index] = true;
    route.expanded += 1;
    const int x = top.index % Sight::kColumns, y = sight.top() + top.index / Sight::kColumns;
    const double score = kRowValue * (y - fromY) - top.cost + links[top.index].bonus;
    if (score > bestScore) {
      bestScore = score;
      best = top.index;
    }
    const bool inFluid = probe.fluid(x, y);
    // Down, left, right: walk, swim or dig into the cell, or blast it.
    const int dirs[3][2] = {{0, 1}, {-1, 0}, {1, 0}};
    for (const auto& dir : dirs) {
      const int nx = x + dir[0], ny = y + dir[1];
      if (!sight.contains(nx, ny)) continue;
      const double walk = dir[0] != 0 ? kWalkFrames : 0.0;
      if (probe.air(nx, ny)) {
        relax(top.index, nx, ny, walk, dir[0], dir[1], Move::Walk, 0.0);
      } else if (probe.fluid(nx, ny)) {
        relax(top.index, nx, ny, walk + probe.fluidCost(nx, ny), dir[0], dir[1], Move::Walk, 0.0);
      } else {
        bool bomb = false;
        const double frames = probe.breakCost(nx, ny, bomb);
        if (frames < 0) continue;
        relax(top.index, nx, ny, walk + frames, dir[0], dir[1], bomb ? Move::Bomb : Move::Dig, probe.worth(nx, ny));
      }
    }
    // Up: swimming, or a jump onto a ledge beside.
    if (inFluid && (probe.air(x, y - 1) || probe.fluid(x, y - 1))) {
      const double c = kSwimFrames + (probe.fluid(x, y - 1) ? probe.fluidCost(x, y - 1) : 0.0);
      relax(top.index, x, y - 1, c, 0, -1, Move::Jump, 0.0);
    } else if (!inFluid && probe.air(x, y - 1)) {
      for (int side : {-1, 1}) {
        if (probe.air(x + side, y - 1) && probe.solidOrUnknown(x + side, y))
          relax(top.index, x + side, y - 1, kJumpFrames, side, -1, Move::Jump, 0.0);
      }
    }
  }

  route.found = best != start;
  route.score = bestScore;
  route.targetX = best % Sight::kColumns;
  route.targetY = sight.top() + best / Sight::kColumns;
  // Walk the links back from the target, then turn the steps around.
  int n = best, length = 0;
  std::array<RouteStep, Route::kMaxSteps> reversed{};
  while (n != start && links[n].from >= 0) {
    // A long route keeps its first steps: the far end is planned again on the way.
    if (length == Route::kMaxSteps) {
      std::copy(reversed.begin() + 1, reversed.end(), reversed.begin());
      length -= 1;
    }
    const Link& l = links[n];
    reversed[length++] = RouteStep{n % Sight::kColumns, sight.top() + n / Sight::kColumns, l.dx, l.dy, l.move};
    n = l.from;
  }
  for (int i = 0; i < length; ++i) route.steps[i] = reversed[length - 1 - i];
  route.length = length;
  return route;
}
