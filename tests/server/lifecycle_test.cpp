// The game-state machine, heartbeats and the end of a game.
#include "exact_client.hpp"

namespace {

using LifecycleTest = ServerFixture;

// Frames until the next heartbeat reaches c, and its code.
int heartbeatCode(TestClient& c) {
  auto hb = c.drainKind(MessageKind::Heartbeat);
  return hb.empty() ? -1 : hb.back()[1];
}

TEST_F(LifecycleTest, HeartbeatOnTheFirstFrameOfEachStateButResetPending) {
  TestClient& a = joinedClient("A");  // the join itself moved the game to playing
  EXPECT_EQ(server_->state(), GameState::Playing);
  frames(5);
  a.drain();
  server_->executeCommand("reset", kNoSender);  // ends at once: game over (nobody deep)
  EXPECT_EQ(server_->state(), GameState::GameOver);
  frames(1);
  EXPECT_EQ(heartbeatCode(a), kHeartbeatGameOver);
  a.send(ByteVec{19});  // seen: no reset code for A before the next game
  EXPECT_NE(logText().find("ゲームオーバー"), std::string::npos);
  EXPECT_NE(logText().find("ゲームをリセットする"), std::string::npos);

  frames(420);
  a.drain();
  frames(1);  // 421 frames in game over: reset pending, no heartbeat for it
  EXPECT_EQ(server_->state(), GameState::ResetPending);
  EXPECT_EQ(heartbeatCode(a), -1);
  frames(1);  // new game with a player in it: playing, announced
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_EQ(heartbeatCode(a), kHeartbeatPlaying);
  a.send(ByteVec{19});  // the client answers it and follows the new game

  // Reaching the last row ends the game as a clear a second later.
  placeMiner(a, 12, 1999);
  EXPECT_TRUE(server_->allDone());
  frames(60);
  EXPECT_EQ(server_->state(), GameState::Playing);
  a.drain();
  frames(1);
  EXPECT_EQ(server_->state(), GameState::GameClear);
  EXPECT_EQ(heartbeatCode(a), kHeartbeatGameClear);
}

TEST_F(LifecycleTest, EveryoneDefeatedEndsTheGame) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  placeMiner(a, 12, 40);
  placeMiner(b, 13, 10);
  EXPECT_EQ(server_->map().deepestRow, 40);
  a.send(ByteVec{38, uint8_t(a.slot)});
  frames(1);
  EXPECT_FALSE(server_->allDone());
  b.send(stateOf(b.slot, 0, 10));  // hit points 0: defeated
  frames(1);
  EXPECT_TRUE(server_->allDone());
  frames(61);
  EXPECT_EQ(server_->state(), GameState::GameOver);
}

TEST_F(LifecycleTest, TheOnlyPlayerLeavingResetsToWaitingWithConfiguredDifficulty) {
  start("[Version]\nsaved=1210\n[Configs]\ndifficult=3\n");
  EXPECT_EQ(server_->difficulty(), 2);
  TestClient& a = joinedClient("A");
  frames(1);
  server_->changeDifficulty(0);
  a.send(stateOf(a.slot));
  frames(1);
  a.send(ByteVec{255});
  frames(1);
  EXPECT_TRUE(server_->allDone());
  frames(1);
  EXPECT_EQ(server_->state(), GameState::ResetPending);
  EXPECT_NE(logText().find("誰も居ないので初期化"), std::string::npos);
  frames(1);
  EXPECT_EQ(server_->state(), GameState::Waiting);
  EXPECT_EQ(server_->difficulty(), 2);
  EXPECT_FALSE(server_->allDone());
  EXPECT_EQ(a.drainKind(MessageKind::Leave).size(), 1u);
}

TEST_F(LifecycleTest, SomeoneWhoCameAndWentWhileWaitingDoesNotEndTheNextGame) {
  // A slot that connects and leaves while the server waits runs the end-of-game test.
  TestClient& bot = addClient();
  bot.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  bot.send(ByteVec{255});
  frames(1);
  EXPECT_EQ(server_->state(), GameState::Waiting);

  TestClient& a = joinedClient("A");
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_FALSE(server_->allDone());
  // Five seconds of an ordinary player still on the surface: the game goes on.
  for (int i = 0; i < 300 / 9; ++i) {
    a.send(stateOf(a.slot, 1600, -1, kPresenceConnected));
    frames(9);
  }
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_EQ(logText().find("ゲームオーバー"), std::string::npos);
}

