// Growth and rescue: depth records, joining a game, revival, the three items, and ore turned
// into pickaxe or armour experience (or healing) and shared with the other miners.
#include <algorithm>
#include <cmath>

#include "client/base/assets/sound.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/dup_anim.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/pop_damage.hpp"

namespace {
// The camera has moved this far from its start: the game is under way and a newcomer is put
// beside the deepest miner.
constexpr double kLateJoinCameraTop = -140.0;

// Each other miner in the game gets the ore as shared credit. Shared credit never calls back here,
// so sharing stops after one step.
void creditOthers(const CPlayer& self, int ore) {
  for (CPlayer* p : self.game.players) {
    if (p && p != &self) p->creditOre(ore, true);
  }
}
}  // namespace

// A defeated miner (hp at or below zero) records no depth. The row is capped at the map's last
// row.
void CPlayer::reachDepth(double py) {
  if (hp <= 0) return;
  CMap& map = game.objectMap();
  maxDepthY = std::max(maxDepthY, py);
  maxDepthRow = std::max(maxDepthRow, std::min(CMap::pixelToCell(py), map.endRow - 1));
  map.advanceDepth(py, isLocal());
}

void CPlayer::join() {
  GameHost& host = game.host();
  const GameStage stage = host.stage();
  if (stage != GameStage::Lobby && stage != GameStage::Playing) return;
  host.joined();

  // This placement runs only when the camera is at or below kLateJoinCameraTop. The newcomer goes
  // to the safe spot of the joined, undefeated miner with the greatest depth row who has not
  // reached the end. On a tie, the earlier one in the list wins.
  if (game.cameraY() >= kLateJoinCameraTop) {
    const CPlayer* deepest = nullptr;
    for (const CPlayer* p : game.players) {
      if (!p || !p->joined || p->defeated || p->reachedEnd) continue;
      if (!deepest || p->maxDepthRow > deepest->maxDepthRow) deepest = p;
    }
    // If no miner qualifies, the call returns here, before joined is set and before hp is reset.
    if (!deepest) return;
    defeated = true;
    revive(deepest->safeX, deepest->safeY);
  }

  playAt("join01", 1.0);
  hp = maxHp;
  joined = true;
  vibrate(400, 500);
}

// A defeated miner is placed at the centre of the cell holding (px, py), with half hp and 180
// frames of invulnerability. A living one heals half its maximum, capped: maxHp 100 and hp 70
// gives 100. Its invulnerability rises to at least 60 frames.
void CPlayer::revive(double px, double py) {
  spawnFollowingAnim(this, "heal01", 10, 1, 4, 0.5, -32.0);
  if (defeated) {
    const PixelPoint c = CMap::cellCentre(CMap::pixelToCell(px), CMap::pixelToCell(py));
    x = safeX = c.x;
    y = safeY = c.y;
    vx = vy = 0.0;
    defeated = spattered = false;
    nameBounce = 180;
    invulnerable = 180;
    hp = maxHp * 0.5;
    // This must come after hp is set above zero, because reachDepth ignores miners with no hp.
    reachDepth(y);
    vibrate(400, 1000);
  } else {
    if (joined) spawnPopup(this, -maxHp * 0.5, kPopDamage);
    hp = std::min(maxHp, hp + maxHp * 0.5);
    invulnerable = std::max(invulnerable, 60);
  }
}

void CPlayer::onItem(int item, double px, double py) {
  switch (item) {
    case kItemRevive:
      // The revive item acts on every player in the game, including the one who picked it up.
      for (CPlayer* p : game.players) {
        if (p) p->revive(px, py);
      }
      playAt("revive01", 1.2);
      break;
    case kItemGunpowder:
      bombs += 1;
      spawnPopup(this, 1, kPopBomb);
      playAt("get01", 1.2);
      break;
    case kItemDiamond:
      frenzy = frenzyLength = difficultyRules(game.objectMap()).frenzyLength;
      spawnPopup(this, 0, kPopDiamond);
      spawnFollowingAnim(this, "getdia01", 7, 1, 4, 0.5);
      playAt("get02", 1.2);
      break;
    default: break;
  }
}

