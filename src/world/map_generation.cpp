// World generation: the strata of the base pass, then caves, fluids, rock pockets, ores and
// items of the feature pass, row by row ahead of the deepest miner.
#include <climits>

#include "common/random.hpp"
#include "world/map.hpp"

namespace {

// A chance of 1/m succeeds when rand(m − 1) is 0.
bool chanceOneIn(int m) { return randomInt(m - 1) == 0; }

// Chooses how a feature line's 1-in-m odds are worked out: either the line's own fixed m, or an m
// that grows with the row so the feature thins out with depth.
enum class Odds { kFixed, kHalfRowPlus80, kRowPlus40, kDeepCopper };

int oddsAt(Odds odds, int fixed, int y) {
  switch (odds) {
    case Odds::kFixed:
      return fixed;
    // For example, row 40 gives 1 in 100 and row 400 gives 1 in 280.
    case Odds::kHalfRowPlus80:
      return y / 2 + 80;
    case Odds::kRowPlus40:
      return y + 40;
    // For example, row 1600 gives 350 + (−400)/5 = 270. Row 1603 gives 350 − 79 = 271 because of
    // the truncation, and row 2999 gives 350 + 199 = 549.
    case Odds::kDeepCopper:
      return 350 + (y - 2000) / 5;  // the quotient truncates toward zero
  }
  return fixed;
}

enum class Shape { kDisc, kPlus, kSquare2, kSquare3, kRagged3, kSingle };

// One row of the feature table. Over rows rowFrom–rowTo, each cell rolls the line's odds and, on
// success, writes block in the line's shape anchored at that cell.
struct FeatureLine {
  int step;  // consecutive lines of one step form an else-chain
  int rowFrom;
  int rowTo;  // inclusive
  Odds odds;
  int oneIn;
  Shape shape;
  int radiusSquared;  // discs only
  int halfSize;       // discs only
  uint8_t block;
  // When set, the shape only turns lava into block and leaves every other cell as it is.
  bool onlyIntoLava = false;
};

// No int row can exceed INT_MAX, so a line ending here holds from rowFrom downward.
constexpr int kNoEnd = INT_MAX;

// clang-format off
constexpr FeatureLine kFeatureLines[] = {
  // Caves
  { 1,  100,  799, Odds::kFixed, 220, Shape::kDisc, 18, 4, kBlockAir},
  { 1,  800, 1199, Odds::kFixed,  70, Shape::kDisc, 22, 4, kBlockAir},
  { 1, 1200, 1589, Odds::kFixed, 120, Shape::kDisc, 20, 4, kBlockAir},
  // Cooled lava
  { 2, 1600, 1799, Odds::kFixed,  85, Shape::kDisc, 40, 6, kBlockObsidian, true},
  { 2, 1800, 2999, Odds::kFixed,  70, Shape::kDisc, 20, 4, kBlockObsidian, true},
  // Dirt pockets; the second line also serves shallow rows whose first draw failed
  { 3,   40,  399, Odds::kHalfRowPlus80, 0, Shape::kDisc, 20, 4, kBlockDirt},
  { 3,   32, kNoEnd, Odds::kHalfRowPlus80, 0, Shape::kDisc, 9, 3, kBlockDirt},
  // Hard rock
  { 4,   40,   99, Odds::kFixed, 120, Shape::kSquare2, 0, 0, kBlockHardRock},
  { 4,  100,  499, Odds::kFixed,  90, Shape::kPlus,    0, 0, kBlockHardRock},
  // Plutonic rock
  { 5,  150,  299, Odds::kFixed, 150, Shape::kSquare2, 0, 0, kBlockPlutonic},
  { 5,  300,  799, Odds::kFixed,  90, Shape::kSquare3, 0, 0, kBlockPlutonic},
  // Obsidian
  { 6,  600,  999, Odds::kFixed, 160, Shape::kPlus,    0, 0, kBlockObsidian},
  { 6, 1000, 1999, Odds::kFixed, 100, Shape::kDisc,    4, 2, kBlockObsidian},
  // Water, strong acid, water, lava
  { 7,  150,  399, Odds::kFixed, 160, Shape::kDisc,    6, 2, kBlockWater},
  { 8,  400,  799, Odds::kFixed, 170, Shape::kDisc,    6, 2, kBlockAcid},
  { 9,  800, 1199, Odds::kFixed, 180, Shape::kDisc,    6, 2, kBlockWater},
  {10, 1200, 1399, Odds::kFixed, 190, Shape::kDisc,    4, 2, kBlockLava},
  {10, 1400, 1599, Odds::kFixed, 190, Shape::kDisc,   12, 3, kBlockLava},
  // Bauxite
  {11,    0, kNoEnd, Odds::kRowPlus40, 0, Shape::kDisc, 9, 3, kBlockBauxite},
  // Copper
  {12,    5,  199, Odds::kFixed,  90, Shape::kDisc,    4, 2, kBlockCopper},
  {12,  200,  299, Odds::kFixed, 160, Shape::kSquare3, 0, 0, kBlockCopper},
  {12, 1600, 2999, Odds::kDeepCopper, 0, Shape::kDisc, 4, 2, kBlockCopper},
  // Lead
  {13,   25,  399, Odds::kFixed, 100, Shape::kPlus,    0, 0, kBlockLead},
  // Iron
  {14,   40,  199, Odds::kFixed, 150, Shape::kSquare2, 0, 0, kBlockIron},
  {14,  200,  999, Odds::kFixed, 110, Shape::kSquare2, 0, 0, kBlockIron},
  {14, 1600, 2999, Odds::kFixed, 120, Shape::kPlus,    0, 0, kBlockIron},
  // Stray gold and silver
  {15,   50,  199, Odds::kFixed, 170, Shape::kSingle,  0, 0, kBlockGold},
  {15,  200,  299, Odds::kFixed, 150, Shape::kSquare2, 0, 0, kBlockSilver},
  {15,  300,  599, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockSilver},
  // Gold
  {16,  150,  399, Odds::kFixed, 200, Shape::kSingle,  0, 0, kBlockGold},
  {16,  400,  599, Odds::kFixed, 180, Shape::kSquare2, 0, 0, kBlockGold},
  {16,  600, 1099, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockGold},
  // Platinum
  {17,  200,  499, Odds::kFixed, 220, Shape::kSingle,  0, 0, kBlockPlatinum},
  {17,  500,  799, Odds::kFixed, 180, Shape::kSquare2, 0, 0, kBlockPlatinum},
  {17,  800,  949, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockPlatinum},
  // Cobalt
  {18,  500,  699, Odds::kFixed, 190, Shape::kSingle,  0, 0, kBlockCobalt},
  {18,  700,  999, Odds::kFixed, 180, Shape::kSquare2, 0, 0, kBlockCobalt},
  {18, 1000, 1399, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockCobalt},
  // Mithril
  {19,  600,  899, Odds::kFixed, 250, Shape::kSingle,  0, 0, kBlockMithril},
  {19,  900, 1299, Odds::kFixed, 200, Shape::kSquare2, 0, 0, kBlockMithril},
  {19, 1300, 1799, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockMithril},
  // Titanium
  {20,  800, 1099, Odds::kFixed, 200, Shape::kSingle,  0, 0, kBlockTitanium},
  {20, 1100, 1399, Odds::kFixed, 180, Shape::kSquare2, 0, 0, kBlockTitanium},
  {20, 1400, 1899, Odds::kFixed, 140, Shape::kSquare2, 0, 0, kBlockTitanium},
  // Orichalcum
  {21, 1100, 1299, Odds::kFixed, 220, Shape::kSingle,  0, 0, kBlockOrichalcum},
  {21, 1300, 1599, Odds::kFixed, 200, Shape::kPlus,    0, 0, kBlockOrichalcum},
  {21, 1600, 1999, Odds::kFixed, 130, Shape::kRagged3, 0, 0, kBlockOrichalcum},
  {21, 2000, 2999, Odds::kFixed, 180, Shape::kRagged3, 0, 0, kBlockOrichalcum},
  // Adamantite
  {22,  850, 1199, Odds::kFixed, 550, Shape::kSingle,  0, 0, kBlockAdamantite},
  {22, 1200, 1499, Odds::kFixed, 300, Shape::kSingle,  0, 0, kBlockAdamantite},
  {22, 1500, 1849, Odds::kFixed, 220, Shape::kSquare2, 0, 0, kBlockAdamantite},
  {22, 1850, 2999, Odds::kFixed, 130, Shape::kSquare2, 0, 0, kBlockAdamantite},
};
// clang-format on

constexpr int kFeatureLineCount = sizeof kFeatureLines / sizeof kFeatureLines[0];

// The base strata with their wobble j: the first rule that holds.
uint8_t baseBlock(int row, int j, int endRow) {
  // j shifts every boundary of this cell by the same amount. At row 102, j = 5 gives dirt (102 <
  // 105), while j = −5 gives stone (102 ≥ 95 and 102 < 395).
  if (row < j + 100) return kBlockDirt;
  if (row < j + 400) return kBlockStone;
  if (row < j + 800) return kBlockHardRock;
  if (row < j + 1200) return kBlockPlutonic;
  if (row < j + 1600) return kBlockMarble;
  // The obsidian and lava limits do not move with j. With j = 30, marble reaches row 1629, so for
  // that cell the obsidian rule is never reached.
  if (row <= 1601) return kBlockObsidian;
  if (row <= endRow) return kBlockLava;
  return kBlockAir;
}

}  // namespace

