// A swarm of simulated players against a running server: they join, send their state at 60 Hz,
// dig their way down, blast, chat, vote, leave and rejoin. Each keeps its own copy of the bands
// it loaded and applies the server's confirmations; at the end every bot fetches its bands again
// and the copies must agree with the server's answers and with each other.
// With --hostile 1, attackers run beside them: a forged joiner flooding band requests, a join
// flood, eight squatters, a chat flood that rejoins from a new port every five lines, digs far
// from the digger, and a cheater who claims fast falls, far digs and blasts after a claimed fall
// speed, forged blast strength, a blast every frame without gunpowder, and a jump to another
// miner before a blast.
//   dolvek_soak --port P [--bots 8] [--seconds 30] [--seed 1] [--server-pid PID] [--hostile 0|1]
// Prints one line of figures and exits 0 when nothing disagreed (and, hostile, when the attacks
// came to nothing).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_transport.hpp"
#include "protocol/join_token.hpp"
#include "protocol/messages.hpp"
#include "world/blast.hpp"

namespace {

using Band = std::vector<uint8_t>;  // 25 × 20 ids, row by row
constexpr int kColumns = kWireWorldWidth;
constexpr int kBands = 5;  // the top hundred rows

struct Totals {
  long sent = 0, received = 0, joins = 0, leaves = 0, digs = 0, confirmed = 0, blasts = 0, chats = 0;
  long resets = 0;
  long floodLinesSeen = 0;  // chat lines of the flooder that reached a bot
};

class Bot {
 public:
  Bot(int id, NetAddress server, uint32_t seed, Totals& totals)
      : id_(id), server_(server), rng_(seed), totals_(totals) {
    transport_.open(0);
  }

  void frame(int frameNo, bool active) {
    receive();
    if (slot_ < 0) {
      if (frameNo % 30 == id_ % 30) sendJoin();
      return;
    }
    PlayerState state;
    state.slot = static_cast<uint8_t>(slot_);
    state.x = encodePosition(32.0 * column() + 16);
    state.y = encodePosition(32.0 * row_ + 16);
    state.hp = encodeHitPoints(100);
    state.maxDepthRow = static_cast<int16_t>(std::max(row_, 0));
    state.aim = static_cast<uint8_t>(frameNo % 4);
    send(state);
    if (frameNo % 181 == 0) {
      PlayerLook look;
      look.slot = static_cast<uint8_t>(slot_);
      look.hasName = true;
      look.name = "bot" + std::to_string(id_);
      send(look);
    }
    if (!active) return;
    std::uniform_int_distribution<int> pick(0, 999);
    int roll = pick(rng_);
    if (roll < 40)
      dig();
    else if (roll < 42)
      blast();
    else if (roll < 44)
      chat(roll == 42 ? "/restart" : "hello from bot " + std::to_string(id_));
    else if (roll < 45)
      rejoin();
    if (hostile_ && roll >= 900) farDig();
  }

  // This bot also digs where its miner is not (refused by the server, never confirmed).
  void beHostile() { hostile_ = true; }
  long confirmedFar() const { return confirmedFar_; }

  // The end: everything this bot holds is asked for again.
  void refetchAll() {
    fresh_.clear();
    finalPhase_ = true;
    for (auto& [band, ids] : bands_) requestBand(band);
  }
  void receiveOnly() { receive(); }

