// Server costs: handling one datagram, and one frame with eight players talking to it, both
// in process and over real loopback UDP.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/clock.hpp"
#include "common/random.hpp"
#include "protocol/loopback_transport.hpp"
#include "protocol/messages.hpp"
#include "server/server.hpp"
#include "platform/udp_transport.hpp"

namespace {

namespace fs = std::filesystem;

// Owns one server on a manual clock with its save and log under a fixed directory in the system
// temp path. The destructor resets the server before deleting that directory, so the server is
// gone before its files are removed.
struct BenchServer {
  explicit BenchServer(Transport& transport) : dir(fs::temp_directory_path() / "dolvek_server_bench") {
    // Deleting leftovers first means each run starts from an empty save and log directory; seeding
    // with 1 makes every run draw the same random sequence.
    fs::remove_all(dir);
    seedRandom(1);
    server = std::make_unique<Server>(clock, ServerPaths{(dir / "save").string(), (dir / "log").string()});
    server->loadConfig(false);
    server->open(transport, 51200);
    server->newGame();
  }
  ~BenchServer() {
    server.reset();
    fs::remove_all(dir);
  }
  // Time moves only here: each frame is followed by 17 ms on the manual clock, close to a 60 Hz
  // frame.
  void frame() {
    server->frame();
    clock.advance(17);
  }

  fs::path dir;
  ManualClock clock;
  std::unique_ptr<Server> server;
};

// Copies only the first p.size bytes, the encoded part of the packet's buffer.
std::vector<uint8_t> bytesOf(const Packet& p) { return {p.bytes.begin(), p.bytes.begin() + p.size}; }

// The player stands at x 400 in the middle of the given row. For example, row 10 gives y = 10 * 32
// + 16 = 336, with maxDepthRow 10 and hp 1600.
std::vector<uint8_t> stateOf(int slot, int row) {
  PlayerState s{.slot = uint8_t(slot),
                .x = encodePosition(400),
                .y = encodePosition(row * 32.0 + 16),
                .maxDepthRow = int16_t(row),
                .hp = 1600};
  Packet p;
  encode(s, p);
  return bytesOf(p);
}

// Eight players joined over the loopback network; their endpoints then go away, so the
// server's relays cost it what they cost and nobody has to drain them.
struct EightLoopbackPlayers {
  // Members are built in declaration order: net, then serverTransport, then bench. bench needs
  // serverTransport already built. Each player gets one server frame after its first datagram and
  // another after its name announce.
  EightLoopbackPlayers() : serverTransport(net, {{10, 0, 0, 1}, 51200}), bench(serverTransport) {
    for (int i = 0; i < 8; ++i) {
      addresses.push_back({{10, 0, 1, uint8_t(i)}, 40000});
      LoopbackTransport c(net, addresses.back());
      c.send(serverTransport.address(), std::vector<uint8_t>{0, 1, 0xBA, 0x04});
      bench.frame();
      Packet p;
      encode(NameAnnounce{uint8_t(i), "Player" + std::to_string(i)}, p);
      c.send(serverTransport.address(), p.view());
      bench.frame();
    }
    bench.frame();
  }
  LoopbackNetwork net;
  LoopbackTransport serverTransport;
  BenchServer bench;
  std::vector<NetAddress> addresses;
};

// senders runs beside mix: entry i is sent from player senders[i]'s address. Each iteration
// handles one datagram, so six iterations cover the mix once.
void BM_HandleDatagramMix(benchmark::State& state) {
  EightLoopbackPlayers world;
  Server& server = *world.bench.server;
  // What a client sends most: states, hits, band requests, heartbeat answers, breaks of air.
  std::vector<std::vector<uint8_t>> mix = {
      stateOf(0, 10), {40, 1, 5, 0, 3, 0}, {34, 2}, {19}, {35, 3, 5, 0, 0x10, 0x27}, stateOf(4, 12),
  };
  std::vector<int> senders = {0, 1, 2, 3, 3, 4};
  size_t i = 0;
  for (auto _ : state) {
    server.handleDatagram(world.addresses[senders[i]], mix[i]);
    i = (i + 1) % mix.size();
  }
  // One datagram per iteration, so items equal iterations.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleDatagramMix);

void BM_HandlePlayerState(benchmark::State& state) {
  EightLoopbackPlayers world;
  Server& server = *world.bench.server;
  // The same encoded state from slot 0 is handled again on every iteration.
  const auto msg = stateOf(0, 10);
  for (auto _ : state) server.handleDatagram(world.addresses[0], msg);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandlePlayerState);

// One frame in which each of eight players sends a state and a dig hit and one asks for a band.
void BM_FrameEightPlayersLoopback(benchmark::State& state) {
  // The setup matches EightLoopbackPlayers, except these client endpoints stay alive so the
  // server's replies can be drained.
  LoopbackNetwork net;
  LoopbackTransport serverTransport(net, {{10, 0, 0, 1}, 51200});
  BenchServer bench(serverTransport);
  std::vector<std::unique_ptr<LoopbackTransport>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<LoopbackTransport>(net, NetAddress{{10, 0, 1, uint8_t(i)}, 40000}));
    clients[i]->send(serverTransport.address(), std::vector<uint8_t>{0, 1, 0xBA, 0x04});
    bench.frame();
    Packet p;
    encode(NameAnnounce{uint8_t(i), "P"}, p);
    clients[i]->send(serverTransport.address(), p.view());
    bench.frame();
  }
  // Each timed iteration sends 17 datagrams: 8 states, 8 hits and 1 band request. It then runs one
  // frame and empties every client's queue, so the draining is timed too.
  ReceivedDatagram sink;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      clients[i]->send(serverTransport.address(), stateOf(i, 10 + i));
      clients[i]->send(serverTransport.address(), std::vector<uint8_t>{40, uint8_t(i), 5, 0, 3, 0});
    }
    clients[0]->send(serverTransport.address(), std::vector<uint8_t>{34, 1});
    bench.frame();
    for (auto& c : clients)
      while (c->receive(sink)) {
      }
  }
}
BENCHMARK(BM_FrameEightPlayersLoopback)->Unit(benchmark::kMicrosecond);

