// The frame's and the game flow's calls into a game's world map.
#include "client/game/world/map_view.hpp"

#include "client/base/app.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"

void setupWorldMap(Game& game) { game.map.setupTable(); }
void newWorldMap(Game& game) { game.map.newWorld(); }
void clearWorldMap(Game& game) { game.map.clearWorld(); }
void drawBackground(Game& game) { game.map.drawBackground(); }
void drawMap(Game& game) { game.map.drawMap(game.app.loopFrame); }
void drawLight(Game& game) { game.map.drawLight(); }
bool backgroundCoversScreen(Game& game) { return game.map.backgroundCoversScreen(); }
