// The frame's and the game flow's calls into the one world map.
#include "client/world/map_view.hpp"

#include "client/core/app.hpp"
#include "client/core/client_app.hpp"
#include "client/world/map_draw.hpp"

void setupWorldMap() { worldMap().setupTable(); }
void newWorldMap() { worldMap().newWorld(); }
void clearWorldMap() { worldMap().clearWorld(); }
void drawBackground() { worldMap().drawBackground(); }
void drawMap() { worldMap().drawMap(clientApp().app().loopFrame); }
void drawLight() { worldMap().drawLight(); }
bool backgroundCoversScreen() { return worldMap().backgroundCoversScreen(); }
