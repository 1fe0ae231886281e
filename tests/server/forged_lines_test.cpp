// Texts from players and the terminal cannot write lines of their own into the log, the
// terminal echo or the status window.
#include <algorithm>

#include "server/safe_text.hpp"
#include "server/status_text.hpp"
#include "server_fixture.hpp"

namespace {

using ForgedLinesTest = ServerFixture;

TEST(SafeText, ControlCharactersBecomeSpaces) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Alice", "Alice"},
      {"A\nB", "A B"},
      {"A\r\nB", "A  B"},
      {std::string("A\0B", 3), "A B"},
      {"\tA\x1b[2J\x7f", " A [2J "},
      {"A\xC2\x85"
       "B",
       "A B"},  // U+0085 next line
      {"A\xE2\x80\xA8"
       "B\xE2\x80\xA9",
       "A B "},                      // line and paragraph separators
      {"掘ろう！ é", "掘ろう！ é"},  // other multi-byte characters stay
      {"\xC2", "\xC2"},              // a cut sequence is left as it is
  };
  for (const Case& c : cases) EXPECT_EQ(withoutControls(c.in), c.out) << c.in;
}

// One forged line per route a text takes into the log.
TEST_F(ForgedLinesTest, EveryTextReachesTheLogOnOneLine) {
  const std::string forged = "\n[2026/12/13 00:00:00] サーバーを閉じた";
  std::string echoed;
  server_->log().setEcho([&](const std::string& block) { echoed += block; });

  TestClient& a = addClient();
  a.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  a.slot = a.drainKind(MessageKind::JoinReply).at(0)[1];
  Packet p;
  encode(NameAnnounce{uint8_t(a.slot), "Alice" + forged}, p);
  a.send(p);
  frames(1);
  encode(PlayerLook{.slot = uint8_t(a.slot), .hasName = true, .name = "Eve\r" + forged}, p);
  a.send(p);
  encode(Chat{.text = "hi" + forged}, p);
  a.send(p);
  encode(Chat{.text = "!say" + forged}, p);
  a.send(p);
  frames(1);
  server_->submitConsoleLine("nosuch" + forged);
  frames(1);

  const std::string log = logText();
  size_t lines = std::count(log.begin(), log.end(), '\n');
  size_t stamps = 0;
  for (size_t at = 0; (at = log.find("\n[", at)) != std::string::npos; ++at) ++stamps;
  EXPECT_EQ(stamps + 1, lines) << log;  // every line starts with its own stamp
  for (const char* expected : {"1P : Alice [2026/12/13 00:00:00] サーバーを閉じた が入室",
                               "# Eve  [2026/12/13 00:00:00] サーバーを閉じた > hi [2026/12/13",
                               "# Eve  [2026/12/13 00:00:00] サーバーを閉じた > !say [2026",
                               "未定義のコマンド : nosuch [2026/12/13 00:00:00] サーバーを閉じた"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_EQ(log.find("\n[2026/12/13 00:00:00]"), std::string::npos) << log;
  EXPECT_EQ(echoed.find("\n[2026/12/13 00:00:00]"), std::string::npos) << echoed;

  auto hasControl = [](const std::string& t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  };
  for (const std::string& line : server_->log().windowLines()) EXPECT_FALSE(hasControl(line)) << line;
  for (const StatusLine& line : statusRightLines(*server_, 60.0)) EXPECT_FALSE(hasControl(line.text)) << line.text;
}

}  // namespace