// The same frame over real UDP sockets on 127.0.0.1 (the players' sends are not timed).
void BM_FrameEightPlayersUdp(benchmark::State& state) {
  // Port 0 lets the system choose a free port; the server's address is then built from the port it
  // got.
  UdpTransport serverTransport;
  serverTransport.open(0);
  const NetAddress server{{127, 0, 0, 1}, uint16_t(serverTransport.localPort())};
  BenchServer bench(serverTransport);
  std::vector<std::unique_ptr<UdpTransport>> clients;
  ReceivedDatagram sink;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<UdpTransport>());
    clients[i]->open(0);
    clients[i]->send(server, std::vector<uint8_t>{0, 1, 0xBA, 0x04});
    bench.frame();
    Packet p;
    encode(NameAnnounce{uint8_t(i), "P"}, p);
    clients[i]->send(server, p.view());
    bench.frame();
  }
  for (auto _ : state) {
    // Draining the replies and sending the next batch are left out of the timing, so only
    // bench.frame is measured.
    state.PauseTiming();
    for (auto& c : clients)
      while (c->receive(sink)) {
      }
    for (int i = 0; i < 8; ++i) {
      clients[i]->send(server, stateOf(i, 10 + i));
      clients[i]->send(server, std::vector<uint8_t>{40, uint8_t(i), 5, 0, 3, 0});
    }
    clients[0]->send(server, std::vector<uint8_t>{34, 1});
    state.ResumeTiming();
    bench.frame();
  }
}
BENCHMARK(BM_FrameEightPlayersUdp)->Unit(benchmark::kMicrosecond);

}  // namespace
