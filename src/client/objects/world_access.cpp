// Binding of the objects to the world map and camera.
#include "client/objects/world_access.hpp"

#include "client/world/map_draw.hpp"
#include "client/world/mine_dust.hpp"

namespace {
CMap* boundMap = nullptr;
const double* boundCamX = nullptr;
const double* boundCamY = nullptr;

// Before start-up binds the real map, the objects see an empty map of their own, so nothing
// ever dereferences a null map.
CMap& fallbackMap() {
  static CMap* map = [] {
    auto* m = new CMap();
    m->setupTable();
    return m;
  }();
  return *map;
}
}  // namespace

CMap& gameMap() { return boundMap ? *boundMap : fallbackMap(); }
double cameraX() { return boundCamX ? *boundCamX : 0.0; }
double cameraY() { return boundCamY ? *boundCamY : 0.0; }

void bindGameWorld(CMap* map, const double* camX, const double* camY) {
  boundMap = map;
  boundCamX = camX;
  boundCamY = camY;
}

void bindClientWorld() {
  CMapDraw& map = worldMap();
  bindGameWorld(&map, &map.camX, &map.camY);
  setDustSpawner([](CMapDraw& m, double px, double py, int blockId, int result, DigMode mode) {
    spawnMineDust(m, px, py, blockId, result, mode);
  });
}
