// Who is talking to the server: joins and status requests, the slot table, and the handling
// and relaying of every message a joined player sends.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "common/sjis.hpp"
#include "server/safe_text.hpp"
#include "server/server.hpp"

namespace {

uint8_t slotByte(Bytes b) { return b.size() > 1 ? b[1] : 0xFF; }

// Events a client sends about its world and miner: until it has followed a new game they
// belong to the ended one and are dropped.
bool heldUntilFollowing(MessageKind kind) {
  switch (kind) {
    case MessageKind::BlockBroken:
    case MessageKind::BombBlast:
    case MessageKind::Defeated:
    case MessageKind::DigHit:
    case MessageKind::PlayerDamage:
    case MessageKind::PlayerRespawn: return true;
    default: return false;
  }
}

// Comings and goings fold per address and asked name: one who rejoins again and again is one
// line, while players behind one router each have their own.
uint64_t noticeKey(const PlayerSlot& s) {
  return (uint64_t{ipKey(s.endpoint.ip)} << 32) ^ (std::hash<std::string>{}(s.askedName) & 0xffffffffu);
}

// " ×N" after a line standing for N requests; nothing for one.
std::string foldedCount(int count) { return count > 1 ? " ×" + std::to_string(count) : ""; }

}  // namespace

PlayerSlot* Server::findSlot(const NetAddress& from) {
  for (PlayerSlot& s : slots_)
    if (s.occupied() && s.endpoint == from) return &s;
  return nullptr;
}

void Server::recountPlayers() {
  playersInGame_ =
      static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const PlayerSlot& s) { return s.inGame(); }));
}

void Server::handleDatagram(const NetAddress& from, Bytes bytes) {
  if (bytes.empty()) return;
  if (bytes.size() > kDatagramCapacity) bytes = bytes.first(kDatagramCapacity);
  const auto kind = static_cast<MessageKind>(bytes[0]);
  if (kind == MessageKind::Join) {
    handleJoin(from, bytes);
    return;
  }
  if (bytes[0] < static_cast<uint8_t>(MessageKind::PlayerState) && kind != MessageKind::JoinReply) return;
  PlayerSlot* s = findSlot(from);
  if (!s) s = admit(from, bytes);
  if (!s) return;
  s->lastHeard = clock_.millis();
  s->spoke = true;
  if (kind == MessageKind::JoinReply)
    handleNameAnnounce(*s, bytes);
  else
    handleFromSlot(*s, bytes);
}

void Server::handleJoin(const NetAddress& from, Bytes bytes) {
  JoinRequest m;
  if (!decode(bytes, m)) return;
  if (m.subCode == kJoinSubInfo) {
    handleInfoRequest(from);
    return;
  }
  if (m.subCode != kJoinSubJoin) return;

  // Answers are rationed before anything is logged or sent: a flood, perhaps from forged
  // addresses, is dropped unanswered.
  const int32_t now = clock_.millis();
  const uint32_t source = ipKey(from.ip);
  if (!joinRation_.take(from.ip, from.port, now)) {
    ++droppedJoins_;
    return;
  }

  // While a reset is pending the world on the map is the ended one; the joiner plays in the
  // one the next frame makes, which nobody has descended in yet.
  const int deepestRow = state_ == GameState::ResetPending ? -1 : map_->deepestRow;
  JoinReply reply{.deepestRow = static_cast<int16_t>(deepestRow), .difficulty = static_cast<uint8_t>(difficulty())};
  if (banned(from)) {
    reply.result = kJoinBanned;
    refuseJoin(from, reply, bannedLog_, ServerText::BannedRefused);
    return;
  }
  const int count = joinLog_.take(source, now);
  if (count > 0) log_.log(text(ServerText::JoinArrived, {from.ipText()}) + foldedCount(count));
  if (!m.hasVersion || m.version != PROTOCOL_VERSION) {
    reply.result = kJoinVersionRefused;
    refuseJoin(from, reply, versionLog_, ServerText::VersionRefused);
    return;
  }
  // A repeated request (UDP may deliver one twice) is answered with the slot it already
  // holds or was told: a second slot would time out and its removal would send the live
  // player away. The repeat does not put off a time-out.
  if (PlayerSlot* held = findSlot(from)) {
    reply.result = static_cast<uint8_t>(held->index);
    sendGrant(from, reply, held->token);
    return;
  }
  if (PendingJoin* waiting = pending_.find(from)) {
    reply.result = static_cast<uint8_t>(waiting->slot);
    sendGrant(from, reply, waiting->token);
    return;
  }
  // The request holds no slot: it waits apart until its sender speaks (a forged source never
  // does). Its reply names the slot it will most likely get; on a server full of players only a
  // silent one's slot can be had.
  const bool full = playersInGame_ >= maxPlayers_;
  const int slot = full ? silentSlot() : promiseSlot();
  if (slot < 0) {
    reply.result = kJoinNoRoom;
    if (full) {
      refuseJoin(from, reply, fullLog_, ServerText::NoRoom);
    } else {
      encode(reply, out_);
      sendTo(from, out_);
    }
    return;
  }
  const PendingJoin& join = pending_.add(PendingJoin{from, slot, now, tokens_.issue(from, now)});
  reply.result = static_cast<uint8_t>(slot);
  sendGrant(from, reply, join.token);
}

