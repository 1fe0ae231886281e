// This client's online game against a real server in the same process: an in-process network,
// one manual clock for both, the client's real frame function (without drawing), and a second
// player whose link records what the server tells it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "client/online/reconnect.hpp"
#include "client/online/server_list.hpp"
#include "client/online/votes.hpp"
#include "client/screens/scene.hpp"
#include "common/clock.hpp"
#include "common/file_io.hpp"
#include "common/random.hpp"
#include "common/sjis.hpp"
#include "platform/textbox.hpp"
#include "protocol/loopback_transport.hpp"
#include "server/server.hpp"

using ByteVec = std::vector<uint8_t>;

inline constexpr NetAddress kServerAt{{10, 0, 0, 1}, 51200};
inline constexpr NetAddress kClientAt{{10, 0, 0, 2}, 40002};
inline constexpr NetAddress kPeerAt{{10, 0, 0, 3}, 40003};
inline constexpr NetAddress kSearchAt{{10, 0, 0, 2}, 40500};
inline constexpr NetAddress kProbeAt{{10, 0, 0, 2}, 40600};
inline const std::string kServerText = "10.0.0.1:51200";

// Another player: a real link whose game only writes down what arrives.
struct Peer final : LinkListener {
  Peer(LoopbackNetwork& net, NetAddress self)
      : link(
            *this, [&net, self] { return std::make_unique<LoopbackTransport>(net, net.freeNear(self)); }, nullptr) {}

  void onJoined(int slot, int, int) override { joinedSlot = slot; }
  void onMessage(Bytes b) override { messages.emplace_back(b.begin(), b.end()); }

  std::vector<ByteVec> of(MessageKind kind) const {
    std::vector<ByteVec> out;
    for (const ByteVec& m : messages)
      if (m[0] == static_cast<uint8_t>(kind)) out.push_back(m);
    return out;
  }
  template <class M>
  void send(const M& m) {
    Packet p;
    encode(m, p);
    link.send(p);
  }

  ServerLink link;
  int joinedSlot = -1;
  std::vector<ByteVec> messages;
};

class OnlineTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("dolvek_online_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    client->input().assignDevices(0, false);
    client->input().applyKeyboardLayouts();
    client->presentation().resetSounds();
    seedRandom(7);
    clock.setUnixBase(1'750'000'000);
    setProcessClock(&clock);
    setupWorldMap(client->game());
    newWorldMap(client->game());
    client->game().createPlayers();
    online().chat.logFolder = (dir / "log").string();

    serverTransport = std::make_unique<LoopbackTransport>(net, kServerAt);
    server = std::make_unique<Server>(clock, ServerPaths{(dir / "save").string(), (dir / "server_log").string()});
    server->loadConfig(false);
    server->open(*serverTransport, kServerAt.port);
    server->newGame();

    ServerLink& link = online().session().link();
    // Each socket of the link its own port, as the system gives: the game's first at kClientAt.
    link.setTransportFactory([this] { return std::make_unique<LoopbackTransport>(net, net.freeNear(kClientAt)); });
    link.setResolver([](const std::string&, std::array<uint8_t, 4>*) { return false; });

    ServerQuery& query = online().serverList().query();
    query.setTransportFactory([this] { return std::make_unique<LoopbackTransport>(net, kSearchAt); });
    query.setResolver([](const std::string&, std::array<uint8_t, 4>*) { return false; });
    query.setBroadcastTargets([] { return std::vector<std::array<uint8_t, 4>>{}; });
    query.setLocalAddresses(nullptr);
    online().reconnect().setProbeTransport([this] { return std::make_unique<LoopbackTransport>(net, kProbeAt); });
  }

  void TearDown() override {
    ServerLink& link = online().session().link();
    if (link.state() != kLinkIdle) link.disconnect();
    link.setTransportFactory(nullptr);
    online().serverList().close();
    online().serverList().query().setTransportFactory(nullptr);
    online().reconnect().hide();
    online().reconnect().setProbeTransport(nullptr);
    peers.clear();
    setProcessClock(nullptr);
    // The in-process server may still hold its log open, which Windows will not remove; the
    // folder is scratch either way.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  OnlineClient& online() { return client->online(); }
  ServerLink& link() { return online().session().link(); }
  CPlayer& miner(int slot) { return *client->game().players[static_cast<size_t>(slot)]; }
  CPlayer& me() { return miner(link().mySlot()); }

  Peer& addPeer(const std::string& name) {
    peers.push_back(std::make_unique<Peer>(net, NetAddress{{10, 0, 0, uint8_t(3 + peers.size())}, 40003}));
    Peer& p = *peers.back();
    p.link.setMyName(name);
    p.link.connect(kServerText);
    return p;
  }

  // Keys pressed (hold count 1) in the next frame only, and keys held until released.
  void tap(int code) { taps.insert(code); }
  int keyOf(int action) { return client->input().sources[0].keys[static_cast<size_t>(action)]; }

  // One frame everywhere: the server, this client's whole frame (without drawing), the peers;
  // the clock moves a sixtieth of a second.
  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (serverRunning) server->frame();
      for (int code : taps) client->input().keyCounts[static_cast<size_t>(code)] = 1;
      client->scenes().lateCount = 1;
      client->frame();
      for (int code : taps) client->input().keyCounts[static_cast<size_t>(code)] = 0;
      taps.clear();
      client->app().loopFrame += 1;
      for (auto& p : peers) p->link.receiveStep();
      clock.advance(step++ % 3 == 0 ? 16 : 17);
    }
  }

  // Connects this client straight through its link and runs until the game has started.
  void joinDirectly(const std::string& name = "Alice") {
    link().setMyName(name);
    ASSERT_EQ(link().connect(kServerText), 0);
    frames(3);
    ASSERT_TRUE(link().joined());
    ASSERT_TRUE(client->scenes().online);
  }

  // Waits (in real time, the game's clock standing still) until the link's name look-up has
  // answered, then runs the frame that takes the answer.
  void awaitLookUp() {
    for (int i = 0; i < 10000 && link().lookupRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    frames(1);
  }

  // The local miner presses Dig and takes part.
  void pressStart() {
    tap(keyOf(kActionDig));
    frames(1);
  }

  std::string chatLogText() const {
    std::string all;
    if (!std::filesystem::exists(dir / "log")) return all;
    for (auto& e : std::filesystem::directory_iterator(dir / "log"))
      all += sjisToUtf8(readWholeFile(e.path().string()).value_or(""));
    return all;
  }

  std::filesystem::path dir;
  ManualClock clock{5000};
  LoopbackNetwork net;
  std::unique_ptr<LoopbackTransport> serverTransport;
  std::unique_ptr<Server> server;
  std::vector<std::unique_ptr<Peer>> peers;
  std::set<int> taps;
  bool serverRunning = true;
  int step = 0;
  // This test's client, made current while it lives; it goes first, while the network it
  // talks over is still there.
  FreshClientApp client;
};
