// World generation: the strata, the else-chains of the feature pass, the items and the void,
// checked on whole seeded worlds against the rows and chances each block is allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/random.hpp"
#include "world/map.hpp"

namespace {

constexpr int kWidth = 25;
constexpr int kRecordedRows = 2100;  // generation stops one batch below the end row

// Every row of one world as it stood once no later batch could touch it, since the ring
// overwrites the early rows long before the bottom is generated.
struct WorldRecord {
  std::vector<std::array<uint8_t, kWidth>> rows;
  uint8_t at(int x, int y) const { return rows[y][x]; }
};

WorldRecord generateWholeWorld(uint32_t seed) {
  seedRandom(seed);
  auto map = std::make_unique<CMap>();
  map->setupTable();
  map->newWorld();
  WorldRecord record;
  auto keepFinalRows = [&](int upTo) {
    while (static_cast<int>(record.rows.size()) < upTo) {
      const int y = static_cast<int>(record.rows.size());
      std::array<uint8_t, kWidth> row;
      for (int x = 0; x < kWidth; ++x) row[x] = map->getBlock(x, y);
      record.rows.push_back(row);
    }
  };
  // Shapes reach six rows above the batch being decorated.
  keepFinalRows(map->featuresTo - 6);
  for (int row = 0; map->featuresTo < kRecordedRows; ++row) {
    map->advanceDepth(32.0 * row + 16, true);
    keepFinalRows(map->featuresTo - 6);
  }
  EXPECT_EQ(map->featuresTo, kRecordedRows);
  EXPECT_EQ(map->baseTo, 2200);
  keepFinalRows(kRecordedRows);
  return record;
}

const std::vector<WorldRecord>& seededWorlds() {
  static const std::vector<WorldRecord> worlds = [] {
    std::vector<WorldRecord> w;
    for (uint32_t seed : {11u, 2024u, 31337u, 777u}) w.push_back(generateWholeWorld(seed));
    return w;
  }();
  return worlds;
}

struct RowRange {
  int from;
  int to;  // inclusive
};

// Where each block may stand in the interior: the rows its base strata and its feature lines
// allow, widened by the reach of the shape.
const std::map<int, std::vector<RowRange>>& allowedRows() {
  static const std::map<int, std::vector<RowRange>> rows = {
      {kBlockAir, {{96, 1593}, {2001, kRecordedRows}}},
      {kBlockDirt, {{0, 2000}}},
      {kBlockStone, {{61, 438}}},
      {kBlockBauxite, {{0, 2000}}},
      {kBlockCopper, {{3, 300}, {1598, 2000}}},
      {kBlockLead, {{24, 400}}},
      {kBlockIron, {{40, 1000}, {1599, 2000}}},
      {kBlockSilver, {{200, 600}}},
      {kBlockGold, {{50, 1100}}},
      {kBlockHardRock, {{40, 838}}},
      {kBlockPlutonic, {{150, 1238}}},
      {kBlockObsidian, {{599, 2000}}},
      {kBlockMarble, {{1161, 1638}}},
      {kBlockPlatinum, {{200, 950}}},
      {kBlockCobalt, {{500, 1400}}},
      {kBlockMithril, {{600, 1800}}},
      {kBlockTitanium, {{800, 1900}}},
      {kBlockOrichalcum, {{1100, 2000}}},
      {kBlockAdamantite, {{850, 2000}}},
      {kBlockLava, {{1198, 2000}}},
      {kBlockRevive, {{0, 2000}}},
      {kBlockGunpowder, {{0, 2000}}},
      {kBlockWater, {{148, 401}, {798, 1201}}},
      {kBlockAcid, {{398, 801}}},
      {kBlockDiamond, {{31, 2000}}},
  };
  return rows;
}

// Share of the cells of rows [from, to] and columns [x0, x1] holding block id, over all worlds.
double share(int id, int from, int to, int x0 = 1, int x1 = 23) {
  long long hits = 0;
  long long cells = 0;
  for (const WorldRecord& w : seededWorlds()) {
    for (int y = from; y <= to; ++y) {
      for (int x = x0; x <= x1; ++x) {
        hits += w.at(x, y) == id;
        ++cells;
      }
    }
  }
  return static_cast<double>(hits) / cells;
}

long long count(int id, int from, int to) {
  return std::llround(share(id, from, to) * 23.0 * (to - from + 1) * seededWorlds().size());
}

// A shape of n cells placed with chance 1/oneIn(y) at each anchor.
struct Writer {
  int from;
  int to;
  int cells;
  std::function<double(int)> oneIn;
};

// Chance that a cell of row y escapes every writer (anchors far from the walls).
double untouched(const std::vector<Writer>& writers, int y) {
  double exposure = 0.0;
  for (const Writer& w : writers) {
    if (y >= w.from && y <= w.to) exposure += w.cells / w.oneIn(y);
  }
  return std::exp(-exposure);
}

auto fixed(double m) {
  return [m](int) { return m; };
}

double itemsExposure(int y) {
  return 1.0 / (y / 3 + 220) + 1.0 / (y / 3 + 250) + (y > 30 ? 1.0 / (y / 4 + 250) : 0.0);
}

}  // namespace