void Server::sendGrant(const NetAddress& to, JoinReply reply, const JoinToken& token) {
  encode(reply, out_);
  appendToken(token, out_);
  sendTo(to, out_);
}

bool Server::yields(const PlayerSlot& s) const {
  // Only a player in game: a connecting one that answered may be a client that rejoined paused.
  return s.inGame() && elapsedMillis(clock_.millis(), s.lastStateAt) >= kSilentYieldMillis;
}

int Server::promiseSlot() {
  int anyFree = -1;
  for (const PlayerSlot& s : slots_) {
    if (s.occupied()) continue;
    if (!pending_.promised(s.index)) return s.index;
    if (anyFree < 0) anyFree = s.index;
  }
  return anyFree >= 0 ? anyFree : silentSlot();
}

int Server::silentSlot() const {
  const PlayerSlot* silent = nullptr;
  for (const PlayerSlot& s : slots_) {
    if (!yields(s)) continue;
    if (!silent || elapsedMillis(silent->lastStateAt, s.lastStateAt) > 0) silent = &s;
  }
  return silent ? silent->index : -1;
}

PlayerSlot* Server::admit(const NetAddress& from, Bytes bytes) {
  const int32_t now = clock_.millis();
  const auto kind = static_cast<MessageKind>(bytes[0]);
  const uint8_t named = slotByte(bytes);
  PendingJoin* join = pending_.find(from);
  // A NameAnnounce with a good token proves its sender even when the flood pushed its request
  // out of the table: the token could only have been read at that address.
  std::optional<JoinToken> token;
  if (kind == MessageKind::JoinReply) token = nameAnnounceToken(bytes);
  const bool proven = token && (join ? *token == join->token : tokens_.valid(*token, from, now));
  if (!join && !proven) return nullptr;
  const int slot = join ? join->slot : named;
  if (slot >= MAX_SLOTS) return nullptr;
  // What may prove a joiner: its token; in the default mode also what a client that knows
  // nothing of tokens sends first (its name, state or look in its slot's name, or the answer
  // to a heartbeat).
  bool speaks = proven;
  if (!config_.tokenOnly) {
    const bool ownSlot = named == slot;
    speaks |= (kind == MessageKind::JoinReply || kind == MessageKind::PlayerState || kind == MessageKind::PlayerLook) &&
              ownSlot;
    speaks |= kind == MessageKind::Heartbeat;
  }
  if (!speaks) return nullptr;
  const JoinToken given = join ? join->token : *token;
  const int32_t grantedAt = join ? join->grantedAt : now;
  pending_.remove(from);
  PlayerSlot& target = slots_[static_cast<size_t>(slot)];
  const bool full = playersInGame_ >= maxPlayers_ ||
                    std::all_of(slots_.begin(), slots_.end(), [](const PlayerSlot& o) { return o.occupied(); });
  if (target.occupied()) {
    // Its slot went to someone else meanwhile, or is held by a player gone silent who yields
    // only to make room on a full server.
    if (!yields(target) || !full) {
      encode(JoinReply{.result = kJoinNoRoom,
                       .deepestRow = static_cast<int16_t>(map_->deepestRow),
                       .difficulty = static_cast<uint8_t>(difficulty())},
             out_);
      sendTo(from, out_);
      return nullptr;
    }
    removeSlot(target.index);
  }
  PlayerSlot* s = takeSlot(from, slot);
  s->joinedAt = grantedAt;
  s->token = given;
  s->tokenClient = proven;
  return s;
}

