// The title scenes: the main menu and the lobby with its difficulty choice, both drawn over the
// live world.
#pragma once

inline constexpr int kMainMenuItems = 5;

struct TitleState {
  int cursor = 0;  // kept when the menu is left and entered again
};

TitleState& titleState();
void resetTitleState();

// Display name of a difficulty 0–3 ("Easy" … "Expert"); empty for anything else.
const char* difficultyName(int difficulty);

void updateMainMenu();
void drawMainMenu();
void updateLobby();
void drawLobby();
