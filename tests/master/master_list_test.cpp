// The list in process: servers on a loopback network, a manual clock, every check and ration.
#include "master/master_list.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "master/master_json.hpp"
#include "protocol/join_token.hpp"
#include "protocol/loopback_transport.hpp"
#include "server/request_limits.hpp"

namespace {

NetAddress at(std::array<uint8_t, 4> ip, uint16_t port) { return {ip, port}; }

const NetAddress kMaster = at({198, 51, 100, 1}, 51300);
const NetAddress kPublic = at({203, 0, 113, 5}, 51200);

// Written by hand, so a name too long for encode() can be sent as it is.
Packet heartbeat(const std::string& name) {
  // The first four bytes match what encode(MasterHeartbeat) writes, as MasterWire checks. The name
  // follows raw with no length check. It must fit in p.bytes after those four bytes.
  Packet p;
  p.bytes[0] = 0x00, p.bytes[1] = 0x02, p.bytes[2] = 0xBA, p.bytes[3] = 0x04;
  std::copy(name.begin(), name.end(), p.bytes.begin() + 4);
  p.size = 4 + name.size();
  return p;
}

// Only playersInGame varies, so a test can tell which answer last updated an entry.
InfoReply figures(uint8_t players) {
  return InfoReply{.maxPlayers = 8, .deepestRow = 120, .difficulty = 2, .playersInGame = players};
}

// A game server's socket: it answers InfoRequest when told to.
struct FakeServer {
  FakeServer(LoopbackNetwork& net, NetAddress self) : transport(net, self) {}
  void beat(const std::string& name) { transport.send(kMaster, heartbeat(name).view()); }
  // Answers every waiting InfoRequest; how many there were.
  int answer(const InfoReply& info, int extraByte = -1) {
    int n = 0;
    ReceivedDatagram d;
    while (transport.receive(d)) {
      if (d.packet.size != 2 || d.packet.bytes[0] != 0 || d.packet.bytes[1] != kJoinSubInfo) continue;
      Packet p;
      encode(info, p);
      // The optional byte goes after the encoded reply, where the list reads its flags. A value of
      // -1 appends nothing.
      if (extraByte >= 0) p.bytes[p.size++] = static_cast<uint8_t>(extraByte);
      transport.send(d.from, p.view());
      ++n;
    }
    return n;
  }
  LoopbackTransport transport;
};

class MasterListTest : public ::testing::Test {
 protected:
  // Everything waiting is handed to the list before one step, so each pump is one tick at the
  // clock's current time.
  void pump() {
    ReceivedDatagram d;
    while (transport.receive(d)) list.handleDatagram(d.from, d.packet.view());
    list.step();
  }
  // Time moves in 100 ms ticks with a pump after each one. pass(2100) runs 21 ticks, and pass(150)
  // runs two, or 200 ms.
  void pass(int millis) {
    for (int t = 0; t < millis; t += 100) {
      clock.advance(100);
      pump();
    }
  }
  // A heartbeat, the check's answer and the listing.
  void registerServer(FakeServer& s, const std::string& name, uint8_t players = 3) {
    s.beat(name);
    pump();
    s.answer(figures(players));
    pump();
  }

