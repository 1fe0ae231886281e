// A game's world map as the frame and the game flow see it.
#pragma once

class Game;

void setupWorldMap(Game& game);
void newWorldMap(Game& game);
void clearWorldMap(Game& game);
void drawBackground(Game& game);
// The cells, pulsing and shining on the loop's frame.
void drawMap(Game& game);
void drawLight(Game& game);
// Whether the frame's background covered the whole picture, so it needs no clearing.
bool backgroundCoversScreen(Game& game);