void Server::stepPending() {
  const int32_t now = clock_.millis();
  pending_.expire(now, kConnectingTimeoutMs);
  bool encoded = false;
  for (PendingJoin& j : pending_.all()) {
    if (j.heartbeatSent || elapsedMillis(now, j.grantedAt) < kPendingHeartbeatMillis) continue;
    if (!encoded) encode(Heartbeat{heartbeatCode(), static_cast<uint8_t>(difficulty())}, out_);
    encoded = true;
    j.heartbeatSent = true;
    sendTo(j.from, out_);
  }
}

void Server::refuseJoin(const NetAddress& from, const JoinReply& reply, LogLineFolder& folder, ServerText line) {
  encode(reply, out_);
  sendTo(from, out_);
  const int count = folder.take(ipKey(from.ip), clock_.millis());
  if (count > 0) log_.log(text(line) + (count > 1 ? "  IP:" + from.ipText() + foldedCount(count) : ""));
}

PlayerSlot* Server::takeSlot(const NetAddress& from, int index) {
  const int32_t now = clock_.millis();
  PlayerSlot& s = slots_[static_cast<size_t>(index)];
  s.state = SlotState::Connecting;
  s.present = s.defeated = s.reachedBottom = false;
  s.ping = 0;
  s.frenzy = 0;
  s.named = s.announced = false;
  s.heartbeatAnswered = true;  // nothing to answer before the next Heartbeat
  s.followsGame = true;        // a newcomer starts in the game that is running
  // One that comes while a game is over was sent that world; it must leave it like the others.
  s.sawGameEnd = state_ != GameState::GameOver && state_ != GameState::GameClear;
  s.lastHeard = s.joinedAt = s.lastStateAt = now;
  s.spoke = false;
  s.endpoint = from;
  s.token = {};
  s.tokenClient = false;
  s.mapRequests = TokenBucket(kMapBurst, kMapPerSecond, now);
  s.resyncs = TokenBucket(kResyncBurst, kResyncPerSecond, now);
  s.droppedMaps = 0;
  s.track.reset(map_->spawnPoint, now);
  s.credit.reset();
  s.refusedClaims = s.refusedLogged = 0;
  s.chatTimes.fill(now - kChatWindowMs);
  s.chatNext = 0;
  s.muted = false;
  s.mutedLines = 0;
  restoreChatRecord(s);
  return &s;
}

