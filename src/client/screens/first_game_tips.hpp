// Short tips in a player's first local games, each at the moment it matters: the health drain,
// what ore does, the diamond frenzy, cells too hard for the pickaxe, reviving a partner. One at
// a time, out of the miners' way, until the player turns them off (kept in options.ini).
#pragma once
#include <array>
#include <string>

class COptionsFile;
class Game;
class ClientParts;
struct InputState;

enum class Tip { Drain, Ore, Diamond, HardCell, Revive };
inline constexpr int kTipCount = 5;

// The options.ini key and the key that turns the tips off while one shows.
inline constexpr char kTipsOptionKey[] = "tips";
inline constexpr int kHideTipsKey = 62;  // F4

// Frames a tip stays up, the quiet gap before the next, and how long Dig must be held on a cell
// too hard before that tip comes.
inline constexpr int kTipFrames = 420;
inline constexpr int kTipGapFrames = 60;
inline constexpr int kHardCellFrames = 30;
// The drain tip comes when the controls hint has gone, or earlier once a miner has lost this
// share of its health.
inline constexpr int kDrainTipFrame = 600;
inline constexpr double kDrainTipHealth = 0.85;

struct FirstGameTips {
  // The game's own switch: off while the title plays a game by itself.
  bool allowed = true;
  // The player's choice, read from and written to options.ini.
  bool enabled = true;
  std::array<bool, kTipCount> due{};    // its moment has come in this game
  std::array<bool, kTipCount> shown{};  // shown in this game
  int current = -1;                     // the tip on screen, or −1
  int frames = 0;                       // frames the current tip has shown, or of the gap
  int hardCellFrames = 0;

  void load(const COptionsFile& options);
  void setEnabled(COptionsFile& options, bool on);
  // A new game: every tip may come again.
  void newGame();
  // Marks the tips whose moment has come in this frame of a local game.
  void watch(const Game& game, const InputState& input, int sceneFrame);
  // Advances the one on screen and brings up the next due one.
  void advance();
};

// One frame of a local game, not paused: watches the game, advances the tips and takes the key
// that turns them off.
void updateFirstGameTips(ClientParts& client);
// The tip on screen, on a panel placed where no miner stands.
void drawFirstGameTips(ClientParts& client);
std::string tipText(Tip tip);
