// The block type table: the facts other parts of the game lean on.
#include "world/block_type.hpp"

#include <gtest/gtest.h>

#include "world/map.hpp"

// Ids 26, 100 and 255 lie past the filled entries, so fillBlockTable must leave their records
// default: empty name, image and sound, solid kind, durability 4, and ore, minPower and item
// summing to zero.
TEST(BlockTypeTest, UntabledIdsKeepTheDefaultRecord) {
  BlockTable table;
  fillBlockTable(table);
  for (int id : {26, 100, 255}) {
    const BlockType& t = table[id];
    EXPECT_TRUE(t.name.empty() && t.image.empty() && t.sound.empty()) << id;
    EXPECT_EQ(t.kind, kKindSolid) << id;
    EXPECT_EQ(t.durability, 4) << id;
    EXPECT_EQ(t.ore + t.minPower + t.item, 0) << id;
    EXPECT_EQ(t.colour, BlockColour{}) << id;
  }
}

// Apart from air, only the three fluids are non-solid; every other id from 1 to 25 must be solid
// and carry an image. The fluids share one sound, durability 4 and minPower 0.
TEST(BlockTypeTest, KindsOfAirFluidsAndSolids) {
  BlockTable table;
  fillBlockTable(table);
  EXPECT_EQ(table[kBlockAir].kind, kKindAir);
  EXPECT_TRUE(table[kBlockAir].image.empty());
  EXPECT_EQ(table[kBlockLava].kind, kKindLava);
  EXPECT_EQ(table[kBlockAcid].kind, kKindAcid);
  EXPECT_EQ(table[kBlockWater].kind, kKindWater);
  for (int id : {kBlockLava, kBlockAcid, kBlockWater}) {
    EXPECT_EQ(table[id].sound, "water01");
    EXPECT_EQ(table[id].durability, 4);  // a blast hit of 4 removes any fluid
    EXPECT_EQ(table[id].minPower, 0);
  }
  EXPECT_EQ(table[kBlockWater].image, "water01");
  EXPECT_EQ(table[kBlockAcid].image, "water02");
  for (int id = 1; id <= 25; ++id) {
    if (id == kBlockLava || id == kBlockAcid || id == kBlockWater) continue;
    EXPECT_TRUE(table[id].isSolid()) << id;
    EXPECT_FALSE(table[id].image.empty()) << id;
  }
}

// The twelve listed ids must be ranked 1 to 12 in that order. A scan of the whole table then
// confirms that no other id has an ore rank.
TEST(BlockTypeTest, OreLadderAndItemsInOrder) {
  BlockTable table;
  fillBlockTable(table);
  const int oreIds[] = {3, 4, 5, 6, 7, 8, 14, 15, 16, 17, 18, 19};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(table[oreIds[i]].ore, i + 1) << oreIds[i];
  int oreBlocks = 0;
  for (const BlockType& t : table) oreBlocks += t.ore > 0;
  EXPECT_EQ(oreBlocks, 12);
  EXPECT_EQ(table[kBlockRevive].item, 1);
  EXPECT_EQ(table[kBlockGunpowder].item, 2);
  EXPECT_EQ(table[kBlockDiamond].item, 3);
  EXPECT_EQ(table[kBlockAdamantite].name, "アダマンタイト");
  EXPECT_EQ(table[kBlockAdamantite].durability, 250);  // still fits a damage byte
  EXPECT_EQ(table[kBlockDirt].colour, (BlockColour{144, 70, 21}));
}

// Bedrock needs power 127. Every other id needs at most 99, the power the forced breaks in the dig
// tests use, so only bedrock survives them.
TEST(BlockTypeTest, BedrockOutlastsEveryDigAndFootholdIsMarble) {
  BlockTable table;
  fillBlockTable(table);
  EXPECT_EQ(bedrockId, 9);
  EXPECT_EQ(footholdId, 13);
  EXPECT_EQ(table[bedrockId].minPower, 127);
  EXPECT_EQ(table[bedrockId].durability, 127);
  for (int id = 0; id < kBlockTypeCount; ++id) {
    if (id == bedrockId) continue;
    EXPECT_LE(table[id].minPower, 99) << "a forced break must remove " << id;
  }
  EXPECT_EQ(table[footholdId].name, "大理石");
}

// setUp reads 0 until setupTable runs and 1 after it. The map's table must then match a freshly
// filled BlockTable, by name and durability, for every id.
TEST(BlockTypeTest, SetupTableFillsTheMapsTable) {
  auto map = std::make_unique<CMap>();
  EXPECT_EQ(map->setUp, 0);
  map->setupTable();
  EXPECT_EQ(map->setUp, 1);
  BlockTable table;
  fillBlockTable(table);
  for (int id = 0; id < kBlockTypeCount; ++id) {
    EXPECT_EQ(map->blockType(id).name, table[id].name);
    EXPECT_EQ(map->blockType(id).durability, table[id].durability);
  }
}