void Server::saveChatRecord(const PlayerSlot& s) {
  const int32_t now = clock_.millis();
  if (chatRecords_.size() >= kChatRecords) {
    // The table is full: records older than a mute are of no use any more.
    std::erase_if(chatRecords_, [&](const auto& r) { return elapsedMillis(now, r.second.savedAt) >= kMuteMillis; });
    if (chatRecords_.size() >= kChatRecords) chatRecords_.erase(chatRecords_.begin());
  }
  // Several players may share the address: the record keeps the latest lines of all of them
  // and a mute that still runs.
  ChatRecord& r = chatRecords_[ipKey(s.endpoint.ip)];
  std::array<int32_t, 10> all{};
  std::copy(r.times.begin(), r.times.end(), all.begin());
  std::copy(s.chatTimes.begin(), s.chatTimes.end(), all.begin() + 5);
  std::sort(all.begin(), all.end(),
            [&](int32_t x, int32_t y) { return elapsedMillis(now, x) > elapsedMillis(now, y); });
  std::copy(all.begin() + 5, all.end(), r.times.begin());  // the five most recent, oldest first
  r.next = 0;
  const bool running = r.muted && elapsedMillis(now, r.mutedAt) < kMuteMillis;
  if (s.muted && (!running || elapsedMillis(r.mutedAt, s.mutedAt) > 0)) {
    r.muted = true;
    r.mutedAt = s.mutedAt;
  } else if (!running) {
    r.muted = false;
  }
  r.savedAt = now;
}

void Server::restoreChatRecord(PlayerSlot& s) {
  auto it = chatRecords_.find(ipKey(s.endpoint.ip));
  if (it == chatRecords_.end()) return;
  const ChatRecord& r = it->second;
  if (elapsedMillis(clock_.millis(), r.savedAt) >= kMuteMillis) return;
  // One who comes back from the same address within a mute's time takes up its chat rate and
  // mute where the last slot left them.
  s.chatTimes = r.times;
  s.chatNext = 0;
  s.muted = r.muted;
  s.mutedAt = r.mutedAt;
}

void Server::handleInfoRequest(const NetAddress& from) {
  masters_.noteInfoRequest(from, [this](const std::string& line) { log_.log(line); });
  const int32_t now = clock_.millis();
  // Answers are rationed: the reply is larger than the request, and the source may be forged
  // to aim the replies at someone else.
  if (!infoRation_.take(from.ip, from.port, now)) {
    ++droppedInfo_;
    return;
  }
  const int count = infoLog_.take(ipKey(from.ip), now);
  if (count > 0) log_.log(text(ServerText::InfoSent, {from.ipText()}) + foldedCount(count));
  encode(InfoReply{.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers_, 0, MAX_SLOTS)),
                   .deepestRow = static_cast<int16_t>(map_->deepestRow),
                   .difficulty = static_cast<uint8_t>(difficulty()),
                   .playersInGame = static_cast<uint8_t>(playersInGame_)},
         out_);
  appendInfoFlags(config_.tokenOnly ? kInfoTokenOnly : 0, out_);
  sendTo(from, out_);
}

void Server::logFoldedLines() {
  const int32_t now = clock_.millis();
  auto addressText = [](const LogLineFolder::FoldedLine& l) {
    if (l.others) return std::string("*");
    NetAddress a;
    a.ip = {uint8_t(l.source >> 24), uint8_t(l.source >> 16), uint8_t(l.source >> 8), uint8_t(l.source)};
    return a.ipText();
  };
  // The refusals' own lines name no address; their folded lines do.
  const std::pair<LogLineFolder*, std::string> folders[] = {
      {&infoLog_, text(ServerText::InfoSent, {""})},
      {&joinLog_, text(ServerText::JoinArrived, {""})},
      {&versionLog_, text(ServerText::VersionRefused) + "  IP:"},
      {&fullLog_, text(ServerText::NoRoom) + "  IP:"},
      {&bannedLog_, text(ServerText::BannedRefused) + "  IP:"},
  };
  for (const auto& [folder, line] : folders)
    for (const LogLineFolder::FoldedLine& l : folder->sweep(now))
      log_.log(line + addressText(l) + foldedCount(l.count));
  // Entries and departures folded per address name the address in place of the player.
  for (auto [folder, id] : {std::pair{&enteredLog_, ServerText::Entered}, std::pair{&leftLog_, ServerText::Left}}) {
    for (LogLineFolder::FoldedLine l : folder->sweep(now)) {
      l.source >>= 32;
      log_.log(text(id, {"*", "IP:" + addressText(l)}) + foldedCount(l.count));
    }
  }
}

