// The online game: joining, the dispatcher of the server's messages and the per-frame sends.
#include "client/online/online_session.hpp"

#include <algorithm>
#include <cmath>

#include "client/core/app.hpp"
#include "client/core/game_view.hpp"
#include "client/core/scene.hpp"
#include "client/input/input.hpp"
#include "client/objects/equipment.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/player.hpp"
#include "client/objects/player_remote.hpp"
#include "client/online/chat.hpp"
#include "client/online/remote_ranges.hpp"
#include "client/online/votes.hpp"
#include "client/world/map_draw.hpp"
#include "world/blast.hpp"

namespace {

constexpr int kBandAboveView = 960;  // 30 rows above the top of the view
constexpr int kRowsAboveDeepest = 30;

bool isSlot(int slot) { return slot >= 0 && slot < MAX_SLOTS; }

int16_t cellField(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The row in the middle of the view: bands far from it are not this client's business.
int viewMiddleRow(const CMapDraw& map) { return CMap::pixelToCell(map.camY + 300.0); }

bool isWorldEvent(MessageKind kind) { return kind == MessageKind::BlockBroken || kind == MessageKind::BombBlast; }

}  // namespace

OnlineSession::OnlineSession(ServerLink::TransportFactory makeTransport, ServerLink::Resolver resolve)
    : link_(*this, std::move(makeTransport), std::move(resolve)) {}

// ---- joining and leaving ----

void OnlineSession::onJoined(int slot, int difficulty, int deepestRow) {
  SceneState& s = scenes();
  CMapDraw& map = worldMap();
  s.online = true;
  if (difficulty < 4) map.difficulty = difficulty;
  setOnlineLink(this, slot);
  resetGameView();
  resetGame(false);  // online: the players reset, an empty world, Playing

  openChatLog();
  if (playersCreated()) player(slot).name = link_.myName();
  writeChatLog(link_.myName() + " としてゲームに参加！");
  map.advanceDepth(remote_range::deepestRowInRange(deepestRow, map) * 32.0 + 16.0, false);

  stateCountdown_ = lookCountdown_ = bandCountdown_ = 0;
  defeatedSent_ = false;
  onGameRestarted();
}

void OnlineSession::onGameRestarted() {
  sync_.reset();
  echoes_.reset();
}

void OnlineSession::onDisconnected() {
  closeChatLog();
  clearVote();
  setOnlineLink(nullptr, -1);
}

void OnlineSession::onSent(int length) { countSentBytes(length); }
void OnlineSession::onReceived(int length) { countReceivedBytes(length); }

// ---- what the server says ----

void OnlineSession::onMessage(Bytes bytes) {
  const auto kind = static_cast<MessageKind>(bytes[0]);
  const int mine = link_.mySlot();
  CMapDraw& map = worldMap();
  // A break or blast delivered twice would be credited twice and, for a blast, dug twice.
  if (isWorldEvent(kind) && !echoes_.fresh(bytes, app().loopFrame)) return;
  // Every value is held to its range here, where it enters; see remote_ranges.hpp.
  switch (kind) {
    case MessageKind::PlayerState: {
      PlayerState m;
      if (!decode(bytes, m)) break;
      remote_range::bringIntoRange(m, map);
      applyPlayerState(m);
      break;
    }
    case MessageKind::PlayerLook: {
      PlayerLook m;
      if (!decode(bytes, m)) break;
      remote_range::bringIntoRange(m);
      applyPlayerLook(m);
      break;
    }
    case MessageKind::Heartbeat: {
      Heartbeat m;
      if (decode(bytes, m)) followGameState(m);
      break;
    }
    case MessageKind::PingReport: {
      PingReport m;
      if (!decode(bytes, m) || !isSlot(m.slot) || !playersCreated()) break;
      remote_range::bringIntoRange(m);
      player(m.slot).ping = m.ping;
      break;
    }
    case MessageKind::JoinNotice: applyJoinNotice(bytes); break;
    case MessageKind::MapRows: {
      MapRows m;
      if (decode(bytes, m)) applyMapRows(m);
      break;
    }
    case MessageKind::BlockBroken: {
      BlockBroken m;
      if (!decode(bytes, m) || !m.hasRemovedId || !isSlot(m.slot) || !playersCreated()) break;
      if (!remote_range::columnInWorld(m.column, map) || !remote_range::rowInWorld(m.row, map)) break;
      if (m.slot == mine) sync_.confirmed(Cell{m.column, m.row});
      applyConfirmedBreak(player(m.slot), m.column, m.row, m.removedId);
      break;
    }
    case MessageKind::BombBlast: {
      BombBlast m;
      if (!decode(bytes, m) || !m.fromServer || !isSlot(m.slot) || !playersCreated()) break;
      if (!remote_range::columnInWorld(m.column, map) || !remote_range::rowInWorld(m.row, map)) break;
      CPlayer& bomber = player(m.slot);
      if (m.slot == mine) forEachBlastCell([&](int dx, int dy) { sync_.confirmed(Cell{m.column + dx, m.row + dy}); });
      if (m.slot != mine) bomber.remoteBlast(m.column, m.row);
      creditBlastIds(bomber, m.column, m.row, m.removedIds);
      break;
    }
    case MessageKind::DigHit: {
      DigHit m;
      if (decode(bytes, m) && isSlot(m.slot) && m.slot != mine && playersCreated() &&
          remote_range::columnInWorld(m.column, map) && remote_range::rowInWorld(m.row, map))
        replayRemoteHit(player(m.slot), m.column, m.row);
      break;
    }
    case MessageKind::PlayerDamage: {
      PlayerDamage m;
      if (!decode(bytes, m) || !isSlot(m.slot) || m.slot == mine || !playersCreated()) break;
      remote_range::bringIntoRange(m);
      player(m.slot).fallOut(decodeDamage(m.damage), false);
      break;
    }
    case MessageKind::PlayerRespawn: {
      PlayerRespawn m;
      if (!decode(bytes, m) || !isSlot(m.slot) || m.slot == mine || !playersCreated()) break;
      remote_range::bringIntoRange(m, map);
      player(m.slot).setDown(decodePosition(m.x), decodePosition(m.y), false);
      break;
    }
    case MessageKind::Chat: {
      Chat m;
      if (decode(bytes, m)) addChatEntry(kChatLine, m.text, m.name);
      break;
    }
    case MessageKind::ServerMessage: {
      ServerMessage m;
      if (decode(bytes, m)) addChatEntry(kChatServer, m.text);
      break;
    }
    case MessageKind::VoteOpen: {
      VoteOpen m;
      if (decode(bytes, m)) applyVoteOpen(m);
      break;
    }
    case MessageKind::VoteTally: {
      VoteTally m;
      if (decode(bytes, m)) applyVoteTally(m);
      break;
    }
    case MessageKind::VoteResult: {
      VoteResult m;
      if (decode(bytes, m)) applyVoteResult(m);
      break;
    }
    case MessageKind::DifficultyChange: {
      DifficultyChange m;
      if (decode(bytes, m) && m.difficulty < 4) map.difficulty = m.difficulty;
      break;
    }
    default: break;  // the echo of our vote answer, relayed defeats and unknown kinds
  }
}

void OnlineSession::applyPlayerState(const PlayerState& m) {
  // Our own miner is ours to move: a state naming its slot is not applied to it.
  if (!isSlot(m.slot) || m.slot == link_.mySlot() || !playersCreated()) return;
  CPlayer& p = player(m.slot);
  const bool wasRemote = p.remote;
  p.applyState(m);
  if (wasRemote && m.presence == kPresenceGone) addChatEntry(kChatLeft, p.name);
}

void OnlineSession::applyPlayerLook(const PlayerLook& m) {
  if (!isSlot(m.slot) || m.slot == link_.mySlot() || !playersCreated()) return;
  CPlayer& p = player(m.slot);
  p.pickTier = std::min<int>(m.pickTier, kTierCount - 1);
  p.armourTier = std::min<int>(m.armourTier, kTierCount - 1);
  p.pickExp = m.pickExp;
  p.armourExp = m.armourExp;
  if (m.hasName) p.name = m.name;
  // The armour sets the limits; the health itself is the remote player's own business.
  p.maxHp = p.armour().maxHp;
  p.defense = p.armour().defense;
}

void OnlineSession::applyJoinNotice(Bytes bytes) {
  NameAnnounce m;
  if (!decode(bytes, m) || !isSlot(m.slot)) return;
  if (bytes[2] != 0 && playersCreated()) player(m.slot).name = m.name;
  addChatEntry(kChatCame, m.name);
}

void OnlineSession::applyMapRows(const MapRows& m) {
  CMapDraw& map = worldMap();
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

void OnlineSession::followGameState(const Heartbeat& h) {
  SceneState& s = scenes();
  Scene wanted;
  switch (h.code) {
    case kHeartbeatPlaying: wanted = Playing; break;
    case kHeartbeatGameOver: wanted = Defeat; break;
    case kHeartbeatGameClear: wanted = WorldEnd; break;
    case kHeartbeatResetPending: wanted = Restart; break;
    default: wanted = s.scene; break;
  }
  // A reset waiting for its frame leads into the game anyway; the next Heartbeat must not skip it.
  if (s.scene == Restart && wanted == Playing) wanted = Restart;
  if (wanted != s.scene) {
    // Out of an ended game the next one starts afresh: a new world and reset miners.
    if ((s.scene == Defeat || s.scene == WorldEnd) && wanted == Playing) wanted = Restart;
    changeScene(wanted);
    // The end screens skip their first second: the server has already waited for it.
    if (wanted == Defeat || wanted == WorldEnd) s.sceneFrame = 59;
  }
  if (h.difficulty < 4) worldMap().difficulty = h.difficulty;
}

// ---- what this client sends ----

void OnlineSession::sendStep() {
  if (!link_.joined() || !playersCreated()) return;
  const int slot = link_.mySlot();
  CPlayer& me = player(slot);
  chooseInputSource();

  if (me.defeated != defeatedSent_) {
    defeatedSent_ = me.defeated;
    encode(SlotEvent{static_cast<uint8_t>(slot)}, me.defeated ? MessageKind::Defeated : MessageKind::DefeatCleared,
           out_);
    send(out_);
  }
  if (stateCountdown_ <= 0) {
    encode(me.buildState(), out_);
    send(out_);
    stateCountdown_ = kStateEvery;
  } else {
    stateCountdown_ -= 1;
  }
  if (lookCountdown_ <= 0) {
    PlayerLook look{static_cast<uint8_t>(slot),
                    static_cast<uint8_t>(std::clamp(me.pickTier, 0, 255)),
                    static_cast<uint8_t>(std::clamp(me.armourTier, 0, 255)),
                    cellField(me.pickExp),
                    cellField(me.armourExp),
                    true,
                    me.name};
    encode(look, out_);
    send(out_);
    lookCountdown_ = kLookEvery;
  } else {
    lookCountdown_ -= 1;
  }
  if (bandCountdown_ > 0) {
    bandCountdown_ -= 1;
  } else {
    requestBands();
    bandCountdown_ = kBandScanEvery;
  }
  refreshBands();
}

void OnlineSession::chooseInputSource() {
  const InputSource* chosen = nullptr;
  for (const InputSource& src : input().sources)
    if (actionCount(src, kActionDig) == 1) chosen = &src;
  if (!chosen) return;
  CPlayer& me = player(link_.mySlot());
  me.setInputSource(chosen);
  if (!me.joined) me.join();
}

int OnlineSession::cameraScanStart(double camY) {
  if (!(camY >= kBandAboveView)) return 0;
  // Far below any world the band number would no longer fit; the scan then simply finds nothing.
  return static_cast<int>(std::trunc((std::min(camY, 1e8) - kBandAboveView) / 32.0 / ROW_BAND));
}

int OnlineSession::depthScanStart(int deepestRow) {
  const int band = (deepestRow - kRowsAboveDeepest) / ROW_BAND;
  return band < 0 ? 0 : band;
}

void OnlineSession::requestBands() {
  const CMapDraw& map = worldMap();
  for (int start : {cameraScanStart(map.camY), depthScanStart(map.deepestRow)}) {
    for (int band = start; band < start + kBandsPerScan; ++band) {
      if (map.bandLoaded(band)) continue;
      encode(MapRequest{static_cast<uint8_t>(band)}, out_);
      send(out_);
      break;
    }
  }
}

std::vector<int> OnlineSession::bandsToRefresh() const {
  const CMapDraw& map = worldMap();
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
  if (playersCreated()) {
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
      const CPlayer& p = player(slot);
      if (slot != link_.mySlot() && !p.remote) continue;
      // The cells a miner digs lie beside, above and below it.
      const int row = CMap::pixelToCell(p.y);
      for (int r : {row - 1, row, row + 1}) add(r);
    }
  }
  return bands;
}

void OnlineSession::refreshBands() {
  sync_.tick();
  const int band = sync_.nextBand(bandsToRefresh());
  if (band < 0) return;
  encode(MapRequest{static_cast<uint8_t>(band)}, out_);
  send(out_);
}

void OnlineSession::sendBlockBroken(int slot, int column, int row) {
  encode(BlockBroken{static_cast<uint8_t>(slot), cellField(column), cellField(row)}, out_);
  send(out_);
}

void OnlineSession::reportBlockBroken(int slot, int column, int row) {
  if (!link_.joined()) return;
  sync_.ownBreak(Cell{column, row}, true);
  sendBlockBroken(slot, column, row);
}

void OnlineSession::reportDigHit(int slot, int column, int row) {
  if (!link_.joined()) return;
  encode(DigHit{static_cast<uint8_t>(slot), cellField(column), cellField(row)}, out_);
  send(out_);
}

void OnlineSession::reportBombBlast(int slot, int column, int row, int pickTier, int digAmount) {
  if (!link_.joined()) return;
  BombBlast m;
  m.slot = static_cast<uint8_t>(slot);
  m.column = cellField(column);
  m.row = cellField(row);
  m.pickTier = static_cast<uint8_t>(std::clamp(pickTier, 0, 255));
  m.digAmount = cellField(digAmount);
  encode(m, out_);
  send(out_);
  // The cells this blast opened stay open until the server's list of them arrives.
  const CMapDraw& map = worldMap();
  forEachBlastCell([&](int dx, int dy) {
    if (row + dy >= 0 && map.getBlock(column + dx, row + dy) == kBlockAir &&
        remote_range::columnInWorld(column + dx, map))
      sync_.ownBreak(Cell{column + dx, row + dy}, false);
  });
}

void OnlineSession::reportFallOut(int slot, double damage) {
  if (!link_.joined()) return;
  encode(PlayerDamage{static_cast<uint8_t>(slot), encodeDamage(damage)}, out_);
  send(out_);
}

void OnlineSession::reportSetDown(int slot, double x, double y) {
  if (!link_.joined()) return;
  encode(PlayerRespawn{static_cast<uint8_t>(slot), encodePosition(x), encodePosition(y)}, out_);
  send(out_);
}

void OnlineSession::sendChat(const std::string& text) {
  if (!link_.joined() || text.empty()) return;
  Chat line;
  line.text = text;
  encode(line, out_);
  send(out_);
}

void OnlineSession::sendVoteAnswer(int answer) {
  if (!link_.joined()) return;
  encode(VoteAnswer{static_cast<uint8_t>(answer)}, out_);
  send(out_);
}
