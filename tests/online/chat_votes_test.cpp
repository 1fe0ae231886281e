// Chat and votes in an online game against a real server: typing and sending a line, the list
// and its fading, the log, and a vote from its start in the chat to the restart it passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/app/client_app.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/game.hpp"
#include "online_fixture.hpp"
#include "online_parts.hpp"

TEST_F(OnlineTest, ALineTypedInTheChatComesBackFromTheServerAndIsLogged) {
  joinDirectly("Alice");
  pressStart();
  const int chatKey = client->input().hotKeys.chat;

  tap(chatKey);
  frames(1);
  ASSERT_TRUE(online().chatBoxOpen());
  EXPECT_TRUE(client->app().textInputActive);
  plat::typeIntoActiveBox("掘るぞ\n");
  frames(3);
  EXPECT_FALSE(online().chatBoxOpen());
  EXPECT_FALSE(client->app().textInputActive);
  ASSERT_EQ(online().chat.entries.size(), 1u);
  EXPECT_EQ(online().chat.entries[0].kind, kChatLine);
  EXPECT_EQ(online().chat.entries[0].name, "Alice");
  EXPECT_EQ(online().chat.entries[0].text, "掘るぞ");
  EXPECT_NE(chatLogText().find("] Alice > 掘るぞ\n"), std::string::npos) << chatLogText();

  // The key that confirmed does not reopen the input for eight frames.
  tap(chatKey);
  frames(1);
  EXPECT_FALSE(online().chatBoxOpen());
  frames(8);
  tap(chatKey);
  frames(1);
  EXPECT_TRUE(online().chatBoxOpen());

  // An empty line sends nothing; a "/" command is not relayed back.
  plat::typeIntoActiveBox("\n");
  frames(12);
  tap(chatKey);
  frames(1);
  plat::typeIntoActiveBox("/diff 1\n");
  frames(3);
  EXPECT_EQ(online().chat.entries.size(), 1u);

  // A server message with a line break in it stays one line in the log.
  server->announce("maintenance\nat noon");
  frames(2);
  ASSERT_EQ(online().chat.entries.size(), 2u);
  EXPECT_EQ(online().chat.entries[0].kind, kChatServer);
  EXPECT_NE(chatLogText().find("] ! Server > maintenance at noon\n"), std::string::npos) << chatLogText();
}

TEST(ChatList, EntriesFadeAfterSevenSecondsAndKeepTheNewestFifty) {
  const std::pair<int, int> ages[] = {{0, 255}, {420, 255}, {421, 254}, {510, 128}, {599, 2}, {600, -1}, {5000, -1}};
  for (auto [age, alpha] : ages) EXPECT_EQ(chatEntryAlpha(age), alpha) << age;

  ChatState chat;
  for (int i = 0; i < 51; ++i) addChatEntry(chat, i, kChatLine, "line " + std::to_string(i), "n");
  ASSERT_EQ(chat.entries.size(), kMaxChatEntries);
  EXPECT_EQ(chat.entries.front().text, "line 50");
  EXPECT_EQ(chat.entries.back().text, "line 1");
  const std::pair<int, std::string> logs[] = {{kChatLine, "Bob > hi"},
                                              {kChatLeft, "Bob は鉱脈を去った"},
                                              {kChatCame, "Bob が鉱脈にやってきた！"},
                                              {kChatServer, "! Server > hi"}};
  // The log is the same whatever language the screen speaks.
  for (Language language : {Language::Japanese, Language::English}) {
    setLanguage(language);
    for (const auto& [kind, text] : logs) {
      ChatEntry e{kind, kind == kChatLine ? "hi" : kind == kChatServer ? "hi" : "Bob", "Bob", 0};
      EXPECT_EQ(chatLogText(e), text);
    }
  }
  setLanguage(Language::Japanese);
}

TEST_F(OnlineTest, AVoteStartedInTheChatIsAnsweredAndCarriedOut) {
  joinDirectly("Alice");
  pressStart();
  Peer& bob = addPeer("Bob");
  frames(30);

  tap(client->input().hotKeys.chat);
  frames(1);
  plat::typeIntoActiveBox("/restart\n");
  frames(3);
  VoteView& v = online().votes;
  ASSERT_EQ(v.kind, kVoteRestart);
  EXPECT_EQ(v.starter, 0);
  EXPECT_EQ(v.voters, 2);
  EXPECT_GT(v.phase, 0);
  EXPECT_EQ(voteStarterText(v, client->game()), "Alice が投票を開始");
  EXPECT_EQ(voteQuestionText(v, client->game()), "ゲームをリスタートしますか？");

  // Both keys in one frame: only the yes goes out, and only once.
  tap(client->input().hotKeys.voteok);
  tap(client->input().hotKeys.voteng);
  frames(2);
  tap(client->input().hotKeys.voteng);
  frames(2);
  EXPECT_EQ(v.answered, 1);
  EXPECT_EQ(v.yes, 1);
  EXPECT_EQ(v.no, 0);

  bob.send(VoteAnswer{1});
  frames(2);
  EXPECT_EQ(v.yes, 2);
  // Decided: the result comes 30 frames later, the restart 61 frames after that.
  frames(30);
  EXPECT_EQ(v.result, 1);
  EXPECT_LT(v.phase, 0);
  EXPECT_EQ(voteOutcomeText(v, client->game()), "ゲームをリスタートします");
  frames(62);
  EXPECT_EQ(client->scenes().scene, Defeat);
  frames(300);
  EXPECT_EQ(v.kind, 0) << "the panel goes five seconds after the result";
}

