// The online game: joining, handing the server's messages to their owners and the per-frame
// sends.
#include "client/online/online_session.hpp"

#include <algorithm>

#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/chat.hpp"
#include "client/online/remote_ranges.hpp"
#include "client/online/session_host.hpp"
#include "client/online/votes.hpp"

using remote_range::cellField;

namespace {

// Only these two kinds go through world_.firstDelivery before they are decoded; every other kind
// is decoded without that check.
bool isWorldEvent(MessageKind kind) { return kind == MessageKind::BlockBroken || kind == MessageKind::BombBlast; }

}  // namespace

// link_ is given this session as its listener, and players_ and world_ are given link_. They are
// declared in the order link_, players_, world_, so link_ exists before the two that hold a
// reference to it.
OnlineSession::OnlineSession(Game& game, SessionHost& host, ChatState& chat, VoteView& votes,
                             ServerLink::TransportFactory makeTransport, ServerLink::Resolver resolve)
    : game_(game),
      host_(host),
      chat_(chat),
      votes_(votes),
      link_(*this, std::move(makeTransport), std::move(resolve)),
      players_(game, host, chat, link_),
      world_(game, host, link_) {}

// ---- joining and leaving ----

void OnlineSession::onJoined(int slot, int difficulty, int deepestRow) {
  // The host starts the game first. Only then is the chat log opened, the miner in our slot named
  // and the depth set, so these steps work on the game that has just started.
  CMapDraw& map = game_.map;
  host_.startOnlineGame(*this, slot, difficulty);

  chat_.log.open(chat_.logFolder);
  // A slot with no miner (a null pointer) is left unnamed, but the join line is still written to
  // the chat log.
  if (CPlayer* me = game_.players[static_cast<size_t>(slot)]) me->name = link_.myName();
  chat_.log.write(link_.myName() + " としてゲームに参加！");
  // The deepest row is clamped to [-1, endRow-1] and then taken to the middle of its row: row 10
  // gives 10*32+16 = 336.0, and row -1 gives -16.0.
  map.advanceDepth(remote_range::deepestRowInRange(deepestRow, map) * 32.0 + 16.0, false);

  // With every countdown at 0, the first sendStep sends the state and the look at once and asks
  // for bands. With defeatedSent_ false, a miner that is not defeated sends nothing, and a
  // defeated one sends Defeated.
  stateCountdown_ = lookCountdown_ = bandCountdown_ = 0;
  defeatedSent_ = false;
  onGameRestarted();
}

void OnlineSession::onGameRestarted() { world_.reset(); }

// Closes the chat log, clears the vote panel and tells the host the online game has ended.
void OnlineSession::onDisconnected() {
  chat_.log.close();
  clearVote(votes_);
  host_.endOnlineGame();
}

// Byte counts of the link are only passed on to the host for its tallies.
void OnlineSession::onSent(int length) { host_.countSent(length); }
void OnlineSession::onReceived(int length) { host_.countReceived(length); }

// ---- what the server says ----

namespace {

// Decodes a message of kind M and hands it on; one that does not decode is dropped.
template <class M, class Handle>
void deliver(Bytes bytes, Handle&& handle) {
  // The message is default-built and filled by decode, and the handler runs only when decoding
  // succeeds.
  M m;
  if (decode(bytes, m)) handle(m);
}

}  // namespace

// Each message has one owner, and messages are handed on in the order they arrived.
void OnlineSession::onMessage(Bytes bytes) {
  // The first byte is the message kind, so bytes must hold at least one byte.
  const auto kind = static_cast<MessageKind>(bytes[0]);
  // A world event that firstDelivery turns down is dropped before it is decoded.
  if (isWorldEvent(kind) && !world_.firstDelivery(bytes)) return;
  // The lambdas are generic, so one lambda serves every message type of its owner, and overloading
  // picks the matching receive or follow.
  const auto toPlayers = [this](const auto& m) { players_.receive(m); };
  const auto toWorld = [this](const auto& m) { world_.receive(m); };
  const auto toChat = [this](const auto& m) { receiveChat(chat_, host_.frame(), m); };
  const auto toVotes = [this](const auto& m) { receiveVote(votes_, m); };
  const auto toSession = [this](const auto& m) { follow(m); };
  switch (kind) {
    case MessageKind::PlayerState: return deliver<PlayerState>(bytes, toPlayers);
    case MessageKind::PlayerLook: return deliver<PlayerLook>(bytes, toPlayers);
    case MessageKind::PingReport: return deliver<PingReport>(bytes, toPlayers);
    case MessageKind::PlayerDamage: return deliver<PlayerDamage>(bytes, toPlayers);
    case MessageKind::PlayerRespawn: return deliver<PlayerRespawn>(bytes, toPlayers);
    case MessageKind::JoinNotice:
      // The byte after the slot says whether the notice names the miner.
      return deliver<NameAnnounce>(bytes, [&](const NameAnnounce& m) { players_.receiveJoinNotice(m, bytes[2] != 0); });
    case MessageKind::MapRows: return deliver<MapRows>(bytes, toWorld);
    case MessageKind::BlockBroken: return deliver<BlockBroken>(bytes, toWorld);
    case MessageKind::BombBlast: return deliver<BombBlast>(bytes, toWorld);
    case MessageKind::DigHit: return deliver<DigHit>(bytes, toWorld);
    case MessageKind::Chat: return deliver<Chat>(bytes, toChat);
    case MessageKind::ServerMessage: return deliver<ServerMessage>(bytes, toChat);
    case MessageKind::VoteOpen: return deliver<VoteOpen>(bytes, toVotes);
    case MessageKind::VoteTally: return deliver<VoteTally>(bytes, toVotes);
    case MessageKind::VoteResult: return deliver<VoteResult>(bytes, toVotes);
    case MessageKind::Heartbeat: return deliver<Heartbeat>(bytes, toSession);
    case MessageKind::DifficultyChange: return deliver<DifficultyChange>(bytes, toSession);
    default: return;  // the echo of our vote answer, relayed defeats and unknown kinds
  }
}

