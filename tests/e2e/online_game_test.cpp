// Two real clients, run headless from scripts, meet on the real server: each types its way
// through the online menu, joins, digs, chats and votes, and what the server logged and each
// client wrote (chat logs, online.ini) shows that they saw each other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "server_process.hpp"

namespace {

using e2e::fs::path;

// A game folder for one client: the generated res/ linked in and an online.ini that points at
// the server.
path clientFolder(const path& root, const std::string& who, const std::string& name, int port) {
  path dir = root / who;
  e2e::fs::create_directories(dir / "save");
  e2e::fs::create_directory_symlink(e2e::fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  writeWholeFile((dir / "save" / "online.ini").string(), "[LastSession]\nname=" + name + "\nconnect=127.0.0.1:" +
                                                             std::to_string(port) + "\n\n[ServerList]\n\n");
  return dir;
}

int runClient(const path& dir, const std::string& script, int frames, const std::string& shots) {
  std::ofstream(dir / "script.txt") << script;
  const std::string cmd = "cd '" + dir.string() + "' && '" DOLVEK_GAME_DIR "/Dolvek' --headless --frames " +
                          std::to_string(frames) + " --input script.txt " + shots + " >client.out 2>&1";
  return std::system(cmd.c_str());
}

std::string folderText(const path& dir) {
  std::string all;
  if (!e2e::fs::exists(dir)) return all;
  for (auto& e : e2e::fs::directory_iterator(dir)) all += sjisToUtf8(readWholeFile(e.path().string()).value_or(""));
  return all;
}

// Main menu: down to "オンライン"; in the online menu down twice to "接続".
const std::string kToConnect =
    "10 tap Down Arrow\n"
    "20 tap Z\n";

}  // namespace

TEST(OnlineGame, TwoClientsJoinChatVoteAndSeeEachOther) {
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(port)));
  const path root = server.dir() / "clients";
  const path alice = clientFolder(root, "alice", "", port);
  const path bob = clientFolder(root, "bob", "Bob", port);

  // Alice types her name, connects, joins the dig and walks right; later she chats and starts
  // a difficulty vote with "!", answers yes and digs down. Her chat waits 15 s after her join,
  // room for Bob's client to start and join on a busy machine.
  const std::string aliceScript = kToConnect +
                                  "40 tap Z\n45 type Alice\n50 tap Enter(Return)\n"
                                  "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n"
                                  "150 tap Z\n160 down Right Arrow\n200 up Right Arrow\n"
                                  "1000 tap Enter(Return)\n1005 type こんにちは、掘ろう！\n1020 tap Enter(Return)\n"
                                  "1040 tap Enter(Return)\n1045 type !diff 3\n1050 tap Enter(Return)\n"
                                  "1070 tap F1\n"
                                  "1100 down Down Arrow\n1100 down Z\n1400 up Z\n1400 up Down Arrow\n";
  // Bob's name comes from his online.ini; he starts once Alice is in, walks left and digs. He
  // answers yes every second or so, whenever Alice's vote comes (a second answer is not counted).
  std::string bobScript = kToConnect +
                          "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n"
                          "120 tap Z\n130 down Left Arrow\n170 up Left Arrow\n"
                          "620 down Down Arrow\n620 down Z\n900 up Z\n900 up Down Arrow\n";
  for (int f = 600; f <= 1700; f += 50) bobScript += std::to_string(f) + " tap F1\n";

  int aliceStatus = -1, bobStatus = -1;
  std::thread aliceRun([&] {
    aliceStatus = runClient(alice, aliceScript, 1500,
                            "--shot 70:menu.png --shot 1010:chat.png --shot 1090:vote.png --shot 1490:game.png");
  });
  ASSERT_TRUE(server.waitForOutput("1P : Alice が入室", 30000)) << server.output();
  std::thread bobRun([&] { bobStatus = runClient(bob, bobScript, 1800, "--shot 1790:game.png"); });
  aliceRun.join();
  bobRun.join();
  ASSERT_TRUE(server.waitForOutput("2P : Bob が退室", 10000)) << server.output();
  EXPECT_EQ(server.stop(), 0);
  EXPECT_EQ(aliceStatus, 0);
  EXPECT_EQ(bobStatus, 0);

  const std::string log = server.output();
  for (const char* line :
       {"1P : Alice が入室", "2P : Bob が入室", "# Alice > こんにちは、掘ろう！",
        "1P(Alice) が投票を開始 - Kind:3 Target:2", "投票は可決された", "難易度変更 : Hard", "1P : Alice が退室"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  const std::string aliceChat = folderText(alice / "log");
  EXPECT_NE(aliceChat.find("] Alice としてゲームに参加！\n"), std::string::npos) << aliceChat;
  EXPECT_NE(aliceChat.find("] Bob が鉱脈にやってきた！\n"), std::string::npos) << aliceChat;
  const std::string bobChat = folderText(bob / "log");
  EXPECT_NE(bobChat.find("] Alice > こんにちは、掘ろう！\n"), std::string::npos) << bobChat;
  EXPECT_NE(bobChat.find("] Alice > !diff 3\n"), std::string::npos) << bobChat;
  EXPECT_NE(bobChat.find("] Alice は鉱脈を去った\n"), std::string::npos) << bobChat;

  EXPECT_EQ(sjisToUtf8(readWholeFile((alice / "save" / "online.ini").string()).value_or("")),
            "[LastSession]\nname=Alice\nconnect=127.0.0.1:" + std::to_string(port) + "\n\n[ServerList]\n\n");
  for (const char* shot : {"menu.png", "chat.png", "vote.png", "game.png"}) EXPECT_TRUE(e2e::fs::exists(alice / shot));
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const char* shot : {"menu.png", "chat.png", "vote.png", "game.png"})
      e2e::fs::copy_file(alice / shot, path(keep) / ("alice_" + std::string(shot)),
                         e2e::fs::copy_options::overwrite_existing);
    e2e::fs::copy_file(bob / "game.png", path(keep) / "bob_game.png", e2e::fs::copy_options::overwrite_existing);
  }
}

