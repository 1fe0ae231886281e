#include "client/world/map_view.hpp"

void setupWorldMap() {}
void newWorldMap() {}
void clearWorldMap() {}
void drawBackground() {}
void drawMap() {}
void drawLight() {}
