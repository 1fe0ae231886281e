// The image registries: chip tiles, GUI images (and the sprites cut from them) and
// backgrounds, each addressed by image name. A name no file provides yields 0, which every
// drawing call refuses, so callers draw without checking.
#pragma once
#include <array>
#include <map>
#include <string>

inline constexpr int kChipTileCount = 20;
using ChipTiles = std::array<int, kChipTileCount>;

struct ImageRegistry {
  std::map<std::string, ChipTiles> chipTiles;
  // The whole 32 × 32 cell picture (tiles 0–3 together) of each chip image.
  std::map<std::string, int> chipCells;
  std::map<std::string, int> images;
  std::map<std::string, int> backgrounds;
};

// The three loaders, run once in this order; root is the resource folder ("./res").
void loadChipImages(const std::string& root = "./res");
void loadGuiImages(const std::string& root = "./res");
void loadBackgrounds(const std::string& root = "./res");
// All three, then the back buffer is the draw target again.
void loadImages(const std::string& root = "./res");

int image(const std::string& name);
int chipTile(const std::string& name, int n);
// Tiles 0–3 of a chip image as one 32 × 32 image; 0 for a missing name.
int chipCell(const std::string& name);
int background(const std::string& name);
// Whether the chip registry has tiles for name (the map draws a stand-in square otherwise).
bool hasChipImage(const std::string& name);
