#include "client/core/title_scene.hpp"

void updateMainMenu() {}
void drawMainMenu() {}
void updateLobby() {}
void drawLobby() {}
