// Loading the PNG files of ./res/chip, ./res/gui and ./res/bg into the image registries.
#include "client/base/assets/images.hpp"

#include "client/base/assets/file_list.hpp"
#include "client/base/assets/presentation.hpp"
#include "platform/draw.hpp"

namespace {
// The same sheet layout as the asset table: 2 columns × 10 rows of 16-pixel tiles is 32 × 160, and
// the 32 × 32 cell is taken from the corner at tile 0.
constexpr int kChipTileSize = 16;
constexpr int kChipColumns = 2;
constexpr int kChipRows = 10;

void loadSingles(const std::string& folder, std::map<std::string, int>& table) {
  FileList list;
  list.scan(folder, "*.png", true);
  for (std::string path = list.next(); !path.empty(); path = list.next()) {
    int handle = plat::loadImage(path);
    if (handle == -1) continue;
    table[baseName(path)] = handle;
  }
}

// Looked up again on every call, so loads and lookups go to whichever presentation is current at
// that moment; with none, currentPresentation makes one.
ImageRegistry& imageRegistry() { return currentPresentation().imageRegistry(); }
}  // namespace

void loadChipImages(const std::string& root) {
  // Taken once, so every sheet of this scan goes into the same registry.
  ImageRegistry& registry = imageRegistry();
  FileList list;
  list.scan(root + "/chip", "*.png", true);
  for (std::string path = list.next(); !path.empty(); path = list.next()) {
    ChipTiles tiles{};
    // Loads the sheet as 20 tiles; on -1 the file is skipped and gets neither tiles nor a cell.
    if (plat::loadDividedImage(path, kChipTileCount, kChipColumns, kChipRows, kChipTileSize, kChipTileSize,
                               tiles.data()) == -1)
      continue;
    registry.chipTiles[baseName(path)] = tiles;
    int cell = plat::deriveFromCorner(tiles[0], 2 * kChipTileSize, 2 * kChipTileSize);
    // A non-positive result is stored as 0, which the drawing calls refuse and the Presentation
    // destructor skips.
    registry.chipCells[baseName(path)] = cell > 0 ? cell : 0;
  }
}

void loadGuiImages(const std::string& root) { loadSingles(root + "/gui", imageRegistry().images); }
void loadBackgrounds(const std::string& root) { loadSingles(root + "/bg", imageRegistry().backgrounds); }

void loadImages(const std::string& root) {
  loadChipImages(root);
  loadGuiImages(root);
  loadBackgrounds(root);
  // Set last, so drawing after the loads goes to the back buffer whatever target they left.
  plat::setDrawTarget(plat::kBackBuffer);
}

// operator[] adds a 0 entry for an unknown name, so each lookup of such a name also grows the
// registry.
int image(const std::string& name) { return imageRegistry().images[name]; }

int chipTile(const std::string& name, int n) {
  if (n < 0 || n >= kChipTileCount) return 0;
  // An index outside 0–19 gives 0 without touching the map; an unknown name inserts a zero-filled
  // tile set.
  return imageRegistry().chipTiles[name][n];
}

int chipCell(const std::string& name) {
  const ImageRegistry& registry = imageRegistry();
  auto it = registry.chipCells.find(name);
  return it == registry.chipCells.end() ? 0 : it->second;
}

int background(const std::string& name) { return imageRegistry().backgrounds[name]; }

bool hasChipImage(const std::string& name) {
  const ImageRegistry& registry = imageRegistry();
  auto it = registry.chipTiles.find(name);
  // Also false for an entry whose first tile is 0, such as one that chipTile inserted for an
  // unknown name.
  return it != registry.chipTiles.end() && it->second[0] > 0;
}