TEST(OnlineGame, AServerOfAnotherVersionIsNamedOnTheFailureScreen) {
  // A server of version 1.2.0.9: it answers the join with its refusal and listens on.
  UdpTransport fake;
  ASSERT_TRUE(fake.open(0));
  const int port = fake.localPort();
  std::vector<e2e::ByteVec> heard;
  std::atomic<bool> stop{false};
  std::thread serve([&] {
    ReceivedDatagram d;
    while (!stop) {
      while (fake.receive(d)) {
        heard.emplace_back(d.packet.bytes.begin(), d.packet.bytes.begin() + d.packet.size);
        if (heard.size() == 1) fake.send(d.from, std::vector<uint8_t>{2, 251, 0xB9, 0x04});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const path root = e2e::fs::temp_directory_path() / ("dolvek_e2e_online_refused_" + std::to_string(getpid()));
  e2e::fs::remove_all(root);
  const path dir = clientFolder(root, "c", "Carol", port);
  // The refusal shows at once; OK is taken after half a second and leads back to the online menu.
  const std::string script = kToConnect + "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n100 tap Z\n140 tap Z\n";
  const int status =
      runClient(dir, script, 170, "--shot 95:refused.png --shot 120:refused_later.png --shot 160:menu.png");
  stop = true;
  serve.join();
  EXPECT_EQ(status, 0);
  ASSERT_EQ(heard.size(), 1u) << "nothing follows a refusal";
  EXPECT_EQ(heard[0], (e2e::ByteVec{0, 1, 0xBA, 0x04}));
  EXPECT_TRUE(e2e::fs::exists(dir / "refused.png"));
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const char* shot : {"refused.png", "menu.png"})
      e2e::fs::copy_file(dir / shot, path(keep) / ("carol_" + std::string(shot)),
                         e2e::fs::copy_options::overwrite_existing);
  }
  e2e::fs::remove_all(root);
}
