// Who is talking to the server: joins and status requests, the slot table, and the handling
// and relaying of every message a joined player sends.
#include <algorithm>
#include <cstring>

#include "common/sjis.hpp"
#include "server/safe_text.hpp"
#include "server/server.hpp"

namespace {

uint8_t slotByte(Bytes b) { return b.size() > 1 ? b[1] : 0xFF; }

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
  if (!s) return;
  s->lastHeard = clock_.millis();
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

  log_.log("参加者が接続してきた  IP:" + from.ipText());
  // While a reset is pending the world on the map is the ended one; the joiner plays in the
  // one the next frame makes, which nobody has descended in yet.
  const int deepestRow = state_ == GameState::ResetPending ? -1 : map_->deepestRow;
  JoinReply reply{.deepestRow = static_cast<int16_t>(deepestRow), .difficulty = static_cast<uint8_t>(difficulty())};
  if (!m.hasVersion || m.version != PROTOCOL_VERSION) {
    reply.result = kJoinVersionRefused;
    encode(reply, out_);
    sendTo(from, out_);
    log_.log("バージョン違いだからキック");
    return;
  }
  // A repeated request (UDP may deliver one twice) is answered with the slot it already
  // holds: a second slot would time out and its removal would send the live player away.
  if (PlayerSlot* held = findSlot(from)) {
    held->lastHeard = clock_.millis();
    reply.result = static_cast<uint8_t>(held->index);
    encode(reply, out_);
    sendTo(from, out_);
    return;
  }
  if (playersInGame_ >= maxPlayers_) {
    reply.result = kJoinNoRoom;
    encode(reply, out_);
    sendTo(from, out_);
    log_.log("満員だからやむなくキック");
    return;
  }
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const PlayerSlot& s) { return !s.occupied(); });
  if (free == slots_.end()) {
    reply.result = kJoinNoRoom;
    encode(reply, out_);
    sendTo(from, out_);
    return;
  }
  PlayerSlot& s = *free;
  s.state = SlotState::Connecting;
  s.present = s.defeated = s.reachedBottom = false;
  s.ping = 0;
  s.frenzy = 0;
  s.named = s.announced = false;
  s.heartbeatAnswered = true;  // nothing to answer before the next Heartbeat
  s.followsGame = true;        // a newcomer starts in the game that is running
  // One that comes while a game is over was sent that world; it must leave it like the others.
  s.sawGameEnd = state_ != GameState::GameOver && state_ != GameState::GameClear;
  s.lastHeard = clock_.millis();
  s.endpoint = from;
  reply.result = static_cast<uint8_t>(s.index);
  encode(reply, out_);
  sendTo(from, out_);
}

void Server::handleInfoRequest(const NetAddress& from) {
  const int32_t now = clock_.millis();
  const uint32_t source = ipKey(from.ip);
  // Answers are rationed per address: the reply is larger than the request, and the source
  // may be forged to aim the replies at someone else.
  if (!infoLimiter_.allow(source, now) || !allInfoLimiter_.allow(0, now)) {
    ++droppedInfo_;
    return;
  }
  const int count = infoLog_.take(source, now);
  if (count > 0) log_.log("サーバー情報を送信  IP:" + from.ipText() + (count > 1 ? " ×" + std::to_string(count) : ""));
  encode(InfoReply{.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers_, 0, MAX_SLOTS)),
                   .deepestRow = static_cast<int16_t>(map_->deepestRow),
                   .difficulty = static_cast<uint8_t>(difficulty()),
                   .playersInGame = static_cast<uint8_t>(playersInGame_)},
         out_);
  sendTo(from, out_);
}

void Server::logFoldedInfoLines() {
  for (const LogLineFolder::FoldedLine& l : infoLog_.sweep(clock_.millis())) {
    NetAddress a;
    a.ip = {uint8_t(l.ip >> 24), uint8_t(l.ip >> 16), uint8_t(l.ip >> 8), uint8_t(l.ip)};
    log_.log("サーバー情報を送信  IP:" + (l.others ? std::string("*") : a.ipText()) + " ×" + std::to_string(l.count));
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
  s.state = SlotState::InGame;
  s.lastHeard = clock_.millis();
  recountPlayers();
  // A client that took a repeated JoinReply for a new grant announces itself again; the others
  // have already seen it come.
  if (s.announced && m.name == s.askedName) return;
  nameSlot(s, m.name);
  s.announced = true;
  log_.log(std::to_string(s.index + 1) + "P : " + s.name + " が入室");
  // Relayed with the name the server gave, at its own length.
  encode(NameAnnounce{static_cast<uint8_t>(s.index), s.name}, out_, MessageKind::JoinNotice);
  sendToAllExcept(out_, s.index);
}

void Server::handleFromSlot(PlayerSlot& s, Bytes bytes) {
  switch (static_cast<MessageKind>(bytes[0])) {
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
    // Hits and falls of the ended game's miner would show in the new game's world.
    case MessageKind::DigHit:
      if (s.followsGame) relayIfOwn(s, bytes, 6);
      break;
    case MessageKind::PlayerDamage:
      if (s.followsGame) relayIfOwn(s, bytes, 6);
      break;
    case MessageKind::PlayerRespawn: handleRespawn(s, bytes); break;
    case MessageKind::Chat: handleChat(s, bytes); break;
    case MessageKind::VoteAnswer: recordVoteAnswer(s, bytes); break;
    case MessageKind::Leave: removeSlot(s.index); break;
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
  if (!s.followsGame) return;  // the miner of the ended game: neither counted nor shown
  // Relayed at the message's own length, whatever trailed it in the datagram.
  std::copy(bytes.begin(), bytes.begin() + kPlayerStateSize, out_.bytes.begin());
  out_.size = kPlayerStateSize;
  sendToAllExcept(out_, s.index);
  applyPlayerState(s, m);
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
  // Only the first reply to each Heartbeat measures and reports; repeats would make every
  // player's client send eight reports for one datagram.
  if (s.heartbeatAnswered) return;
  s.heartbeatAnswered = true;
  s.ping = elapsedMillis(clock_.millis(), lastHeartbeat_);
  encode(PingReport{static_cast<uint8_t>(s.index), static_cast<int16_t>(std::min(s.ping, 32767))}, out_);
  sendToAll(out_);
}

void Server::handleChat(PlayerSlot& s, Bytes bytes) {
  Reader r(bytes);
  r.u8();
  const uint16_t length = r.u16();
  std::string_view text = r.text();
  if (!r.ok() || length != text.size() + 1) return;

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
  log_.log(std::to_string(index + 1) + "P : " + s.name + " が退室");
}
