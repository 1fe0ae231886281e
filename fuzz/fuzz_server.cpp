// The server's frame step fed with datagrams from several peers and strangers, interleaved with
// frames, clock jumps and console lines, through its real receive path.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "protocol/loopback_transport.hpp"
#include "server/server.hpp"

namespace {

constexpr NetAddress kServerAt{{10, 0, 0, 1}, 51200};
constexpr int kPeers = 6;  // five players' machines and a second port on the first one

NetAddress peerAddress(int i) {
  if (i == kPeers - 1) return NetAddress{{10, 0, 0, 2}, 40999};
  return NetAddress{{10, 0, 0, static_cast<uint8_t>(2 + i)}, static_cast<uint16_t>(40000 + i)};
}

std::filesystem::path scratchFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("dolvek_fuzz_server_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ManualClock clock{1000};
  LoopbackNetwork net;
  LoopbackTransport serverTransport(net, kServerAt);
  std::vector<std::unique_ptr<LoopbackTransport>> peers;
  for (int i = 0; i < kPeers; ++i) peers.push_back(std::make_unique<LoopbackTransport>(net, peerAddress(i)));

  Server server(clock, ServerPaths{(scratchFolder() / "save").string(), (scratchFolder() / "log").string()});
  server.loadConfig(false);
  server.open(serverTransport, kServerAt.port);
  server.newGame();

  FuzzInput in(data, size);
  ReceivedDatagram scratch;
  int framesLeft = 400;  // frames are what an input costs; the cap keeps every input quick
  while (!in.empty() && framesLeft > 0) {
    uint8_t op = in.byte();
    if (op % 8 >= 4) framesLeft -= 1;
    switch (op % 8) {
      case 0: case 1: case 2: case 3: {  // a datagram
        int from = in.byte() % kPeers;
        size_t length = in.byte();
        auto bytes = in.take(length);
        peers[static_cast<size_t>(from)]->send(kServerAt, bytes);
        break;
      }
      case 4: case 5:  // a frame at the game's pace
        server.frame();
        clock.advance(16 + op % 2);
        break;
      case 6:  // a long silence: time-outs, votes and heartbeats come due
        clock.advance(static_cast<int32_t>(in.byte()) * 400);
        server.frame();
        break;
      case 7: {  // an operator's line
        size_t length = in.byte() % 120;
        auto bytes = in.take(length);
        server.submitConsoleLine(std::string(bytes.begin(), bytes.end()));
        server.frame();
        break;
      }
    }
    for (auto& p : peers) {
      while (p->receive(scratch)) {
      }
    }
  }
  server.shutdown();
  return 0;
}
