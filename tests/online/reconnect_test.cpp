// Reconnecting after a silent server: offered only after a time-out, attempts further apart each
// time up to a minute, cancellable, and a granted attempt is a new join with the world fetched
// again.
#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/game/game.hpp"
#include "online_fixture.hpp"

namespace {

// The JoinRequests that reached the stopped server, with the time they were sent; everything
// else that piled up is dropped, as a dead server would.
std::vector<int32_t> drainJoinRequests(LoopbackTransport& t, int32_t now, std::vector<int32_t>* into) {
  ReceivedDatagram d;
  while (t.receive(d)) {
    JoinRequest m;
    if (decode(d.packet.view(), m) && m.subCode == kJoinSubJoin) into->push_back(now);
  }
  return *into;
}

// The JoinRequests that reached the stopped server: when, and from which port.
struct Asked {
  int32_t at;
  uint16_t port;
};
void drainJoinRequests(LoopbackTransport& t, int32_t now, std::vector<Asked>* into) {
  ReceivedDatagram d;
  while (t.receive(d)) {
    JoinRequest m;
    if (decode(d.packet.view(), m) && m.subCode == kJoinSubJoin) into->push_back(Asked{now, d.from.port});
  }
}

// Every socket of the link on a port of its own, as the system gives them; lastPort tells the
// latest one.
void freshPortPerSocket(ServerLink& link, LoopbackNetwork& net, uint16_t* lastPort = nullptr) {
  link.setTransportFactory([&net, lastPort, port = 41000]() mutable {
    if (lastPort) *lastPort = static_cast<uint16_t>(port);
    return std::make_unique<LoopbackTransport>(net, NetAddress{{10, 0, 0, 2}, static_cast<uint16_t>(port++)});
  });
}

}  // namespace

TEST(Reconnect, WaitsDoubleFromOneSecondUpToAMinute) {
  const int expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
  for (int attempt = 0; attempt < 9; ++attempt) EXPECT_EQ(ReconnectScreen::delayAfter(attempt), expected[attempt]);
  EXPECT_EQ(ReconnectScreen::delayAfter(40), 60000);
}

// The wait before the next attempt is counted right when the clock returns to 0 meanwhile.
TEST(Reconnect, TheWaitIsRightAcrossTheClockWrap) {
  struct Quiet final : LinkListener {
    void onJoined(int, int, int) override {}
    void onMessage(Bytes) override {}
  } quiet;
  for (int beforeWrapMs : {0, 1, 400, 999, 5000}) {
    SCOPED_TRACE(beforeWrapMs);
    ManualClock clock(0x7fffffff - beforeWrapMs);
    ServerLink link(quiet, nullptr, nullptr);
    ReconnectScreen screen(clock);
    screen.begin(link);  // the first attempt; a second may follow a second later
    EXPECT_EQ(screen.waitLeftMs(), 1000);
    clock.advance(600);
    EXPECT_EQ(screen.waitLeftMs(), 400);
    clock.advance(399);
    EXPECT_EQ(screen.waitLeftMs(), 1);
    clock.advance(1);
    EXPECT_EQ(screen.waitLeftMs(), 0);
    clock.advance(30000);
    EXPECT_EQ(screen.waitLeftMs(), 0);
  }
}

