// The title scenes: the main menu and the lobby with its difficulty choice, both drawn over the
// live world.
#pragma once
#include <string>

#include "client/screens/scene_machine.hpp"
#include "world/map.hpp"  // difficultyName

inline constexpr int kMainMenuItems = 5;

struct TitleState {
  int cursor = 0;  // kept when the menu is left and entered again
  int idleFrames = 0;    // frames on the title without input
  bool attract = false;  // the game behind the title plays itself
};

class ClientParts;
struct AppState;
struct InputState;

// One frame of each in a client; the scene they ask for comes back.
Transition stepMainMenu(ClientParts& client);
Transition stepLobby(ClientParts& client);
// The same frame with its transition applied at once.
void updateMainMenu(ClientParts& client);
void updateLobby(ClientParts& client);
void drawMainMenu(ClientParts& client);
void drawLobby(ClientParts& client);

// The lobby's keys and buttons that seat and unseat computer miners.
void stepComputerSeats(ClientParts& client);
void drawComputerLine(ClientParts& client);
// "C / V: Add / remove computer"
std::string computerHint();

// The invitation to join a game; the English one names the first keyboard layout's dig key.
std::string pressDigToStartText(const AppState& app, const InputState& input);
// The lobby's line: the keys that start the game (the Japanese line names the dig button).
std::string lobbyStartText(const InputState& input);
// "L : English" (in Japanese) or "L : 日本語" (in English): the key that switches the language.
std::string languageSwitchHint();
