// What the world shows and sounds as it changes. The game tells its view each one the moment it
// happens, inside the dig that caused it, so the dust's random draws and particles keep their
// place among everything else of the frame.
#pragma once
#include <string>

#include "world/map.hpp"  // DigMode

class CMap;

class GameEvents {
 public:
  virtual ~GameEvents() = default;
  // A burst of dust of a block's colour at a pixel; result as the dig gave it (a splash: −1).
  virtual void dust(const CMap& map, double px, double py, int blockId, int result, DigMode mode) = 0;
  // The sound of a dig at a pixel.
  virtual void digSound(const std::string& name, double volume, double px, double py) = 0;
};