std::string Server::uniqueName(int index, const std::string& asked) const {
  const std::string base = withoutControls(asked);
  if (base.empty()) return base;
  auto taken = [&](const std::string& name) {
    for (const PlayerSlot& o : slots_)
      if (o.index != index && o.occupied() && o.named && o.name == name) return true;
    return false;
  };
  if (!taken(base)) return base;
  // At most seven others hold a name, so one of the first eight numbers is free. The base is
  // cut so the number still fits in the longest name a client keeps.
  for (int n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    const std::string name = cutChars(base, kMaxNameChars - suffix.size()) + suffix;
    if (!taken(name)) return name;
  }
}

void Server::nameSlot(PlayerSlot& s, const std::string& asked) {
  // The same name sent again (PlayerLook repeats it) keeps the name given the first time.
  if (s.named && asked == s.askedName) return;
  s.name = uniqueName(s.index, asked);
  s.askedName = asked;
  s.named = true;
}

void Server::enterGame(PlayerSlot& s) {
  if (s.state != SlotState::Connecting) return;
  s.state = SlotState::InGame;
  s.lastHeard = clock_.millis();
  recountPlayers();
}

void Server::handleNameAnnounce(PlayerSlot& s, Bytes bytes) {
  NameAnnounce m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  // Once a player has echoed its token, a name without it comes from someone else.
  const std::optional<JoinToken> token = nameAnnounceToken(bytes);
  if (token && *token == s.token) s.tokenClient = true;
  if (s.tokenClient && token != s.token) return;
  s.state = SlotState::InGame;
  s.lastHeard = clock_.millis();
  recountPlayers();
  // A client that took a repeated JoinReply for a new grant announces itself again; the others
  // have already seen it come.
  if (s.announced && m.name == s.askedName) return;
  nameSlot(s, m.name);
  s.announced = true;
  // One who comes again and again from one address is one line and one notice for a while.
  const int count = enteredLog_.take(noticeKey(s), clock_.millis());
  if (count < 0) return;
  log_.log(text(ServerText::Entered, {std::to_string(s.index + 1), s.name}) + foldedCount(count));
  // Relayed with the name the server gave, at its own length.
  encode(NameAnnounce{static_cast<uint8_t>(s.index), s.name}, out_, MessageKind::JoinNotice);
  sendToAllExcept(out_, s.index);
}

void Server::handleFromSlot(PlayerSlot& s, Bytes bytes) {
  const auto kind = static_cast<MessageKind>(bytes[0]);
  // Until a slot has named itself or shown its miner, it may be a forged source: it is heard
  // (its states and looks bring it in), but nothing it asks for is answered or passed on.
  if (!s.inGame() && kind != MessageKind::PlayerState && kind != MessageKind::PlayerLook &&
      kind != MessageKind::Heartbeat && kind != MessageKind::Leave)
    return;
  if (!s.followsGame && heldUntilFollowing(kind)) ++heldBackEvents_;
  switch (kind) {
    case MessageKind::PlayerState: handlePlayerState(s, bytes); break;
    case MessageKind::PlayerLook: handlePlayerLook(s, bytes); break;
    case MessageKind::Heartbeat: handleHeartbeatReply(s); break;
    case MessageKind::MapRequest: handleMapRequest(s, bytes); break;
    case MessageKind::BlockBroken: handleBlockBroken(s, bytes); break;
    case MessageKind::BombBlast: handleBombBlast(s, bytes); break;
    case MessageKind::Defeated:
      if (bytes.size() >= 2 && slotByte(bytes) == s.index && s.followsGame) {
        markDefeated(s);
        relayIfOwn(s, bytes, 2);
      }
      break;
    case MessageKind::DefeatCleared:
      if (bytes.size() >= 2 && slotByte(bytes) == s.index) {
        s.defeated = false;
        relayIfOwn(s, bytes, 2);
      }
      break;
    case MessageKind::DigHit: handleDigHit(s, bytes); break;
    // Falls of the ended game's miner would show in the new game's world.
    case MessageKind::PlayerDamage:
      if (s.followsGame) relayIfOwn(s, bytes, 6);
      break;
    case MessageKind::PlayerRespawn: handleRespawn(s, bytes); break;
    case MessageKind::Chat: handleChat(s, bytes); break;
    case MessageKind::VoteAnswer: recordVoteAnswer(s, bytes); break;
    case MessageKind::Leave:
      // A player that echoed its token leaves only with it: anyone can forge its address.
      if (!s.tokenClient || leaveToken(bytes) == s.token) removeSlot(s.index);
      break;
    default: break;
  }
}

