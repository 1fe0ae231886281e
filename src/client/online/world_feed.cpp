// The server's world messages applied to this client's map and miners, and the band requests.
#include "client/online/world_feed.hpp"

#include <algorithm>
#include <cmath>

#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/objects/player_remote.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/remote_ranges.hpp"
#include "client/online/server_link.hpp"
#include "client/online/session_host.hpp"
#include "world/blast.hpp"

using remote_range::cellField;
using remote_range::isSlot;

namespace {

constexpr int kBandAboveView = 960;  // 30 rows above the top of the view
constexpr int kRowsAboveDeepest = 30;

// The row in the middle of the view: bands far from it are not this client's business.
int viewMiddleRow(const CMapDraw& map) { return CMap::pixelToCell(map.camY + 300.0); }

bool inWorld(int column, int row, const CMap& map) {
  return remote_range::columnInWorld(column, map) && remote_range::rowInWorld(row, map);
}

}  // namespace

void WorldFeed::reset() {
  sync_.reset();
  echoes_.reset();
}

bool WorldFeed::firstDelivery(Bytes bytes) { return echoes_.fresh(bytes, host_.frame()); }

// ---- what the server says ----

void WorldFeed::receive(const MapRows& m) {
  CMapDraw& map = game_.map;
  const size_t cells = static_cast<size_t>(m.columns) * m.rows;
  const int band = m.firstRow / ROW_BAND;
  // A band already here is merged: only cells that differ change, and own digs the server has
  // not confirmed yet stay open. Anything else is a first delivery, written whole.
  const bool refresh = m.firstColumn == 0 && m.columns == map.width && m.rows == ROW_BAND && m.firstRow >= 0 &&
                       m.firstRow % ROW_BAND == 0 && m.ids.size() >= cells && map.bandLoaded(band) &&
                       WorldSync::nearView(band, viewMiddleRow(map));
  if (!refresh) {
    map.applyRect(m.firstColumn, m.firstRow, m.columns, m.rows, m.ids.data(), m.ids.size());
    return;
  }
  std::vector<Cell> again;
  sync_.merge(map, m.firstRow, std::span<const uint8_t>(m.ids.data(), cells), &again);
  for (const Cell& c : again) sendBlockBroken(link_.mySlot(), c.column, c.row);
}

void WorldFeed::receive(const BlockBroken& m) {
  CPlayer* digger = isSlot(m.slot) ? game_.players[m.slot] : nullptr;
  if (!m.hasRemovedId || !digger || !inWorld(m.column, m.row, game_.map)) return;
  if (m.slot == link_.mySlot()) sync_.confirmed(Cell{m.column, m.row});
  applyConfirmedBreak(*digger, m.column, m.row, m.removedId);
}

void WorldFeed::receive(const BombBlast& m) {
  CPlayer* bomber = isSlot(m.slot) ? game_.players[m.slot] : nullptr;
  if (!m.fromServer || !bomber || !inWorld(m.column, m.row, game_.map)) return;
  const bool mine = m.slot == link_.mySlot();
  if (mine) forEachBlastCell([&](int dx, int dy) { sync_.confirmed(Cell{m.column + dx, m.row + dy}); });
  if (!mine) bomber->remoteBlast(m.column, m.row);
  creditBlastIds(*bomber, m.column, m.row, m.removedIds);
}

// Another miner's hit on a cell: our own hits are already on screen.
void WorldFeed::receive(const DigHit& m) {
  if (!isSlot(m.slot) || m.slot == link_.mySlot()) return;
  CPlayer* digger = game_.players[m.slot];
  if (digger && inWorld(m.column, m.row, game_.map)) replayRemoteHit(*digger, m.column, m.row);
}

// ---- the local miner's breaks ----

void WorldFeed::reportOwnBreak(int slot, int column, int row) {
  sync_.ownBreak(Cell{column, row}, true);
  sendBlockBroken(slot, column, row);
}

// The cells this blast opened stay open until the server's list of them arrives.
void WorldFeed::ownBlast(int column, int row) {
  const CMapDraw& map = game_.map;
  forEachBlastCell([&](int dx, int dy) {
    if (row + dy >= 0 && map.getBlock(column + dx, row + dy) == kBlockAir &&
        remote_range::columnInWorld(column + dx, map))
      sync_.ownBreak(Cell{column + dx, row + dy}, false);
  });
}

void WorldFeed::sendBlockBroken(int slot, int column, int row) {
  encode(BlockBroken{static_cast<uint8_t>(slot), cellField(column), cellField(row)}, out_);
  link_.send(out_);
}

// ---- band requests ----

int WorldFeed::cameraScanStart(double camY) {
  if (!(camY >= kBandAboveView)) return 0;
  // Far below any world the band number would no longer fit; the scan then simply finds nothing.
  return static_cast<int>(std::trunc((std::min(camY, 1e8) - kBandAboveView) / 32.0 / ROW_BAND));
}

int WorldFeed::depthScanStart(int deepestRow) {
  const int band = (deepestRow - kRowsAboveDeepest) / ROW_BAND;
  return band < 0 ? 0 : band;
}

void WorldFeed::requestBands() {
  const CMapDraw& map = game_.map;
  for (int start : {cameraScanStart(map.camY), depthScanStart(map.deepestRow)}) {
    for (int band = start; band < start + kBandsPerScan; ++band) {
      if (map.bandLoaded(band)) continue;
      encode(MapRequest{static_cast<uint8_t>(band)}, out_);
      link_.send(out_);
      break;
    }
  }
}

std::vector<int> WorldFeed::bandsToRefresh() const {
  const CMapDraw& map = game_.map;
  const int middle = viewMiddleRow(map);
  std::vector<int> bands;
  auto add = [&](int row) {
    if (row < 0) return;
    const int band = row / ROW_BAND;
    // A request carries the band in one byte.
    if (band <= 255 && map.bandLoaded(band) && WorldSync::nearView(band, middle)) bands.push_back(band);
  };
  const int top = CMap::pixelToCell(map.camY);
  for (int row = top; row < top + CMapDraw::kViewRows; ++row) add(row);
  for (int slot = 0; slot < MAX_SLOTS; ++slot) {
    const CPlayer* p = game_.players[static_cast<size_t>(slot)];
    if (!p) break;  // no miners in the game
    if (slot != link_.mySlot() && !p->remote) continue;
    // The cells a miner digs lie beside, above and below it.
    const int row = CMap::pixelToCell(p->y);
    for (int r : {row - 1, row, row + 1}) add(r);
  }
  return bands;
}

void WorldFeed::refreshBands() {
  sync_.tick();
  const int band = sync_.nextBand(bandsToRefresh());
  if (band < 0) return;
  encode(MapRequest{static_cast<uint8_t>(band)}, out_);
  link_.send(out_);
}
