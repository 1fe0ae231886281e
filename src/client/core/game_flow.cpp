#include "client/core/game_flow.hpp"

void updatePlaying() {}
void drawPlaying() {}
void updateEndScreen(int) {}
void drawEndScreen(int) {}
