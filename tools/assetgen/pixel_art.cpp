// Turns palette/part/image sections into pictures.
#include "pixel_art.hpp"

#include <algorithm>

namespace {

// Palettes by name, kept outside PixelArt and across calls, so a part can name a palette from any
// file read before it.
std::map<std::string, std::map<char, Colour>> gPalettes;

// Turns a part's rows into a canvas, one character per pixel and width from the first row, failing
// on a row of another width or a character its palette lacks.
Canvas buildPart(const Section& s) {
  auto pal = gPalettes.find(s.get("palette"));
  if (pal == gPalettes.end()) s.fail("unknown palette " + s.get("palette"));
  if (s.raw.empty()) s.fail("part has no rows");
  // Equal rows catch a slipped character at once instead of as a skewed picture.
  size_t w = s.raw.front().size();
  for (size_t y = 0; y < s.raw.size(); ++y)
    if (s.raw[y].size() != w)
      s.fail("row " + std::to_string(y + 1) + " has " + std::to_string(s.raw[y].size()) +
             " pixels, the first has " + std::to_string(w));
  Canvas c(static_cast<int>(w), static_cast<int>(s.raw.size()));
  for (size_t y = 0; y < s.raw.size(); ++y)
    for (size_t x = 0; x < s.raw[y].size(); ++x) {
      auto it = pal->second.find(s.raw[y][x]);
      if (it == pal->second.end())
        s.fail(std::string("row ") + std::to_string(y + 1) + ": character '" + s.raw[y][x] +
               "' is not in the palette");
      c.at(static_cast<int>(x), static_cast<int>(y)) = it->second;
    }
  return c;
}

// Quarter turn: clockwise ("cw") or counter-clockwise ("ccw").
Canvas rotated(const Canvas& c, bool clockwise) {
  // The result swaps width and height. Clockwise, pixel (x, y) goes to (h-1-y, x): in a 3×2
  // picture the top-left pixel ends at the top right of the 2×3 result; counter-clockwise it ends
  // at the bottom left.
  Canvas r(c.height(), c.width());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      if (clockwise)
        r.at(c.height() - 1 - y, x) = c.at(x, y);
      else
        r.at(y, c.width() - 1 - x) = c.at(x, y);
    }
  return r;
}

// Left-right flip: column x goes to column w-1-x.
Canvas mirrored(const Canvas& c) {
  Canvas m(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) m.at(c.width() - 1 - x, y) = c.at(x, y);
  return m;
}

}  // namespace

void readPixelArt(const SourceFile& src, PixelArt& art) {
  for (const auto& s : src.sections) {
    if (s.kind == "palette") {
      // A palette name seen again adds to the existing map, and a repeated character takes the
      // later colour.
      auto& pal = gPalettes[s.name];
      for (const auto& [key, value] : s.keys) {
        if (key.size() != 1) s.fail("palette keys are single characters: '" + key + "'");
        // The word clear maps to a default-constructed Colour.
        pal[key[0]] = value == "clear" ? Colour{} : Colour::fromPacked(parseColour(value, s.name));
      }
    } else if (s.kind == "part") {
      // A part whose name is already used replaces the earlier one.
      art.parts[s.name] = buildPart(s);
    } else if (s.kind == "image") {
      auto size = splitWords(s.get("size"));
      if (size.size() != 2) s.fail("size needs width and height");
      Canvas img(static_cast<int>(parseNumber(size[0], s.name)),
                 static_cast<int>(parseNumber(size[1], s.name)));
      int ox = 0, oy = 0;
      // Keys run in file order so "origin" moves the placements that follow it.
      for (const auto& [key, value] : s.keys) {
        auto w = splitWords(value);
        if (key == "origin") {
          if (w.size() != 2) s.fail("origin needs x and y");
          ox = static_cast<int>(parseNumber(w[0], s.name));
          oy = static_cast<int>(parseNumber(w[1], s.name));
        } else if (key == "place") {
          if (w.size() < 3) s.fail("place needs a part, x and y");
          auto part = art.parts.find(w[0]);
          if (part == art.parts.end()) s.fail("unknown part " + w[0]);
          Canvas piece = part->second;
          // Options after x and y apply left to right, so "mirror cw" mirrors first and then
          // turns.
          for (size_t k = 3; k < w.size(); ++k) {
            if (w[k] == "mirror") piece = mirrored(piece);
            else if (w[k] == "cw" || w[k] == "ccw") piece = rotated(piece, w[k] == "cw");
            else s.fail("unknown placement option " + w[k]);
          }
          // The position is relative to the latest origin, or to 0 0 before any.
          img.paste(piece,
                    ox + static_cast<int>(parseNumber(w[1], s.name)),
                    oy + static_cast<int>(parseNumber(w[2], s.name)));
        }
      }
      // Internal images are building blocks for other images (a whole miner pose placed
      // into the sheet, or turned to lie down) and are not files of their own.
      art.parts[s.name] = img;
      // The part entry is made either way, so later images can place this one; only a zero or
      // absent internal key also puts it in art.images.
      if (s.num("internal", 0) == 0) art.images[s.name] = img;
    }
  }
}