// Relays the first size bytes to every other occupied slot, when the message is complete and
// names the sender's own slot. A message in another player's name is dropped, so nobody can
// act for someone else.
void Server::relayIfOwn(PlayerSlot& s, Bytes bytes, size_t size) {
  if (bytes.size() < size || slotByte(bytes) != s.index) return;
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), out_.bytes.begin());
  out_.size = size;
  sendToAllExcept(out_, s.index);
}

void Server::handlePlayerState(PlayerSlot& s, Bytes bytes) {
  PlayerState m;
  if (!decode(bytes, m) || bytes.size() < kPlayerStateSize || m.slot != s.index) return;
  enterGame(s);
  s.lastStateAt = clock_.millis();
  if (!s.followsGame) return;  // the miner of the ended game: neither counted nor shown
  // Only a position the server can vouch for is shown to the others or deepens the game.
  const bool accepted = trackState(s, m);
  if (accepted) {
    // Relayed at the message's own length, whatever trailed it in the datagram.
    std::copy(bytes.begin(), bytes.begin() + kPlayerStateSize, out_.bytes.begin());
    out_.size = kPlayerStateSize;
    sendToAllExcept(out_, s.index);
  }
  applyPlayerState(s, m, accepted);
}

bool Server::trackState(PlayerSlot& s, const PlayerState& m) {
  if (m.presence < kPresenceJoined) return true;
  const int32_t now = clock_.millis();
  const PixelPoint at{decodePosition(m.x), decodePosition(m.y)};
  if (s.track.follow(at, *map_, now)) return true;
  // A miner never stands in rock; one that falls out, or has passed the end, falls through it
  // for a while, and its set-down follows.
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || MinerTrack::insideRock(*map_, at)) {
    ++s.refusedPositions;
    return false;
  }
  // Put there by the game: set down somewhere along the way it came (the set-down itself may
  // have been lost), revived beside another miner (a defeated one) or joining late where the
  // others dig (one that has not left the surface), or back at the surface for a fresh start.
  // Anywhere else it cannot have got to so fast.
  bool placed = s.track.wasNear(at, MinerTrack::kSetDownReach) || CMap::pixelToCell(at.y) <= 0;
  if (s.defeated || s.track.deepestRow() <= 0)
    for (const PlayerSlot& o : slots_)
      if (o.index != s.index && o.inGame() && o.track.couldHavePlacedAt(at, now)) placed = true;
  if (placed || s.track.settle(at, now)) {
    if (placed) s.track.place(at, now);
    return true;
  }
  // Not a claim against the player: a late state or a lost set-down looks the same.
  ++s.refusedPositions;
  return false;
}

void Server::refuseClaim(PlayerSlot& s, ServerText what) {
  ++s.refusedClaims;
  const int32_t now = clock_.millis();
  if (s.refusedLogged > 0 && elapsedMillis(now, s.refusedLoggedAt) < kClaimLogMillis) return;
  log(ServerText::ClaimRefused, {std::to_string(s.index + 1), s.name, text(what), std::to_string(s.refusedClaims)});
  s.refusedLogged = s.refusedClaims;
  s.refusedLoggedAt = now;
}

void Server::handlePlayerLook(PlayerSlot& s, Bytes bytes) {
  PlayerLook m;
  if (!decode(bytes, m) || m.slot != s.index) return;
  enterGame(s);
  if (m.hasName) {
    nameSlot(s, m.name);
    m.name = s.name;
  }
  encode(m, out_);
  sendToAllExcept(out_, s.index);
}

