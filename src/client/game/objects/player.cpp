// The miner: reset, the order of its per-frame update, the body drawing and the shared helpers.
#include "client/game/objects/player.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/base/app.hpp"
#include "client/base/assets/images.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player_hud.hpp"
#include "platform/draw.hpp"
#include "platform/input.hpp"
#include "protocol/constants.hpp"
#include "world/miner_rules.hpp"

namespace {
constexpr int kNameBounceFrames = 180;
constexpr int kStartInvulnerable = 180;
constexpr int kFallOutFrames = 60;
constexpr double kOnlineSpawnSpacing = 32.0;

constexpr DifficultyRules kDifficulties[] = {
    {0.7, 0.5, 1.25, 1080},
    {1.0, 1.0, 1.0, 900},
    {1.5, 1.5, 0.9, 900},
    {2.5, 2.0, 0.8, 900},
};
}  // namespace

const DifficultyRules& difficultyRules(const CMap& map) { return kDifficulties[std::clamp(map.difficulty, 0, 3)]; }

PlayerColour playerColour(int slot, int shade) {
  int hi = shade < 0 ? 255 + shade : 255;
  int lo = shade > 0 ? shade : 0;
  switch (slot) {
    case 0: return {lo, hi, hi};
    case 1: return {hi, lo, lo};
    case 2: return {hi, hi, lo};
    case 3: return {lo, hi, lo};
    case 4: return {lo, lo, hi};
    case 5: return {hi, lo, hi};
    case 6: return {hi, (hi + lo) / 2, lo};
    default: return {hi, hi, hi};
  }
}

CPlayer::CPlayer(Game& g, int s) : CChar(g), slot(s), input(&g.input.emptySource) {
  kind = 1;
  touchSize = 4.0;
}

void CPlayer::reset() {
  const CMap& map = game.objectMap();
  const bool online = game.online();
  kind = 1;
  touchSize = 4.0;
  safeX = x = map.spawnPoint.x;
  safeY = y = map.spawnPoint.y;
  // Online every miner used to start on one cell, name tags on top of each other; they stand a
  // cell apart instead, around the same point.
  if (online)
    x += (slot - 4) * kOnlineSpawnSpacing - 16;
  else
    x += (slot - 1.5) * 160;
  vx = vy = 0.0;
  aim = kAimDown;
  pickExp = pickTier = armourExp = armourTier = 0;
  walkSpeed = 4.0;
  defeated = spattered = reachedEnd = remote = joined = false;
  maxDepthRow = -1;
  maxDepthY = 0.0;
  hp = maxHp = tierRow(0).maxHp;
  defense = tierRow(0).defense;
  bombs = 0;
  frenzy = 0;
  frenzyLength = 900;
  fluidFrames = fluidId = fallFrames = hazardCooldown = 0;
  invulnerable = kStartInvulnerable;
  // A miner defeated or leaving mid-swing must not stand on the title with the pickaxe frozen
  // in the air, nor start the next game with a cooldown left over.
  timers.fill(0.0);
  hudBlink = edgeBlink = 0;
  facingLeft = false;
  walkFrame = 0;
  remoteButtons = 0;
  nameBounce = kNameBounceFrames;
  input = &startingInputSource(game, slot, online);
}

const InputSource& startingInputSource(Game& game, int slot, bool online) {
  // A local slot is steered by the input source of its number when that source has a device;
  // without one the slot stays absent, like the slots beyond four. Online the session hands the
  // local miner its source.
  const InputSource& own = game.input.sourceForSlot(slot);
  if (online || slot >= 4 || own.deviceType == kDeviceNone) return game.input.emptySource;
  return own;
}

void CPlayer::setInputSource(const InputSource* source) { input = source ? source : &game.input.emptySource; }

CPlayer::~CPlayer() = default;

bool CPlayer::absent() const { return !remote && !computer_ && input == &game.input.emptySource; }

const MinerControl& CPlayer::control() const {
  if (computer_) return *computer_;
  if (remote) return remoteControl_;
  return seatControl_;
}

void CPlayer::setComputer(std::unique_ptr<MinerControl> computer) { computer_ = std::move(computer); }

bool CPlayer::isOnlineLocal() const { return game.online() && slot == game.localSlot; }

bool CPlayer::isLocal() const { return !game.online() || slot == game.localSlot; }

uint8_t CPlayer::heldButtons() const {
  uint8_t bits = 0;
  if (held(kActionLeft) > 0) bits |= kButtonLeft;
  if (held(kActionRight) > 0) bits |= kButtonRight;
  if (held(kActionUp) > 0) bits |= kButtonUp;
  if (held(kActionDown) > 0) bits |= kButtonDown;
  if (held(kActionJump) > 0) bits |= kButtonJump;
  if (held(kActionDig) > 0) bits |= kButtonDig;
  return bits;
}

void CPlayer::vibrate(int strength, int ms) const { control().vibrate(strength, ms); }

void CPlayer::playAt(const std::string& sound, double volume, double jitter) const {
  playSoundAt(sound, volume, 1.0, x, y, jitter);
}

