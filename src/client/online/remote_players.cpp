// The other miners' messages, applied to their miners.
#include "client/online/remote_players.hpp"

#include <algorithm>

#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/chat.hpp"
#include "client/online/remote_ranges.hpp"
#include "client/online/server_link.hpp"
#include "client/online/session_host.hpp"

using remote_range::isSlot;

// Returns null for a slot out of range, for our own slot, and for a slot with no miner.
CPlayer* RemotePlayers::other(int slot) {
  if (!isSlot(slot) || slot == link_.mySlot()) return nullptr;
  return game_.players[static_cast<size_t>(slot)];
}

void RemotePlayers::receive(PlayerState m) {
  // Values are clamped before the slot is checked, so every applied state is already in range.
  remote_range::bringIntoRange(m, game_.map);
  CPlayer* p = other(m.slot);
  if (!p) return;
  // The miner's remote flag is read before applyState. "Left" is written to the chat only when the
  // miner was remote before this message and the message says it has gone.
  const bool wasRemote = p->remote;
  p->applyState(m);
  if (wasRemote && m.presence == kPresenceGone) addChatEntry(chat_, host_.frame(), kChatLeft, p->name);
}

void RemotePlayers::receive(PlayerLook m) {
  remote_range::bringIntoRange(m);
  CPlayer* p = other(m.slot);
  if (!p) return;
  // Tiers are capped at kTierCount-1, so a byte of 255 from the wire gives the top tier.
  p->pickTier = std::min<int>(m.pickTier, kTierCount - 1);
  p->armourTier = std::min<int>(m.armourTier, kTierCount - 1);
  p->pickExp = m.pickExp;
  p->armourExp = m.armourExp;
  if (m.hasName) p->name = m.name;
  // The armour sets the limits; the health itself is the remote player's own business.
  p->maxHp = p->armour().maxHp;
  p->defense = p->armour().defense;
}

// A ping report may name any slot, ours too.
void RemotePlayers::receive(PingReport m) {
  // Unlike the other messages, a ping report uses isSlot rather than other, so our own miner's
  // ping is set as well.
  CPlayer* p = isSlot(m.slot) ? game_.players[m.slot] : nullptr;
  if (!p) return;
  remote_range::bringIntoRange(m);
  p->ping = m.ping;
}

void RemotePlayers::receive(PlayerDamage m) {
  CPlayer* p = other(m.slot);
  if (!p) return;
  remote_range::bringIntoRange(m);
  p->fallOut(decodeDamage(m.damage), false);
}

void RemotePlayers::receive(PlayerRespawn m) {
  CPlayer* p = other(m.slot);
  if (!p) return;
  remote_range::bringIntoRange(m, game_.map);
  p->setDown(decodePosition(m.x), decodePosition(m.y), false);
}

void RemotePlayers::receiveJoinNotice(const NameAnnounce& m, bool named) {
  if (!isSlot(m.slot)) return;
  // The name is set on the miner only when the notice carries it and the slot holds a miner. The
  // "came" line is written to the chat either way.
  if (CPlayer* p = game_.players[m.slot]; p && named) p->name = m.name;
  addChatEntry(chat_, host_.frame(), kChatCame, m.name);
}