void Server::handleHeartbeatReply(PlayerSlot& s) {
  // Replies come in the order the client sent them, after it has followed that Heartbeat.
  if (gameHeartbeatSent_) s.followsGame = true;
  if (endHeartbeatSent_ && state_ != GameState::Playing && state_ != GameState::Waiting) s.sawGameEnd = true;
  if (state_ == GameState::ResetPending) s.sawGameEnd = true;  // it has been sent the reset code
  // Only the first reply to each Heartbeat measures and reports; repeats would make every
  // player's client send eight reports for one datagram.
  if (s.heartbeatAnswered) return;
  s.heartbeatAnswered = true;
  s.ping = elapsedMillis(clock_.millis(), lastHeartbeat_);
  encode(PingReport{static_cast<uint8_t>(s.index), static_cast<int16_t>(std::min(s.ping, 32767))}, out_);
  sendToAll(out_);
}

bool Server::chatAllowed(PlayerSlot& s) {
  const int32_t now = clock_.millis();
  if (s.muted) {
    if (elapsedMillis(now, s.mutedAt) < kMuteMillis) {
      ++s.mutedLines;
      return false;
    }
    s.muted = false;
    log(ServerText::Unmuted, {std::to_string(s.index + 1), s.name, std::to_string(s.mutedLines)});
  }
  // The oldest of the last few lines: when it is recent, the player types faster than anyone can.
  int32_t& oldest = s.chatTimes[static_cast<size_t>(s.chatNext)];
  if (elapsedMillis(now, oldest) < kChatWindowMs) {
    s.muted = true;
    s.mutedAt = now;
    ++s.mutedLines;
    log(ServerText::Muted, {std::to_string(s.index + 1), s.name, std::to_string(kMuteMillis / 1000)});
    encode(ServerMessage{text(ServerText::MutedNotice, {std::to_string(kMuteMillis / 1000)})}, out_);
    sendTo(s.endpoint, out_);
    return false;
  }
  oldest = now;
  s.chatNext = (s.chatNext + 1) % kChatLines;
  return true;
}

void Server::handleChat(PlayerSlot& s, Bytes bytes) {
  Reader r(bytes);
  r.u8();
  const uint16_t length = r.u16();
  std::string_view text = r.text();
  if (!r.ok() || length != text.size() + 1) return;
  if (!chatAllowed(s)) return;

  // The relay appends the name; a text too long for that is cut so the datagram never
  // outgrows the receive buffer.
  const std::string name = utf8ToSjis(s.name);
  text = sjisPrefix(text, kDatagramCapacity - 3 - 1 - (name.size() + 1));
  const std::string textUtf8 = sjisToUtf8(text);
  const char first = text.empty() ? '\0' : text[0];

  if (first != '/') {
    Writer w(out_);
    w.u8(static_cast<uint8_t>(MessageKind::Chat));
    w.u16(static_cast<uint32_t>(text.size() + 1));
    w.text(text);
    w.text(name);
    if (w.ok()) sendToAll(out_);
  }
  log_.log("# " + s.name + " > " + textUtf8);
  if (first == '/' || first == '!') executeCommand(textUtf8.substr(1), s.index);
}

void Server::removeSlot(int index) {
  if (index < 0 || index >= MAX_SLOTS || !slots_[index].occupied()) return;
  PlayerSlot& s = slots_[index];
  encodeLeave(out_);
  sendTo(s.endpoint, out_);
  s.state = SlotState::Free;
  s.present = false;
  recountPlayers();
  endOfGameTest();
  encodePlayerLeft(static_cast<uint8_t>(index), out_);
  sendToAllExcept(out_, index);
  saveChatRecord(s);
  const int count = leftLog_.take(noticeKey(s), clock_.millis());
  if (count > 0) log_.log(text(ServerText::Left, {std::to_string(index + 1), s.name}) + foldedCount(count));
}
