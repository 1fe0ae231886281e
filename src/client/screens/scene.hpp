// The scene state: which screen the client shows, its frame counters, pausing and traffic.
#pragma once
#include <cstdint>

enum Scene : int32_t {
  MainMenu = 0,
  Lobby = 1,
  Playing = 2,
  Defeat = 3,
  WorldEnd = 4,
  Leaderboard = 5,
  Config = 6,
  OnlineMenu = 7,
  Restart = 8,
};

struct SceneState {
  Scene scene = MainMenu;
  int sceneFrame = 0;
  int frameCount = 0;
  int gameFrames = 0;
  int pauseState = 0;  // 0 running, 1 paused by the Pause action, 2 paused by focus loss
  int prevPauseState = 0;
  int64_t presenceStart = 0;
  bool online = false;
  // The difficulty the player chose for local games, and whether an online game has set the
  // map's difficulty to its server's since: the next local game goes back to the player's own.
  int localDifficulty = 1;
  bool serverDifficultyTaken = false;
  // Traffic of the last second, bytes including 28 bytes of IP and UDP header per datagram.
  int recvBytes = 0, sentBytes = 0;
  int recvPerSecond = 0, sentPerSecond = 0;
  int trafficFrame = 0;
  int lateCount = 0;  // copied from the pacer: drawing is skipped while above 0

  // Every datagram the client sends or receives passes its length through these.
  void countSent(int length) { sentBytes += length + 28; }
  void countReceived(int length) { recvBytes += length + 28; }
};

class Game;
struct MenuMouseState;

// A start press this frame: OK in the menus, a click, or Dig, Bomb or Jump on any source.
bool anyStartPressed(Game& game, const MenuMouseState& menuMouse);
// A game has been played since the world was last made: frames were counted or a miner joined.
bool gamePlayedInWorld(const SceneState& scenes, int joinedMiners);