// The server's game state: its scene and difficulty.
void OnlineSession::follow(const Heartbeat& h) {
  // The server's scene code is passed on with every heartbeat. Only a difficulty below 4 is
  // applied; a value of 4 or more leaves the map's difficulty as it was.
  host_.followServerScene(h.code);
  if (h.difficulty < 4) game_.map.difficulty = h.difficulty;
}

void OnlineSession::follow(const DifficultyChange& m) {
  // The same rule as for the heartbeat: a difficulty of 4 or more is ignored.
  if (m.difficulty < 4) game_.map.difficulty = m.difficulty;
}

// ---- what this client sends ----

void OnlineSession::sendStep() {
  // Nothing is sent until the link has joined and our slot holds a miner.
  if (!link_.joined()) return;
  const int slot = link_.mySlot();
  CPlayer* mine = game_.players[static_cast<size_t>(slot)];
  if (!mine) return;
  CPlayer& me = *mine;
  // The input source is chosen before any sends, so a dig press can join the miner in the same
  // frame that its state is sent.
  chooseInputSource(me);

  // Defeat is sent only when it changes: Defeated when it turns true, and DefeatCleared when it
  // turns false.
  if (me.defeated != defeatedSent_) {
    defeatedSent_ = me.defeated;
    encode(SlotEvent{static_cast<uint8_t>(slot)}, me.defeated ? MessageKind::Defeated : MessageKind::DefeatCleared,
           out_);
    send(out_);
  }
  // A trace: the frame that sends sets the countdown to 8, the next 8 frames count it down to 0,
  // and the 9th frame after the send sends again.
  if (stateCountdown_ <= 0) {
    encode(me.buildState(), out_);
    send(out_);
    stateCountdown_ = kStateEvery;
  } else {
    stateCountdown_ -= 1;
  }
  if (lookCountdown_ <= 0) {
    // Tiers are clamped to 0..255 so they fit a byte. The true flag and me.name make each look
    // this client sends carry the miner's name.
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
  // This countdown is checked after decrementing rather than before, but it keeps the same cycle:
  // a request and then 10 frames of waiting.
  if (bandCountdown_ > 0) {
    bandCountdown_ -= 1;
  } else {
    world_.requestBands();
    bandCountdown_ = kBandScanEvery;
  }
  // Band refreshes are made every frame, whatever the request countdown says.
  world_.refreshBands();
}

void OnlineSession::chooseInputSource(CPlayer& me) {
  // digPressed returns null when no source was pressed, which leaves the miner's source unchanged.
  // A press sets the source and, the first time, joins the miner.
  const InputSource* chosen = host_.digPressed();
  if (!chosen) return;
  me.setInputSource(chosen);
  if (!me.joined) me.join();
}

// A break is not sent from here; world_ reports it, because world_ tracks its own digs.
void OnlineSession::reportBlockBroken(int slot, int column, int row) {
  if (!link_.joined()) return;
  world_.reportOwnBreak(slot, column, row);
}

void OnlineSession::reportDigHit(int slot, int column, int row) {
  if (!link_.joined()) return;
  // Each send encodes into the shared out_ buffer and sends it straight away, so one buffer serves
  // every message.
  encode(DigHit{static_cast<uint8_t>(slot), cellField(column), cellField(row)}, out_);
  send(out_);
}

// The blast is sent first, and then world_ is told about it through ownBlast.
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
  world_.ownBlast(column, row);
}

void OnlineSession::reportFallOut(int slot, double damage) {
  if (!link_.joined()) return;
  // Damage and positions are sent in the wire's fixed-point units through encodeDamage and
  // encodePosition.
  encode(PlayerDamage{static_cast<uint8_t>(slot), encodeDamage(damage)}, out_);
  send(out_);
}

void OnlineSession::reportSetDown(int slot, double x, double y) {
  if (!link_.joined()) return;
  encode(PlayerRespawn{static_cast<uint8_t>(slot), encodePosition(x), encodePosition(y)}, out_);
  send(out_);
}

void OnlineSession::sendChat(const std::string& text) {
  // Empty chat text is never sent.
  if (!link_.joined() || text.empty()) return;
  Chat line;
  line.text = text;
  encode(line, out_);
  send(out_);
}

void OnlineSession::sendVoteAnswer(int answer) {
  if (!link_.joined()) return;
  // The answer is cast to uint8_t, so only its low byte goes on the wire.
  encode(VoteAnswer{static_cast<uint8_t>(answer)}, out_);
  send(out_);
}
