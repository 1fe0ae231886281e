// The real server program, headless on a loopback port, spoken to over UDP.
#include <gtest/gtest.h>

#include "server_process.hpp"

using namespace e2e;

namespace {

uint8_t u8(int v) { return static_cast<uint8_t>(v); }

class ServerWire : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = freeUdpPort();
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{"port=" + std::to_string(port_)});
    ASSERT_TRUE(server_->waitForOutput("ログファイル名 : ")) << server_->output();
  }

  // Band rows as the server sends them: 20 rows of 25 ids.
  ByteVec band(UdpClient& c, int b) {
    c.send({34, u8(b)});
    ByteVec rows = c.waitFor(33);
    EXPECT_EQ(rows.size(), 507u);
    return rows;
  }

  int port_ = 0;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(ServerWire, RefusalsJoinsAndNotices) {
  UdpClient old(port_);
  old.send({0, 1, 0xB9, 0x04});
  EXPECT_EQ(old.waitFor(2), (ByteVec{0x02, 0xFB, 0xBA, 0x04}));

  UdpClient a(port_), b(port_);
  ASSERT_EQ(a.join("Alice"), 0);
  ASSERT_EQ(b.join("Bob"), 1);
  EXPECT_EQ(a.waitFor(21), (ByteVec{21, 1, 4, 'B', 'o', 'b', 0}));

  server_->typeLine("maxjoin 2");
  ASSERT_TRUE(server_->waitForOutput("最大参加人数を変更 : 2 人"));
  UdpClient c(port_);
  c.send({0, 1, 0xBA, 0x04});
  EXPECT_EQ(c.waitFor(2), (ByteVec{0x02, 0xFF, 0xFF, 0xFF, 0x01}));
  EXPECT_TRUE(server_->waitForOutput("2P : Bob が入室"));
  EXPECT_TRUE(server_->waitForOutput("満員だからやむなくキック"));
}

TEST_F(ServerWire, RelaysOnlyInTheSendersName) {
  UdpClient a(port_), b(port_);
  ASSERT_EQ(a.join("A"), 0);
  ASSERT_EQ(b.join("B"), 1);
  ASSERT_FALSE(a.waitFor(21).empty());

  ByteVec forged(29, 0), own(29, 0);
  forged[0] = own[0] = 16;
  forged[1] = 0;  // B claims to be A
  own[1] = 1;
  forged[2] = own[2] = 2;
  own[22] = 16;
  b.send(forged);
  b.send({40, 1, 13, 0, 0, 0});  // B's own dig hit, beside where it came in
  b.send(own);
  EXPECT_EQ(a.waitFor(40), (ByteVec{40, 1, 13, 0, 0, 0}));
  EXPECT_FALSE(a.skippedKind(16));
  ByteVec state = a.waitFor(16);
  EXPECT_EQ(state, own);  // the forged state never arrived before it
  b.send({34, 0});
  b.waitFor(33);
  EXPECT_FALSE(b.skippedKind(40));  // the digger does not get its own hit back
}

TEST_F(ServerWire, BreaksBlastsAndBands) {
  UdpClient a(port_), b(port_);
  ASSERT_EQ(a.join("A"), 0);
  ASSERT_EQ(b.join("B"), 1);

  // A stands at the surface by the left wall, within reach of what it digs and blasts.
  ByteVec state(29, 0);
  state[0] = 16;
  state[2] = 2;
  state[4 + 1] = 48 * 128 / 256;     // x 48
  state[8] = 0x00, state[9] = 0xF8;  // y −16: 0xFFFFF800 as little-endian i32
  state[10] = state[11] = 0xFF;
  state[22] = 16;
  a.send(state);

  // A cell that breaks is echoed to everyone with the id it held; a second break of the
  // same (now empty) cell sends nothing.
  ByteVec rows = band(a, 0);
  const uint8_t id = rows[7 + 3 * 25 + 5];
  ASSERT_NE(id, 0);
  a.send({35, 0, 5, 0, 3, 0});
  EXPECT_EQ(a.waitFor(35), (ByteVec{35, 0, 5, 0, 3, 0, id}));
  EXPECT_EQ(b.waitFor(35), (ByteVec{35, 0, 5, 0, 3, 0, id}));
  a.clearSkipped();
  a.send({35, 0, 5, 0, 3, 0});
  band(a, 0);
  EXPECT_FALSE(a.skippedKind(35));

  // A blast with no gunpowder found is refused: nothing is dug, and the blaster is sent the
  // bands of its disc again, so its own copy comes back to the server's. (The disc a blast
  // digs, in the server's order, is checked beside the server's own map.)
  const ByteVec before = band(a, 0);
  a.clearSkipped();
  a.send({36, 0, 1, 0, 2, 0, 0, 1, 0});
  EXPECT_EQ(a.waitFor(33), before);
  EXPECT_FALSE(a.skippedKind(36));
  EXPECT_TRUE(b.waitFor(36, 300).empty());
  EXPECT_EQ(band(a, 0), before);

  // Band 60 lies beyond the ring: the rows of band 10, the unreduced first row.
  ByteVec ten = band(a, 10);
  ByteVec sixty = band(a, 60);
  EXPECT_EQ(ten[3] | ten[4] << 8, 200);
  EXPECT_EQ(sixty[3] | sixty[4] << 8, 1200);
  EXPECT_EQ(ByteVec(ten.begin() + 7, ten.end()), ByteVec(sixty.begin() + 7, sixty.end()));
}

