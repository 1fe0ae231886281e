// The real server under floods from loopback sockets: a forged joiner asking for bands, a join
// flood and a chat flood, while a real client joins and digs and two players keep talking.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "client_run.hpp"
#include "protocol/constants.hpp"
#include "server_process.hpp"

using namespace e2e;

namespace {

// A socket that counts the bytes on the wire both ways.
struct CountedSocket {
  // Port 0 lets the socket take any free local port. Every datagram adds kDatagramOverhead, so
  // `in` (bytes sent to the server) and `out` (bytes received back) compare wire cost, not just
  // payload.
  explicit CountedSocket(int port) : server{{127, 0, 0, 1}, static_cast<uint16_t>(port)} { t.open(0); }
  void send(const ByteVec& b) {
    t.send(server, b);
    in += b.size() + kDatagramOverhead;
  }
  // Empties everything already queued without waiting; called once per tick so replies are counted
  // and the receive buffer does not fill.
  void drain() {
    ReceivedDatagram d;
    while (t.receive(d)) out += d.packet.size + kDatagramOverhead;
  }
  UdpTransport t;
  NetAddress server;
  size_t in = 0, out = 0;
};

// The second byte counts the text plus its closing zero: "spam 3" gives {48, 7, 0, 's', ..., '3',
// 0}, ten bytes in all. Type 48 is also what the loop counts arriving at the other player.
ByteVec chatLine(const std::string& text) {
  ByteVec b{48, static_cast<uint8_t>(text.size() + 1), 0};
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

}  // namespace

TEST(ServerFlood, FloodsStayOutOfTheLogWhileAPlayerJoinsAndDigs) {
  const int port = freeUdpPort();
  ServerProcess server({"port=" + std::to_string(port), "--stats"});
  ASSERT_TRUE(server.waitForOutput("ログファイル名 : ")) << server.output();
  // Only what the log gains from here on is checked against the 64 KiB limit below.
  const size_t logBefore = server.logText().size();

  UdpClient spammer(port), other(port);
  ASSERT_GE(spammer.join("Spammer"), 0);
  ASSERT_GE(other.join("Other"), 0);

  // The real client joins a few seconds into the floods and digs on.
  const int frames = 1200;
  const path ann = clientFolder(server.dir() / "clients", "Ann", port);
  int annStatus = -1;
  // annStatus is written by this thread and read only after annRun.join(), which orders the two.
  std::thread annRun([&] { annStatus = runClient(ann, digScript("Right Arrow", frames - 200), frames); });

  CountedSocket forged(port), flood(port);
  forged.send({0, 1, 0xBA, 0x04});
  size_t spamSeen = 0, chatLines = 0;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Phases run by elapsed time: forged requests for all 15 s, the join flood for the first 3 s,
  // chat spam for the first 5 s, and both joined players send {19} on every tenth tick.
  for (int tick = 0; Clock::now() - start < std::chrono::seconds(15); ++tick) {
    for (int i = 0; i < 40; ++i) forged.send({34, static_cast<uint8_t>(i % 4)});
    if (Clock::now() - start < std::chrono::seconds(3))
      for (int i = 0; i < 100; ++i) flood.send({0, 1, 0xBA, 0x04});
    if (Clock::now() - start < std::chrono::seconds(5))
      for (int i = 0; i < 4; ++i, ++chatLines) spammer.send(chatLine("spam " + std::to_string(chatLines)));
    if (tick % 10 == 0) {
      spammer.send({19});
      other.send({19});
    }
    forged.drain();
    flood.drain();
    // Each chat line that reaches the other player counts once; clearSkipped then throws away the
    // other packets kept while waiting.
    for (ByteVec b = other.waitFor(48, 1); !b.empty(); b = other.waitFor(48, 1)) ++spamSeen;
    other.clearSkipped();
    spammer.clearSkipped();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  annRun.join();
  EXPECT_EQ(annStatus, 0);
  EXPECT_EQ(server.stop(), 0);

  const std::string log = server.logText();
  std::cout << "flood: forged " << forged.in << " B in, " << forged.out << " B back; join flood " << flood.in
            << " B in, " << flood.out << " B back; " << chatLines << " chat lines, " << spamSeen
            << " reached another player; log grew " << log.size() - logBefore << " B\n";
  if (const size_t stats = server.output().rfind("stats:"); stats != std::string::npos)
    std::cout << "server " << server.output().substr(stats);
  // The server may answer with at most twice the bytes it was sent, overhead included.
  EXPECT_LE(forged.out, 2 * forged.in);
  EXPECT_LE(flood.out, 2 * flood.in);
  EXPECT_LE(spamSeen, 50u);
  // On failure, the first 4000 bytes of what the log gained are printed.
  EXPECT_LE(log.size() - logBefore, 64u * 1024) << log.substr(logBefore, 4000);
  EXPECT_NE(log.find("Ann が入室"), std::string::npos) << log;
  EXPECT_EQ(log.find("のありえない報告を無視"), std::string::npos) << log;
  // A non-empty band list in Ann's dump shows the real client got its world despite the floods.
  const Dump d = readDump(ann / "world.txt");
  EXPECT_FALSE(d.bands.empty()) << readWholeFile((ann / "client.out").string()).value_or("");
}
