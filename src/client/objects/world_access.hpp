// The world the objects live in: the map they walk, dig and light, and the camera that frames it.
// The client binds its drawing map at start-up; tests bind a plain map of their own.
#pragma once
#include "world/map.hpp"

CMap& gameMap();
double cameraX();
double cameraY();

// camX and camY point at the camera's top-left corner in world pixels; null means (0, 0).
void bindGameWorld(CMap* map, const double* camX, const double* camY);

// The client's own world: its drawing map with its camera.
void bindClientWorld();
