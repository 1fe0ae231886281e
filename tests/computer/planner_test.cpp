// The computer miner's route on small hand-made maps.
#include "client/game/computer/planner.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "client/game/computer/sight.hpp"
#include "world/block_type.hpp"

namespace {

// One character per cell; columns right of the drawing are bedrock. 'M' marks the miner (air).
Sight drawn(const std::vector<std::string>& rows, int& mx, int& my) {
  // Cells past the end of a drawn row, and any character the switch does not list, such as '#',
  // become bedrock.
  Sight sight(0, static_cast<int>(rows.size()));
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < Sight::kColumns; ++x) {
      const char c = x < static_cast<int>(rows[y].size()) ? rows[y][x] : '#';
      uint8_t id = kBlockBedrock;
      switch (c) {
        case '.': id = kBlockAir; break;
        // The comma expressions also record the miner's position, so the cell it stands in is air.
        case 'M': id = kBlockAir, mx = x, my = y; break;
        case 'd': id = kBlockDirt; break;
        case 'H': id = kBlockHardRock; break;
        case 'L': id = kBlockLava; break;
        case 'c': id = kBlockCopper; break;
        case 'R': id = kBlockRevive; break;
        case '?': id = Sight::kUnknown; break;
      }
      sight.set(x, y, id);
    }
  }
  return sight;
}

struct Case {
  const char* name;
  std::vector<std::string> map;
  int bombs;
  bool partnerDown;
  // The cell the route must act on (dig or blast), or −1 for none demanded.
  int actX, actY;
  Move actMove;
  // Rows the route must reach at least, and a kind of cell it never enters.
  int minTargetRow;
  char avoided;
};

const Case kCases[] = {
    {"bombs the hard rock its pickaxe cannot break",
     {"#ddddd", "#dMddd", "#HHHHH", "#ddddd", "#ddddd", "#ddddd"},
     1,
     false,
     -1,
     -1,
     Move::Bomb,
     3,
     0},
    {"stays above hard rock without a bomb",
     {"#ddddd", "#dMddd", "#HHHHH", "#ddddd", "#ddddd", "#ddddd"},
     0,
     false,
     -1,
     -1,
     Move::Dig,
     1,
     'H'},
    {"goes around lava",
     {"#ddddd", "#dMddd", "#dLddd", "#dLddd", "#dLddd", "#ddddd", "#ddddd"},
     0,
     false,
     -1,
     -1,
     Move::Dig,
     5,
     'L'},
    {"takes ore beside the way down",
     {"#ddddd", "#dMdcd", "#ddddd", "#ddddd", "#ddddd"},
     0,
     false,
     4,
     1,
     Move::Dig,
     1,
     0},
    {"digs a revive for a fallen partner",
     {"#ddddddddd", "#dMddddddR", "#ddddddddd", "#ddddddddd"},
     0,
     true,
     9,
     1,
     Move::Dig,
     1,
     0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlannerCases : public testing::TestWithParam<Case> {};

TEST_P(PlannerCases, RouteActsWhereItShould) {
  const Case& c = GetParam();
  BlockTable table;
  fillBlockTable(table);
  int mx = 0, my = 0;
  const Sight sight = drawn(c.map, mx, my);
  Digger d;
  d.bombs = c.bombs;
  d.partnerDown = c.partnerDown;
  const Route r = planRoute(sight, table, d, mx, my);
  // A missing route is accepted only when the demanded row is the miner's own. In the no-bomb
  // hard-rock case minTargetRow is 1 and the miner stands on row 1, so stopping above the rock
  // passes.
  ASSERT_TRUE(r.found || c.minTargetRow <= my) << c.name;
  EXPECT_GE(r.targetY, c.minTargetRow) << c.name;
  // With no cell demanded, acted starts true and only the other checks apply.
  bool acted = c.actX < 0;
  bool bombed = false;
  int px = mx, py = my;
  for (int i = 0; i < r.length; ++i) {
    const RouteStep& s = r.steps[i];
    // A step's dx and dy give the cell it acts on, relative to the position before the step. Its x
    // and y are where the miner stands afterwards.
    const int ax = px + s.dx, ay = py + s.dy;
    if (ax == c.actX && ay == c.actY && s.move == c.actMove) acted = true;
    if (s.move == Move::Bomb) bombed = true;
    // An avoided value of 0 forbids nothing; otherwise no acted-on cell may hold that map
    // character.
    if (c.avoided) {
      EXPECT_NE(c.map[static_cast<size_t>(ay)][static_cast<size_t>(ax)], c.avoided) << c.name << " step " << i;
    }
    px = s.x;
    py = s.y;
  }
  EXPECT_TRUE(acted) << c.name;
  if (c.actMove == Move::Bomb) {
    EXPECT_TRUE(bombed) << c.name;
  }
  // A miner given no bombs must never plan a blast.
  if (c.bombs == 0) {
    EXPECT_FALSE(bombed) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(HandMadeMaps, PlannerCases, testing::ValuesIn(kCases));

TEST(Planner, SearchStaysBoundedInTheWidestOpenView) {
  BlockTable table;
  fillBlockTable(table);
  Sight sight(0, Sight::kMaxRows);
  for (int y = 0; y < Sight::kMaxRows; ++y)
    for (int x = 0; x < Sight::kColumns; ++x) sight.set(x, y, x == 0 || x == 24 ? kBlockBedrock : kBlockDirt);
  const Route r = planRoute(sight, table, Digger{}, 12, 0);
  EXPECT_TRUE(r.found);
  // expanded counts the nodes the search opened, and it must stay within kMaxExpanded even here.
  EXPECT_LE(r.expanded, kMaxExpanded);
  EXPECT_GT(r.targetY, 10) << "a shaft of dirt is dug straight down";
}

TEST(Planner, DigTimeFollowsThePickaxe) {
  BlockTable table;
  fillBlockTable(table);
  Digger wood;  // digs 1 a hit, 14 frames apart
  // Stone needs four hits from this pickaxe. With no cracks it takes 4 x 14 = 56 frames, and with
  // three cracks already dealt one hit of 14 frames remains.
  EXPECT_DOUBLE_EQ(digFrames(table[kBlockStone], 0, wood), 4 * 14.0);
  EXPECT_DOUBLE_EQ(digFrames(table[kBlockStone], 3, wood), 14.0) << "cracks already dealt count";
  // A negative result means that digger cannot break the block.
  EXPECT_LT(digFrames(table[kBlockHardRock], 0, wood), 0) << "too weak a pickaxe";
  EXPECT_LT(digFrames(table[kBlockBedrock], 0, Digger{99, 13, 13, 200, 2.0}), 0) << "bedrock never breaks";
}

}  // namespace
