// Binding of the objects to the world map and camera.
#include "client/objects/world_access.hpp"

#include "client/core/client_app.hpp"
#include "client/core/game.hpp"
#include "client/world/map_draw.hpp"
#include "client/world/mine_dust.hpp"

CMap& gameMap() { return clientApp().game().objectMap(); }
double cameraX() { return clientApp().game().cameraX(); }
double cameraY() { return clientApp().game().cameraY(); }

// Only the pointers are kept, not the values, so each cameraX and cameraY read sees the camera as
// it is now. What they point at must outlive the binding.
void bindGameWorld(CMap* map, const double* camX, const double* camY) {
  Game& game = clientApp().game();
  game.boundMap = map;
  game.boundCamX = camX;
  game.boundCamY = camY;
}

void bindClientWorld() {
  CMapDraw& map = worldMap();
  bindGameWorld(&map, &map.camX, &map.camY);
  // Only the client binding routes mining dust to spawnMineDust. Binding through bindGameWorld
  // alone leaves the spawner as it was.
  setDustSpawner(
      [](CMapDraw& m, double px, double py, int blockId, int result) { spawnMineDust(m, px, py, blockId, result); });
}
