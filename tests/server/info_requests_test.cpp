// Status requests under pressure: answers rationed per source, log lines folded, and the
// receive work of one frame bounded.
#include "server/request_limits.hpp"
#include "server/status_text.hpp"
#include "server_fixture.hpp"

namespace {

using InfoRequestsTest = ServerFixture;

TEST(SourceRateLimiter, ABurstThenAFewASecondPerAddress) {
  SourceRateLimiter limiter(4, 4, 8);
  struct Step {
    uint32_t ip;
    int32_t at;
    bool allowed;
  };
  const Step steps[] = {
      {1, 0, true},    {1, 0, true},    {1, 1, true},     {1, 2, true},  // the burst
      {1, 3, false},   {1, 200, false},                                  // 1 token takes 250 ms
      {2, 200, true},                                                    // another address has its own
      {1, 251, true},  {1, 260, false}, {1, 5000, true},  {1, 5000, true},
      {1, 5000, true}, {1, 5000, true}, {1, 5000, false},  // full again, never more
  };
  for (const Step& s : steps) EXPECT_EQ(limiter.allow(s.ip, s.at), s.allowed) << s.ip << " at " << s.at;
}

TEST(SourceRateLimiter, TheAddressHeardFromLeastRecentlyIsForgottenFirst) {
  SourceRateLimiter limiter(1, 1, 3);
  EXPECT_TRUE(limiter.allow(1, 0));
  EXPECT_TRUE(limiter.allow(2, 0));
  EXPECT_TRUE(limiter.allow(3, 0));
  EXPECT_FALSE(limiter.allow(1, 10));  // 1 is now the most recent; 2 is the oldest
  EXPECT_TRUE(limiter.allow(4, 10));   // forgets 2
  EXPECT_EQ(limiter.size(), 3u);
  EXPECT_FALSE(limiter.allow(1, 20));  // still remembered, still empty
  EXPECT_TRUE(limiter.allow(2, 20));   // forgotten, so a fresh bucket
}

TEST(LogLineFolder, OneLineASecondPerSourceAndTheCountsAddUp) {
  LogLineFolder folder(2);
  EXPECT_EQ(folder.take(1, 0), 1);
  EXPECT_EQ(folder.take(1, 10), -1);
  EXPECT_EQ(folder.take(1, 999), -1);
  EXPECT_EQ(folder.take(2, 999), 1);
  EXPECT_EQ(folder.take(3, 999), -1);  // the table is full: counted with the others
  EXPECT_EQ(folder.take(1, 1000), 3);  // a second later: this one and the two folded
  EXPECT_EQ(folder.take(1, 1500), -1);
  auto lines = folder.sweep(1600);  // 1's folded request has not waited a second yet
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].others);
  EXPECT_EQ(lines[0].count, 1);
  lines = folder.sweep(2000);  // 2 was quiet for a second: forgotten
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].source, 1u);
  EXPECT_EQ(lines[0].count, 1);
  EXPECT_EQ(folder.size(), 1u);
  EXPECT_TRUE(folder.sweep(3000).empty());
  EXPECT_EQ(folder.size(), 0u);
}

