// The miner one person steers: its complete state, and the per-frame update that moves it, digs,
// sets off bombs, applies the survival rules and ends the game. Each concern lives in its own
// source file: player.cpp (reset, update order, drawing), player_move.cpp, player_dig.cpp,
// bombs.cpp, player_damage.cpp, player_items.cpp and player_remote.cpp.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "client/game/objects/char.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/miner_control.hpp"
#include "world/map.hpp"

struct InputSource;
struct InputState;
struct PlayerState;

// Digging directions.
enum Aim : int { kAimRight = 0, kAimUp = 1, kAimLeft = 2, kAimDown = 3 };

// Items a block can hold.
enum Item : int { kItemNone = 0, kItemRevive = 1, kItemGunpowder = 2, kItemDiamond = 3 };

// Digging down: how far off the hole's column a miner may stand and still be slid over it, and
// how many pixels per frame it slides.
inline constexpr double kCornerReach = 10.0;
inline constexpr double kCornerSlideSpeed = 3.0;

// Indices into CPlayer::timers.
enum PlayerTimer : int { kDigCooldown = 0, kBombCooldown = 1, kSwingTimer = 2, kSwingLength = 3 };

struct PlayerColour {
  int r, g, b;
};
// The colour of a slot, darkened by a negative shade or paled by a positive one.
PlayerColour playerColour(int slot, int shade);

class CPlayer : public CChar {
 public:
  CPlayer(Game& game, int slot);
  ~CPlayer() override;

  void reset();
  void update() override;
  void drawWorld() override;
  void drawOverlay() override;
  double takeDamage(double amount, double pushX, double pushY, const std::string& sound) override;
  virtual void onItem(int item, double px, double py);

  // Movement (player_move.cpp).
  void handleInput();
  void slideOverHole();
  void keepInShaft();
  void splash();
  void fallOut(double damage, bool report);
  void setDown(double px, double py, bool report);

  // Digging (player_dig.cpp): one pickaxe hit; the broken block id or 0.
  int dig(double tx, double ty);
  PixelPoint digTarget() const;
  int digPower() const;
  const EquipmentTier& pickaxe() const { return tierRow(pickTier); }
  const EquipmentTier& armour() const { return tierRow(armourTier); }

  // Bombs (bombs.cpp).
  void bombStep();
  void blast();
  void remoteBlast(int cx, int cy);

  // Damage and survival (player_damage.cpp).
  void survivalRules();
  void hazards();
  void landing(double vyBefore);
  void endChecks();
  void bodyUpdate();
  void spawnGore();

  // Items and experience (player_items.cpp).
  void reachDepth(double py);
  void join();
  void revive(double px, double py);
  void creditOre(int ore, bool shared);
  void gainPickExp(int ore, int exp, bool shared, bool alive);
  void gainArmourExp(int ore, int exp, bool shared, bool alive);
  void applyArmour();

  // Online copies (player_remote.cpp).
  void applyState(const PlayerState& state);
  PlayerState buildState() const;

  // Input, all through the control: hold count of an action, and whether a direction or
  // button is down locally or, for a remote copy, in its last state record.
  int held(int action) const { return control().held(action); }
  bool buttonDown(int action) const { return control().down(action); }
  uint8_t heldButtons() const;
  // What steers this miner now: the computer when one has the seat, a remote copy's record,
  // else the seat's devices.
  const MinerControl& control() const;
  // The computer takes the seat (or gives it back with null); it stays through resets.
  void setComputer(std::unique_ptr<MinerControl> computer);
  bool computerSteered() const { return computer_ != nullptr; }

  const InputSource& inputSource() const { return *input; }
  void setInputSource(const InputSource* source);
  // Absent: nobody steers this slot here and no remote player fills it.
  bool absent() const;
  // This machine decides about this miner: every miner of a local game, the own one online.
  bool isLocal() const;
  bool isOnlineLocal() const;
  // A local miner waiting to join is shown only in the lobby.
  bool waitingHidden() const;
  void vibrate(int strength, int ms) const;
  void playAt(const std::string& sound, double volume, double jitter = 0.0) const;

  int slot;
  std::string name;
  int ping = 0;
  bool joined = false;
  int aim = kAimDown;
  int pickExp = 0, pickTier = 0;
  int armourExp = 0, armourTier = 0;
  int bombs = 0;
  int frenzy = 0;
  int frenzyLength = 900;
  int fluidFrames = 0;
  int fluidId = 0;
  int fallFrames = 0;
  int hazardCooldown = 0;
  int maxDepthRow = -1;
  double maxDepthY = 0.0;
  bool reachedEnd = false;
  bool remote = false;
  const InputSource* input;
  std::array<double, 10> timers{};
  // Pulse counters of the HUD's health bars: drawing state, advanced while drawing.
  mutable int hudBlink = 0;
  mutable int edgeBlink = 0;
  bool facingLeft = false;
  int walkFrame = 0;
  int nameBounce = 0;
  uint8_t remoteButtons = 0;
  double safeX = 0.0, safeY = 0.0;

 private:
  void move();
  void drawPickaxe(double sx, double sy) const;

  SeatControl seatControl_{game, input};
  RemoteControl remoteControl_{remoteButtons};
  std::unique_ptr<MinerControl> computer_;
};

// 0 the game goes on, 1 every miner is down, 2 a miner reached the end of the world.
int checkGameEnd(const Game& game);
// The source a slot gets at a game start.
const InputSource& startingInputSource(Game& game, int slot, bool online);
int joinedCount(const Game& game);

// Difficulty factors of a map's difficulty.
struct DifficultyRules {
  double damageFactor;
  double drainPerSecond;
  double oreFactor;
  int frenzyLength;
};
const DifficultyRules& difficultyRules(const CMap& map);
