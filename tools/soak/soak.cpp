// A swarm of simulated players against a running server: they join, send their state at 60 Hz,
// dig, blast, chat, vote, leave and rejoin. Each keeps its own copy of the bands it loaded and
// applies the server's confirmations; at the end every bot fetches its bands again and the copies
// must agree with the server's answers and with each other.
//   dolvek_soak --port P [--bots 8] [--seconds 30] [--seed 1] [--server-pid PID]
// Prints one line of figures and exits 0 when nothing disagreed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_transport.hpp"
#include "protocol/messages.hpp"

namespace {

using Band = std::vector<uint8_t>;  // 25 × 20 ids, row by row
constexpr int kColumns = kWireWorldWidth;
constexpr int kBands = 5;  // the top hundred rows

struct Totals {
  long sent = 0, received = 0, joins = 0, leaves = 0, digs = 0, confirmed = 0, blasts = 0, chats = 0;
  long resets = 0;
};

class Bot {
 public:
  Bot(int id, NetAddress server, uint32_t seed, Totals& totals) : id_(id), server_(server), rng_(seed), totals_(totals) {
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
    state.x = encodePosition(32.0 * (2 + (id_ * 3) % 21) + 16);
    state.y = encodePosition(-16.0);
    state.hp = encodeHitPoints(100);
    state.maxDepthRow = 0;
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
    if (roll < 40) dig();
    else if (roll < 42) blast();
    else if (roll < 44) chat(roll == 42 ? "/restart" : "hello from bot " + std::to_string(id_));
    else if (roll < 45) rejoin();
  }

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

  void dig() {
    if (bands_.empty()) return;
    auto it = bands_.begin();
    std::advance(it, std::uniform_int_distribution<int>(0, static_cast<int>(bands_.size()) - 1)(rng_));
    int cell = std::uniform_int_distribution<int>(0, kColumns * ROW_BAND - 1)(rng_);
    if (it->second[static_cast<size_t>(cell)] == 0) return;
    BlockBroken m;
    m.slot = static_cast<uint8_t>(slot_);
    m.column = static_cast<int16_t>(cell % kColumns);
    m.row = static_cast<int16_t>(it->first * ROW_BAND + cell / kColumns);
    send(m);
    totals_.digs += 1;
  }

  void blast() {
    BombBlast m;
    m.slot = static_cast<uint8_t>(slot_);
    m.column = static_cast<int16_t>(std::uniform_int_distribution<int>(0, kColumns - 1)(rng_));
    m.row = static_cast<int16_t>(std::uniform_int_distribution<int>(3, kBands * ROW_BAND - 8)(rng_));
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

  void joinedAs(int slot) {
    slot_ = slot;
    totals_.joins += 1;
    NameAnnounce name;
    name.slot = static_cast<uint8_t>(slot);
    name.name = "bot" + std::to_string(id_);
    send(name);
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
          if (slot_ < 0 && decode(b, m) && m.result < MAX_SLOTS) joinedAs(m.result);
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
          }
          break;
        }
        case MessageKind::BombBlast: {
          // The confirmation lists what broke, not where: the bands it touched are fetched again.
          BombBlast m;
          if (!decode(b, m) || !m.fromServer) break;
          std::set<int> touched{(m.row - 5) / ROW_BAND, (m.row + 5) / ROW_BAND};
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
            for (auto& [band, ids] : bands_) requestBand(band);
          }
          lastHeartbeat_ = m.code;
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
  uint8_t lastHeartbeat_ = 0;
  bool finalPhase_ = false;
  std::map<int, Band> bands_, fresh_;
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
  int port = 0, bots = 8, seconds = 30, serverPid = 0;
  uint32_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    int v = std::atoi(argv[i + 1]);
    if (k == "--port") port = v;
    else if (k == "--bots") bots = v;
    else if (k == "--seconds") seconds = v;
    else if (k == "--seed") seed = static_cast<uint32_t>(v);
    else if (k == "--server-pid") serverPid = v;
  }
  if (port <= 0 || bots < 1 || bots > MAX_SLOTS || seconds < 1) {
    std::fprintf(stderr, "usage: dolvek_soak --port P [--bots 1-8] [--seconds N] [--seed N] [--server-pid PID]\n");
    return 2;
  }
  const NetAddress server{{127, 0, 0, 1}, static_cast<uint16_t>(port)};
  Totals totals;
  std::vector<std::unique_ptr<Bot>> swarm;
  for (int i = 0; i < bots; ++i) swarm.push_back(std::make_unique<Bot>(i, server, seed * 1000 + static_cast<uint32_t>(i), totals));

  ProcessFigures start = figuresOf(serverPid);
  using Clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::microseconds(16667);
  auto next = Clock::now();
  const int frames = seconds * 60;
  for (int f = 0; f < frames; ++f) {
    bool active = f > 120 && f < frames - 120;  // settle first, go quiet before the end
    for (auto& b : swarm) b->frame(f, active);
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

  std::printf("soak: bots=%d seconds=%d joined_at_end=%d joins=%ld leaves=%ld resets=%ld digs=%ld confirmed=%ld "
              "blasts=%ld chats=%ld sent=%ld received=%ld mismatches=%d",
              bots, seconds, joined, totals.joins, totals.leaves, totals.resets, totals.digs, totals.confirmed,
              totals.blasts, totals.chats, totals.sent, totals.received, mismatches);
  if (serverPid > 0)
    std::printf(" server_cpu_s=%.2f server_cpu_pct=%.2f rss_start_kb=%ld rss_end_kb=%ld", end.cpuSeconds - start.cpuSeconds,
                100.0 * (end.cpuSeconds - start.cpuSeconds) / (seconds + 1), start.rssKb, end.rssKb);
  std::printf("\n");
  return mismatches == 0 && joined == bots ? 0 : 1;
}
