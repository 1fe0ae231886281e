// The client's world map as the frame and the game flow see it.
#pragma once

void setupWorldMap();
void newWorldMap();
void clearWorldMap();
void drawBackground();
void drawMap();
void drawLight();
// Whether the frame's background covered the whole picture, so it needs no clearing.
bool backgroundCoversScreen();
