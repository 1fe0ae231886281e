// Pictures drawn by hand as text: palettes map characters to colours, parts are pixel maps,
// and images place parts (optionally mirrored) at given positions.
#pragma once
#include <map>
#include <string>

#include "canvas.hpp"
#include "text_source.hpp"

struct PixelArt {
  std::map<std::string, Canvas> parts;
  std::map<std::string, Canvas> images;
};

// Adds the palettes, parts and images of one source file; parts may use palettes and parts
// of files read earlier.
void readPixelArt(const SourceFile& src, PixelArt& art);
