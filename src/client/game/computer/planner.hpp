// The computer miner's route: a weighted shortest path over the cells it can see, where a cell
// costs the frames its pickaxe needs to break it and hazards cost the health they would take.
// It picks the cell worth most (depth, ore, items) for what reaching it costs.
#pragma once
#include <array>
#include <cstdint>

#include "world/block_type.hpp"

class Sight;

// What the planner knows of the miner it plans for.
struct Digger {
  int power = 0;  // pickaxe tier, plus the frenzy's bonus
  int pickTier = 0;
  int armourTier = 0;
  int digAmount = 1;
  double digDelay = 14.0;
  int bombs = 0;
  int blastPower = 3;
  double hp = 100.0, maxHp = 100.0;
  double defense = 2.0;
  double damageFactor = 1.0;
  bool partnerDown = false;  // a partner lies defeated and a revive would raise it
};

// How the miner gets from one cell of the route to the next.
enum class Move : uint8_t { Walk, Dig, Bomb, Jump, Fall };

struct RouteStep {
  int x = 0, y = 0;    // the cell the miner stands in after the step
  int dx = 0, dy = 0;  // the neighbour it acts on (dig, walk, bomb) from the cell before
  Move move = Move::Walk;
};

struct Route {
  static constexpr int kMaxSteps = 48;
  bool found = false;
  int targetX = 0, targetY = 0;
  double score = 0.0;
  int length = 0;
  std::array<RouteStep, kMaxSteps> steps{};
  int expanded = 0;  // cells the search settled (bounded by kMaxExpanded)
};

// The search never settles more cells than this, however open the shaft.
inline constexpr int kMaxExpanded = 1000;

// The route from cell (fromX, fromY) to the best cell in sight.
Route planRoute(const Sight& sight, const BlockTable& table, const Digger& digger, int fromX, int fromY);

// Frames the digger needs to break a block (with the damage it already has); a negative
// answer when its pickaxe cannot.
double digFrames(const BlockType& type, int damage, const Digger& digger);