// A client learns of the next game from its first Heartbeat; until that reaches it, it still
// reports its miner of the ended game. Those reports neither end the new game nor show.
TEST_F(LifecycleTest, ReportsFromTheEndedGameDoNotReachTheNextOne) {
  struct Case {
    const char* what;
    int hp16, row;
    int lastMessage;  // 37 PlayerState, or 38 Defeated after it
  };
  const Case cases[] = {
      {"a dead miner's state", 0, 40, 37},
      {"a dead miner's defeat", 0, 40, 38},
      {"a miner at the bottom of the cleared world", 1600, 1999, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    TestClient& a = joinedClient("A");
    TestClient& b = joinedClient("B");
    server_->executeCommand("reset", kNoSender);
    frames(421);  // game over; reset pending waits a little for A, who does not answer
    for (int i = 0; i <= Server::kResetHoldFrames + 1 && server_->state() != GameState::Playing; ++i) frames(1);
    ASSERT_EQ(server_->state(), GameState::Playing);
    b.send(ByteVec{19});
    frames(1);
    drainAll();

    // A has not seen the new game's Heartbeat yet.
    a.send(stateOf(a.slot, c.hp16, c.row));
    if (c.lastMessage == 38) a.send(ByteVec{38, uint8_t(a.slot)});
    frames(120);
    EXPECT_EQ(server_->state(), GameState::Playing);
    EXPECT_FALSE(server_->allDone());
    EXPECT_LT(server_->map().deepestRow, c.row);
    EXPECT_TRUE(b.drainKind(MessageKind::PlayerState).empty());
    EXPECT_TRUE(b.drainKind(MessageKind::Defeated).empty());

    // Once A answers, its reports count again: its miner joins and later falls.
    a.send(ByteVec{19});
    a.send(stateOf(a.slot, 1600, 3));
    frames(1);
    EXPECT_EQ(b.drainKind(MessageKind::PlayerState).size(), 1u);
    b.send(stateOf(b.slot, 0, 2));
    a.send(stateOf(a.slot, 0, 3));
    frames(62);
    EXPECT_EQ(server_->state(), GameState::GameOver);
  }
}

// A client that answered none of the end's Heartbeats may not know the game ended, and one that
// came after them holds the ended game's world; before the next game's first Heartbeat each is
// sent the reset code. One that answered gets only the start.
TEST_F(LifecycleTest, AClientThatMissedTheEndIsSentTheResetBeforeTheNextGame) {
  auto codes = [](TestClient& c, std::vector<int>& out) {
    for (const ByteVec& h : c.drainKind(MessageKind::Heartbeat)) out.push_back(h[1]);
  };
  std::vector<int> seenByA, seenByB, seenByC;
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  server_->executeCommand("reset", kNoSender);
  frames(1);
  b.send(ByteVec{19});  // B answers the game over; A's answers are all lost
  frames(400);
  codes(a, seenByA);
  codes(b, seenByB);
  // C comes after the last Heartbeat of the game over, with the ended game's world.
  TestClient& c = joinedClient("C");
  frames(19 + Server::kResetHoldFrames);
  ASSERT_EQ(server_->state(), GameState::Playing);
  codes(a, seenByA);
  codes(b, seenByB);
  codes(c, seenByC);
  // Neither A nor C answers, so the reset code goes again while the next game waits for them.
  const int over = kHeartbeatGameOver, reset = kHeartbeatResetPending;
  EXPECT_EQ(seenByA, (std::vector<int>{over, over, over, reset, reset, reset, kHeartbeatPlaying}));
  EXPECT_EQ(seenByB, (std::vector<int>{over, over, over, kHeartbeatPlaying}));
  EXPECT_EQ(seenByC, (std::vector<int>{reset, reset, reset, kHeartbeatPlaying}));
}

// Every Heartbeat reply of the game over is lost, so the server cannot know the client saw the
// end. The client still leaves the ended game through its own fresh start, and its dead miner
// does not end the next game.
TEST_F(ExactClientTest, AGameOverWithEveryEndReplyLostStartsTheNextGameAfresh) {
  ExactClient a(addClient());
  models = {&a};
  a.join();
  run(20);
  ASSERT_EQ(a.joins, 1);
  ASSERT_EQ(server_->state(), GameState::Playing);
  a.deepestRow = 30;
  run(20);

  a.loseEndReplies = true;
  a.hp16 = 0;  // the miner dies; nobody is left standing
  run(70);
  ASSERT_EQ(server_->state(), GameState::GameOver);
  EXPECT_EQ(a.scene, ExactClient::Defeat);
  while (server_->state() == GameState::GameOver) run(1);
  run(3);
  EXPECT_EQ(a.restarts, 1);
  EXPECT_EQ(a.scene, ExactClient::Playing);
  EXPECT_EQ(a.hp16, 1600);
  EXPECT_EQ(a.deepestRow, -1);

  // Five seconds into the new game its miner is alive and the game goes on.
  run(300);
  EXPECT_EQ(server_->state(), GameState::Playing);
  EXPECT_EQ(a.restarts, 1);
  EXPECT_TRUE(a.joined);
  EXPECT_FALSE(server_->slot(a.slot).defeated);
}

// A JoinRequest sent twice (one datagram delivered twice) is answered twice; a client that
// takes both answers as grants announces itself twice, but the others see it come once.
TEST_F(ExactClientTest, ARepeatedJoinIsAnnouncedToTheOthersOnce) {
  TestClient& b = joinedClient("B");
  ExactClient a(addClient());
  models = {&a};
  a.join();
  a.join();
  run(10);
  EXPECT_EQ(a.joins, 2);
  EXPECT_EQ(server_->playersInGame(), 2);
  EXPECT_EQ(b.drainKind(MessageKind::JoinNotice).size(), 1u);
  const std::string log = logText();
  const size_t first = log.find("Exact が入室");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("Exact が入室", first + 1), std::string::npos);
}

