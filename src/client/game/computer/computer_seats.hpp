// Which seats of a local game the computer steers: adding one to the next free seat, removing
// the last one, and the rules that keep a seat for a person.
#pragma once
#include "client/base/input/menu_mouse.hpp"

class Game;

// The keys of the lobby that add and remove a computer miner (C and V), and the two buttons the
// mouse does it with: a click on them joins nobody.
inline constexpr int kAddComputerKey = 46;
inline constexpr int kRemoveComputerKey = 47;
inline constexpr int kComputerLineY = 300;
inline constexpr ItemBox kRemoveComputerButton{230, kComputerLineY, 30, 18};
inline constexpr ItemBox kAddComputerButton{570, kComputerLineY, 30, 18};
bool overComputerButtons(const MenuMouse& mouse);

// Local games have four seats.
inline constexpr int kLocalSeats = 4;

int computerCount(const Game& game);
// The seat a computer miner would take next, or −1: seats no device steers come first, then the
// device seats from the last, and the last seat a person could use is never taken.
int nextComputerSeat(const Game& game);
// Seats a computer miner (startsGame: it joins from the lobby by itself); false when no seat is
// free.
bool addComputerMiner(Game& game, bool startsGame = false);
// Gives the last seat the computer holds back; false when it holds none.
bool removeComputerMiner(Game& game);
// Gives every seat back.
void removeAllComputerMiners(Game& game);
// A computer miner joined the game that is on.
bool computerJoined(const Game& game);