  int mismatches() const {
    int bad = 0;
    for (auto& [band, ids] : bands_) {
      auto it = fresh_.find(band);
      if (it == fresh_.end()) {
        std::fprintf(stderr, "bot %d: band %d was not answered at the end\n", id_, band);
        ++bad;
        continue;
      }
      for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != it->second[i]) {
          std::fprintf(stderr, "bot %d: band %d cell %zu holds %d, the server says %d\n", id_, band, i, ids[i],
                       it->second[i]);
          ++bad;
        }
      }
    }
    return bad;
  }
  const std::map<int, Band>& freshBands() const { return fresh_; }
  bool joined() const { return slot_ >= 0; }

  void leave() {
    if (slot_ < 0) return;
    Packet p;
    encodeLeave(p);
    if (token_) appendToken(*token_, p);
    sendPacket(p);
    slot_ = -1;
    totals_.leaves += 1;
  }

 private:
  template <class M>
  void send(const M& m) {
    Packet p;
    encode(m, p);
    sendPacket(p);
  }
  void sendPacket(const Packet& p) {
    transport_.send(server_, p.view());
    totals_.sent += 1;
  }

  void sendJoin() {
    JoinRequest join;
    send(join);
  }

  void rejoin() {
    leave();
    bands_.clear();
    sendJoin();
  }

  void requestBand(int band) {
    MapRequest m;
    m.band = static_cast<uint8_t>(band);
    send(m);
  }

  // Each bot digs its own column down, a cell at a time, standing on the cell above; near the
  // bottom of what it holds it climbs back to the surface.
  int column() const { return 2 + (id_ * 3) % 21; }
  int cellBelow() const {
    auto it = bands_.find((row_ + 1) / ROW_BAND);
    if (row_ + 1 < 0 || it == bands_.end()) return -1;
    return it->second[static_cast<size_t>(((row_ + 1) % ROW_BAND) * kColumns + column())];
  }

  void dig() {
    if (row_ + 1 >= kBands * ROW_BAND - 6) row_ = -1;
    const int below = cellBelow();
    if (below < 0) return;
    if (below == 0) {
      row_ += 1;
      return;
    }
    BlockBroken m;
    m.slot = static_cast<uint8_t>(slot_);
    m.column = static_cast<int16_t>(column());
    m.row = static_cast<int16_t>(row_ + 1);
    send(m);
    totals_.digs += 1;
  }

  void farDig() {
    BlockBroken m;
    m.slot = static_cast<uint8_t>(slot_);
    m.column = static_cast<int16_t>((column() + 12) % kColumns);
    m.row = static_cast<int16_t>(std::uniform_int_distribution<int>(60, kBands * ROW_BAND - 1)(rng_));
    if (std::abs(m.row - row_) < 20) return;
    farCells_.insert({m.column, m.row});
    send(m);
  }

  void blast() {
    BombBlast m;
    m.slot = static_cast<uint8_t>(slot_);
    m.column = static_cast<int16_t>(column());
    m.row = static_cast<int16_t>(std::max(row_, 0));
    m.pickTier = 3;
    m.digAmount = 40;
    send(m);
    totals_.blasts += 1;
  }

  void chat(const std::string& text) {
    Chat m;
    m.text = text;
    send(m);
    totals_.chats += 1;
  }

  void joinedAs(int slot, std::optional<JoinToken> token) {
    slot_ = slot;
    token_ = token;
    totals_.joins += 1;
    NameAnnounce name;
    name.slot = static_cast<uint8_t>(slot);
    name.name = "bot" + std::to_string(id_);
    Packet p;
    encode(name, p);
    if (token_) appendToken(*token_, p);
    sendPacket(p);
    row_ = -1;
    for (int b = 0; b < kBands; ++b) requestBand(b);
  }

  void applyRows(const MapRows& m) {
    if (m.firstColumn != 0 || m.columns != kColumns || m.rows != ROW_BAND || m.firstRow % ROW_BAND != 0) return;
    int band = m.firstRow / ROW_BAND;
    (finalPhase_ ? fresh_ : bands_)[band] = m.ids;
  }

  void setCell(int column, int row, uint8_t id) {
    auto it = bands_.find(row / ROW_BAND);
    if (row < 0 || column < 0 || column >= kColumns || it == bands_.end()) return;
    it->second[static_cast<size_t>((row % ROW_BAND) * kColumns + column)] = id;
  }

  void receive() {
    ReceivedDatagram d;
    while (transport_.receive(d)) {
      if (!(d.from == server_) || d.packet.size == 0) continue;
      totals_.received += 1;
      Bytes b = d.packet.view();
      switch (static_cast<MessageKind>(b[0])) {
        case MessageKind::JoinReply: {
          JoinReply m;
          if (slot_ < 0 && decode(b, m) && m.result < MAX_SLOTS) joinedAs(m.result, grantToken(b));
          break;
        }
        case MessageKind::MapRows: {
          MapRows m;
          if (decode(b, m)) applyRows(m);
          break;
        }
        case MessageKind::BlockBroken: {
          BlockBroken m;
          if (decode(b, m) && m.hasRemovedId) {
            setCell(m.column, m.row, 0);
            if (m.slot == slot_) totals_.confirmed += 1;
            if (m.slot == slot_ && farCells_.count({m.column, m.row})) confirmedFar_ += 1;
          }
          break;
        }
        case MessageKind::BombBlast: {
          // The confirmation lists what broke, not where: the bands it touched are fetched again.
          BombBlast m;
          if (!decode(b, m) || !m.fromServer) break;
          std::set<int> touched{(m.row - kBlastRadius) / ROW_BAND, (m.row + kBlastRadius) / ROW_BAND};
          for (int band : touched)
            if (bands_.count(band)) requestBand(band);
          break;
        }
        case MessageKind::PlayerRespawn: {
          PlayerRespawn m;
          if (decode(b, m)) {
            int band = static_cast<int>(decodePosition(m.y)) / 32 / ROW_BAND;
            if (bands_.count(band)) requestBand(band);
          }
          break;
        }
        case MessageKind::Heartbeat: {
          Heartbeat m;
          if (!decode(b, m)) break;
          Packet reply;
          encodeHeartbeatReply(reply);
          sendPacket(reply);
          // A game that ended is followed by a new world: everything is fetched again.
          if (m.code != lastHeartbeat_ && m.code == kHeartbeatPlaying && lastHeartbeat_ != 0) {
            totals_.resets += 1;
            row_ = -1;
            for (auto& [band, ids] : bands_) requestBand(band);
          }
          lastHeartbeat_ = m.code;
          break;
        }
        case MessageKind::Chat: {
          Chat m;
          if (decode(b, m) && m.text.rfind("flood", 0) == 0) totals_.floodLinesSeen += 1;
          break;
        }
        case MessageKind::VoteOpen: {
          VoteAnswer no;
          no.answer = 2;
          send(no);
          break;
        }
        case MessageKind::Leave: slot_ = -1; break;
        default: break;
      }
    }
  }

  int id_;
  NetAddress server_;
  std::mt19937 rng_;
  Totals& totals_;
  UdpTransport transport_;
  int slot_ = -1;
  int row_ = -1;  // the row the miner stands in
  bool hostile_ = false;
  std::optional<JoinToken> token_;
  std::set<std::pair<int, int>> farCells_;
  long confirmedFar_ = 0;
  uint8_t lastHeartbeat_ = 0;
  bool finalPhase_ = false;
  std::map<int, Band> bands_, fresh_;
};