// One who joins in the single frame between the end of a game and the next one plays in the
// next world, where nobody has gone down yet.
TEST_F(LifecycleTest, AJoinWhileTheResetIsPendingIsGivenTheNewWorldsDepth) {
  TestClient& a = joinedClient("A");
  placeMiner(a, 12, 40);
  ASSERT_EQ(server_->map().deepestRow, 40);
  server_->executeCommand("reset", kNoSender);
  while (server_->framesInState() <= Server::kStateFrames) frames(1);
  TestClient& b = addClient();
  b.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  ASSERT_EQ(server_->state(), GameState::ResetPending);
  auto replies = b.drainKind(MessageKind::JoinReply);
  ASSERT_EQ(replies.size(), 1u);
  JoinReply m;
  ASSERT_TRUE(decode(Bytes(replies[0]), m));
  EXPECT_LT(m.result, 8);
  EXPECT_EQ(m.deepestRow, -1);
}

// Events a client sends before it has answered the new game's Heartbeat belong to the ended
// game's world: they neither change the new world nor reach the others. Once it answers, the
// same event counts.
TEST_F(LifecycleTest, EventsFromTheEndedGameDoNotReachTheNextOne) {
  auto blockBroken = [](int slot) {
    Packet p;
    encode(BlockBroken{uint8_t(slot), 12, 3}, p);
    return p;
  };
  auto bombBlast = [](int slot) {
    BombBlast m;
    m.slot = uint8_t(slot);
    m.column = 12;
    m.row = 6;
    m.pickTier = 19;
    m.digAmount = 9999;
    Packet p;
    encode(m, p);
    return p;
  };
  auto respawn = [](int slot) {
    Packet p;
    encode(PlayerRespawn{uint8_t(slot), encodePosition(12 * 32 + 16), encodePosition(5 * 32 + 16)}, p);
    return p;
  };
  auto digHit = [](int slot) {
    Packet p;
    encode(DigHit{uint8_t(slot), 12, 3}, p);
    return p;
  };
  struct Case {
    const char* what;
    Packet (*make)(int);
    MessageKind relayed;
    bool changesWorld;
  };
  const Case cases[] = {
      {"a break", +blockBroken, MessageKind::BlockBroken, true},
      {"a blast", +bombBlast, MessageKind::BombBlast, true},
      {"a miner set down", +respawn, MessageKind::PlayerRespawn, true},
      {"a hit", +digHit, MessageKind::DigHit, false},
  };
  auto rows = [this] {
    std::vector<int> ids;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < server_->map().width; ++x) ids.push_back(server_->map().getBlock(x, y));
    return ids;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    TestClient& a = joinedClient("A");
    TestClient& b = joinedClient("B");
    server_->executeCommand("reset", kNoSender);
    frames(421);
    for (int i = 0; i <= Server::kResetHoldFrames + 1 && server_->state() != GameState::Playing; ++i) frames(1);
    ASSERT_EQ(server_->state(), GameState::Playing);
    b.send(ByteVec{19});
    frames(1);
    drainAll();
    server_->map().setBlock(12, 6, kBlockAir);  // a miner set down above it gets a foothold
    const std::vector<int> before = rows();

    a.send(c.make(a.slot));
    frames(2);
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(b.drainKind(c.relayed).empty());

    a.send(ByteVec{19});
    placeMiner(a, 12, 4);  // beside what it does, as its states show
    creditBreak(a, 11, 4, kBlockGunpowder);  // with a bomb to set off
    a.send(c.make(a.slot));
    frames(2);
    if (c.changesWorld) {
      EXPECT_NE(rows(), before);
    }
    EXPECT_EQ(b.drainKind(c.relayed).size(), 1u);
  }
}

}  // namespace
