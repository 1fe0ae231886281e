// A server in process: loopback clients, a manual clock and a temporary folder for its files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "protocol/loopback_transport.hpp"
#include "protocol/messages.hpp"
#include "server/server.hpp"

using ByteVec = std::vector<uint8_t>;

inline std::filesystem::path freshTempDir(const std::string& tag) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("dolvek_server_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// One player's end of the wire.
struct TestClient {
  TestClient(LoopbackNetwork& net, NetAddress self, NetAddress server) : transport(net, self), server(server) {}

  void send(const ByteVec& bytes) { transport.send(server, bytes); }
  void send(const Packet& p) { transport.send(server, p.view()); }

  // Everything received since the last call.
  std::vector<ByteVec> drain() {
    std::vector<ByteVec> out;
    ReceivedDatagram d;
    while (transport.receive(d)) out.emplace_back(d.packet.bytes.begin(), d.packet.bytes.begin() + d.packet.size);
    return out;
  }
  // The received datagrams of one kind.
  std::vector<ByteVec> drainKind(MessageKind kind) {
    std::vector<ByteVec> out;
    for (ByteVec& b : drain())
      if (!b.empty() && b[0] == static_cast<uint8_t>(kind)) out.push_back(std::move(b));
    return out;
  }

  LoopbackTransport transport;
  NetAddress server;
  int slot = -1;
};

class ServerFixture : public ::testing::Test {
 public:
  static constexpr NetAddress kServerAddress{{10, 0, 0, 1}, 51200};

  ServerFixture() : dir_(freshTempDir("unit")) {}
  // The server goes first: its log file is open, and Windows removes no open file.
  ~ServerFixture() override {
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  void SetUp() override { start(); }

  // Writes a configuration file before the server starts (call, then start() again).
  void start(const std::string& configText = "") {
    clients_.clear();
    server_.reset();
    transport_.reset();
    if (!configText.empty()) {
      std::filesystem::create_directories(dir_ / "save");
      writeWholeFile((dir_ / "save" / "server_config.ini").string(), configText);
    }
    transport_ = std::make_unique<LoopbackTransport>(net_, kServerAddress);
    server_ = std::make_unique<Server>(clock_, ServerPaths{(dir_ / "save").string(), (dir_ / "log").string()});
    server_->loadConfig(false);
    server_->open(*transport_, 51200);
    server_->newGame();
  }

  TestClient& addClient() {
    const uint8_t n = static_cast<uint8_t>(clients_.size() + 2);
    clients_.push_back(
        std::make_unique<TestClient>(net_, NetAddress{{10, 0, 0, n}, uint16_t(40000 + n)}, kServerAddress));
    return *clients_.back();
  }

  // A client that joined and announced its name; everything it received so far is dropped.
  TestClient& joinedClient(const std::string& name) {
    TestClient& c = addClient();
    c.send(ByteVec{0, 1, 0xBA, 0x04});
    frames(1);
    auto replies = c.drainKind(MessageKind::JoinReply);
    EXPECT_EQ(replies.size(), 1u);
    c.slot = replies.empty() ? -1 : replies[0][1];
    Packet p;
    encode(NameAnnounce{static_cast<uint8_t>(c.slot), name}, p);
    c.send(p);
    frames(2);  // the name is taken in one frame, the game state follows in the next
    drainAll();
    return c;
  }

  void drainAll() {
    for (auto& c : clients_) c->drain();
  }

  // Runs frames, the clock advancing a sixtieth of a second each.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      server_->frame();
      clock_.advance(i % 3 == 0 ? 16 : 17);
    }
  }

  // A state of the miner standing at the spawn point.
  static Packet stateOf(int slot, int hp16 = 1600, int row = 0, uint8_t presence = kPresenceJoined) {
    PlayerState s{.slot = static_cast<uint8_t>(slot),
                  .presence = presence,
                  .x = encodePosition(416.0),
                  .y = encodePosition(-48.0),
                  .maxDepthRow = static_cast<int16_t>(row),
                  .hp = static_cast<int16_t>(hp16)};
    Packet p;
    encode(s, p);
    return p;
  }

  // The miner of c seen arriving at a cell as miners do: it falls from the surface down a shaft
  // in its column, opened on the server's map as it goes (rows ahead are generated on the way)
  // and filled as it was after, with a state every nine frames. Runs the frames between the
  // states; the last state arrives in the last frame.
  void placeMiner(TestClient& c, int column, int row, int hp16 = 1600, int frenzy = 0) {
    CMap& map = server_->map();
    std::vector<std::pair<int, uint8_t>> shaft;  // rows opened, and what they held
    const double x = column * 32 + 16, target = row * 32 + 16.0;
    double y = -16, vy = 0;
    for (;;) {
      const bool last = y >= target;
      if (last) y = target;
      for (int r = shaft.empty() ? 0 : shaft.back().first + 1; r <= CMap::pixelToCell(y) + 1 && r <= row; ++r) {
        shaft.emplace_back(r, map.getBlock(column, r));
        map.setBlock(column, r, kBlockAir);
      }
      PlayerState s{.slot = static_cast<uint8_t>(c.slot),
                    .x = encodePosition(x),
                    .y = encodePosition(y),
                    .vy = encodeVelocity(last ? 0.0 : vy),
                    .maxDepthRow = static_cast<int16_t>(std::max(0, CMap::pixelToCell(y))),
                    .hp = static_cast<int16_t>(hp16),
                    .frenzy = static_cast<int16_t>(frenzy)};
      Packet p;
      encode(s, p);
      c.send(p);
      if (last) break;
      frames(9);
      for (int f = 0; f < 9; ++f) {
        vy = std::min(vy + kGravity, 40.0);
        y += vy;
      }
    }
    frames(1);
    // Rows far above share their storage with rows generated since: only the recent ones.
    for (auto& [r, id] : shaft)
      if (r > row - 400) map.setBlock(column, r, id);
  }

  // A block the miner of c breaks beside it, credited to it by the server (its ore, or the
  // bomb of gunpowder or the frenzy of a diamond); the cell then holds what it held before.
  void creditBreak(TestClient& c, int column, int row, uint8_t id) {
    CMap& map = server_->map();
    const uint8_t before = map.getBlock(column, row);
    map.setBlock(column, row, id);
    Packet p;
    encode(BlockBroken{static_cast<uint8_t>(c.slot), static_cast<int16_t>(column), static_cast<int16_t>(row)}, p);
    c.send(p);
    frames(1);
    EXPECT_EQ(map.getBlock(column, row), kBlockAir) << "the break was refused";
    map.setBlock(column, row, before);
    drainAll();
  }

  std::string logText() const {
    std::string all;
    if (!std::filesystem::exists(dir_ / "log")) return all;
    for (auto& e : std::filesystem::directory_iterator(dir_ / "log"))
      all += sjisToUtf8(*readWholeFile(e.path().string()));
    return all;
  }

  std::string configText() const {
    auto t = readWholeFile((dir_ / "save" / "server_config.ini").string());
    return t ? *t : "";
  }

  std::filesystem::path dir_;
  ManualClock clock_;
  LoopbackNetwork net_;
  std::unique_ptr<LoopbackTransport> transport_;
  std::unique_ptr<Server> server_;
  std::vector<std::unique_ptr<TestClient>> clients_;
};
