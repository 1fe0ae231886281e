// A bomb's blast: the disc of cells it digs around the cell it goes off in and how hard it digs
// each one. The bomber's client, the server and every other client dig the same disc.
#pragma once
#include "world/map.hpp"

// The disc holds the cells at most kBlastRadius columns and rows from the centre whose squared
// distance from it is at most kBlastReachSquared: 89 cells.
inline constexpr int kBlastRadius = 5;
inline constexpr int kBlastReachSquared = 28;

// The bomber's pickaxe tier plus 3, or plus 6 during a frenzy.
constexpr int blastPower(int pickTier, bool frenzy) { return pickTier + (frenzy ? 6 : 3); }

// What the blast deals to a cell at squared distance d2 from the centre: (11 − distance) times
// the bomber's pickaxe dig amount, rounded down.
int blastAmount(int d2, int digAmount);

// Calls visit(dx, dy) for every cell of the disc, column by column from the left and each
// column from the top: the order in which a blast digs them.
template <typename Visit>
void forEachBlastCell(Visit&& visit) {
  for (int dx = -kBlastRadius; dx <= kBlastRadius; ++dx)
    for (int dy = -kBlastRadius; dy <= kBlastRadius; ++dy)
      if (dx * dx + dy * dy <= kBlastReachSquared) visit(dx, dy);
}

// Digs the disc around cell (cx, cy) in explosion mode. onBreak(centre) runs right after each
// cell the blast removes, while map.lastBrokenId still names its block.
template <typename OnBreak>
void digBlastDisc(CMap& map, int cx, int cy, int power, int digAmount, OnBreak&& onBreak) {
  forEachBlastCell([&](int dx, int dy) {
    const PixelPoint c = CMap::cellCentre(cx + dx, cy + dy);
    const int amount = blastAmount(dx * dx + dy * dy, digAmount);
    if (map.digAt(c.x, c.y, power, amount, DigMode::Explosion) == 2) onBreak(c);
  });
}
