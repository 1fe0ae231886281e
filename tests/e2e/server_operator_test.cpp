// The server as an operator runs it: started with port= on loopback, reached through any of
// the host's addresses, falling back to the terminal when its window cannot open, and a real
// player's game that is not spoiled by someone who came and went while it waited.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "server_process.hpp"

namespace {

using e2e::ByteVec;
using e2e::fs::path;

TEST(ServerOperator, AWindowThatCannotOpenIsExplainedOnceAndTheTerminalServes) {
  struct Case {
    std::vector<std::string> env;
    std::string why;
  };
  const Case cases[] = {
      // A desktop that cannot be reached: the video layer would pick an invisible driver.
      {{"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "DISPLAY=:987"}, "only the offscreen video driver started"},
      // The driver asked for does not start at all.
      {{"SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY", "DISPLAY=:987"}, "x11 not available"},
  };
  for (const Case& c : cases) {
    const int port = e2e::freeUdpPort();
    e2e::ServerProcess server({"port=" + std::to_string(port)}, "", c.env, /*headless=*/false);
    ASSERT_TRUE(server.waitForOutput("難易度変更 : Normal")) << server.output();
    const std::string line = "ウィンドウを開けないので端末で動かす : ";
    const std::string out = server.output();
    ASSERT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line), out.rfind(line));
    EXPECT_NE(out.find(c.why, out.find(line)), std::string::npos) << out;
    // The terminal takes the operator's commands.
    server.typeLine("maxjoin 3");
    EXPECT_TRUE(server.waitForOutput("最大参加人数を変更 : 3 人"));
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.logText().find(line), std::string::npos);
  }
}

TEST(ServerOperator, TheReceiveBufferAskedForIsLogged) {
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  EXPECT_TRUE(server.waitForOutput("KiB (要求 4096 KiB)")) << server.output();
}

// 127.1.2.3 is one of the loopback addresses the host holds besides 127.0.0.1.
constexpr std::array<uint8_t, 4> kSecondary{127, 1, 2, 3};

TEST(ServerOperator, RepliesLeaveFromTheAddressThePeerSentTo) {
  UdpTransport server, client;
  ASSERT_TRUE(server.open(0));
  ASSERT_TRUE(client.open(0));
  const NetAddress secondary{kSecondary, static_cast<uint16_t>(server.localPort())};
  const NetAddress primary{{127, 0, 0, 1}, secondary.port};
  for (const NetAddress& to : {secondary, primary, secondary}) {
    ASSERT_EQ(client.send(to, ByteVec{7}), 1);
    ReceivedDatagram d;
    for (int i = 0; i < 500 && !server.receive(d); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(d.packet.size, 1u);
    ASSERT_EQ(server.send(d.from, ByteVec{8}), 1);
    ReceivedDatagram r;
    for (int i = 0; i < 500 && !client.receive(r); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(r.packet.size, 1u);
    EXPECT_EQ(r.from, to) << r.from.ipText();
  }
}

TEST(ServerOperator, APlayerJoinsAndPlaysThroughASecondaryAddress) {
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("ログファイル名 : ")) << server.output();
  e2e::UdpClient carol(port, kSecondary), dave(port);
  ASSERT_EQ(carol.join("Carol"), 0);
  ASSERT_EQ(dave.join("Dave"), 1);
  ASSERT_TRUE(server.waitForOutput("2P : Dave が入室"));
  // Carol plays: her state reaches Dave, the world's bands and the heartbeat reach her.
  ByteVec state(29, 0);
  state[0] = 16;
  state[1] = 0;
  state[2] = 2;
  state[22] = 16;
  carol.send(state);
  EXPECT_EQ(dave.waitFor(16), state);
  carol.send({34, 0});
  EXPECT_EQ(carol.waitFor(33).size(), 507u);
  EXPECT_FALSE(carol.waitFor(19, 5000).empty());
  carol.send({48, 3, 0, 'h', 'i', 0});
  EXPECT_FALSE(dave.waitFor(48).empty());
  EXPECT_TRUE(carol.strangers().empty()) << carol.strangers()[0].ipText();
  EXPECT_TRUE(dave.strangers().empty()) << dave.strangers()[0].ipText();
  EXPECT_TRUE(server.waitForOutput("# Carol > hi"));
  EXPECT_EQ(server.stop(), 0);
}

std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return "";
  const size_t b = text.find(to, a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST(ServerOperator, ARealPlayerPlaysHalfAMinuteAfterSomeoneCameAndWentWhileTheServerWaited) {
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(port)));

  // A bot connects and leaves while the server waits for players.
  e2e::UdpClient bot(port);
  bot.send({0, 1, 0xBA, 0x04});
  // The grant (a token for clients that echo it may follow its five bytes).
  const ByteVec grant = bot.waitFor(2);
  ASSERT_GE(grant.size(), 5u);
  ASSERT_EQ(ByteVec(grant.begin(), grant.begin() + 5), (ByteVec{2, 0, 0xFF, 0xFF, 1}));
  // It answers as a client does (a heartbeat reply), which takes the slot it was granted.
  bot.send({19});
  bot.send({255});
  ASSERT_TRUE(server.waitForOutput("1P :  が退室")) << server.output();

  // Then a real client joins with the name from its online.ini and digs and walks for more
  // than 1800 game frames.
  const path dir = server.dir() / "player";
  e2e::fs::create_directories(dir / "save");
  e2e::fs::create_directory_symlink(path(DOLVEK_GAME_DIR) / "res", dir / "res");
  writeWholeFile((dir / "save" / "online.ini").string(),
                 "[LastSession]\nname=Erin\nconnect=127.0.0.1:" + std::to_string(port) + "\n\n[ServerList]\n\n");
  std::ofstream(dir / "script.txt") << "10 tap Down Arrow\n20 tap Z\n"                     // main menu: online
                                       "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n"  // connect
                                       "120 tap Z\n"                                       // into the game
                                       "150 down Right Arrow\n190 up Right Arrow\n"
                                       "200 down Down Arrow\n200 down Z\n700 up Z\n700 up Down Arrow\n"
                                       "720 down Left Arrow\n760 up Left Arrow\n"
                                       "800 down Down Arrow\n800 down Z\n1300 up Z\n1300 up Down Arrow\n"
                                       "1400 down Down Arrow\n1400 down Z\n1900 up Z\n1900 up Down Arrow\n";
  const std::string cmd = "cd '" + dir.string() +
                          "' && '" DOLVEK_GAME_DIR
                          "/Dolvek' --headless --fast --frames 2000 --input script.txt"
                          " --shot 400:early.png --shot 1990:late.png >client.out 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(server.waitForOutput("1P : Erin が退室", 10000)) << server.output();
  EXPECT_EQ(server.stop(), 0);

  const std::string game = between(server.output(), "1P : Erin が入室", "1P : Erin が退室");
  ASSERT_NE(game.find("新しいゲームを開始"), std::string::npos) << server.output();
  EXPECT_EQ(game.find("ゲームオーバー"), std::string::npos) << server.output();
  EXPECT_EQ(game.find("ゲームクリア"), std::string::npos) << server.output();
  EXPECT_TRUE(e2e::fs::exists(dir / "late.png"));
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const char* shot : {"early.png", "late.png"})
      e2e::fs::copy_file(dir / shot, path(keep) / ("erin_" + std::string(shot)),
                         e2e::fs::copy_options::overwrite_existing);
  }
}

}  // namespace
