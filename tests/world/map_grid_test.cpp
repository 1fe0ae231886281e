// The map's grid: accessors, the ring of rows, world start and reset, depth bookkeeping and
// the bands an online client receives.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/random.hpp"
#include "world/map.hpp"

namespace {

class MapGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seedRandom(1234);
    map = std::make_unique<CMap>();
    map->setupTable();
  }
  std::unique_ptr<CMap> map;
};

// A map whose owner plays an online game: it keeps the depth but never generates.
class OnlineMap : public CMap {
 public:
  bool mayGenerate() const override { return false; }
};

}  // namespace

TEST_F(MapGridTest, NewWorldStartsTheBookkeeping) {
  map->deepestRow = 77;
  map->scrollLine = 5000.0;
  map->difficulty = 3;
  map->newWorld();
  EXPECT_EQ(map->width, 25);
  EXPECT_EQ(map->height, 1000);
  EXPECT_EQ(map->deepestRow, -1);
  EXPECT_EQ(map->deepestY, 0.0);
  EXPECT_EQ(map->scrollLine, -480.0);
  EXPECT_EQ(map->spawnPoint.x, 416.0);
  EXPECT_EQ(map->spawnPoint.y, -48.0);
  EXPECT_EQ(map->baseTo, 600);
  EXPECT_EQ(map->featuresTo, 500);
  EXPECT_EQ(map->endRow, 2000);
  EXPECT_EQ(map->difficulty, 3);  // kept across worlds
  for (int y = 0; y < 600; ++y) {
    EXPECT_EQ(map->getBlock(0, y), bedrockId) << y;
    EXPECT_EQ(map->getBlock(24, y), bedrockId) << y;
  }
  EXPECT_EQ(map->getLight(7, 0), 20);
  EXPECT_EQ(map->getLight(7, 9), 2);
  EXPECT_EQ(map->getLight(7, 10), 0);
  EXPECT_EQ(map->getDamage(7, 3), 0);
}

TEST_F(MapGridTest, AccessorsAreTotal) {
  map->newWorld();
  // Above the sky: air, no damage, full light; writes there are dropped.
  EXPECT_EQ(map->getBlock(3, -1), 0);
  EXPECT_EQ(map->getDamage(3, -1), 0);
  EXPECT_EQ(map->getLight(3, -1), 127);
  const uint8_t before = map->getBlock(3, 0);
  map->setBlock(3, -1, kBlockGold);
  map->setLight(3, -1, 50);
  EXPECT_EQ(map->getBlock(3, 0), before);
  EXPECT_EQ(map->getLight(3, -1), 127);
  // Columns outside the shaft read as the nearest edge column; writes there are dropped.
  map->setDamage(0, 7, 3);
  map->setDamage(24, 7, 5);
  EXPECT_EQ(map->getDamage(-5, 7), 3);
  EXPECT_EQ(map->getDamage(30, 7), 5);
  EXPECT_EQ(map->getBlock(-5, 7), map->getBlock(0, 7));
  map->setLight(25, 7, 99);
  map->setDamage(-1, 7, 99);
  EXPECT_EQ(map->getLight(24, 7), 6);  // still its daylight
  EXPECT_EQ(map->getDamage(0, 7), 3);
  // Pixels map to cells by floor division, so the row above 0 is sky.
  map->setBlock(2, 0, kBlockGold);
  EXPECT_EQ(map->blockAtPixel(64.0, 0.0), kBlockGold);
  EXPECT_EQ(map->blockAtPixel(95.9, 31.9), kBlockGold);
  EXPECT_EQ(map->blockAtPixel(64.0, -0.5), 0);
  EXPECT_EQ(map->blockAtPixel(0.0 / 0.0, 10.0), map->getBlock(0, 0));
  EXPECT_EQ(map->blockAtPixel(10.0, 0.0 / 0.0), 0);
  EXPECT_EQ(map->blockAtPixel(10.0, 1e300), map->getBlock(0, 1 << 30));
  const PixelPoint c = CMap::cellCentre(3, -2);
  EXPECT_EQ(c.x, 112.0);
  EXPECT_EQ(c.y, -48.0);
}