TEST(VotePanel, KeysAnswerOnceAndSoundsFollowTheCounts) {
  // The keys are read from this test's own client.
  FreshClientApp client;
  InputState& input = client->input();
  VoteView view;
  client->presentation().resetSounds();
  // Only the sounds registered play, so each check can tell which one it was.
  auto playsOf = [](std::initializer_list<const char*> names, auto step) {
    currentPresentation().resetSounds();
    for (const char* n : names) currentPresentation().soundRegistry().effects[n] = 1;
    step();
    return currentPresentation().effectInstances().size();
  };
  const int ok = input.hotKeys.voteok, ng = input.hotKeys.voteng;
  EXPECT_EQ(stepVote(view, input, false), -1) << "no vote, no answer";

  EXPECT_EQ(playsOf({"vote_open"},
                    [&] {
                      receiveVote(view, VoteOpen{0, kVoteKick, 1, 3});
                      stepVote(view, input, false);
                    }),
            1u);
  input.keyCounts[static_cast<size_t>(ok)] = 1;
  input.keyCounts[static_cast<size_t>(ng)] = 1;
  EXPECT_EQ(stepVote(view, input, true), -1) << "the keys type into an open chat";
  EXPECT_EQ(stepVote(view, input, false), 1) << "both keys at once: yes";
  EXPECT_EQ(stepVote(view, input, false), -1) << "one answer per vote";
  input.keyCounts[static_cast<size_t>(ok)] = input.keyCounts[static_cast<size_t>(ng)] = 0;

  EXPECT_EQ(playsOf({"vote_ok", "vote_ng"},
                    [&] {
                      receiveVote(view, VoteTally{3, 0, 0});
                      stepVote(view, input, false);
                    }),
            0u);
  EXPECT_EQ(playsOf({"vote_ok"},
                    [&] {
                      receiveVote(view, VoteTally{3, 1, 0});
                      stepVote(view, input, false);
                    }),
            1u);
  EXPECT_EQ(playsOf({"vote_ok"},
                    [&] {
                      receiveVote(view, VoteTally{3, 1, 0});
                      stepVote(view, input, false);
                    }),
            0u);
  EXPECT_EQ(playsOf({"vote_ng"},
                    [&] {
                      receiveVote(view, VoteTally{3, 1, 1});
                      stepVote(view, input, false);
                    }),
            1u);

  // Undecided at the end and rejected: the refusal sound, the question for 29 more frames.
  EXPECT_EQ(playsOf({"vote_reject"},
                    [&] {
                      receiveVote(view, VoteResult{0, kVoteKick, 1, -1});
                      stepVote(view, input, false);
                    }),
            1u);
  for (int i = 0; i < 300; ++i) stepVote(view, input, false);
  EXPECT_EQ(view.kind, 0);
  client->presentation().resetSounds();
}

TEST(VoteTexts, EveryKindAndRefusalHasItsText) {
  const OnlineParts parts;
  const Game& game = parts.game;  // no miners: the slots have no names
  VoteView v;
  v.starter = 255;
  EXPECT_EQ(voteStarterText(v, game), "Server が投票を開始");
  v.kind = kVoteKick;
  v.target = 9;
  EXPECT_EQ(voteQuestionText(v, game), "？？？ をゲームから追放しますか？");
  v.kind = kVoteDifficulty;
  v.target = 3;
  EXPECT_EQ(voteQuestionText(v, game), "難易度を Expert に変更しますか？");
  v.result = 1;
  EXPECT_EQ(voteOutcomeText(v, game), "難易度を Expert に変更します");
  v.kind = 7;
  EXPECT_EQ(voteQuestionText(v, game), "？？？？");
  const std::pair<int, std::string> refusals[] = {
      {-1, "半数以上が反対しました"}, {-2, "連続 vote アクションは許可されていません"}, {-3, "vote 値が無効です"}};
  for (const auto& [result, text] : refusals) {
    v.result = result;
    EXPECT_EQ(voteOutcomeText(v, game), text);
  }
}
