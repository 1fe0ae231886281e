// The world's side of the players' messages: bands of rows on request, and digs, blasts and
// footholds applied to the server's own map before they are passed on.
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
  // The band is never clamped: rows past the ring read through it, while the message still
  // names the unreduced first row.
  const int firstRow = m.band * ROW_BAND;
  Writer w(out_);
  w.u8(static_cast<uint8_t>(MessageKind::MapRows));
  w.i16(0);
  w.i16(firstRow);
  w.u8(static_cast<uint8_t>(map_->width));
  w.u8(ROW_BAND);
  for (int y = firstRow; y < firstRow + ROW_BAND; ++y)
    for (int x = 0; x < map_->width; ++x) w.u8(map_->getBlock(x, y));
  sendTo(s.endpoint, out_);
}

void Server::handleBlockBroken(PlayerSlot& s, Bytes bytes) {
  // Until the client answers the new game's Heartbeat its events come from the ended game's
  // world; applied and credited here they would change the new one.
  if (!s.followsGame) return;
  BlockBroken m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  if (!s.track.reachedCell(m.column, m.row, MinerTrack::kDigReach, clock_.millis())) {
    refuseClaim(s, ServerText::ClaimDig);
    return;
  }
  if (map_->dig(m.column, m.row, kForcedBreakPower, kForcedBreakAmount) != 2) return;
  m.hasRemovedId = true;
  m.removedId = map_->lastBrokenId;
  encode(m, out_);
  sendToAll(out_);
}

void Server::handleBombBlast(PlayerSlot& s, Bytes bytes) {
  if (!s.followsGame) return;  // an event of the ended game
  BombBlast m;
  if (bytes.size() < kBombBlastClientSize || !decode(bytes.first(kBombBlastClientSize), m) || m.slot != s.index) return;
  // A bomb goes off where its miner stands.
  if (!s.track.reachedCell(m.column, m.row, MinerTrack::kBlastReach, clock_.millis())) {
    refuseClaim(s, ServerText::ClaimBlast);
    return;
  }
  // The same disc the bomber's client digs.
  m.fromServer = true;
  m.removedIds.clear();
  digBlastDisc(*map_, m.column, m.row, blastPower(m.pickTier, s.frenzy > 0), m.digAmount,
               [&](PixelPoint) { m.removedIds.push_back(map_->lastBrokenId); });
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
  // A miner is set down where it last stood safely, which its states passed through.
  const PixelPoint at{decodePosition(m.x), decodePosition(m.y)};
  if (!s.track.wasNear(at, MinerTrack::kSetDownReach)) {
    refuseClaim(s, ServerText::ClaimSetDown);
    return;
  }
  s.track.place(at, clock_.millis());
  // Something to stand on, as every client puts on its own copy.
  placeFoothold(*map_, CMap::pixelToCell(at.x), CMap::pixelToCell(at.y));
  relayIfOwn(s, bytes, 10);
}
