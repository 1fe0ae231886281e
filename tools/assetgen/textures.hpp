// Procedural, seamlessly tiling textures: the block chips and the cave-wall background.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "canvas.hpp"
#include "pixel_art.hpp"
#include "text_source.hpp"

// Periodic value noise: `cells` lattice cells across a tile of `size` pixels, so the
// result repeats every `size` pixels in both axes.
double tiledNoise(double x, double y, int size, int cells, uint64_t seed);
double tiledFbm(double x, double y, int size, int cells, int octaves, uint64_t seed);

// A w × h tile of the rock style `rock` (a [rock] section), repeating without seams.
Canvas renderRock(const Section& rock, int w, int h, uint64_t seed);

// Every [chip] of the source: the 32 × 32 cell picture in the top quarter-tiles and four
// further variants below it, 32 × 160 in all. Item icons come from the pixel-art parts.
std::map<std::string, Canvas> buildChips(const SourceFile& src, const PixelArt& art);
