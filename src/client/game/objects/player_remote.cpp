// Remote copies: state records in and out, and the server's confirmations of digs and blasts.
#include "client/game/objects/player_remote.hpp"

#include <algorithm>

#include "client/base/assets/sound.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "protocol/constants.hpp"
#include "protocol/messages.hpp"

namespace {
// The ore is credited unshared, so creditOre may pass it on to the other miners.
void creditBlock(CPlayer& p, uint8_t id, double px, double py) {
  const BlockType& type = p.game.objectMap().blockType(id);
  p.creditOre(type.ore, false);
  if (type.item != kItemNone) p.onItem(type.item, px, py);
}
}  // namespace

void CPlayer::applyState(const PlayerState& s) {
  // A departed player is only unmarked; its other fields keep their last values.
  remote = s.presence != kPresenceGone;
  if (!remote) {
    joined = false;
    return;
  }
  joined = s.presence >= kPresenceJoined;
  x = decodePosition(s.x);
  y = decodePosition(s.y);
  vx = decodeVelocity(s.vx);
  vy = decodeVelocity(s.vy);
  maxDepthRow = s.maxDepthRow;
  frenzy = s.frenzy;
  bombs = s.bombs;
  remoteButtons = s.buttons;
  aim = s.aim;

  const bool wasDefeated = defeated;
  hp = decodeHitPoints(s.hp);
  // While invulnerable, a remote copy is held at 1 hp instead of being shown dying.
  if (invulnerable > 0 && hp < 1) hp = 1;
  // The death sound plays only on the change to defeated, and not when hp has fallen to −maxHp or
  // below.
  if (!wasDefeated && hp <= 0 && hp > -maxHp) playAt("player_dead01", 1.5);
  defeated = hp <= 0;
  if (hp > 0) {
    spattered = false;
    // The depth record is taken from the centre of the reported row: 32·row + 16.
    reachDepth(32.0 * maxDepthRow + 16);
  }
}

PlayerState CPlayer::buildState() const {
  PlayerState s;
  s.slot = static_cast<uint8_t>(slot);
  s.presence = joined ? kPresenceJoined : kPresenceConnected;
  s.x = encodePosition(x);
  s.y = encodePosition(y);
  s.vx = encodeVelocity(vx);
  s.vy = encodeVelocity(vy);
  // Values are clamped to the ranges of the record's fields. A defeated miner is sent with hp at
  // most 0.
  s.maxDepthRow = static_cast<int16_t>(std::clamp(maxDepthRow, -32768, 32767));
  s.hp = encodeHitPoints(hp);
  if (defeated && s.hp > 0) s.hp = 0;
  s.frenzy = static_cast<int16_t>(std::clamp(frenzy, -32768, 32767));
  s.bombs = static_cast<uint8_t>(std::clamp(bombs, 0, 255));
  s.buttons = heldButtons();
  s.aim = static_cast<uint8_t>(aim);
  return s;
}

void replayRemoteHit(CPlayer& digger, int column, int row) {
  digger.game.objectMap().dig(column, row, digger.digPower(), digger.pickaxe().digAmount, DigMode::NoBreak);
}

void applyConfirmedBreak(CPlayer& digger, int column, int row, uint8_t removedId) {
  // The local miner's own map has already broken the block; for anyone else the break is forced
  // here.
  if (digger.slot != digger.game.localSlot)
    digger.game.objectMap().dig(column, row, kForcedBreakPower, kForcedBreakAmount);
  const PixelPoint c = CMap::cellCentre(column, row);
  creditBlock(digger, removedId, c.x, c.y);
}

void creditBlastIds(CPlayer& bomber, int column, int row, std::span<const uint8_t> removedIds) {
  const PixelPoint c = CMap::cellCentre(column, row);
  // Every removed block is credited at the blast's centre cell, so items from any of them take
  // effect there.
  for (uint8_t id : removedIds) creditBlock(bomber, id, c.x, c.y);
}
