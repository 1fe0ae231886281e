// The world's side of the players' messages: bands of rows on request, and digs, blasts and
// footholds applied to the server's own map before they are passed on.
#include <cmath>

#include "server/server.hpp"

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
  if (map_->dig(m.column, m.row, 99, 999999) != 2) return;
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
  // The same disc the bomber's client digs: 89 cells, strength falling with the distance.
  const int power = m.pickTier + 3 + (s.frenzy > 0 ? 3 : 0);
  m.fromServer = true;
  m.removedIds.clear();
  map_->explosionMode = 1;
  for (int dx = -5; dx <= 5; ++dx) {
    for (int dy = -5; dy <= 5; ++dy) {
      const int d2 = dx * dx + dy * dy;
      if (d2 > 28) continue;
      const int amount = static_cast<int>(std::floor((11.0 - std::sqrt(static_cast<double>(d2))) * m.digAmount));
      const PixelPoint centre = CMap::cellCentre(m.column + dx, m.row + dy);
      if (map_->digAt(centre.x, centre.y, power, amount) == 2) m.removedIds.push_back(map_->lastBrokenId);
    }
  }
  map_->explosionMode = 0;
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
  // Foothold: a miner set down over anything but solid ground gets a block under its cell,
  // as every client does on its own copy.
  const int cx = CMap::pixelToCell(at.x);
  const int cy = CMap::pixelToCell(at.y);
  const int below = cy + 1;
  if (below >= 0 && cx >= 0 && cx < map_->width && map_->blockType(map_->getBlock(cx, below)).kind != kKindSolid)
    map_->setBlock(cx, below, footholdId);
  relayIfOwn(s, bytes, 10);
}