TEST(MapGenerationTest, BaseStrataAloneAtRows60And140) {
  seedRandom(5);
  auto map = std::make_unique<CMap>();
  map->setupTable();
  map->clearWorld();
  map->fillBase(0, 200);
  for (int x = 1; x <= 23; ++x) {
    EXPECT_EQ(map->getBlock(x, 60), kBlockDirt) << x;
    EXPECT_NE(map->getBlock(x, 140), kBlockDirt) << x;
    EXPECT_EQ(map->getBlock(x, 140), kBlockStone) << x;
  }
  EXPECT_EQ(map->getBlock(0, 60), bedrockId);
  EXPECT_EQ(map->getBlock(24, 140), bedrockId);
  EXPECT_EQ(map->getLight(5, 3), 14);
  EXPECT_EQ(map->getLight(5, 60), 0);
}

TEST(MapGenerationTest, RowsPastTheEndAreVoidBetweenBedrockWalls) {
  seedRandom(6);
  auto map = std::make_unique<CMap>();
  map->setupTable();
  map->clearWorld();
  map->fillBase(2000, 200);
  map->placeFeatures(2000, 100);
  for (int y = 2001; y < 2100; ++y) {
    EXPECT_EQ(map->getBlock(0, y), bedrockId);
    EXPECT_EQ(map->getBlock(24, y), bedrockId);
    for (int x = 1; x <= 23; ++x) ASSERT_EQ(map->getBlock(x, y), kBlockAir) << x << "," << y;
  }
  // Base-filled but not yet decorated rows past the end are void too.
  for (int x = 1; x <= 23; ++x) EXPECT_EQ(map->getBlock(x, 2150), kBlockAir);
}

TEST(MapGenerationTest, EveryBlockStaysWithinItsRows) {
  const auto& allowed = allowedRows();
  for (const WorldRecord& w : seededWorlds()) {
    ASSERT_EQ(static_cast<int>(w.rows.size()), kRecordedRows);
    for (int y = 0; y < kRecordedRows; ++y) {
      ASSERT_EQ(w.at(0, y), bedrockId) << y;
      ASSERT_EQ(w.at(24, y), bedrockId) << y;
      for (int x = 1; x <= 23; ++x) {
        const int id = w.at(x, y);
        auto found = allowed.find(id);
        ASSERT_NE(found, allowed.end()) << "block " << id << " at " << x << "," << y;
        bool inside = false;
        for (const RowRange& r : found->second) inside |= y >= r.from && y <= r.to;
        ASSERT_TRUE(inside) << "block " << id << " at " << x << "," << y;
      }
    }
  }
  // And each allowed block does turn up somewhere.
  for (const auto& [id, ranges] : allowed) {
    long long seen = 0;
    for (const RowRange& r : ranges) seen += count(id, r.from, std::min(r.to, kRecordedRows - 1));
    EXPECT_GT(seen, 0) << "block " << id << " never generated";
  }
}

TEST(MapGenerationTest, BauxiteInEveryBand) {
  for (int from = 0; from < 2000; from += 100) {
    EXPECT_GT(count(kBlockBauxite, from, from + 99), 0) << "rows " << from << "+";
  }
}

TEST(MapGenerationTest, ObsidianCrustOverALavaSea) {
  // The base crust: obsidian wherever the marble wobble ends, down to row 1601.
  EXPECT_GT(share(kBlockObsidian, 1590, 1601), 0.3);
  EXPECT_EQ(share(kBlockLava, 1561, 1601) > 0.0, true);  // lava pockets reach the crust
  // Below it lava, partly cooled into obsidian.
  const double sea = share(kBlockLava, 1610, 1990) + share(kBlockObsidian, 1610, 1990);
  EXPECT_GT(sea, 0.6);
  EXPECT_GT(share(kBlockLava, 1850, 1990), 0.25);
  EXPECT_EQ(share(kBlockMarble, 1640, 2000), 0.0);
}