TEST_F(InfoRequestsTest, AFloodFromOneSourceIsAnsweredAFewTimesAndLoggedOnce) {
  TestClient& victim = addClient();  // the address a forged flood names as its source
  for (int i = 0; i < 500; ++i) victim.send(ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(victim.drainKind(MessageKind::InfoReply).size(), size_t(Server::kInfoBurst));
  frames(59);  // the figures of the first second
  EXPECT_EQ(server_->droppedPerSecond(), 500 - Server::kInfoBurst);
  bool shown = false;
  for (const StatusLine& l : statusRightLines(*server_, 60.0))
    shown |= l.y == 160 && l.text == "DROP : " + std::to_string(500 - Server::kInfoBurst);
  EXPECT_TRUE(shown);

  frames(60);  // the folded lines are written once they have waited a second
  const std::string ip = victim.transport.address().ipText();
  const std::string log = logText();
  EXPECT_NE(log.find("サーバー情報を送信  IP:" + ip + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("サーバー情報を送信  IP:" + ip + " ×" + std::to_string(Server::kInfoBurst - 1) + "\n"),
            std::string::npos)
      << log;
  size_t lines = 0;
  for (size_t at = 0; (at = log.find("サーバー情報を送信", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2u);

  // A peer that asks once, as the protocol wants, is answered at once.
  TestClient& honest = addClient();
  honest.send(ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(honest.drainKind(MessageKind::InfoReply).size(), 1u);
}

TEST_F(InfoRequestsTest, OneFrameHandlesABoundedNumberOfDatagramsAndTheRestWaits) {
  TestClient& a = joinedClient("A");
  const int flood = Server::kMaxDatagramsPerFrame * 2 + 100;
  for (int i = 0; i < flood; ++i)
    net_.deliver({{172, 16, uint8_t(i >> 8), uint8_t(i)}, 5000}, kServerAddress, ByteVec{0, 0});
  a.send(stateOf(a.slot));
  frames(1);
  EXPECT_EQ(transport_->waiting(), size_t(flood + 1 - Server::kMaxDatagramsPerFrame));
  frames(2);
  EXPECT_EQ(transport_->waiting(), 0u);
  EXPECT_TRUE(server_->slot(a.slot).present);  // the player's datagram got its turn
}

}  // namespace

namespace {

TEST_F(InfoRequestsTest, ASprayOfForgedSourcesIsAnsweredAtABoundedRate) {
  for (int i = 0; i < 1000; ++i)
    net_.deliver({{172, 16, uint8_t(i >> 8), uint8_t(i)}, 5000}, kServerAddress, ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(server_->droppedPerSecond(), 0);  // figures of the second so far come later
  frames(59);
  EXPECT_EQ(server_->droppedPerSecond(), 1000 - Server::kInfoAllBurst);
  size_t lines = 0;
  const std::string log = logText();
  for (size_t at = 0; (at = log.find("サーバー情報を送信", at)) != std::string::npos; ++at) ++lines;
  // The minute's lines for the first sources, and the rest of the answers together.
  EXPECT_EQ(lines, size_t(LogLineFolder::kLinesPerMinute) + 1);
  EXPECT_NE(log.find("サーバー情報を送信  IP:* ×" +
                     std::to_string(Server::kInfoAllBurst - LogLineFolder::kLinesPerMinute) + "\n"),
            std::string::npos)
      << log;
}

}  // namespace

namespace {

TEST_F(InfoRequestsTest, PlayersBehindOneRouterEachGetTheirAnswers) {
  // Four server lists on four ports of one address, each asking a burst.
  for (uint16_t port = 6000; port < 6004; ++port)
    for (int i = 0; i < Server::kInfoBurst; ++i) net_.deliver({{192, 0, 2, 1}, port}, kServerAddress, ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(server_->droppedPerSecond(), 0);
  frames(59);
  EXPECT_EQ(server_->droppedPerSecond(), 0);
}

TEST_F(InfoRequestsTest, ARequestRefusedForEveryoneSpendsNothingOfItsSource) {
  // Forged sources empty the bucket shared by everyone; an honest source asking meanwhile is
  // refused, and still has its whole burst once the shared bucket refills.
  for (int i = 0; i < Server::kInfoAllBurst; ++i)
    net_.deliver({{172, 16, uint8_t(i >> 8), uint8_t(i)}, 5000}, kServerAddress, ByteVec{0, 0});
  TestClient& honest = addClient();
  for (int i = 0; i < Server::kInfoBurst; ++i) honest.send(ByteVec{0, 0});
  frames(1);
  EXPECT_TRUE(honest.drainKind(MessageKind::InfoReply).empty());
  frames(30);  // the shared bucket refills at its rate; the honest source's own would not have yet
  for (int i = 0; i < Server::kInfoBurst; ++i) honest.send(ByteVec{0, 0});
  frames(1);
  EXPECT_EQ(honest.drainKind(MessageKind::InfoReply).size(), size_t(Server::kInfoBurst));
}

}  // namespace
