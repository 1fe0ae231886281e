// The title scenes: the main menu and the lobby with its difficulty choice.
#pragma once

void updateMainMenu();
void drawMainMenu();
void updateLobby();
void drawLobby();
