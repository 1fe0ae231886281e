// The world map: a 25-column shaft kept in a ring of 1000 rows, its generation ahead of the
// deepest miner, digging, light, and the bands an online client receives from the server.
// The client's drawing map and the server's map derive from CMap and override its virtual
// operations.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/block_type.hpp"

// A position in world pixels (y downward).
struct PixelPoint {
  double x = 0.0;
  double y = 0.0;
};

// How a dig treats the cell it hits.
enum class DigMode : uint8_t {
  Normal,     // a pickaxe: fluids are left alone, a block whose damage reaches its durability breaks
  Explosion,  // a bomb's blast: fluids are dug too, and the client's feedback is quieter
  NoBreak,    // another miner's hit replayed online: the block cracks but never breaks
};

// A dig that breaks anything but bedrock: the server applying a break a client claims, and a
// client applying a break the server confirmed for another miner.
inline constexpr int kForcedBreakPower = 99;
inline constexpr int kForcedBreakAmount = 999999;

class CMap {
 public:
  static constexpr int kCellSize = 32;       // pixels per cell side
  static constexpr int kWidth = 25;          // columns of a world, the two bedrock walls included
  static constexpr int kLayerRows = 1024;    // storage rows of each layer
  static constexpr int kLayerColumns = 32;   // storage columns of each layer
  static constexpr int kRowBand = 20;        // rows per band sent by the server
  static constexpr int kBandFlagCount = 50;  // one flag per band of the ring
  static constexpr int kBatchRows = 100;     // rows per generation batch
  static constexpr uint8_t kMaxLight = 127;  // the light of the open sky

  CMap();
  virtual ~CMap();
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  // Virtual operations, in the order both programs rely on.
  virtual void setupTable();
  virtual void newWorld();
  virtual void clearWorld();
  // An override repeats the default mode, so a call means the same whichever type it names.
  virtual int digAt(double px, double py, int power, int amount, DigMode mode = DigMode::Normal);
  // 0 nothing happened, 1 the block was hit and stays, 2 the block was removed.
  virtual int dig(int x, int y, int power, int amount, DigMode mode = DigMode::Normal);
  virtual void spawnDust(double px, double py, int blockId, int result, DigMode mode);
  virtual void cellChanged(int x, int y, int blockId, int result, DigMode mode);
  virtual bool mayGenerate() const;

  // Cell accessors. Reads above the sky give air, no damage and full light; other rows fold
  // into the ring and columns clamp to the nearest edge. Writes above the sky or outside the
  // columns are ignored, and setBlock never replaces bedrock.
  uint8_t getBlock(int x, int y) const;
  uint8_t getDamage(int x, int y) const;
  uint8_t getLight(int x, int y) const;
  void setBlock(int x, int y, uint8_t id);
  void setDamage(int x, int y, uint8_t value);
  void setLight(int x, int y, uint8_t value);

  uint8_t blockAtPixel(double px, double py) const;
  static PixelPoint cellCentre(int x, int y);
  // ⌊p/32⌋, kept within ±2^30 so callers can step from it safely (NaN counts as far above
  // the sky).
  static int pixelToCell(double p);

  const BlockType& blockType(uint8_t id) const { return blockTable_[id]; }
  const BlockTable& blockTable() const { return blockTable_; }

  // The two generation passes over rows startRow … startRow + count − 1.
  void fillBase(int startRow, int count);
  void placeFeatures(int startRow, int count);

  // A miner reached pixel depth py: raises the depth bookkeeping and generates at most one
  // batch of each pass ahead of the deepest row.
  void advanceDepth(double py, bool isLocal);

  // Floods light from a cell: each step costs 1 through air and 2 through anything else.
  // Never lowers a light value.
  void spreadLight(int x, int y, int level);

  // Online client: whether a band of rows has arrived, and writing a received rectangle.
  // ids holds the rectangle row by row; cells without an id are left as they are.
  bool bandLoaded(int band) const;
  void applyRect(int x0, int y0, int w, int h, const uint8_t* ids, size_t idCount);

  // Storage row of world row y ≥ 0, and the flag slot of band ≥ 0.
  int ringRow(int y) const;
  int bandFlagIndex(int band) const;

  int setUp = 0;
  int width = kWidth;
  int height = 1000;
  PixelPoint spawnPoint{416.0, -48.0};
  int surfaceRow = 0;
  int baseTo = 600;
  int featuresTo = 500;
  int deepestRow = -1;
  double deepestY = 0.0;
  double scrollLine = -480.0;
  uint8_t lastBrokenId = 0;
  int endRow = 2000;
  int difficulty = 1;

 private:
  struct LightStep {
    int x;
    int y;
  };

  void resetBookkeeping();
  // Rows 0–9 start lit by the sky: 20 at the surface, 2 at row 9.
  static uint8_t daylightOf(int y);
  void resetRowLayers(int y);
  void placeItems(int startRow, int count);
  bool inColumns(int x) const { return x >= 0 && x < width; }
  int clampColumn(int x) const;

  uint8_t cells_[kLayerRows][kLayerColumns] = {};
  uint8_t damage_[kLayerRows][kLayerColumns] = {};
  uint8_t light_[kLayerRows][kLayerColumns] = {};
  uint8_t bandFlags_[kBandFlagCount] = {};
  BlockTable blockTable_;
  // Scratch of the light flood, one bucket per level, kept so a flood allocates nothing once
  // warmed up.
  std::array<std::vector<LightStep>, 256> lightBuckets_;
};

// Display name of a difficulty 0–3 ("Easy" … "Expert"); empty for anything else.
const char* difficultyName(int difficulty);