  ManualClock clock;
  LoopbackNetwork net;
  LoopbackTransport transport{net, kMaster};
  // Members are built in declaration order, so the clock, network and transport exist before the
  // list that is given them.
  MasterList list{clock, transport};
};

TEST_F(MasterListTest, AServerIsListedWithItsInfoReplyFiguresOnlyAfterAnsweringTheCheck) {
  FakeServer s(net, kPublic);
  s.beat("Deep Mine");
  pump();
  EXPECT_EQ(list.size(), 0u);
  ASSERT_EQ(s.answer(figures(3)), 1);
  pump();
  ASSERT_EQ(list.size(), 1u);
  const ListedServer& e = *list.entries()[0];
  EXPECT_EQ(e.name, "Deep Mine");
  EXPECT_EQ(e.address, kPublic);
  EXPECT_EQ(e.info.playersInGame, 3);
  EXPECT_EQ(e.info.deepestRow, 120);
  // The JSON is compared as an exact string, so its field order and formatting are part of the
  // contract.
  EXPECT_EQ(serversJson(list.entries()),
            R"({"servers":[{"address":"203.0.113.5:51200","name":"Deep Mine","version":1210,"players":3,)"
            R"("max_players":8,"difficulty":2,"deepest_row":120,"token_only":false}]})");
}

TEST_F(MasterListTest, ChecksThatAreNotAnsweredInTimeListNothing) {
  FakeServer silent(net, kPublic);
  silent.beat("Nobody");
  pump();
  // 2100 ms is past the wait for an answer, so the late reply lists nothing. A reply from an
  // address that sent no heartbeat lists nothing either.
  pass(2100);
  silent.answer(figures(1));  // too late
  pump();
  // An answer nobody asked for is not a listing either.
  FakeServer forger(net, at({203, 0, 113, 9}, 51200));
  Packet p;
  encode(figures(1), p);
  forger.transport.send(kMaster, p.view());
  pump();
  EXPECT_EQ(list.size(), 0u);
}

TEST_F(MasterListTest, TheFlagsByteAfterTheReplyTellsTokenOnly) {
  FakeServer s(net, kPublic);
  s.beat("Tokens");
  pump();
  s.answer(figures(0), kInfoTokenOnly);
  pump();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.entries()[0]->tokenOnly);
}