// Base pass. Each row is reset through resetRowLayers, then its two outer columns get bedrock and
// each inner column gets a stratum block.
void CMap::fillBase(int startRow, int count) {
  for (int y = startRow; y < startRow + count; ++y) {
    resetRowLayers(y);
    for (int x = 0; x < width; ++x) {
      if (x == 0 || x == width - 1) {
        setBlock(x, y, bedrockId);
        continue;
      }
      // Keeping the first draw in its own variable fixes the order of the two draws, which would
      // be unspecified inside one expression. Their difference centres on zero, so each cell
      // wobbles on its own.
      const int first = randomInt(39);
      const int j = first - randomInt(39);
      setBlock(x, y, baseBlock(y, j, endRow));
    }
  }
}

namespace {

// Writes the shape of one feature line anchored at (x, y).
class ShapeWriter {
 public:
  // The writer holds references only; placeFeatures builds one per placement and discards it in
  // the same statement.
  ShapeWriter(CMap& map, const FeatureLine& line) : map_(map), line_(line) {}

  void place(int x, int y) {
    switch (line_.shape) {
      case Shape::kDisc:
        // Example with radiusSquared 18 and halfSize 4: (4, 1) is inside since 17 ≤ 18, (3, 3) is
        // inside since 18 ≤ 18, and (4, 2) is outside since 20 > 18.
        disc(x, y, line_.radiusSquared, line_.halfSize);
        break;
      case Shape::kPlus:
        // Radius² 1 within half size 1 keeps only the anchor and its four neighbours.
        disc(x, y, 1, 1);
        break;
      case Shape::kSquare2:
        // The anchor is the top-left cell of the 2×2 block.
        for (int dy = 0; dy <= 1; ++dy)
          for (int dx = 0; dx <= 1; ++dx) write(x + dx, y + dy);
        break;
      case Shape::kSquare3:
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) write(x + dx, y + dy);
        break;
      case Shape::kRagged3:
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            // The centre and its four neighbours are always written, and a corner only when its
            // draw is 0. The draw comes first in the condition, so all nine cells consume one.
            const bool inPlus = dx * dx + dy * dy <= 1;
            if (randomInt(3) == 0 || inPlus) write(x + dx, y + dy);
          }
        }
        break;
      case Shape::kSingle:
        write(x, y);
        break;
    }
  }

 private:
  void disc(int x, int y, int radiusSquared, int halfSize) {
    for (int dy = -halfSize; dy <= halfSize; ++dy)
      for (int dx = -halfSize; dx <= halfSize; ++dx)
        if (dx * dx + dy * dy <= radiusSquared) write(x + dx, y + dy);
  }

  // setBlock drops writes outside the columns and onto bedrock, so shapes near the walls are
  // clipped.
  void write(int x, int y) {
    // A cooled-lava line reads the cell first, so it only takes effect where lava already lies.
    if (line_.onlyIntoLava && map_.getBlock(x, y) != kBlockLava) return;
    map_.setBlock(x, y, line_.block);
  }

  CMap& map_;
  const FeatureLine& line_;
};

}  // namespace