TEST_F(ServerWire, ChatCommandsAndSignalStop) {
  UdpClient a(port_), b(port_);
  ASSERT_EQ(a.join("A"), 0);
  ASSERT_EQ(b.join("B"), 1);

  // "/" runs the command without showing the line.
  const std::string slash = "/restart";
  ByteVec chat{48, u8(slash.size() + 1), 0};
  chat.insert(chat.end(), slash.begin(), slash.end());
  chat.push_back(0);
  a.send(chat);
  EXPECT_EQ(b.waitFor(64), (ByteVec{64, 0, 2, 0, 2}));
  EXPECT_FALSE(b.skippedKind(48));
  a.send({67, 0});
  EXPECT_EQ(b.waitFor(66), (ByteVec{66, 0, 2, 0, 255}));
  ASSERT_TRUE(server_->waitForOutput("投票は否決された"));

  // "!" shows the line with the name and runs it once the last vote is over.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  const std::string bang = "!diff 1";
  ByteVec shown{48, u8(bang.size() + 1), 0};
  shown.insert(shown.end(), bang.begin(), bang.end());
  shown.push_back(0);
  b.send(shown);
  ByteVec relayed = shown;
  relayed.insert(relayed.end(), {'B', 0});
  EXPECT_EQ(a.waitFor(48), relayed);
  EXPECT_EQ(a.waitFor(64), (ByteVec{64, 1, 3, 0, 2}));
  ASSERT_TRUE(server_->waitForOutput("# B > !diff 1"));

  // SIGTERM closes like the window: everyone is sent away, settings saved, closing line logged.
  EXPECT_EQ(server_->stop(SIGTERM), 0);
  EXPECT_FALSE(a.waitFor(255, 1000).empty());
  EXPECT_FALSE(b.waitFor(255, 1000).empty());
  EXPECT_NE(server_->fileText("save/server_config.ini").find("maxplayer=8"), std::string::npos);
  const std::string log = server_->logText();
  EXPECT_NE(log.find("1P : A が退室"), std::string::npos);
  EXPECT_NE(log.find("サーバーを閉じた"), std::string::npos);
  EXPECT_NE(server_->output().find("サーバーを閉じた"), std::string::npos);
}

TEST(ServerStartup, PortPromptAndClosingWhileAsking) {
  const int port = freeUdpPort();
  {
    ServerProcess s({"port=-1"});
    ASSERT_TRUE(s.waitForOutput("ポート(UDP)を入力(省略するとデフォルト)"));
    s.typeLine(std::to_string(port));
    EXPECT_TRUE(s.waitForOutput("Port = " + std::to_string(port))) << s.output();
    EXPECT_EQ(s.stop(SIGINT), 0);
  }
  {
    // The configuration asks for the port; closing at the prompt writes no log but saves.
    ServerProcess s({}, "[Configs]\nport=-1\n");
    ASSERT_TRUE(s.waitForOutput("ポート(UDP)を入力"));
    EXPECT_EQ(s.stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(s.dir() / "log"));
    EXPECT_NE(s.fileText("save/server_config.ini").find("port=-1"), std::string::npos);
  }
  {
    // A port in use: the error is reported, the loop ends after one frame, settings are saved.
    UdpTransport holder;
    ASSERT_TRUE(holder.open(port));
    ServerProcess s({"port=" + std::to_string(port)});
    EXPECT_EQ(s.stop(0), 0);  // signal 0 only waits
    EXPECT_FALSE(fs::exists(s.dir() / "log"));
    EXPECT_NE(s.fileText("save/server_config.ini").find("port=51200"), std::string::npos);
  }
}

}  // namespace
