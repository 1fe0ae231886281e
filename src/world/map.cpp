// The map's grid: the ring of rows, the total accessors, world start and reset, the depth
// bookkeeping that drives generation, and the bands received by an online client.
#include "world/map.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

// The table is filled at construction, so block lookups work before setupTable is called.
CMap::CMap() { fillBlockTable(blockTable_); }

// Difficulties 0 to 3 have names; any other value gives an empty string.
const char* difficultyName(int difficulty) {
  static const char* const names[] = {"Easy", "Normal", "Hard", "Expert"};
  return difficulty >= 0 && difficulty < 4 ? names[difficulty] : "";
}

CMap::~CMap() = default;

void CMap::setupTable() {
  fillBlockTable(blockTable_);
  setUp = 1;
}

// Shared by newWorld and clearWorld. endRow caps the deepest row that advanceDepth records.
void CMap::resetBookkeeping() {
  deepestY = 0.0;
  scrollLine = -480.0;
  width = kWidth;
  height = 1000;
  deepestRow = -1;
  spawnPoint = PixelPoint{416.0, -48.0};
  endRow = 2000;
}

// Rows 0 to 599 get their base and rows 0 to 499 their features. baseTo and featuresTo mark where
// advanceDepth resumes each layer.
void CMap::newWorld() {
  resetBookkeeping();
  fillBase(0, 600);
  placeFeatures(0, 500);
  baseTo = 600;
  featuresTo = 500;
}

// Nothing is generated here, and every band flag reads as not received.
void CMap::clearWorld() {
  resetBookkeeping();
  std::memset(cells_, 0, sizeof cells_);
  std::memset(damage_, 0, sizeof damage_);
  std::memset(light_, 0, sizeof light_);
  std::memset(bandFlags_, 0, sizeof bandFlags_);
}

int CMap::digAt(double px, double py, int power, int amount, DigMode mode) {
  return dig(pixelToCell(px), pixelToCell(py), power, amount, mode);
}

void CMap::spawnDust(double, double, int, int, DigMode) {}

void CMap::cellChanged(int, int, int, int, DigMode) {}

bool CMap::mayGenerate() const { return true; }

// Rows share storage modulo height: with height 1000, row 1234 uses the slot of row 234. Each
// caller turns negative rows away first.
int CMap::ringRow(int y) const { return y % height; }

// Reads past either side take the edge column, while writes past them are dropped by inColumns.
int CMap::clampColumn(int x) const { return std::clamp(x, 0, width - 1); }

uint8_t CMap::getBlock(int x, int y) const {
  if (y < 0) return kBlockAir;
  return cells_[ringRow(y)][clampColumn(x)];
}

uint8_t CMap::getDamage(int x, int y) const {
  if (y < 0) return 0;
  return damage_[ringRow(y)][clampColumn(x)];
}

uint8_t CMap::getLight(int x, int y) const {
  if (y < 0) return kMaxLight;
  return light_[ringRow(y)][clampColumn(x)];
}

void CMap::setBlock(int x, int y, uint8_t id) {
  if (y < 0 || !inColumns(x)) return;
  uint8_t& cell = cells_[ringRow(y)][x];
  // Bedrock is never overwritten, whatever id is written.
  if (cell != bedrockId) cell = id;
}

void CMap::setDamage(int x, int y, uint8_t value) {
  if (y < 0 || !inColumns(x)) return;
  damage_[ringRow(y)][x] = value;
}

void CMap::setLight(int x, int y, uint8_t value) {
  if (y < 0 || !inColumns(x)) return;
  light_[ringRow(y)][x] = value;
}

uint8_t CMap::blockAtPixel(double px, double py) const {
  return getBlock(pixelToCell(px), pixelToCell(py));
}

// Rounds down, so -0.5 gives cell -1 rather than 0. NaN gives a far negative row, which reads as
// air. The clamp keeps the cast within int range.
int CMap::pixelToCell(double p) {
  // Far enough outside the world for every rule, yet callers may still add a few cells.
  constexpr double kFar = 1 << 30;
  if (std::isnan(p)) return static_cast<int>(-kFar);
  return static_cast<int>(std::clamp(std::floor(p / kCellSize), -kFar, kFar));
}

PixelPoint CMap::cellCentre(int x, int y) {
  return PixelPoint{kCellSize * static_cast<double>(x) + kCellSize / 2,
                    kCellSize * static_cast<double>(y) + kCellSize / 2};
}

// Only the local miner moves scrollLine, keeping it 448 pixels above that miner. Generation runs
// only when the deepest row grows, one batch per layer per call. From newWorld, reaching row 450
// gives baseTo 600 < 650 and featuresTo 500 < 550, so both layers get a batch.
void CMap::advanceDepth(double py, bool isLocal) {
  if (std::isnan(py)) return;
  if (py > deepestY) deepestY = py;
  if (isLocal && scrollLine < py - 448) scrollLine = py - 448;
  const int row = std::min(pixelToCell(py), endRow - 1);
  if (deepestRow >= row) return;
  deepestRow = row;
  if (!mayGenerate()) return;
  if (baseTo < deepestRow + 200) {
    fillBase(baseTo, kBatchRows);
    baseTo += kBatchRows;
  }
  if (featuresTo < deepestRow + 100) {
    placeFeatures(featuresTo, kBatchRows);
    featuresTo += kBatchRows;
  }
}

// A band whose first row lies past height takes the flag slot of the band it wraps onto, just as
// rows wrap.
int CMap::bandFlagIndex(int band) const {
  const long long firstRow = static_cast<long long>(band) * kRowBand;
  if (firstRow >= height) return static_cast<int>((firstRow % height) / kRowBand);
  return band;
}

bool CMap::bandLoaded(int band) const {
  // Bands above the top always count as received.
  if (band < 0) return true;
  return bandFlags_[bandFlagIndex(band)] != 0;
}

// The ids fill the rectangle row by row. Only whole-width rectangles reset damage and light and
// touch the band flags.
void CMap::applyRect(int x0, int y0, int w, int h, const uint8_t* ids, size_t idCount) {
  if (w <= 0 || h <= 0 || ids == nullptr) return;
  const bool wholeRows = w == width;
  size_t next = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (next >= idCount) return;  // a short list never marks its band as received
      if (wholeRows) {
        setDamage(x, y, 0);
        setLight(x, y, daylightOf(y));
      }
      setBlock(x, y, ids[next++]);
    }
  }
  if (!wholeRows) return;
  // The flag slot of the band 500 rows further down still speaks for the rows 1000 above
  // it, which the miners are leaving behind: clear it so that band is fetched afresh.
  const int loaded = y0 / kRowBand;
  if (loaded >= 0) bandFlags_[bandFlagIndex(loaded)] = 1;
  const long long evicted = (static_cast<long long>(y0) + 500) / kRowBand;
  if (evicted >= 0 && evicted <= 0x7fffffff) {
    bandFlags_[bandFlagIndex(static_cast<int>(evicted))] = 0;
  }
}

// Rows 0 to 9 fade from 20 to 2; row 3, for example, gets 14. Deeper rows and rows above the top
// get 0.
uint8_t CMap::daylightOf(int y) {
  return (y >= 0 && y < 10) ? static_cast<uint8_t>(20 - 2 * y) : 0;
}

// Blocks are left as they are; only the damage and light of the row are reset.
void CMap::resetRowLayers(int y) {
  for (int x = 0; x < width; ++x) {
    setDamage(x, y, 0);
    setLight(x, y, daylightOf(y));
  }
}