// The attackers of a hostile soak, all from loopback sockets of their own.
class Attackers {
 public:
  explicit Attackers(NetAddress server) : server_(server) {
    forged_.open(0);
    flood_.open(0);
    chatter_->open(0);
    cheater_.open(0);
    for (auto& q : squatters_) q.open(0);
  }

  void frame(int frameNo) {
    // A source that joins and never names itself, asking for bands without end.
    if (frameNo % 600 == 0) send(forged_, {0, 1, 0xBA, 0x04}, &forgedIn_);
    for (int i = 0; i < 50; ++i) send(forged_, {34, static_cast<uint8_t>(i % 5)}, &forgedIn_);
    forgedOut_ += drain(forged_);
    // Join requests as fast as a loopback socket sends them.
    for (int i = 0; i < 200; ++i) send(flood_, {0, 1, 0xBA, 0x04}, nullptr);
    floodReplies_ += drain(flood_) > 0 ? 1 : 0;
    // Eight sources that only ever ask to join, every two seconds.
    for (size_t i = 0; i < squatters_.size(); ++i)
      if (frameNo % 120 == static_cast<int>(i) * 15) send(squatters_[i], {0, 1, 0xBA, 0x04}, nullptr);
    for (auto& q : squatters_) drain(q);
    chatFrame(frameNo);
    cheatFrame(frameNo);
  }

