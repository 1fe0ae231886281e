// The client's world map as the frame and the game flow see it.
#pragma once

void setupWorldMap();
void newWorldMap();
void clearWorldMap();
void drawBackground();
void drawMap();
void drawLight();