void CPlayer::update() {
  const GameStage stage = game.host().stage();
  if (stage == GameStage::Records || absent()) return;
  if (computer_) computer_->beginFrame();
  if (!joined) {
    const bool mayJoin = stage == GameStage::Lobby || stage == GameStage::Playing;
    if (!game.online() && mayJoin && control().joinPressed()) join();
    return;
  }
  if (hazardCooldown > 0) hazardCooldown -= 1;
  if (invulnerable > 0) invulnerable -= 1;
  if (nameBounce > 0) nameBounce -= 1;

  if (defeated || reachedEnd) {
    bodyUpdate();
    return;
  }

  if (fallFrames > 0) {
    vy += kGravity;
    x += vx;
    y += vy;
    fallFrames += 1;
    if (fallFrames > kFallOutFrames) setDown(safeX, safeY, true);
    return;
  }

  if (frenzy > 0) frenzy -= 1;
  const double vyBefore = vy;

  CMap& map = game.objectMap();
  // Online, a miner whose band of rows has not arrived hangs where it is.
  if (!game.online() || map.bandLoaded(CMap::pixelToCell(y / CMap::kRowBand))) move();

  landing(vyBefore);

  if (hp > 0) {
    if (onGround || fluidFrames > 0) reachDepth(y);
    if (vyBefore < 15.0) {
      int level = armour().light;
      if (map.difficulty == 3) level = 3 * level / 4;
      // A fast fall dims the lamp, and from 15 px per frame puts it out.
      if (vyBefore > 8.0) level = static_cast<int>(std::floor((7 - (vyBefore - 8)) * level / 7));
      map.spreadLight(CMap::pixelToCell(x), CMap::pixelToCell(y), level);
    }
  }

  for (int t : {kDigCooldown, kBombCooldown, kSwingTimer}) timers[t] = std::max(0.0, timers[t] - 1.0);

  survivalRules();

  // 112 px below the bottom of the view that the scroll line defines.
  if (!onGround && isLocal() && y > map.scrollLine + 600 + 96 + 16) fallOut(40 + safeY / 32 / 40, true);

  endChecks();
}

void CPlayer::move() {
  if (onGround) {
    safeX = x;
    safeY = y;
  }
  vy += kGravity;

  CMap& map = game.objectMap();
  const uint8_t here = map.blockAtPixel(x, y);
  if (!map.blockType(here).isFluid()) {
    if (fluidFrames > 0) splash();
    fluidFrames = 0;
  } else {
    if (fluidFrames == 0) {
      fluidId = here;
      splash();
    }
    vx *= 0.82;
    vy *= 0.82;
    if (buttonDown(kActionJump)) {
      if (vy > -3.0) vy -= 0.6;
      // Rising with the surface just above: leap out.
      if (vy > -5.0 && vy < 0 && !map.blockType(map.blockAtPixel(x, y + vy)).isFluid()) vy = -5.2;
    }
    fluidFrames += 1;
  }

  handleInput();
  slideOverHole();

  double rx, ry;
  collideWithGrid(rx, ry);
  vx = rx;
  vy = ry;
  x += vx;
  y += vy;
  keepInShaft();
}

void CPlayer::keepInShaft() {
  // Below the surface the bedrock columns hold the miner in; above it the sky is open at the
  // sides, and a miner walking out of the shaft could neither dig nor be seen.
  const double hw = width / 2;
  const double right = game.objectMap().width * static_cast<double>(CMap::kCellSize);
  if (x < hw) {
    x = hw;
    if (vx < 0) vx = 0;
    hitLeft = true;
  } else if (x > right - hw) {
    x = right - hw;
    if (vx > 0) vx = 0;
    hitRight = true;
  }
}

bool CPlayer::waitingHidden() const {
  // A local miner that has not joined stands on the lobby as an invitation; over the menus it
  // would cover their items, and during a game it would hang in the sky beside the players.
  return !joined && !game.online() && game.host().stage() != GameStage::Lobby;
}

void CPlayer::drawWorld() {
  if (absent() || spattered || waitingHidden()) return;
  PlayerColour tint = playerColour(slot, -64);
  plat::setBrightness(tint.r, tint.g, tint.b);

  const char* sprite;
  if (!joined) {
    sprite = "hito01_damage";
  } else if (defeated) {
    sprite = "hito01_defeated";
  } else if (onGround) {
    if (std::fabs(vx) >= 0.1) {
      static constexpr char kWalk[][13] = {"hito01_walk0", "hito01_walk1", "hito01_walk2", "hito01_walk3"};
      facingLeft = vx < 0;
      sprite = kWalk[(walkFrame / 4) % 4];
      walkFrame += 1;
    } else {
      sprite = "hito01_usual";
      walkFrame = 0;
    }
  } else {
    sprite = vy >= 0 ? "hito01_fall" : fluidFrames > 0 ? "hito01_upup" : "hito01_jump";
    walkFrame = 0;
  }

  const double sx = x - game.cameraX(), sy = y - game.cameraY();
  plat::drawRotatedPivot(sx, sy, 16, 18, 1.0, 1.0, 0.0, image(sprite), true, facingLeft);
  if (timers[kSwingTimer] > 0) drawPickaxe(sx, sy);
  plat::setBrightness(255, 255, 255);
}

void CPlayer::drawPickaxe(double sx, double sy) const {
  const double f = timers[kSwingTimer] * 120 / timers[kSwingLength];
  double degrees = 0;
  switch (aim) {
    case kAimRight: degrees = 150 - f; break;
    case kAimUp: degrees = facingLeft ? f - 60 : 60 - f; break;
    case kAimLeft: degrees = f - 150; break;
    default: degrees = facingLeft ? f + 120 : 240 - f; break;
  }
  plat::drawRotatedPivot(sx, sy, 16, 40, 1.0, 1.0, degrees * std::numbers::pi / 180, image("pick01"), true, false);
}

void CPlayer::drawOverlay() { drawPlayerHud(*this); }

int checkGameEnd(const Game& game) {
  for (const CPlayer* p : game.players) {
    if (!p) continue;
    if (p->joined && !p->defeated && !p->reachedEnd) return 0;
    if (p->reachedEnd) return 2;
  }
  return 1;
}

int joinedCount(const Game& game) {
  int n = 0;
  for (const CPlayer* p : game.players) {
    if (p && p->joined) n += 1;
  }
  return n;
}