TEST_F(OnlineTest, AReconnectIsOfferedAfterSilenceOrAClosedServerAndNeverAfterAKick) {
  enum Cut { kKick, kShutdown, kSilence };
  freshPortPerSocket(link(), net);
  for (Cut cut : {kKick, kShutdown, kSilence}) {
    SCOPED_TRACE(cut);
    if (cut != kKick) {
      // A fresh server in the old one's place.
      const std::string n = std::to_string(cut);
      server =
          std::make_unique<Server>(clock, ServerPaths{(dir / ("save" + n)).string(), (dir / ("log" + n)).string()});
      server->loadConfig(false);
      server->open(*serverTransport, kServerAt.port);
      server->newGame();
      serverRunning = true;
    }
    joinDirectly("Alice");
    pressStart();
    frames(5);
    switch (cut) {
      case kKick: server->executeCommand("kick " + std::to_string(link().mySlot() + 1), kNoSender); break;
      case kShutdown:
        server->shutdown();
        serverRunning = false;
        break;
      case kSilence:
        serverRunning = false;
        clock.advance(kJoinedTimeoutMs);
        break;
    }
    frames(2);
    EXPECT_EQ(client->scenes().scene, OnlineMenu);
    EXPECT_EQ(online().menu.state, kMenuCut);
    ASSERT_TRUE(online().reconnect().shown());
    EXPECT_FALSE(client->game().players[0] && miner(0).joined) << "the game's miners are gone with it";
    // A Leave is the same datagram for a kick and a closing server: the server is asked.
    if (cut == kSilence) EXPECT_EQ(online().reconnect().phase(), ReconnectScreen::kOffered);
    if (cut == kShutdown) EXPECT_EQ(online().reconnect().phase(), ReconnectScreen::kChecking);
    frames(ReconnectScreen::kCheckMs / 16 + 2);
    EXPECT_EQ(online().reconnect().phase(), cut == kKick ? ReconnectScreen::kRemoved : ReconnectScreen::kOffered);
    EXPECT_EQ(online().reconnect().serverClosed(), cut == kShutdown);
    EXPECT_EQ(online().reconnect().address(), kServerText);
    EXPECT_EQ(online().reconnect().name(), "Alice");

    // The pause key goes to the server list, and back from there to the menu and the title.
    tap(keyOf(kActionPause));
    frames(1);
    EXPECT_FALSE(online().reconnect().shown());
    EXPECT_TRUE(online().serverList().isOpen());
    tap(keyOf(kActionBomb));
    frames(1);
    EXPECT_EQ(online().menu.state, kMenuEditing);
    tap(keyOf(kActionBomb));
    frames(1);
    EXPECT_EQ(client->scenes().scene, MainMenu);
  }
}

TEST_F(OnlineTest, TheCutScreenLeavesForTheTitleOnBack) {
  joinDirectly("Alice");
  pressStart();
  serverRunning = false;
  clock.advance(kJoinedTimeoutMs);
  frames(2);
  ASSERT_EQ(online().reconnect().phase(), ReconnectScreen::kOffered);
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_TRUE(online().reconnect().shown()) << "keys still held from the game do not choose";
  frames(ReconnectScreen::kGuardFrames);
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_EQ(client->scenes().scene, MainMenu);
  EXPECT_FALSE(online().reconnect().shown());
}

TEST_F(OnlineTest, ReconnectTriesWithLongerWaitsCanBeCancelledAndRejoinsAsANewSlot) {
  freshPortPerSocket(link(), net);
  joinDirectly("Alice");
  pressStart();
  frames(60);
  const int firstSlot = link().mySlot();
  ASSERT_TRUE(client->game().map.bandLoaded(0));

  serverRunning = false;
  clock.advance(kJoinedTimeoutMs);
  frames(1);
  ASSERT_TRUE(online().reconnect().shown());
  std::vector<int32_t> asked;
  drainJoinRequests(*serverTransport, clock.millis(), &asked);  // the Leave of the time-out
  asked.clear();

  // Dig (OK) is taken after the half second: the first attempt at once. Each attempt asks
  // again from fresh sockets within its ten seconds; the next one starts once it has timed out
  // and its wait (1 s, 2 s, 4 s … at most a minute) has passed.
  frames(ReconnectScreen::kGuardFrames);
  tap(keyOf(kActionDig));
  frames(1);
  ASSERT_EQ(online().reconnect().phase(), ReconnectScreen::kTrying);
  std::vector<Asked> requests;
  drainJoinRequests(*serverTransport, clock.millis(), &requests);
  ASSERT_EQ(requests.size(), 1u);
  // Time in steps of 100 ms and a frame for about three and a half minutes.
  for (int step = 0; step < 1850; ++step) {
    clock.advance(100);
    frames(1);
    drainJoinRequests(*serverTransport, clock.millis(), &requests);
  }
  std::vector<Asked> starts;
  std::vector<int> perAttempt;
  // An attempt's repeats come within its ten seconds, each from a socket of its own.
  std::set<uint16_t> ports;
  for (const Asked& a : requests) {
    EXPECT_TRUE(ports.insert(a.port).second) << "a fresh socket for every request";
    if (starts.empty() || a.at - starts.back().at >= kConnectTimeoutMs) {
      starts.push_back(a);
      perAttempt.push_back(1);
      continue;
    }
    perAttempt.back() += 1;
  }
  for (size_t i = 0; i + 1 < perAttempt.size(); ++i) EXPECT_EQ(perAttempt[i], 1 + ServerLink::kJoinRepeats) << i;
  const int gaps[] = {10000, 10000, 10000, 10000, 16000, 32000, 60000, 60000};
  ASSERT_EQ(starts.size(), 9u);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i].at - starts[i - 1].at, gaps[i - 1]) << i;
    EXPECT_LT(starts[i].at - starts[i - 1].at, gaps[i - 1] + 300) << i;
  }
  EXPECT_EQ(online().reconnect().attempts(), 9);
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_FALSE(client->scenes().online);

  // Bomb (back) stops the attempts: the offer again, and nothing more is sent.
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_EQ(online().reconnect().phase(), ReconnectScreen::kOffered);
  EXPECT_EQ(link().state(), kLinkIdle);
  requests.clear();
  for (int step = 0; step < 700; ++step) {
    clock.advance(100);
    frames(1);
    drainJoinRequests(*serverTransport, clock.millis(), &requests);
  }
  EXPECT_TRUE(requests.empty());

  // A cell the client got wrong meanwhile shows whether the world is fetched anew.
  client->game().map.setBlock(3, 10, static_cast<uint8_t>(server->map().getBlock(3, 10) == 0 ? 1 : 0));

  // Choosing it again with the server back: a new slot (the old one has not yet timed out on
  // the server, so the name comes back marked as a second Alice), and the world fetched from
  // the top again.
  serverRunning = true;
  tap(keyOf(kActionDig));
  frames(3);
  EXPECT_TRUE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_FALSE(online().reconnect().shown());
  EXPECT_EQ(client->scenes().pauseState, 0) << "the cut paused the game; the reconnect resumes it";
  EXPECT_NE(link().mySlot(), firstSlot);
  EXPECT_EQ(server->slot(link().mySlot()).name, "Alice (2)");
  frames(60);
  EXPECT_TRUE(client->game().map.bandLoaded(0));
  for (int column = 0; column < 25; ++column)
    EXPECT_EQ(client->game().map.getBlock(column, 10), server->map().getBlock(column, 10)) << column;
}

