// The world's side of the players' messages: bands of rows on request, and digs, blasts and
// footholds applied to the server's own map before they are passed on.
#include <algorithm>

#include "server/server.hpp"
#include "world/blast.hpp"
#include "world/miner_rules.hpp"

void Server::handleMapRequest(PlayerSlot& s, Bytes bytes) {
  MapRequest m;
  if (!decode(bytes, m)) return;
  // A band is large beside its request: answers beyond what a client needs are dropped.
  if (!s.mapRequests.take(clock_.millis())) {
    ++s.droppedMaps;
    return;
  }
  sendBand(s.endpoint, m.band);
}

void Server::sendBand(const NetAddress& to, int band) {
  // The band is never clamped: rows past the ring read through it, while the message still
  // names the unreduced first row.
  const int firstRow = band * ROW_BAND;
  Writer w(out_);
  w.u8(static_cast<uint8_t>(MessageKind::MapRows));
  w.i16(0);
  w.i16(firstRow);
  w.u8(static_cast<uint8_t>(map_->width));
  w.u8(ROW_BAND);
  for (int y = firstRow; y < firstRow + ROW_BAND; ++y)
    for (int x = 0; x < map_->width; ++x) w.u8(map_->getBlock(x, y));
  sendTo(to, out_);
}

void Server::refuseClaim(PlayerSlot& s, ServerText what, int row, int rows) {
  refuseClaim(s, what);
  // The claimant's world already shows what it claimed: the server's copy of those rows, sent
  // again, takes it back, with any client that applies the bands it is sent.
  const int32_t now = clock_.millis();
  const int first = std::max(0, row) / ROW_BAND, last = (row + rows - 1) / ROW_BAND;
  if (row + rows <= 0 || last > 255) return;  // the sky, or past any band a client asks for
  for (int band = first; band <= last; ++band) {
    if (!s.resyncs.take(now)) return;
    ++s.resentBands;
    sendBand(s.endpoint, band);
  }
}

void Server::creditBreak(PlayerSlot& s, uint8_t brokenId) {
  const BlockType& type = map_->blockType(brokenId);
  const int32_t now = clock_.millis();
  for (PlayerSlot& o : slots_)
    if (o.occupied()) o.credit.credit(type, o.index == s.index, now);
}

void Server::handleBlockBroken(PlayerSlot& s, Bytes bytes) {
  // Until the client answers the new game's Heartbeat its events come from the ended game's
  // world; applied and credited here they would change the new one.
  if (!s.followsGame) return;
  BlockBroken m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  if (!s.track.reachedCell(m.column, m.row, MinerTrack::kDigReach, clock_.millis())) {
    refuseClaim(s, ServerText::ClaimDig, m.row, 1);
    return;
  }
  if (map_->dig(m.column, m.row, kForcedBreakPower, kForcedBreakAmount) != 2) return;
  m.hasRemovedId = true;
  m.removedId = map_->lastBrokenId;
  creditBreak(s, m.removedId);
  encode(m, out_);
  sendToAll(out_);
}

void Server::handleBombBlast(PlayerSlot& s, Bytes bytes) {
  if (!s.followsGame) return;  // an event of the ended game
  BombBlast m;
  if (bytes.size() < kBombBlastClientSize || !decode(bytes.first(kBombBlastClientSize), m) || m.slot != s.index) return;
  const int32_t now = clock_.millis();
  // A bomb goes off where its miner stands, one a cooldown at most, and only one it has found.
  if (!s.track.reachedCell(m.column, m.row, MinerTrack::kBlastReach, now) || !s.credit.mayBlast(now)) {
    refuseClaim(s, ServerText::ClaimBlast, m.row - kBlastRadius, 2 * kBlastRadius + 1);
    return;
  }
  s.credit.blasted(now);
  // The same disc the bomber's client digs, as strong as the pickaxe it can have.
  const int tier = std::clamp<int>(m.pickTier, 0, s.credit.pickTier());
  m.pickTier = static_cast<uint8_t>(tier);
  m.digAmount = static_cast<int16_t>(std::clamp<int>(m.digAmount, 0, kPickDigAmount[static_cast<size_t>(tier)]));
  const bool frenzy = s.frenzy > 0 && s.credit.frenzyPossible(now);
  m.fromServer = true;
  m.removedIds.clear();
  digBlastDisc(*map_, m.column, m.row, blastPower(tier, frenzy), m.digAmount,
               [&](PixelPoint) { m.removedIds.push_back(map_->lastBrokenId); });
  for (uint8_t id : m.removedIds) creditBreak(s, id);
  encode(m, out_);
  sendToAll(out_);
}

void Server::handleDigHit(PlayerSlot& s, Bytes bytes) {
  if (!s.followsGame) return;  // an event of the ended game
  DigHit m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  if (!s.track.reachedCell(m.column, m.row, MinerTrack::kDigReach, clock_.millis())) {
    refuseClaim(s, ServerText::ClaimDig);
    return;
  }
  relayIfOwn(s, bytes, 6);
}

void Server::handleRespawn(PlayerSlot& s, Bytes bytes) {
  if (!s.followsGame) return;  // an event of the ended game
  PlayerRespawn m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  // A miner is set down where it last stood safely, which lies on the way its states came.
  const PixelPoint at{decodePosition(m.x), decodePosition(m.y)};
  const int row = CMap::pixelToCell(at.y);
  if (!s.track.wasNear(at, MinerTrack::kSetDownReach)) {
    refuseClaim(s, ServerText::ClaimSetDown, row + 1, 1);  // the foothold it put under itself
    return;
  }
  s.track.place(at, clock_.millis());
  // Something to stand on, as every client puts on its own copy.
  placeFoothold(*map_, CMap::pixelToCell(at.x), row);
  relayIfOwn(s, bytes, 10);
}
