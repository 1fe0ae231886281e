// The client session against a real server in process: addresses, the join, the world's bands,
// the relay of states, looks, digs and blasts between two players, the server's game state,
// refusals, time-outs and losses back to the online menu.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "client/app/client_app.hpp"
#include "client/app/presence.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/equipment.hpp"
#include "client/game/objects/online_link.hpp"
#include "online_fixture.hpp"

namespace {

// A server of one endpoint that answers whatever a test makes it answer.
struct FakeServer {
  FakeServer(LoopbackNetwork& net, NetAddress at) : transport(net, at) {}
  NetAddress lastSender() {
    ReceivedDatagram d;
    NetAddress from{};
    while (transport.receive(d)) from = d.from;
    return from;
  }
  LoopbackTransport transport;
};

}  // namespace

TEST(ServerAddress, TextsBecomeAddressesAndPorts) {
  struct Case {
    std::string text;
    bool literal;
    std::array<uint8_t, 4> ip;
    int port;
  };
  const Case cases[] = {
      {"192.168.0.5", true, {192, 168, 0, 5}, 51200},
      {"300.1.1.1", true, {44, 1, 1, 1}, 51200},  // each part cut to a byte
      {"localhost:7000", true, {127, 0, 0, 1}, 7000},
      {"0.1.2.3", false, {}, 51200},  // a first part of 0 makes it a host name
      {"games.example:7000", false, {}, 7000},
      {"10.0.0.1.5", false, {}, 51200},
      {"10.0.0.1:abc", true, {10, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    AddressText a = splitAddress(c.text);
    EXPECT_EQ(a.port, c.port) << c.text;
    auto ip = literalAddress(a.host);
    ASSERT_EQ(ip.has_value(), c.literal) << c.text;
    if (c.literal) {
      EXPECT_EQ(*ip, c.ip) << c.text;
    }
  }
}

TEST_F(OnlineTest, ConnectLooksUpHostNamesOffTheFrameAndRefusesWhatCannotBeReached) {
  // The look-up runs on its own thread: it waits here until the test lets it answer, while the
  // frames go on.
  struct Gate {
    std::atomic<bool> open{false};
    std::vector<std::string> asked;  // written by the look-up, read after it answered
  };
  auto gate = std::make_shared<Gate>();
  link().setResolver([gate](const std::string& host, std::array<uint8_t, 4>* out) {
    while (!gate->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate->asked.push_back(host);
    *out = {10, 0, 0, 1};
    return host == "games.example";
  });

  ASSERT_EQ(link().connect("games.example:51200"), 0);
  EXPECT_EQ(link().state(), kLinkConnecting);
  EXPECT_TRUE(link().lookingUp());
  frames(30);
  EXPECT_TRUE(link().lookingUp()) << "half a second of frames went by without the answer";
  EXPECT_FALSE(link().hasSocket());
  gate->open = true;
  awaitLookUp();
  EXPECT_FALSE(link().lookingUp());
  EXPECT_EQ(link().server(), kServerAt);
  frames(2);
  EXPECT_TRUE(link().joined()) << "the server answered the request";
  link().disconnect();

  // An unknown name ends the attempt once its answer comes.
  ASSERT_EQ(link().connect("nowhere.example"), 0);
  awaitLookUp();
  EXPECT_EQ(link().state(), kLinkIdle);
  EXPECT_EQ(link().reason(), kReasonNoAddress);
  EXPECT_EQ(gate->asked, (std::vector<std::string>{"games.example", "nowhere.example"}));

  // A resolver that never answers gives up with the connect time-out, without waiting for it.
  gate->open = false;
  ASSERT_EQ(link().connect("games.example:51200"), 0);
  clock.advance(kConnectTimeoutMs);
  frames(1);
  EXPECT_EQ(link().state(), kLinkIdle);
  EXPECT_EQ(link().reason(), kReasonNoAddress);
  EXPECT_FALSE(link().lookingUp());
  gate->open = true;

  for (const char* bad : {"", ":51200", "10.0.0.1:0", "10.0.0.1:70000"}) {
    EXPECT_EQ(link().connect(bad), -1) << bad;
    EXPECT_EQ(link().state(), kLinkIdle) << bad;
    EXPECT_FALSE(link().hasSocket()) << bad;
    EXPECT_EQ(link().reason(), kReasonNoAddress) << bad;
  }

  link().setTransportFactory([] { return std::unique_ptr<Transport>(); });
  EXPECT_EQ(link().connect(kServerText), -1);
  EXPECT_EQ(link().reason(), kReasonNoSocket);
}

TEST_F(OnlineTest, JoiningStartsAnOnlineGameAndFetchesTheWorldInBands) {
  client->scenes().scene = OnlineMenu;
  joinDirectly("");
  EXPECT_EQ(link().mySlot(), 0);
  EXPECT_EQ(link().myName(), "Nameless 1") << "an empty name is replaced when joining";
  EXPECT_EQ(me().name, "Nameless 1");
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_EQ(server->slot(0).name, "Nameless 1") << "the name was announced";
  EXPECT_EQ(server->slot(0).state, SlotState::InGame);
  EXPECT_NE(chatLogText().find("] Nameless 1 としてゲームに参加！\n"), std::string::npos) << chatLogText();

  // Band requests every 11 frames, two scans: the top of the world arrives within a second.
  frames(60);
  CMapDraw& map = client->game().map;
  for (int band = 0; band < 5; ++band) EXPECT_TRUE(map.bandLoaded(band)) << band;
  EXPECT_FALSE(map.bandLoaded(8));
  for (int row = 0; row < 100; ++row)
    for (int column = 0; column < 25; ++column)
      ASSERT_EQ(map.getBlock(column, row), server->map().getBlock(column, row)) << column << "," << row;

  // Until Dig is pressed the miner only watches; then it takes part and says so.
  EXPECT_FALSE(me().joined);
  EXPECT_EQ(server->slot(0).present, false);
  pressStart();
  EXPECT_TRUE(me().joined);
  frames(10);
  EXPECT_TRUE(server->slot(0).present) << "the state now says joined";
}

TEST_F(OnlineTest, OnlyTheServerItselfIsListenedTo) {
  joinDirectly();
  Packet leave;
  encodeLeave(leave);
  std::span<const uint8_t> bytes = leave.view();
  // The server's address from another port, and another host from the server's port.
  net.deliver(NetAddress{kServerAt.ip, 51201}, kClientAt, bytes);
  net.deliver(NetAddress{{10, 0, 0, 9}, kServerAt.port}, kClientAt, bytes);
  frames(2);
  EXPECT_TRUE(link().joined());
  EXPECT_TRUE(client->scenes().online);
  net.deliver(kServerAt, kClientAt, bytes);
  frames(2);
  EXPECT_FALSE(link().joined()) << "the server's own Leave still ends the session";
}

TEST_F(OnlineTest, TwoPlayersSeeEachOthersStatesLooksAndComings) {
  joinDirectly("Alice");
  pressStart();
  Peer& bob = addPeer("Bob");
  frames(3);
  ASSERT_EQ(bob.joinedSlot, 1);
  ASSERT_EQ(online().chat.entries.size(), 1u);
  EXPECT_EQ(online().chat.entries[0].kind, kChatCame);
  EXPECT_EQ(online().chat.entries[0].text, "Bob");
  EXPECT_EQ(miner(1).name, "Bob");

  // Alice's miner reaches Bob every 9 frames, her look every 181.
  me().x = 300.5;
  bob.messages.clear();
  frames(181);
  auto states = bob.of(MessageKind::PlayerState);
  EXPECT_GE(states.size(), 19u);
  EXPECT_LE(states.size(), 21u);
  PlayerState last;
  ASSERT_TRUE(decode(states.back(), last));
  EXPECT_EQ(last.slot, 0);
  EXPECT_EQ(last.presence, kPresenceJoined);
  EXPECT_EQ(last.x, encodePosition(me().x));
  auto looks = bob.of(MessageKind::PlayerLook);
  ASSERT_GE(looks.size(), 1u);
  PlayerLook look;
  ASSERT_TRUE(decode(looks.back(), look));
  EXPECT_EQ(look.name, "Alice");

  // Bob's state and look move his copy on Alice's screen; a look sets the armour's limits only.
  PlayerState s = me().buildState();
  s.slot = 1;
  s.x = encodePosition(123.25);
  s.hp = encodeHitPoints(40);
  bob.send(s);
  bob.send(PlayerLook{1, 3, 4, 7, 9, true, "Bobby"});
  frames(2);
  CPlayer& copy = miner(1);
  EXPECT_TRUE(copy.remote);
  EXPECT_TRUE(copy.joined);
  EXPECT_DOUBLE_EQ(copy.x, 123.25);
  EXPECT_EQ(copy.name, "Bobby");
  EXPECT_EQ(copy.pickTier, 3);
  EXPECT_EQ(copy.armourTier, 4);
  EXPECT_EQ(copy.maxHp, tierRow(4).maxHp);
  EXPECT_EQ(copy.defense, tierRow(4).defense);
  EXPECT_DOUBLE_EQ(copy.hp, 40);

  // A state naming Alice's own slot never moves her miner.
  s.slot = 0;
  bob.send(s);
  frames(2);
  EXPECT_FALSE(me().remote);

  // Bob leaves: the server says so and Alice's chat shows it.
  bob.link.disconnect();
  frames(2);
  EXPECT_FALSE(copy.remote);
  ASSERT_EQ(online().chat.entries.size(), 2u);
  EXPECT_EQ(online().chat.entries[0].kind, kChatLeft);
  EXPECT_EQ(online().chat.entries[0].text, "Bobby");
  EXPECT_NE(chatLogText().find("Bobby は鉱脈を去った"), std::string::npos);
}

TEST_F(OnlineTest, DigsAreConfirmedByTheServerAndReplayedByTheOthers) {
  joinDirectly("Alice");
  pressStart();
  Peer& bob = addPeer("Bob");
  frames(60);
  CMapDraw& map = client->game().map;

  // Alice breaks a cell: her map breaks it at once, the server confirms to everyone with the id.
  const int column = 5, row = 3;
  const uint8_t id = map.getBlock(column, row);
  ASSERT_TRUE(map.blockType(id).isSolid());
  const PixelPoint c = CMap::cellCentre(column, row);
  int broken = 0;
  for (int i = 0; i < 500 && !broken; ++i) broken = me().dig(c.x, c.y);
  ASSERT_EQ(broken, id);
  bob.messages.clear();
  frames(2);
  EXPECT_EQ(server->map().getBlock(column, row), kBlockAir);
  auto confirmations = bob.of(MessageKind::BlockBroken);
  ASSERT_EQ(confirmations.size(), 1u);
  EXPECT_EQ(confirmations[0], (ByteVec{35, 0, 5, 0, 3, 0, id}));
  auto hits = bob.of(MessageKind::DigHit);
  EXPECT_FALSE(hits.empty()) << "the hits before the break went out too";

  // Bob breaks a cell: Alice's map follows the server's word.
  const int bobColumn = 8, bobRow = 6;
  ASSERT_NE(map.getBlock(bobColumn, bobRow), kBlockAir);
  bob.send(BlockBroken{1, bobColumn, bobRow});
  frames(2);
  EXPECT_EQ(map.getBlock(bobColumn, bobRow), kBlockAir);

  // Bob's hit that does not break cracks the cell on Alice's map and leaves it standing.
  int hitColumn = -1;
  const int16_t hitRow = 10;
  for (int x = 1; x < 24 && hitColumn < 0; ++x)
    if (map.blockType(map.getBlock(x, hitRow)).isSolid() && map.getBlock(x, hitRow) != kBlockBedrock) hitColumn = x;
  ASSERT_GE(hitColumn, 0);
  const uint8_t before = map.getBlock(hitColumn, hitRow);
  bob.send(DigHit{1, static_cast<int16_t>(hitColumn), hitRow});
  frames(2);
  EXPECT_EQ(map.getBlock(hitColumn, hitRow), before);
  EXPECT_GT(map.getDamage(hitColumn, hitRow), 0);
}

TEST_F(OnlineTest, ABlastOfAnotherPlayerLeavesTheSameHoleAsOnTheServer) {
  joinDirectly("Alice");
  Peer& bob = addPeer("Bob");
  frames(80);
  CMapDraw& map = client->game().map;
  for (int band = 0; band < 5; ++band) ASSERT_TRUE(map.bandLoaded(band));
  // Bob's miner digs its way down the middle of the shaft to where it sets its bomb off, as a
  // miner does, and finds the gunpowder for it on the way.
  // The shaft is dirt, so its digging raises no pickaxe and the tier-0 bomb below is Bob's.
  for (int row = 0; row < 40; ++row) server->map().setBlock(12, row, row == 20 ? kBlockGunpowder : kBlockDirt);
  for (int row = 0; row < 40; ++row) {
    bob.send(PlayerState{.slot = 1, .x = encodePosition(12 * 32 + 16), .y = encodePosition(row * 32 - 16), .hp = 1600});
    frames(1);
    bob.send(BlockBroken{.slot = 1, .column = 12, .row = static_cast<int16_t>(row)});
    frames(8);
  }
  bob.send(PlayerState{.slot = 1, .x = encodePosition(12 * 32 + 16), .y = encodePosition(39 * 32 + 16), .hp = 1600});
  frames(1);
  BombBlast blast;
  blast.slot = 1;
  blast.column = 12;
  blast.row = 40;
  blast.pickTier = 0;
  blast.digAmount = static_cast<int16_t>(tierRow(0).digAmount);
  bob.send(blast);
  frames(2);
  auto relayed = bob.of(MessageKind::BombBlast);
  ASSERT_EQ(relayed.size(), 1u);
  EXPECT_GT(relayed[0][9], 0) << "the server removed cells";
  int removed = 0;
  for (int dy = -5; dy <= 5; ++dy)
    for (int dx = -5; dx <= 5; ++dx) {
      EXPECT_EQ(map.getBlock(12 + dx, 40 + dy), server->map().getBlock(12 + dx, 40 + dy)) << dx << "," << dy;
      removed += map.getBlock(12 + dx, 40 + dy) == kBlockAir;
    }
  EXPECT_GE(removed, relayed[0][9]);
}

TEST_F(OnlineTest, TheGameFollowsTheServersStateAndDifficulty) {
  joinDirectly("Alice");
  pressStart();
  frames(20);
  // The operator ends the game: the end screen skips its first second.
  server->executeCommand("reset", kNoSender);
  frames(2);
  EXPECT_EQ(client->scenes().scene, Defeat);
  EXPECT_GE(client->scenes().sceneFrame, 60);
  EXPECT_TRUE(me().joined);
  // After seven seconds the server starts again: the client passes through Restart afresh.
  frames(7 * 60 + 10);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_FALSE(me().joined) << "the miners were reset for the new game";

  server->setConfiguredDifficulty(3);
  frames(2);
  EXPECT_EQ(client->game().map.difficulty, 3);
}

// On a lossy network a client may miss every Heartbeat of a game's end. The next game still
// starts afresh for it: a new world and its miner reset, not the ended game going on.
TEST_F(OnlineTest, AClientThatMissedTheWholeEndStillStartsTheNextGameAfresh) {
  joinDirectly("Alice");
  pressStart();
  frames(20);
  ASSERT_TRUE(me().joined);
  net.lose = [](const NetAddress&, const NetAddress& to, std::span<const uint8_t> bytes) {
    return to == kClientAt && bytes.size() >= 2 && bytes[0] == static_cast<uint8_t>(MessageKind::Heartbeat) &&
           (bytes[1] == kHeartbeatGameOver || bytes[1] == kHeartbeatGameClear);
  };
  server->executeCommand("reset", kNoSender);
  frames(60);
  EXPECT_EQ(client->scenes().scene, Playing) << "the end went by unseen";
  frames(7 * 60);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_FALSE(me().joined) << "the miners were reset for the new game";
  EXPECT_EQ(client->game().map.deepestRow, -1);
}

TEST_F(OnlineTest, RefusalsEndTheAttemptWithTheirReason) {
  struct Case {
    ByteVec reply;
    int reason;
    int serverVersion;
  };
  const Case cases[] = {
      {{2, 251, 0xB9, 0x04}, kReasonVersion, 1209},
      {{2, 255, 0xFF, 0xFF, 1}, kReasonFull, 0},
      {{2, 252}, kReasonTimeout, 0},
      {{2, 253}, kReasonBanned, 0},
      {{2, 9}, kReasonServer, 0},
  };
  FakeServer fake(net, NetAddress{{10, 0, 0, 7}, 51200});
  for (const Case& c : cases) {
    ASSERT_EQ(link().connect("10.0.0.7"), 0);
    NetAddress client = fake.lastSender();
    fake.transport.send(client, c.reply);
    link().receiveStep();
    EXPECT_EQ(link().state(), kLinkIdle) << int(c.reply[1]);
    EXPECT_EQ(link().reason(), c.reason) << int(c.reply[1]);
    if (c.serverVersion) {
      EXPECT_EQ(link().serverVersion(), c.serverVersion);
    }
    EXPECT_TRUE(fake.transport.waiting() == 0) << "nothing is sent back after a refusal";
  }

  // Slot 7 is a grant like any other; a heartbeat before the grant is ignored.
  ASSERT_EQ(link().connect("10.0.0.7"), 0);
  NetAddress client = fake.lastSender();
  fake.transport.send(client, ByteVec{19, 1, 2});
  link().receiveStep();
  EXPECT_EQ(fake.transport.waiting(), 0u) << "no heartbeat reply while connecting";
  fake.transport.send(client, ByteVec{2, 7, 0xFF, 0xFF, 1});
  link().receiveStep();
  EXPECT_TRUE(link().joined());
  EXPECT_EQ(link().mySlot(), 7);
}

TEST_F(OnlineTest, AFullServerShowsItsReasonOnTheFailureScreen) {
  server->setMaxPlayers(1);
  Peer& first = addPeer("First");
  frames(3);
  ASSERT_EQ(first.joinedSlot, 0);

  client->scenes().scene = OnlineMenu;
  openOnlineMenu(online().menu, kMenuEditing);
  online().menu.address = kServerText;
  online().menu.cursor = kItemConnect;
  tap(keyOf(kActionDig));
  frames(4);
  EXPECT_EQ(online().menu.state, kMenuFailed);
  EXPECT_EQ(link().reason(), kReasonFull);
  EXPECT_EQ(failedJoinText(link().reason()), "サーバーが満員です");
  EXPECT_FALSE(client->scenes().online);
  // OK and Back are taken only after half a second; both go back to where the server was chosen:
  // the menu here.
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_EQ(online().menu.state, kMenuFailed);
  frames(30);
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_EQ(online().menu.state, kMenuEditing);
  EXPECT_FALSE(online().serverList().isOpen());

  // Chosen in the server list, the way back leads to the list.
  online().serverList().setServers({kServerText});
  tap(keyOf(kActionPause));
  frames(2);
  ASSERT_TRUE(online().serverList().isOpen());
  tap(keyOf(kActionDig));
  frames(4);
  EXPECT_EQ(online().menu.state, kMenuFailed);
  EXPECT_EQ(link().reason(), kReasonFull);
  frames(31);
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_TRUE(online().serverList().isOpen());
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
}

TEST_F(OnlineTest, SilenceTimesOutWhileConnectingAndWhilePlaying) {
  // Nobody answers the join: ten seconds later the menu shows the time-out.
  client->scenes().scene = OnlineMenu;
  openOnlineMenu(online().menu, kMenuEditing);
  online().menu.address = "10.0.0.9";
  online().menu.cursor = kItemConnect;
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_EQ(online().menu.state, kMenuWaiting);
  frames(9 * 60);
  EXPECT_EQ(online().menu.state, kMenuWaiting);
  frames(70);
  EXPECT_EQ(online().menu.state, kMenuFailed);
  EXPECT_EQ(link().reason(), kReasonTimeout);

  // A joined game whose server falls silent is left after a minute, with a Leave on the way out.
  joinDirectly("Alice");
  pressStart();
  serverRunning = false;
  for (int i = 0; i < 59; ++i) {
    clock.advance(1000);
    frames(1);
  }
  EXPECT_TRUE(client->scenes().online);
  clock.advance(1000);
  frames(1);
  EXPECT_FALSE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_EQ(client->scenes().pauseState, 1);
  EXPECT_EQ(online().menu.state, kMenuCut);
  EXPECT_EQ(cutGameText(link().reason()), "接続がタイムアウトしました");
  EXPECT_FALSE(online().chat.log.isOpen());
  serverRunning = true;
  frames(1);
  EXPECT_EQ(server->slot(0).state, SlotState::Free) << "the Leave reached the server";
}

TEST_F(OnlineTest, AKickedPlayerIsBackInTheMenuWithTheReason) {
  joinDirectly("Alice");
  pressStart();
  frames(5);
  server->executeCommand("kick 1", kNoSender);
  frames(2);
  EXPECT_FALSE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_EQ(online().menu.state, kMenuCut);
  EXPECT_EQ(link().reason(), kReasonServer);
  EXPECT_EQ(cutGameText(link().reason()), "サーバーにより切断されました");
  EXPECT_EQ(client->game().localSlot, -1);
}

TEST_F(OnlineTest, ASilentServerIsNoticedAfterAFewSecondsLongBeforeTheTimeOut) {
  joinDirectly("Alice");
  pressStart();
  frames(200);
  EXPECT_LT(link().silentMs(), 3100) << "a lone player hears the heartbeat every three seconds";
  serverRunning = false;
  for (int s = 0; s < 4; ++s) {
    clock.advance(1000);
    frames(1);
  }
  EXPECT_LT(link().silentMs(), kConnectionProblemsAfterMs);
  clock.advance(1000);
  frames(1);
  EXPECT_GE(link().silentMs(), kConnectionProblemsAfterMs) << "the notice shows";
  EXPECT_TRUE(link().joined()) << "the time-out itself is still a minute";
  serverRunning = true;
  frames(200);
  EXPECT_LT(link().silentMs(), kConnectionProblemsAfterMs) << "heard again, the notice goes";
}

TEST_F(OnlineTest, PresenceTellsWatchingFromDiggingAndForgetsTheGameOnLeaving) {
  connectPresence(*client);
  joinDirectly("Alice");
  frames(1);
  EXPECT_EQ(client->presence().record.details.rfind("Online Game - ", 0), 0u) << client->presence().record.details;
  EXPECT_EQ(client->presence().record.state, "Lobby") << "the miner has not joined in yet";
  pressStart();
  frames(1300);  // past any wait the service's limit asks for
  EXPECT_EQ(client->presence().record.state.rfind("Digging (", 0), 0u) << client->presence().record.state;
  EXPECT_EQ(client->presence().record.partyMax, 8);
  EXPECT_EQ(client->presence().record.partySize, 1);

  frames(1300);
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 90;
  frames(1);
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 0;
  frames(1);
  EXPECT_EQ(client->scenes().scene, MainMenu);
  EXPECT_EQ(client->presence().record.details, "Main Menu");
  EXPECT_EQ(client->presence().record.state, "");
  EXPECT_EQ(client->presence().record.partySize, 0);
}

// A JoinRequest or its answer lost on the way: the request is asked again, a little later each
// time, inside the ten seconds an attempt lasts, and the server still gives one slot.
TEST_F(OnlineTest, ALostJoinIsAskedAgainWithinTheTenSeconds) {
  struct Case {
    int lostRequests, lostReplies;
    bool joins;
  };
  const Case cases[] = {{1, 0, true}, {0, 1, true}, {2, 1, true}, {3, 0, true}, {4, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lostRequests << " requests and " << c.lostReplies << " replies lost");
    int requests = 0, replies = 0;
    net.lose = [&](const NetAddress&, const NetAddress& to, std::span<const uint8_t> b) {
      if (to == kServerAt && b.size() >= 2 && b[0] == 0 && b[1] == kJoinSubJoin) return requests++ < c.lostRequests;
      if (to == kClientAt && b[0] == static_cast<uint8_t>(MessageKind::JoinReply)) return replies++ < c.lostReplies;
      return false;
    };
    link().setMyName("Alice");
    ASSERT_EQ(link().connect(kServerText), 0);
    for (int i = 0; i < 9 * 60 && !link().joined(); ++i) frames(1);
    EXPECT_EQ(link().joined(), c.joins);
    frames(2 * 60);
    EXPECT_EQ(link().joined(), c.joins) << "no time-out after the join either";
    EXPECT_LE(requests, 1 + ServerLink::kJoinRepeats);
    int occupied = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) occupied += server->slot(i).occupied();
    EXPECT_EQ(occupied, c.joins ? 1 : 0);
    net.lose = nullptr;
    if (link().state() != kLinkIdle) link().disconnect();
    frames(2);
  }
}

// A grant that arrives while joined, a late copy of the one obeyed or a forged one, leaves the
// running game as it is: no new game, no second chat log, no second entry line.
TEST_F(OnlineTest, AGrantWhileJoinedChangesNothing) {
  joinDirectly("Alice");
  pressStart();
  frames(60);
  const int slot = link().mySlot();
  me().pickTier = 5;
  const double y = me().y;
  for (uint8_t granted : {uint8_t(slot), uint8_t(slot + 1)}) {
    Packet p;
    encode(JoinReply{.result = granted, .deepestRow = 0, .difficulty = 1}, p);
    serverTransport->send(kClientAt, p.view());
    frames(2);
  }
  EXPECT_EQ(link().mySlot(), slot);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_TRUE(me().joined);
  EXPECT_EQ(me().pickTier, 5);
  EXPECT_DOUBLE_EQ(me().y, y);
  int logs = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir / "log")) ++logs;
  EXPECT_EQ(logs, 1);
  const std::string log = chatLogText();
  EXPECT_EQ(log.find("としてゲームに参加！", log.find("としてゲームに参加！") + 1), std::string::npos);
}

// The server starts its next game: a break of the ended world that the server never confirmed
// is forgotten, not reported again into the new world.
TEST_F(OnlineTest, AnOnlineRestartForgetsTheEndedWorldsDigs) {
  joinDirectly("Alice");
  pressStart();
  frames(60);
  net.lose = [](const NetAddress&, const NetAddress& to, std::span<const uint8_t> b) {
    return to == kServerAt && b[0] == static_cast<uint8_t>(MessageKind::BlockBroken);
  };
  online().session().reportBlockBroken(link().mySlot(), 5, 3);
  ASSERT_EQ(online().session().worldSync().pendingCount(), 1u);
  Packet p;
  encode(Heartbeat{kHeartbeatResetPending, 1}, p);
  serverTransport->send(kClientAt, p.view());
  frames(2);
  ASSERT_EQ(client->scenes().scene, Playing);
  EXPECT_EQ(online().session().worldSync().pendingCount(), 0u);
}
