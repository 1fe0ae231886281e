// Votes: majority rules, the early cut once decided, the result and the delayed action.
#include "server_fixture.hpp"

namespace {

using VoteTest = ServerFixture;

// A VoteAnswer is kind 67 followed by 1 for yes or 0 for no.
void answer(TestClient& c, bool yes) { c.send(ByteVec{67, uint8_t(yes ? 1 : 0)}); }

// Runs frames one by one until c receives a VoteResult; the frames it took.
int framesUntilResult(ServerFixture* f, TestClient& c, std::vector<ByteVec>& result, int limit) {
  // Returns how many frames, counting from 1, passed before c received a VoteResult, or -1 after
  // limit frames; result holds the last drain either way.
  for (int n = 1; n <= limit; ++n) {
    f->frames(1);
    result = c.drainKind(MessageKind::VoteResult);
    if (!result.empty()) return n;
  }
  return -1;
}

TEST_F(VoteTest, TwoPlayersOneYesIsRejectedWhenTimeRunsOut) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  // startVote sends VoteOpen at once, without waiting for a frame.
  server_->startVote(a.slot, kVoteDifficulty, 3);
  EXPECT_EQ(a.drainKind(MessageKind::VoteOpen), (std::vector<ByteVec>{{64, 0, 3, 3, 2}}));
  answer(a, true);
  frames(1);
  EXPECT_EQ(a.drainKind(MessageKind::VoteAnswer), (std::vector<ByteVec>{{67, 1}}));
  // The tally reaches the other player: two voters, one yes, no no.
  EXPECT_EQ(b.drainKind(MessageKind::VoteTally), (std::vector<ByteVec>{{65, 2, 1, 0}}));
  answer(a, false);  // no change of mind
  frames(1);
  EXPECT_TRUE(a.drainKind(MessageKind::VoteAnswer).empty());
  std::vector<ByteVec> result;
  // One yes of two is not a majority, so the vote runs its full 900 frames; two of them were
  // already run.
  EXPECT_EQ(framesUntilResult(this, b, result, 1000), 900 - 2);
  EXPECT_EQ(result, (std::vector<ByteVec>{{66, 0, 3, 3, 255}}));
  EXPECT_NE(logText().find("投票は否決された"), std::string::npos);
  frames(100);
  // The rejected vote leaves the difficulty at 1, and the vote is cleared to kind 0.
  EXPECT_EQ(server_->difficulty(), 1);
  EXPECT_EQ(server_->vote().kind, 0);
}

TEST_F(VoteTest, OneNoOfTwoRejectsAtOnce) {
  TestClient& a = joinedClient("A");
  joinedClient("B");
  server_->startVote(a.slot, kVoteRestart, 0);
  answer(a, false);
  std::vector<ByteVec> result;
  // A single no of two already rules out a majority, yet the result still arrives 30 frames after
  // the answer.
  EXPECT_EQ(framesUntilResult(this, a, result, 1000), 30);  // counting the frame of the answer
  EXPECT_EQ(result, (std::vector<ByteVec>{{66, 0, 2, 0, 255}}));
}

TEST_F(VoteTest, TwoYesOfThreePassAndTheActionFollows61FramesAfterTheResult) {
  TestClient& a = joinedClient("A");
  TestClient& b = joinedClient("B");
  TestClient& c = joinedClient("C");
  server_->startVote(a.slot, kVoteKick, c.slot);
  answer(a, true);
  answer(b, true);
  std::vector<ByteVec> result;
  EXPECT_EQ(framesUntilResult(this, a, result, 1000), 30);
  EXPECT_EQ(result, (std::vector<ByteVec>{{66, 0, 1, 2, 1}}));
  // After 60 frames C is still in game; the 61st frees its slot.
  frames(60);
  EXPECT_EQ(server_->slot(c.slot).state, SlotState::InGame);
  frames(1);
  EXPECT_EQ(server_->slot(c.slot).state, SlotState::Free);
  EXPECT_NE(logText().find("3P をキックした"), std::string::npos);
  EXPECT_NE(logText().find("1P(A) が投票を開始 - Kind:1 Target:2"), std::string::npos);
}

TEST_F(VoteTest, ParticipantsWhoLeaveStillCount) {
  TestClient& a = joinedClient("A");
  joinedClient("B");
  TestClient& c = joinedClient("C");
  server_->startVote(a.slot, kVoteRestart, 0);
  // C leaves before anyone answers, yet the tally still reports 3 voters with one yes, and the
  // result reads 1 after one frame.
  c.send(ByteVec{255});
  answer(a, true);
  frames(1);
  EXPECT_EQ(a.drainKind(MessageKind::VoteTally), (std::vector<ByteVec>{{65, 3, 1, 0}}));
  EXPECT_EQ(server_->vote().result, 1);
}

}  // namespace