TEST(MapGenerationTest, CommonBlocksAsOftenAsTheirChancesPredict) {
  // Stone at rows 200–360: the base is all stone there; every later writer eats into it.
  const std::vector<Writer> overStone = {
      {100, 799, 61, fixed(220)},                         // caves
      {40, 399, 69, [](int y) { return y / 2 + 80.0; }},  // dirt pockets
      {32, 399, 29, [](int y) { return y / 2 + 80.0; }},  // small dirt pockets
      {100, 499, 5, fixed(90)},                           // hard rock
      {150, 299, 4, fixed(150)},                          // plutonic rock
      {300, 799, 9, fixed(90)},
      {150, 399, 21, fixed(160)},                     // water
      {0, 2000, 29, [](int y) { return y + 40.0; }},  // bauxite
      {200, 299, 9, fixed(160)},                      // copper
      {25, 399, 5, fixed(100)},                       // lead
      {200, 999, 4, fixed(110)},                      // iron
      {200, 299, 4, fixed(150)},                      // silver
      {300, 599, 4, fixed(130)},
      {150, 399, 1, fixed(200)},                                   // gold
      {200, 499, 1, fixed(220)},                                   // platinum
      {0, 2000, 1, [](int y) { return 1.0 / itemsExposure(y); }},  // items
  };
  double predicted = 0.0;
  for (int y = 200; y <= 360; ++y) predicted += untouched(overStone, y);
  predicted /= 161;
  const double stone = share(kBlockStone, 200, 360, 5, 19);
  EXPECT_NEAR(stone / predicted, 1.0, 0.2) << "stone " << stone << " predicted " << predicted;

  // Marble at rows 1250–1500, the same way.
  const std::vector<Writer> overMarble = {
      {1200, 1589, 69, fixed(120)},                         // caves
      {32, 99999, 29, [](int y) { return y / 2 + 80.0; }},  // dirt pockets
      {1000, 1999, 13, fixed(100)},                         // obsidian
      {1200, 1399, 13, fixed(190)},                         // lava
      {1400, 1599, 37, fixed(190)},
      {0, 2000, 29, [](int y) { return y + 40.0; }},  // bauxite
      {1000, 1399, 4, fixed(130)},                    // cobalt
      {900, 1299, 4, fixed(200)},                     // mithril
      {1300, 1799, 4, fixed(130)},
      {1100, 1399, 4, fixed(180)},  // titanium
      {1400, 1899, 4, fixed(140)},
      {1100, 1299, 1, fixed(220)},  // orichalcum
      {1300, 1599, 5, fixed(200)},
      {1200, 1499, 1, fixed(300)},                                 // adamantite
      {0, 2000, 1, [](int y) { return 1.0 / itemsExposure(y); }},  // items
  };
  predicted = 0.0;
  for (int y = 1250; y <= 1500; ++y) predicted += untouched(overMarble, y);
  predicted /= 251;
  const double marble = share(kBlockMarble, 1250, 1500, 5, 19);
  EXPECT_NEAR(marble / predicted, 1.0, 0.2) << "marble " << marble << " predicted " << predicted;

  // Caves: in the middle depths nearly two thirds of the cells start hollow.
  const double caveShare = 1.0 - std::pow(1.0 - 1.0 / 70, 69);
  const double air = share(kBlockAir, 850, 1150, 5, 19);
  EXPECT_GT(air, 0.6 * caveShare);
  EXPECT_LT(air, caveShare);
}

TEST(MapGenerationTest, ItemsAsOftenAsTheirChancesPredict) {
  double revive = 0.0;
  double gunpowder = 0.0;
  double diamond = 0.0;
  for (int y = 0; y <= 2000; ++y) {
    const double pRevive = 1.0 / (y / 3 + 220);
    const double pGunpowder = 1.0 / (y / 3 + 250) + (y >= 1501 && y <= 1799 ? 1.0 / 3000 : 0.0);
    const double pDiamond = y > 30 ? 1.0 / (y / 4 + 250) : 0.0;
    revive += pRevive * (1 - pGunpowder) * (1 - pDiamond);
    gunpowder += pGunpowder * (1 - pDiamond);
    diamond += pDiamond;
  }
  const double cells = 23.0 * seededWorlds().size();
  const struct {
    int id;
    double predicted;
  } items[] = {{kBlockRevive, revive * cells},
               {kBlockGunpowder, gunpowder * cells},
               {kBlockDiamond, diamond * cells}};
  for (const auto& item : items) {
    const double seen = static_cast<double>(count(item.id, 0, 2000));
    EXPECT_NEAR(seen / item.predicted, 1.0, 0.2)
        << "block " << item.id << " seen " << seen << " predicted " << item.predicted;
  }
  // Rows 1501–1799 get extra gunpowder: about a quarter more than the common chance gives.
  double common = 0.0;
  for (int y = 1501; y <= 1799; ++y) common += 1.0 / (y / 3 + 250);
  EXPECT_GT(count(kBlockGunpowder, 1501, 1799), 1.1 * common * cells);
}
