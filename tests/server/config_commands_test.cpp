// The configuration file and the operator's console commands.
#include "server_fixture.hpp"

namespace {

using ConfigCommandsTest = ServerFixture;

TEST_F(ConfigCommandsTest, DefaultsAreWrittenAtShutdownOnly) {
  EXPECT_EQ(server_->config().port, 51200);
  EXPECT_EQ(server_->difficulty(), 1);
  EXPECT_EQ(server_->maxPlayers(), 8);
  EXPECT_EQ(configText(), "");  // not written at start-up
  server_->shutdown();
  EXPECT_EQ(configText(), "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=8\n\n");
  EXPECT_NE(logText().find("サーバーを閉じた"), std::string::npos);
}

TEST_F(ConfigCommandsTest, FileValuesAreReadWithoutRangeChecks) {
  start("[Configs]\nport=-1\ndifficult=0\nmaxplayer=0\n=7\nnoequals\n[Version]\nsaved=99\nport=5\n");
  EXPECT_EQ(server_->config().port, -1);
  EXPECT_EQ(server_->config().difficulty, -1);
  EXPECT_EQ(server_->config().saved, 99);
  EXPECT_EQ(server_->difficulty(), 1);  // −1 is not applied by a new game
  // maxplayer 0 refuses every join.
  TestClient& c = addClient();
  c.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  EXPECT_EQ(c.drainKind(MessageKind::JoinReply)[0][1], kJoinNoRoom);
}

TEST_F(ConfigCommandsTest, ConsoleCommands) {
  TestClient& a = joinedClient("A");
  struct Case {
    const char* line;
    const char* logged;  // nullptr: nothing new in the log
  };
  // The range is written with the full-width tilde, which CP932 holds on every system.
  const Case cases[] = {
      {"maxjoin 9", "maxjoin : N は 1～8 で指定する"},
      {"maxjoin", "maxjoin : N は 1～8 で指定する"},
      {"maxjoin 3", "最大参加人数を変更 : 3 人"},
      {"diff 4", "難易度変更 : Expert"},
      {"diff 7", "diff : N は 1～4 で指定する"},
      {"hard 5", "hard : N は 1～4 で指定する"},
      {"kick 9", "kick : N は 1～8 で指定する"},
      {"kick 0", "kick : N は 1～8 で指定する"},
      {"kick x", "kick : N は 1～8 で指定する"},
      {"kick 3", "3P をキックした"},  // logged even though slot 2 is free
      {"say hello  world", "! Server > hello  world"},
      {"say", nullptr},
      {"frobnicate 1 2", "未定義のコマンド : frobnicate 1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string before = logText();
    server_->submitConsoleLine(c.line);
    frames(1);
    const std::string added = logText().substr(before.size());
    if (c.logged)
      EXPECT_NE(added.find(c.logged), std::string::npos) << added;
    else
      EXPECT_EQ(added, "");
  }
  EXPECT_EQ(server_->maxPlayers(), 3);
  EXPECT_EQ(server_->difficulty(), 3);
  EXPECT_NE(configText().find("difficult=4\nmaxplayer=3\n"), std::string::npos);
  std::vector<ByteVec> said, changes;
  for (ByteVec& b : a.drain()) {
    if (b[0] == uint8_t(MessageKind::ServerMessage)) said.push_back(b);
    if (b[0] == uint8_t(MessageKind::DifficultyChange)) changes.push_back(b);
  }
  EXPECT_EQ(changes, (std::vector<ByteVec>{{68, 3}}));
  ASSERT_EQ(said.size(), 1u);
  ServerMessage m;
  ASSERT_TRUE(decode(said[0], m));
  EXPECT_EQ(m.text, "hello  world");

  // reload reads the file over the current values.
  writeWholeFile((dir_ / "save" / "server_config.ini").string(), "[Configs]\nmaxplayer=5\ndifficult=1\n");
  server_->submitConsoleLine("reload");
  frames(1);
  EXPECT_EQ(server_->maxPlayers(), 5);
  EXPECT_EQ(server_->config().difficulty, 0);
  EXPECT_EQ(server_->difficulty(), 3);  // only the next empty new game applies it
  EXPECT_NE(logText().find("コンフィグをリロードした"), std::string::npos);
}

TEST_F(ConfigCommandsTest, PlayerCommandsOnlyStartVotes) {
  TestClient& a = joinedClient("A");
  server_->executeCommand("maxjoin 2", a.slot);
  server_->executeCommand("diff 9", a.slot);
  server_->executeCommand("nonsense", a.slot);
  EXPECT_EQ(server_->maxPlayers(), 8);
  EXPECT_EQ(server_->vote().kind, 0);
  EXPECT_EQ(logText().find("未定義のコマンド"), std::string::npos);
  EXPECT_EQ(logText().find("で指定する"), std::string::npos) << "a player's bad vote is not answered in the log";
  server_->executeCommand("diff 1", a.slot);
  server_->executeCommand("kick 1", a.slot);  // ignored while the first vote runs
  EXPECT_EQ(server_->vote().kind, kVoteDifficulty);
  EXPECT_EQ(server_->vote().target, 0);
}

}  // namespace

namespace {

// A configuration that exists but cannot be read: the server runs on its defaults, says so in
// its log once, and neither a command nor the shutdown writes over the file.
TEST_F(ConfigCommandsTest, AnUnreadableFileIsNeverWrittenOver) {
  const std::filesystem::path file = dir_ / "save" / "server_config.ini";
  server_.reset();
  std::filesystem::create_directories(dir_ / "save");
  std::filesystem::create_symlink(file, file);  // a link to itself exists and never opens
  start();
  EXPECT_EQ(server_->config().port, 51200);
  EXPECT_EQ(server_->maxPlayers(), 8);
  server_->submitConsoleLine("maxjoin 3");
  frames(1);
  EXPECT_EQ(server_->maxPlayers(), 3) << "the change holds for this run";
  server_->shutdown();

  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(std::filesystem::read_symlink(file), file);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  const std::string log = logText();
  const std::string notice = "server_config.ini: cannot be read";
  size_t at = log.find(notice);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(notice, at + 1), std::string::npos) << "said once: " << log;
  EXPECT_LT(at, log.find("最大参加人数を変更")) << "said at start, when the log opens";
}

TEST_F(ConfigCommandsTest, AFileThatReadsAgainIsSavedAgain) {
  const std::filesystem::path file = dir_ / "save" / "server_config.ini";
  server_.reset();
  std::filesystem::create_directories(file);  // a folder in the file's place
  start();
  std::filesystem::remove(file);
  writeWholeFile(file.string(), "[Configs]\nmaxplayer=5\n");
  server_->submitConsoleLine("reload");
  frames(1);
  EXPECT_EQ(server_->maxPlayers(), 5);
  server_->shutdown();
  EXPECT_EQ(configText(), "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=5\n\n");
}

}  // namespace

