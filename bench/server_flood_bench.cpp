// The real server over loopback UDP, paced at 60 Hz, while a flood of status requests arrives:
// whether 60 frames a second still hold, how long the frames' work takes, how many bytes go
// back per byte of requests, and how many of an honest player's requests are answered.
// Arguments: requests per second, and whether the flood comes from many source addresses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "common/clock.hpp"
#include "common/frame_pacer.hpp"
#include "common/random.hpp"
#include "platform/net.hpp"
#include "platform/udp_transport.hpp"
#include "protocol/messages.hpp"
#include "server/server.hpp"

// Builds of the server before per-source limits could not send from chosen addresses.
#if __has_include("server/request_limits.hpp")
#define FLOOD_HAS_SOURCES 1
#else
#define FLOOD_HAS_SOURCES 0
#endif

namespace {

namespace fs = std::filesystem;
using Clk = std::chrono::steady_clock;

struct FloodResult {
  double fps = 0, p99Ms = 0, maxMs = 0;
  long requests = 0, replies = 0;
  long playerAsked = 0, playerAnswered = 0;
};

FloodResult runFlood(int rate, bool manySources, int frames) {
  const fs::path dir = fs::temp_directory_path() / "dolvek_flood_bench";
  fs::remove_all(dir);
  seedRandom(1);
  UdpTransport serverSocket;
  serverSocket.open(0);
#if FLOOD_HAS_SOURCES
  serverSocket.setReceiveBuffer(4 * 1024 * 1024);
#endif
  const uint16_t port = static_cast<uint16_t>(serverSocket.localPort());
  Server server(processClock(), ServerPaths{(dir / "save").string(), (dir / "log").string()});
  // The terminal a headless server writes to, flushed as the program flushes it.
  std::FILE* terminal = std::fopen("/dev/null", "w");
  server.log().setEcho([terminal](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), terminal);
    std::fputc('\n', terminal);
    std::fflush(terminal);
  });
  server.loadConfig(false);
  server.open(serverSocket, port);
  server.newGame();

  // An honest player joins first.
  UdpTransport player;
  player.open(0);
  const NetAddress to{{127, 0, 0, 1}, port};
  player.send(to, std::vector<uint8_t>{0, 1, 0xBA, 0x04});
  ReceivedDatagram d;
  for (int i = 0; i < 10; ++i) server.frame();
  int slot = -1;
  while (player.receive(d))
    if (d.packet.bytes[0] == 2) slot = d.packet.bytes[1];
  player.send(to, std::vector<uint8_t>{2, uint8_t(slot), 2, 'P', 0});
  server.frame();

  FloodResult r;
  std::atomic<bool> stop{false};
  // The address the flood names as its source: every answer lands on this socket.
  const int victim = plat::udpOpen(0);
  std::thread flooder([&] {
    long replies = 0;
    const uint8_t request[2] = {0, 0};
    uint8_t buffer[1024];
    auto drainVictim = [&] {
      while (plat::udpReceive(victim, buffer, sizeof buffer, nullptr, nullptr) >= 0) ++replies;
    };
    long sent = 0, playerSent = 0, answered = 0;
    ReceivedDatagram d;
    const auto start = Clk::now();
    auto nextPlayer = start;
    while (!stop) {
      const double seconds = std::chrono::duration<double>(Clk::now() - start).count();
      const long due = static_cast<long>(seconds * rate);
      for (; sent < due; ++sent) {
#if FLOOD_HAS_SOURCES
        if (manySources) {
          const plat::Ipv4 source{127, 2, uint8_t(sent >> 8), uint8_t(sent)};
          plat::udpSendFrom(victim, source, to.ip, port, request, 2);
          continue;
        }
#endif
        plat::udpSend(victim, to.ip, port, request, 2);
      }
      if (Clk::now() >= nextPlayer) {
        player.send(to, std::vector<uint8_t>{34, 0});
        ++playerSent;
        nextPlayer += std::chrono::milliseconds(50);
      }
      drainVictim();
      while (player.receive(d))
        if (d.packet.bytes[0] == 33) ++answered;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    drainVictim();
    plat::udpClose(victim);
    while (player.receive(d))
      if (d.packet.bytes[0] == 33) ++answered;
    r.requests = sent;
    r.replies = replies;
    r.playerAsked = playerSent;
    r.playerAnswered = answered;
  });

  FramePacer pacer(processClock(), FramePacer::FirstFrame::Zero);
  std::vector<double> work;
  const auto start = Clk::now();
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clk::now();
    server.frame();
    work.push_back(std::chrono::duration<double, std::milli>(Clk::now() - t0).count());
    pacer.pace(false);
  }
  const double elapsed = std::chrono::duration<double>(Clk::now() - start).count();
  for (int f = 0; f < 30; ++f) server.frame();  // answer what is still waiting for the player
  stop = true;
  flooder.join();
  server.shutdown();
  std::fclose(terminal);
  fs::remove_all(dir);

  std::sort(work.begin(), work.end());
  r.fps = frames / elapsed;
  r.p99Ms = work[static_cast<size_t>(0.99 * (work.size() - 1))];
  r.maxMs = work.back();
  return r;
}

void BM_InfoFlood(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const bool many = state.range(1) != 0;
  if (many && !FLOOD_HAS_SOURCES) {
    state.SkipWithError("this build cannot send from chosen addresses");
    return;
  }
  FloodResult r;
  for (auto _ : state) r = runFlood(rate, many, 240);
  state.counters["fps"] = r.fps;
  state.counters["p99_ms"] = r.p99Ms;
  state.counters["max_ms"] = r.maxMs;
  state.counters["req_per_s"] = rate;
  state.counters["requests"] = static_cast<double>(r.requests);
  state.counters["replies"] = static_cast<double>(r.replies);
  // Wire bytes back per wire byte in: an InfoReply is 8 + 28, a request 2 + 28.
  state.counters["bytes_back_per_byte"] =
      r.requests ? (r.replies * 36.0) / (r.requests * 30.0) : 0.0;
  state.counters["player_answered"] = r.playerAsked ? double(r.playerAnswered) / r.playerAsked : 0.0;
}
BENCHMARK(BM_InfoFlood)
    ->ArgsProduct({{0, 10000, 25000, 50000, 100000, 200000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