TEST_F(MapGridTest, BedrockIsNeverOverwritten) {
  map->clearWorld();
  map->setBlock(5, 40, bedrockId);
  map->setBlock(5, 40, kBlockDirt);
  EXPECT_EQ(map->getBlock(5, 40), bedrockId);
  map->setBlock(5, 41, kBlockDirt);
  EXPECT_EQ(map->getBlock(5, 41), kBlockDirt);
  map->setBlock(25, 7, kBlockDirt);
  EXPECT_EQ(map->getBlock(24, 7), 0);

  // Generation over a bedrock cell leaves it.
  map->fillBase(40, 1);
  map->placeFeatures(40, 1);
  EXPECT_EQ(map->getBlock(5, 40), bedrockId);

  // Received rows too.
  std::vector<uint8_t> ids(25, kBlockAir);
  map->applyRect(0, 40, 25, 1, ids.data(), ids.size());
  EXPECT_EQ(map->getBlock(5, 40), bedrockId);
  EXPECT_EQ(map->getBlock(0, 40), bedrockId);
  EXPECT_EQ(map->getBlock(6, 40), kBlockAir);
}

TEST_F(MapGridTest, RowsAThousandApartShareStorage) {
  map->clearWorld();
  map->setBlock(4, 1000, kBlockGold);
  map->setLight(4, 1000, 9);
  map->setDamage(4, 1000, 2);
  EXPECT_EQ(map->getBlock(4, 0), kBlockGold);
  EXPECT_EQ(map->getLight(4, 0), 9);
  EXPECT_EQ(map->getDamage(4, 0), 2);
  EXPECT_EQ(map->getBlock(4, 2000), kBlockGold);
  EXPECT_EQ(map->ringRow(1999), 999);

  // Generating row 1000 overwrites row 0.
  map->newWorld();
  map->setBlock(4, 0, kBlockGold);
  map->fillBase(1000, 1);
  EXPECT_EQ(map->getBlock(4, 0), map->getBlock(4, 1000));
  EXPECT_NE(map->getBlock(4, 0), kBlockGold);
}

TEST_F(MapGridTest, ClearWorldEmptiesEverything) {
  map->newWorld();
  map->advanceDepth(32.0 * 450, true);
  std::vector<uint8_t> ids(25 * 20, kBlockStone);
  map->applyRect(0, 40, 25, 20, ids.data(), ids.size());
  ASSERT_TRUE(map->bandLoaded(2));
  map->spreadLight(5, 50, 20);
  map->setDamage(5, 51, 3);
  const int baseTo = map->baseTo;
  map->clearWorld();
  EXPECT_EQ(map->deepestRow, -1);
  EXPECT_EQ(map->scrollLine, -480.0);
  EXPECT_EQ(map->baseTo, baseTo);
  for (int band = 0; band < CMap::kBandFlagCount; ++band) EXPECT_FALSE(map->bandLoaded(band));
  for (int y = 0; y < 1000; ++y) {
    for (int x = 0; x < 25; ++x) {
      ASSERT_EQ(map->getBlock(x, y) | map->getDamage(x, y) | map->getLight(x, y), 0)
          << x << "," << y;
    }
  }
}

TEST_F(MapGridTest, AdvanceDepthGeneratesOneBatchPerPass) {
  map->newWorld();
  // A row not deeper than the deepest one moves only deepestY and the scroll line.
  map->deepestRow = 100;
  map->advanceDepth(32.0 * 90 + 5, true);
  EXPECT_EQ(map->deepestRow, 100);
  EXPECT_EQ(map->deepestY, 32.0 * 90 + 5);
  EXPECT_EQ(map->scrollLine, 32.0 * 90 + 5 - 448);
  EXPECT_EQ(map->baseTo, 600);

  // Not local: the scroll line stays.
  map->advanceDepth(32.0 * 300, false);
  EXPECT_EQ(map->scrollLine, 32.0 * 90 + 5 - 448);
  EXPECT_EQ(map->deepestRow, 300);
  EXPECT_EQ(map->baseTo, 600);  // 600 ≥ 300 + 200: nothing needed yet

  // A jump to row 1500 still generates only one batch of each pass.
  map->advanceDepth(32.0 * 1500, true);
  EXPECT_EQ(map->deepestRow, 1500);
  EXPECT_EQ(map->baseTo, 700);
  EXPECT_EQ(map->featuresTo, 600);
  map->advanceDepth(32.0 * 1501, true);
  EXPECT_EQ(map->baseTo, 800);
  EXPECT_EQ(map->featuresTo, 700);

  // The deepest row stops one above the end row.
  map->advanceDepth(32.0 * 5000, true);
  EXPECT_EQ(map->deepestRow, 1999);
  EXPECT_EQ(map->deepestY, 32.0 * 5000);
}