// "Full" may be our own slot from before the cut, waiting out its time-out on the server: the
// attempts go on and get in once it is gone. A slot that has sent no state for a while gives
// way to a newcomer on a full server, so here the old one, silent since the cut, makes room
// for the first attempt.
TEST_F(OnlineTest, AFullServerMakesRoomForTheReconnectByTheOldSilentSlot) {
  freshPortPerSocket(link(), net);
  joinDirectly("Alice");
  pressStart();
  serverRunning = false;
  clock.advance(kJoinedTimeoutMs);
  frames(1);
  ASSERT_TRUE(online().reconnect().shown());
  std::vector<int32_t> ignored;
  drainJoinRequests(*serverTransport, clock.millis(), &ignored);
  server->setMaxPlayers(1);
  serverRunning = true;
  frames(ReconnectScreen::kGuardFrames);
  tap(keyOf(kActionDig));
  frames(3);
  for (int i = 0; i < 20 * 60 && !client->scenes().online; ++i) frames(1);
  EXPECT_TRUE(client->scenes().online);
  EXPECT_FALSE(online().reconnect().shown());
  EXPECT_EQ(online().reconnect().attempts(), 1);
  EXPECT_EQ(server->playersInGame(), 1);
}

// A refusal that will not change (a ban here) ends the attempts.
TEST_F(OnlineTest, AServerThatRefusesTheReconnectEndsTheAttempts) {
  uint16_t port = 0;
  freshPortPerSocket(link(), net, &port);
  joinDirectly("Alice");
  pressStart();
  serverRunning = false;
  clock.advance(kJoinedTimeoutMs);
  frames(1);
  ASSERT_TRUE(online().reconnect().shown());
  frames(ReconnectScreen::kGuardFrames);
  tap(keyOf(kActionDig));
  frames(1);
  Packet banned;
  encode(JoinReply{.result = kJoinBanned}, banned);
  serverTransport->send(NetAddress{{10, 0, 0, 2}, port}, banned.view());
  frames(2);
  EXPECT_EQ(online().reconnect().phase(), ReconnectScreen::kRefused);
  EXPECT_EQ(link().reason(), kReasonBanned);
  for (int i = 0; i < 10; ++i) {
    clock.advance(1000);
    frames(1);
  }
  EXPECT_EQ(online().reconnect().phase(), ReconnectScreen::kRefused);
  EXPECT_EQ(online().reconnect().attempts(), 1) << "no further attempts";
  frames(ReconnectScreen::kGuardFrames);
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_TRUE(online().serverList().isOpen()) << "OK leads on to the server list";
}
