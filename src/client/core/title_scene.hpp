// The title scenes: the main menu and the lobby with its difficulty choice, both drawn over the
// live world.
#pragma once
#include <string>

#include "client/core/scene_machine.hpp"
#include "world/map.hpp"  // difficultyName

inline constexpr int kMainMenuItems = 5;

struct TitleState {
  int cursor = 0;  // kept when the menu is left and entered again
};

class ClientApp;
struct AppState;
struct InputState;

// One frame of each in a client; the scene they ask for comes back.
Transition stepMainMenu(ClientApp& client);
Transition stepLobby(ClientApp& client);
// The same frame with its transition applied at once.
void updateMainMenu(ClientApp& client);
void updateLobby(ClientApp& client);
void drawMainMenu(ClientApp& client);
void drawLobby(ClientApp& client);

// The invitation to join a game; the English one names the first keyboard layout's dig key.
std::string pressDigToStartText(const AppState& app, const InputState& input);
// The lobby's line: the keys that start the game (the Japanese line names the dig button).
std::string lobbyStartText(const InputState& input);
// "L : English" (in Japanese) or "L : 日本語" (in English): the key that switches the language.
std::string languageSwitchHint();