TEST_F(MapGridTest, AdvanceDepthKeepsDepthButDoesNotGenerateWhenNotAllowed) {
  auto online = std::make_unique<OnlineMap>();
  online->setupTable();
  online->clearWorld();
  const int baseTo = online->baseTo;
  const int featuresTo = online->featuresTo;
  online->advanceDepth(32.0 * 700 + 16, true);
  EXPECT_EQ(online->deepestRow, 700);
  EXPECT_EQ(online->scrollLine, 32.0 * 700 + 16 - 448);
  EXPECT_EQ(online->baseTo, baseTo);
  EXPECT_EQ(online->featuresTo, featuresTo);
  EXPECT_EQ(online->getBlock(5, 700), 0);
}

TEST_F(MapGridTest, BandsFoldIntoTheRing) {
  map->clearWorld();
  EXPECT_TRUE(map->bandLoaded(-1));
  EXPECT_FALSE(map->bandLoaded(0));
  EXPECT_EQ(map->bandFlagIndex(49), 49);
  EXPECT_EQ(map->bandFlagIndex(50), 0);
  EXPECT_EQ(map->bandFlagIndex(51), 1);
  EXPECT_EQ(map->bandFlagIndex(60), 10);
  EXPECT_EQ(map->bandFlagIndex(255), 5);

  std::vector<uint8_t> ids(25 * 20);
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<uint8_t>(1 + i % 20);
  std::vector<uint8_t> band1(25 * 20, kBlockStone);
  map->applyRect(0, 20, 25, 20, band1.data(), band1.size());
  ASSERT_TRUE(map->bandLoaded(1));
  map->setLight(3, 530, 9);
  map->setDamage(3, 530, 2);

  map->applyRect(0, 520, 25, 20, ids.data(), ids.size());
  EXPECT_TRUE(map->bandLoaded(26));
  EXPECT_FALSE(map->bandLoaded(51));
  EXPECT_FALSE(map->bandLoaded(1));  // band 51 folds onto band 1
  // Cells consumed row by row; whole rows also reset damage and light.
  EXPECT_EQ(map->getBlock(1, 520), ids[1]);
  EXPECT_EQ(map->getBlock(3, 521), ids[25 + 3]);
  EXPECT_EQ(map->getLight(3, 530), 0);
  EXPECT_EQ(map->getDamage(3, 530), 0);
}

TEST_F(MapGridTest, ApplyRectPartialRectanglesAndShortLists) {
  map->clearWorld();
  // A rectangle poking out of the shaft consumes ids for the cells it skips.
  const uint8_t ids[] = {1, 2, 3, 4, 5, 6};
  map->applyRect(23, -1, 3, 2, ids, 6);
  EXPECT_EQ(map->getBlock(23, 0), 4);
  EXPECT_EQ(map->getBlock(24, 0), 5);
  EXPECT_EQ(map->getBlock(22, 0), 0);
  EXPECT_FALSE(map->bandLoaded(0));  // not whole rows: no band bookkeeping

  // Whole rows after the sky: the rows of row 0 onward are written and band 0 marked.
  std::vector<uint8_t> rows(25 * 20, kBlockStone);
  map->applyRect(0, 980, 25, 20, rows.data(), rows.size());
  EXPECT_TRUE(map->bandLoaded(49));

  // A list shorter than the rectangle writes what it has and never marks the band.
  map->clearWorld();
  map->applyRect(0, 100, 25, 20, rows.data(), 30);
  EXPECT_EQ(map->getBlock(4, 101), kBlockStone);
  EXPECT_EQ(map->getBlock(5, 101), 0);
  EXPECT_FALSE(map->bandLoaded(5));
}
