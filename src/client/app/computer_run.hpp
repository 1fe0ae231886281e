// A run that plays one local game of computer miners from the start, without menus, and the
// line that says how it went.
#pragma once
#include <string>

class ClientApp;

// Seats the miners (1–4) and opens the lobby they start from; difficulty −1 keeps the player's.
void startComputerGame(ClientApp& client, int miners, int difficulty);
// The game has ended and its end screen has shown long enough to be seen.
bool computerGameOver(ClientApp& client);
// "game: result=<defeated|world_end|running> deepest_m=<metres> frames=<n>"
std::string computerGameLine(ClientApp& client);