TEST_F(MasterListTest, RefusedHeartbeatsSendNothing) {
  struct Case {
    NetAddress from;
    std::string name;
    bool allowPrivate;
    Refusal why;
  };
  // A 33-byte name fails to decode and never reaches the refusal callback. That is why the check
  // below expects a reason only for names of at most kMaxServerNameBytes. A banned address is
  // refused even while private addresses are allowed.
  const Case cases[] = {
      {kPublic, std::string("tab\there"), false, Refusal::Name},
      {kPublic, std::string(33, 'x'), false, Refusal::Name},  // too long even to decode: dropped
      {at({192, 168, 1, 2}, 51200), "LAN", false, Refusal::Private},
      {at({127, 0, 0, 1}, 51200), "Loop", false, Refusal::Private},
      {at({203, 0, 113, 66}, 51200), "Banned", true, Refusal::Banned},
  };
  list.setBanned({"203.0.113.66"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.setAllowPrivate(c.allowPrivate);
    std::vector<Refusal> seen;
    list.setOnRefusal([&](const NetAddress&, Refusal why) { seen.push_back(why); });
    // A fresh socket for each case means answer() sees only that case's traffic.
    FakeServer s(net, c.from);
    s.beat(c.name);
    pump();
    EXPECT_EQ(s.answer(figures(1)), 0);
    if (c.name.size() <= kMaxServerNameBytes) {
      EXPECT_EQ(seen, std::vector<Refusal>{c.why});
    }
  }
  list.setAllowPrivate(true);
  FakeServer lan(net, at({192, 168, 1, 2}, 51201));
  registerServer(lan, "LAN");
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(MasterListTest, ListedServersAreAskedEachRoundAndLeaveAfterThreeMissedOnes) {
  FakeServer s(net, kPublic);
  registerServer(s, "Round", 1);
  // Each 15 s round sends exactly one check, and the answer updates the figures. Rounds 0, 1 and 2
  // report 2, 3 and 4 players, so 4 remains.
  for (int round = 0; round < 3; ++round) {
    pass(15000);
    EXPECT_EQ(s.answer(figures(static_cast<uint8_t>(round + 2))), 1);
    s.beat("Round");  // heartbeats go on meanwhile
    pump();
  }
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.entries()[0]->info.playersInGame, 4);
  // It stops answering: gone within three rounds and the last check's wait.
  int left = -1;
  for (int t = 0; t <= 50000 && left < 0; t += 100) {
    pass(100);
    if (list.size() == 0) left = t;
  }
  // Silence must keep the entry for at least 30 s and drop it by 47.1 s.
  EXPECT_GE(left, 30000);
  EXPECT_LE(left, 47100);
}

TEST_F(MasterListTest, AHeartbeatUnderAnotherNameRenamesOnlyOnceAnswered) {
  FakeServer s(net, kPublic);
  registerServer(s, "Old");
  pass(5000);
  s.beat("New");
  pump();
  EXPECT_EQ(list.entries()[0]->name, "Old");
  EXPECT_EQ(s.answer(figures(2)), 1);
  pump();
  EXPECT_EQ(list.entries()[0]->name, "New");
}

TEST_F(MasterListTest, ManyPortsOfOneAddressGetAtMostEightEntriesAndNeverMoreBytesThanTheySent) {
  const std::array<uint8_t, 4> ip{203, 0, 113, 7};
  std::vector<std::unique_ptr<FakeServer>> ports;
  // There are 2000 ports on one address, all beating and answering for 60 simulated seconds.
  for (int i = 0; i < 2000; ++i) {
    ports.push_back(std::make_unique<FakeServer>(net, at(ip, static_cast<uint16_t>(20000 + i))));
    ports.back()->beat("");
  }
  for (int second = 0; second < 60; ++second) {
    pump();
    for (auto& p : ports) p->answer(figures(0));
    for (auto& p : ports) p->beat("");
    pass(1000);
  }
  EXPECT_LE(list.size(), 8u);
  EXPECT_GT(list.size(), 0u);
  const MasterCounters& c = list.counters();
  // Over the whole run, the list never sends more bytes than it receives.
  EXPECT_LE(c.bytesOut, c.bytesIn);
  // A second address is not held back by the first one's crowd.
  FakeServer other(net, kPublic);
  registerServer(other, "Other");
  // One address's crowd must not block another: kPublic is still listed beside at most eight
  // others.
  EXPECT_LE(list.size(), 9u);
  bool found = false;
  for (const ListedServer* e : list.entries()) found = found || e->address == kPublic;
  EXPECT_TRUE(found);
}

TEST_F(MasterListTest, BanningDropsWhatIsListed) {
  FakeServer s(net, kPublic);
  registerServer(s, "Soon banned");
  ASSERT_EQ(list.size(), 1u);
  list.setBanned({"203.0.113.5"});
  // The entry goes as soon as the ban is set, with no step in between.
  EXPECT_EQ(list.size(), 0u);
}

TEST(ServerNames, ValidUtf8WithoutControlsUpTo32Bytes) {
  // A valid name is well-formed UTF-8 of at most 32 bytes, with no C0 controls, DEL or C1
  // controls. The empty name is valid.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"Deep Mine", true},
      {"深い鉱山", true},
      {std::string(32, 'a'), true},
      {std::string(33, 'a'), false},
      {"bell\a", false},
      {"del\x7f", false},
      {"c1 \xc2\x85", false},
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(validServerName(name), valid) << name;
}

TEST(MasterWire, HeartbeatBytesAndTheirReading) {
  Packet p;
  encode(MasterHeartbeat{"ab"}, p);
  EXPECT_EQ(std::vector<uint8_t>(p.bytes.begin(), p.bytes.begin() + p.size),
            (std::vector<uint8_t>{0x00, 0x02, 0xBA, 0x04, 'a', 'b'}));
  MasterHeartbeat m;
  EXPECT_TRUE(decode(p.view(), m));
  EXPECT_EQ(m.name, "ab");
  // Each buffer fails on its size or on one of its first four bytes.
  const std::vector<std::vector<uint8_t>> refused = {
      {0x00, 0x02, 0xBA},        // short
      {0x00, 0x02, 0xBB, 0x04},  // another version
      {0x00, 0x01, 0xBA, 0x04},  // a join request
  };
  for (const auto& bytes : refused) EXPECT_FALSE(decode(Bytes(bytes), m));
  ListedInfo info;
  // A seven-byte buffer is refused.
  const std::vector<uint8_t> seven = {1, 0xBA, 0x04, 8, 0xff, 0xff, 1};
  EXPECT_FALSE(decodeListedInfo(Bytes(seven), info));
}

}  // namespace