namespace {

TEST_F(ConfigCommandsTest, TheOperatorsLanguageComesFromTheSettingsOrTheLocale) {
  // Without a choice in the file, the locale's language; the file keeps its eight lines.
  server_->setLocaleLanguage(Language::English);
  server_->executeCommand("maxjoin 3", kNoSender);
  frames(1);
  EXPECT_NE(logText().find("Player limit: 3\n"), std::string::npos) << logText();
  EXPECT_EQ(configText(), "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=3\n\n");

  // language= in the file wins over the locale, and is written back as it was.
  start("[Configs]\nport=51200\ndifficult=2\nmaxplayer=8\nlanguage=ja\n");
  server_->setLocaleLanguage(Language::English);
  server_->executeCommand("help", kNoSender);
  server_->executeCommand("maxjoin 4", kNoSender);
  frames(1);
  EXPECT_NE(logText().find("最大参加人数を変更 : 4 人\n"), std::string::npos);
  EXPECT_NE(logText().find("help : このコマンド一覧\n"), std::string::npos);
  EXPECT_EQ(configText(), "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=4\nlanguage=ja\n\n");

  start("[Configs]\nlanguage=en\n");
  server_->executeCommand("help", kNoSender);
  server_->executeCommand("nonsense", kNoSender);
  frames(1);
  EXPECT_NE(logText().find("help: this list\n"), std::string::npos);
  EXPECT_NE(logText().find("Unknown command: nonsense\n"), std::string::npos);
}

}  // namespace