// Feature pass. Items are placed afterwards over the same rows, so they can overwrite any feature.
void CMap::placeFeatures(int startRow, int count) {
  // The lines whose rows hold depend only on the row, so pick them once per row.
  const FeatureLine* active[kFeatureLineCount];
  // Sized for every table line, the most that can cover one row; odds[i] belongs to active[i].
  int odds[kFeatureLineCount];
  for (int y = startRow; y < startRow + count; ++y) {
    int activeCount = 0;
    for (const FeatureLine& line : kFeatureLines) {
      if (y < line.rowFrom || y > line.rowTo) continue;
      odds[activeCount] = oddsAt(line.odds, line.oneIn, y);
      active[activeCount++] = &line;
    }
    for (int x = 0; x < width; ++x) {
      // appliedStep holds the step whose line last wrote in this cell. The value 0 matches no
      // step, since steps start at 1.
      int appliedStep = 0;
      for (int i = 0; i < activeCount; ++i) {
        const FeatureLine& line = *active[i];
        // Once a line of a step has written, later lines of that step are skipped for this cell. A
        // line that fails its draw lets the next line of its step try.
        if (line.step == appliedStep) continue;
        if (!chanceOneIn(odds[i])) continue;
        // A shape reaches up to its half size into the rows above and below the anchor, so cells
        // of neighbouring rows are written too.
        ShapeWriter(*this, line).place(x, y);
        appliedStep = line.step;
      }
    }
  }
  placeItems(startRow, count);
}

// Within one cell a later success overwrites an earlier one: gunpowder replaces a revive block,
// and a diamond replaces either.
void CMap::placeItems(int startRow, int count) {
  for (int y = startRow; y < startRow + count; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows past endRow take no draws; setBlock keeps their bedrock walls.
      if (y > endRow) {
        // Below the last row the shaft is an empty void between its walls.
        setBlock(x, y, kBlockAir);
        continue;
      }
      // Row 0 gives 1 in 220, and row 300 gives 1 in 320.
      if (chanceOneIn(y / 3 + 220)) setBlock(x, y, kBlockRevive);
      if (chanceOneIn(y / 3 + 250)) setBlock(x, y, kBlockGunpowder);
      // Rows 1501–1799 get a second, flat chance of gunpowder on top of the depth-based one.
      if (y >= 1501 && y <= 1799 && chanceOneIn(3000)) setBlock(x, y, kBlockGunpowder);
      // Row 400 gives 1 in 350.
      if (y > 30 && chanceOneIn(y / 4 + 250)) setBlock(x, y, kBlockDiamond);
    }
  }
}