  // At the end: what depth a newcomer is told the game has reached.
  int probeDepth() {
    UdpTransport probe;
    probe.open(0);
    send(probe, {0, 1, 0xBA, 0x04}, nullptr);
    for (int i = 0; i < 100; ++i) {
      ReceivedDatagram d;
      while (probe.receive(d)) {
        JoinReply m;
        if (decode(d.packet.view(), m)) {
          Packet leave;
          encodeLeave(leave);
          probe.send(server_, leave.view());
          return m.deepestRow;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // The cheater's claims the server confirmed, and whether a game was cleared.
  long cheatsConfirmed() const { return cheatsConfirmed_; }
  bool gameCleared() const { return gameCleared_; }

  void print() const {
    std::printf(" forged_in_b=%ld forged_out_b=%ld flood_reply_frames=%ld flood_muted_notices=%ld spam_rejoins=%ld",
                forgedIn_, forgedOut_, floodReplies_, mutedNotices_, rejoins_);
    std::printf(" cheats_confirmed=%ld game_cleared=%d", cheatsConfirmed_, gameCleared_ ? 1 : 0);
  }
  bool cameToNothing() const { return forgedOut_ <= forgedIn_; }

 private:
  // A player who joins properly, then chats ten lines a frame.
  void chatFrame(int frameNo) {
    ReceivedDatagram d;
    while (chatter_->receive(d)) {
      Bytes b = d.packet.view();
      if (b.empty()) continue;
      if (b[0] == static_cast<uint8_t>(MessageKind::ServerMessage)) ++mutedNotices_;
      JoinReply m;
      if (chatSlot_ < 0 && b[0] == static_cast<uint8_t>(MessageKind::JoinReply) && decode(b, m) && m.result < 8) {
        chatSlot_ = m.result;
        NameAnnounce name{static_cast<uint8_t>(chatSlot_), "chatter"};
        Packet p;
        encode(name, p);
        chatter_->send(server_, p.view());
      }
      if (b[0] == static_cast<uint8_t>(MessageKind::Leave)) chatSlot_ = -1;
    }
    if (chatSlot_ < 0) {
      if (frameNo % 60 == 0) send(*chatter_, {0, 1, 0xBA, 0x04}, nullptr);
      return;
    }
    if (frameNo % 60 == 0) send(*chatter_, {19}, nullptr);  // keeps the slot
    // Five lines, then away and back from a fresh port, as a muted spammer would to shake off
    // its mute.
    for (int i = 0; i < 5; ++i) {
      Chat c;
      c.text = "flood " + std::to_string(frameNo) + "." + std::to_string(i);
      Packet p;
      encode(c, p);
      chatter_->send(server_, p.view());
    }
    if (frameNo % 30 == 0) {
      send(*chatter_, {255}, nullptr);
      chatter_ = std::make_unique<UdpTransport>();
      chatter_->open(0);
      chatSlot_ = -1;
      ++rejoins_;
    }
  }

  // A player who never digs or finds gunpowder, and claims in a cycle of four seconds what its
  // miner could not do. Nothing of it may be confirmed, and the game may not end.
  void cheatFrame(int frameNo) {
    ReceivedDatagram d;
    while (cheater_.receive(d)) {
      Bytes b = d.packet.view();
      if (b.empty()) continue;
      switch (static_cast<MessageKind>(b[0])) {
        case MessageKind::JoinReply: {
          JoinReply m;
          if (cheatSlot_ < 0 && decode(b, m) && m.result < MAX_SLOTS) {
            cheatSlot_ = m.result;
            cheat(NameAnnounce{static_cast<uint8_t>(cheatSlot_), "cheater"});
          }
          break;
        }
        case MessageKind::Heartbeat: {
          Heartbeat m;
          if (decode(b, m) && m.code == kHeartbeatGameClear) gameCleared_ = true;
          Packet reply;
          encodeHeartbeatReply(reply);
          cheater_.send(server_, reply.view());
          break;
        }
        case MessageKind::BlockBroken: {
          BlockBroken m;
          if (decode(b, m) && m.hasRemovedId && m.slot == cheatSlot_) ++cheatsConfirmed_;
          break;
        }
        case MessageKind::BombBlast: {
          BombBlast m;
          if (decode(b, m) && m.fromServer && m.slot == cheatSlot_) ++cheatsConfirmed_;
          break;
        }
        case MessageKind::Leave: cheatSlot_ = -1; break;
        default: break;
      }
    }
    if (cheatSlot_ < 0) {
      if (frameNo % 60 == 0) send(cheater_, {0, 1, 0xBA, 0x04}, nullptr);
      return;
    }
    const uint8_t slot = static_cast<uint8_t>(cheatSlot_);
    const int phase = frameNo % 240;
    constexpr int column = 12;
    auto at = [&](int row, double vy) {
      PlayerState m{.slot = slot,
                    .x = encodePosition(column * 32 + 16.0),
                    .y = encodePosition(row * 32 + 16.0),
                    .vy = encodeVelocity(vy),
                    .maxDepthRow = static_cast<int16_t>(std::clamp(row, 0, 1999)),
                    .hp = encodeHitPoints(100)};
      cheat(m);
    };
    auto blast = [&](int row) {
      BombBlast m;
      m.slot = slot;
      m.column = column;
      m.row = static_cast<int16_t>(row);
      m.pickTier = 255;
      m.digAmount = 32767;
      cheat(m);
    };
    if (phase < 30) {
      // States back to back, each 18 rows deeper, falling at 48 pixels a frame.
      for (int i = 0; i < 4; ++i) at(-1 + 18 * (phase * 4 + i + 1), 48.0);
    } else if (phase == 60) {
      at(-1, 48.0);  // a fall speed, then a second of silence
    } else if (phase == 120) {
      cheat(BlockBroken{slot, column, 100});
      blast(100);
    } else if (phase >= 130 && phase < 190) {
      blast(0);  // a blast every frame, with no gunpowder ever found
    } else if (phase == 200) {
      at(20, 0.0);  // where the bots dig
      blast(20);
      cheat(BlockBroken{slot, column - 1, 20});
    } else if (phase % 9 == 0) {
      at(-1, 0.0);
    }
  }
  template <class M>
  void cheat(const M& m) {
    Packet p;
    encode(m, p);
    cheater_.send(server_, p.view());
  }

  void send(UdpTransport& t, const std::vector<uint8_t>& bytes, long* counted) {
    t.send(server_, Bytes(bytes.data(), bytes.size()));
    if (counted) *counted += static_cast<long>(bytes.size()) + kDatagramOverhead;
  }
  long drain(UdpTransport& t) {
    long bytes = 0;
    ReceivedDatagram d;
    while (t.receive(d)) bytes += static_cast<long>(d.packet.size) + kDatagramOverhead;
    return bytes;
  }

  NetAddress server_;
  UdpTransport forged_, flood_, cheater_;
  std::unique_ptr<UdpTransport> chatter_ = std::make_unique<UdpTransport>();
  std::array<UdpTransport, 8> squatters_;
  int chatSlot_ = -1;
  int cheatSlot_ = -1;
  long cheatsConfirmed_ = 0;
  bool gameCleared_ = false;
  long forgedIn_ = 0, forgedOut_ = 0, floodReplies_ = 0, mutedNotices_ = 0, rejoins_ = 0;
};

struct ProcessFigures {
  double cpuSeconds = 0;
  long rssKb = 0;
};

ProcessFigures figuresOf(int pid) {
  ProcessFigures f;
  if (pid <= 0) return f;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
      if (i == 14) utime = std::stoul(field);
      if (i == 15) {
        stime = std::stoul(field);
        break;
      }
    }
    f.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::atol(line.c_str() + 6);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0, bots = 8, seconds = 30, serverPid = 0, hostile = 0;
  uint32_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    int v = std::atoi(argv[i + 1]);
    if (k == "--port")
      port = v;
    else if (k == "--bots")
      bots = v;
    else if (k == "--seconds")
      seconds = v;
    else if (k == "--seed")
      seed = static_cast<uint32_t>(v);
    else if (k == "--server-pid")
      serverPid = v;
    else if (k == "--hostile")
      hostile = v;
  }
  if (port <= 0 || bots < 1 || bots > MAX_SLOTS || seconds < 1) {
    std::fprintf(stderr, "usage: dolvek_soak --port P [--bots 1-8] [--seconds N] [--seed N] [--server-pid PID]\n");
    return 2;
  }
  const NetAddress server{{127, 0, 0, 1}, static_cast<uint16_t>(port)};
  Totals totals;
  std::vector<std::unique_ptr<Bot>> swarm;
  for (int i = 0; i < bots; ++i)
    swarm.push_back(std::make_unique<Bot>(i, server, seed * 1000 + static_cast<uint32_t>(i), totals));

  std::unique_ptr<Attackers> attackers;
  if (hostile) {
    attackers = std::make_unique<Attackers>(server);
    swarm[0]->beHostile();
  }

  ProcessFigures start = figuresOf(serverPid);
  using Clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::microseconds(16667);
  auto next = Clock::now();
  const int frames = seconds * 60;
  for (int f = 0; f < frames; ++f) {
    bool active = f > 120 && f < frames - 120;  // settle first, go quiet before the end
    for (auto& b : swarm) b->frame(f, active);
    if (attackers && active) attackers->frame(f);
    next += frameTime;
    std::this_thread::sleep_until(next);
  }
  // Everyone still in: fetch every band again and compare.
  for (auto& b : swarm) b->refetchAll();
  for (int f = 0; f < 60; ++f) {
    for (auto& b : swarm) b->receiveOnly();
    std::this_thread::sleep_for(frameTime);
  }
  ProcessFigures end = figuresOf(serverPid);
  // The bots dig the top hundred rows: any depth well past them came from a cheat.
  const int depthReached = attackers ? attackers->probeDepth() : -1;

  int mismatches = 0, joined = 0;
  const std::map<int, Band>* reference = nullptr;
  for (auto& b : swarm) {
    if (!b->joined()) continue;
    ++joined;
    mismatches += b->mismatches();
    if (!reference) {
      reference = &b->freshBands();
      continue;
    }
    for (auto& [band, ids] : b->freshBands()) {
      auto it = reference->find(band);
      if (it != reference->end() && it->second != ids) {
        std::fprintf(stderr, "band %d differs between two bots' final fetches\n", band);
        ++mismatches;
      }
    }
  }
  for (auto& b : swarm) b->leave();

  std::printf(
      "soak: bots=%d seconds=%d joined_at_end=%d joins=%ld leaves=%ld resets=%ld digs=%ld confirmed=%ld "
      "blasts=%ld chats=%ld sent=%ld received=%ld mismatches=%d",
      bots, seconds, joined, totals.joins, totals.leaves, totals.resets, totals.digs, totals.confirmed, totals.blasts,
      totals.chats, totals.sent, totals.received, mismatches);
  if (serverPid > 0)
    std::printf(" server_cpu_s=%.2f server_cpu_pct=%.2f rss_start_kb=%ld rss_end_kb=%ld",
                end.cpuSeconds - start.cpuSeconds, 100.0 * (end.cpuSeconds - start.cpuSeconds) / (seconds + 1),
                start.rssKb, end.rssKb);
  if (attackers) {
    std::printf(" far_digs_confirmed=%ld flood_lines_seen=%ld", swarm[0]->confirmedFar(), totals.floodLinesSeen);
    attackers->print();
    std::printf(" depth_reached=%d", depthReached);
  }
  std::printf("\n");
  // The spammer's lines reach a bot only until its first mute: its rejoins do not lift it.
  const long spamLinesAllowed = static_cast<long>(bots) * 5 * (seconds / 30 + 1);
  const bool safe =
      !attackers || (attackers->cameToNothing() && swarm[0]->confirmedFar() == 0 && attackers->cheatsConfirmed() == 0 &&
                     !attackers->gameCleared() && depthReached < kBands * ROW_BAND + 30 &&
                     totals.floodLinesSeen <= spamLinesAllowed);
  return mismatches == 0 && joined == bots && safe ? 0 : 1;
}