// The ore goes to the pickaxe while the pickaxe tier is below it, then to the armour, and
// otherwise heals. Unjoined or defeated miners get half. Worked example, unshared with pickTier 2
// and ore 5: g is 3, h is 15, plus 2·3·(7 − 2) = 30, giving 45 before the difficulty factor. Only
// the armour and healing branches pass credit on to the others.
void CPlayer::creditOre(int ore, bool shared) {
  if (ore < 1) return;
  const bool alive = joined && !defeated;
  const double d = alive ? 1.0 : 0.5;
  const double e = difficultyRules(game.objectMap()).oreFactor;
  const int g = shared ? 2 : 3;

  if (pickTier < ore) {
    int h = ore * g;
    if (pickTier + 1 < ore) h += 2 * g * (3 * ore / 2 - pickTier);
    gainPickExp(ore, static_cast<int>(std::floor(h * e * d)), shared, alive);
    return;
  }
  if (armourTier < ore) {
    // Unshared, with ore 4 and armourTier 1: l is 16, plus 3·(4 − 1) = 9, giving 25.
    int l = ore * (shared ? 3 : 4);
    if (armourTier + 1 < ore) l += g * (ore - armourTier);
    gainArmourExp(ore, static_cast<int>(std::floor(l * e * d)), shared, alive);
    if (!shared) creditOthers(*this, ore);
    return;
  }
  if (alive) {
    // Ore 5 heals 6 hp. The negative popup value shows it as healing.
    const double h = 1.2 * ore;
    spawnPopup(this, -h, kPopDamage);
    hp = std::min(maxHp, hp + h);
  }
  if (!shared) {
    playAt("heal01", 0.6);
    creditOthers(*this, ore);
  }
}

// A single call raises the tier by at most one; any surplus stays in pickExp.
void CPlayer::gainPickExp(int ore, int exp, bool shared, bool alive) {
  pickExp += exp;
  if (alive) {
    spawnPopup(this, exp, kPopExp);
    if (!shared) playAt("exp01", 0.7);
  }
  const int need = tierRow(pickTier + 1).expToReach;
  if (pickExp < need) return;
  pickExp -= need;
  pickTier += 1;
  if (alive) {
    playAt("powerup01", 1.0);
    vibrate(400, 300);
    spawnFollowingAnim(this, "pickup01", 10, 1, 4, 0.5);
  }
  // A pickaxe that has caught up with the ore passes its surplus on to the armour.
  if (pickTier >= ore) {
    // This armour tier-up plays no effects and keeps the armour surplus.
    armourExp += pickExp;
    const int armourNeed = tierRow(armourTier + 1).expToReach;
    if (armourExp >= armourNeed) {
      armourExp -= armourNeed;
      armourTier += 1;
      applyArmour();
    }
    pickExp = 0;
  }
}

// As with the pickaxe, at most one tier per call. The leftover is discarded only for a living
// miner whose armour has reached the ore.
void CPlayer::gainArmourExp(int ore, int exp, bool shared, bool alive) {
  armourExp += exp;
  if (alive) {
    spawnPopup(this, exp, kPopExp);
    if (!shared) playAt("exp01", 0.7);
  }
  const int need = tierRow(armourTier + 1).expToReach;
  if (armourExp < need) return;
  armourExp -= need;
  armourTier += 1;
  if (alive) {
    playAt("powerup02", 1.0);
    vibrate(400, 300);
    spawnFollowingAnim(this, "effbar01", 5, 3, 3, 0.5);
    if (armourTier >= ore) armourExp = 0;
  }
  applyArmour();
}

// hp rises by twice the gain in maximum, capped at the new maximum: going from 100 to 150 with 80
// hp gives 150. A lower maximum lowers hp.
void CPlayer::applyArmour() {
  const EquipmentTier& tier = armour();
  const double m = tier.maxHp;
  hp = std::min(m, hp + 2 * (m - maxHp));
  maxHp = m;
  defense = tier.defense;
}
