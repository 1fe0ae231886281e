// A session hands each message of the server to the part it was built with: its own chat, its
// own vote panel, its own game and its host, never the run's.
#include <gtest/gtest.h>

#include <vector>

#include "client/app/client_app.hpp"
#include "client/game/game.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_session.hpp"
#include "client/online/session_host.hpp"
#include "client/online/votes.hpp"
#include "online_parts.hpp"

namespace {

// Screens around a game without miners that write down what the session asks of them.
struct RecordingHost final : SessionHost {
  int frame() const override { return 77; }
  void startOnlineGame(OnlineLink&, int, int) override {}
  void endOnlineGame() override {}
  void followServerScene(int code) override { scenes.push_back(code); }
  void resumeGame() override {}
  const InputSource* digPressed() override { return nullptr; }
  void countSent(int) override {}
  void countReceived(int) override {}

  std::vector<int> scenes;
};

template <class M>
void hand(OnlineSession& session, const M& m) {
  Packet p;
  encode(m, p);
  session.onMessage(p.view());
}

}  // namespace

TEST(MessageRouting, EachMessageReachesThePartsTheSessionWasBuiltWith) {
  FreshClientApp app;
  OnlineParts parts;
  Game& game = parts.game;
  RecordingHost host;
  ChatState chat;
  VoteView votes;
  OnlineSession session(game, host, chat, votes, nullptr, nullptr);

  hand(session, Chat{"hello", true, "Bob"});
  hand(session, ServerMessage{"restart soon"});
  NameAnnounce came{3, "Carol"};
  Packet p;
  encode(came, p, MessageKind::JoinNotice);
  session.onMessage(p.view());
  ASSERT_EQ(chat.entries.size(), 3u);
  EXPECT_EQ(chat.entries[2].kind, kChatLine);
  EXPECT_EQ(chat.entries[2].text, "hello");
  EXPECT_EQ(chat.entries[2].name, "Bob");
  EXPECT_EQ(chat.entries[1].kind, kChatServer);
  EXPECT_EQ(chat.entries[0].kind, kChatCame);
  EXPECT_EQ(chat.entries[0].text, "Carol");
  EXPECT_EQ(chat.entries[0].born, 77);

  hand(session, VoteOpen{1, kVoteRestart, 0, 4});
  hand(session, VoteTally{4, 2, 1});
  EXPECT_EQ(votes.kind, kVoteRestart);
  EXPECT_EQ(votes.yes, 2);
  EXPECT_EQ(votes.no, 1);

  hand(session, Heartbeat{kHeartbeatGameOver, 2});
  EXPECT_EQ(host.scenes, std::vector<int>{kHeartbeatGameOver});
  EXPECT_EQ(game.map.difficulty, 2);
  hand(session, DifficultyChange{1});
  EXPECT_EQ(game.map.difficulty, 1);
  hand(session, DifficultyChange{9});  // not a difficulty
  EXPECT_EQ(game.map.difficulty, 1);

  // The run's own chat, panel and map heard nothing.
  EXPECT_TRUE(app->online().chat.entries.empty());
  EXPECT_EQ(app->online().votes.kind, 0);
  EXPECT_NE(app->game().map.difficulty, 2);
}
