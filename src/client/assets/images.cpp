// Loading the PNG files of ./res/chip, ./res/gui and ./res/bg into the image registries.
#include "client/assets/images.hpp"

#include "client/assets/file_list.hpp"
#include "platform/draw.hpp"

namespace {
// The one registry that every loader and lookup in this file fills and reads, shared for the whole
// program.
ImageRegistry registry;

// A chip sheet is 2 × 10 tiles of 16 pixels, so 32 × 160, the size the chip entries of the asset
// table give.
constexpr int kChipTileSize = 16;
constexpr int kChipColumns = 2;
constexpr int kChipRows = 10;

void loadSingles(const std::string& folder, std::map<std::string, int>& table) {
  FileList list;
  list.scan(folder, "*.png", true);
  // Subfolders are scanned too, but entries are keyed by base name only, so the later of two files
  // with the same name replaces the earlier.
  for (std::string path = list.next(); !path.empty(); path = list.next()) {
    int handle = plat::loadImage(path);
    if (handle == -1) continue;
    table[baseName(path)] = handle;
  }
}
}  // namespace

ImageRegistry& imageRegistry() { return registry; }
// Forgets every entry by putting an empty registry in its place.
void resetImageRegistry() { registry = ImageRegistry{}; }

void loadChipImages(const std::string& root) {
  FileList list;
  list.scan(root + "/chip", "*.png", true);
  for (std::string path = list.next(); !path.empty(); path = list.next()) {
    ChipTiles tiles{};
    if (plat::loadDividedImage(path, kChipTileCount, kChipColumns, kChipRows, kChipTileSize, kChipTileSize,
                               tiles.data()) == -1)
      continue;
    registry.chipTiles[baseName(path)] = tiles;
    int cell = plat::deriveFromCorner(tiles[0], 2 * kChipTileSize, 2 * kChipTileSize);
    // A non-positive result is stored as 0, the value the lookups give for a missing picture.
    registry.chipCells[baseName(path)] = cell > 0 ? cell : 0;
  }
}

void loadGuiImages(const std::string& root) { loadSingles(root + "/gui", registry.images); }
void loadBackgrounds(const std::string& root) { loadSingles(root + "/bg", registry.backgrounds); }

void loadImages(const std::string& root) {
  loadChipImages(root);
  loadGuiImages(root);
  loadBackgrounds(root);
  plat::setDrawTarget(plat::kBackBuffer);
}

// operator[] inserts a 0 entry for an unknown name and returns it.
int image(const std::string& name) { return registry.images[name]; }

int chipTile(const std::string& name, int n) {
  if (n < 0 || n >= kChipTileCount) return 0;
  return registry.chipTiles[name][n];
}

int chipCell(const std::string& name) {
  auto it = registry.chipCells.find(name);
  return it == registry.chipCells.end() ? 0 : it->second;
}

int background(const std::string& name) { return registry.backgrounds[name]; }

bool hasChipImage(const std::string& name) {
  auto it = registry.chipTiles.find(name);
  // A sheet that failed to load never gets an entry. A 0 first tile marks a name that only
  // chipTile reached, because it inserted zeros.
  return it != registry.chipTiles.end() && it->second[0] > 0;
}
