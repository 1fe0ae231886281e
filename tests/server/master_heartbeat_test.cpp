// The server's side of the public lists: settings, heartbeats and what the log says.
#include "server/master_heartbeat.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "protocol/master_messages.hpp"
#include "server/server_config.hpp"

namespace {

// Where every heartbeat here should go. A master written without a port, as in SetUp, takes 51300,
// as parseMasterName shows for list.example.org.
const NetAddress kMaster{{198, 51, 100, 1}, 51300};

TEST(MasterSettings, NameAndMastersAreWrittenBackOnlyWhenPresent) {
  // With no name and no masters the file keeps its eight plain lines. A name adds one line under
  // [Configs], and masters add a [Masters] section in the given order.
  const std::string eight = "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=8\n\n";
  ServerConfig plain;
  EXPECT_EQ(serverConfigText(plain), eight);
  ServerConfig listed;
  listed.name = "Deep Mine";
  listed.masters = {"list.example.org", "198.51.100.1:51301"};
  EXPECT_EQ(serverConfigText(listed),
            "[Version]\nsaved=1210\n\n[Configs]\nport=51200\ndifficult=2\nmaxplayer=8\nname=Deep Mine\n\n"
            "[Masters]\nmaster=list.example.org\nmaster=198.51.100.1:51301\n\n");
}

TEST(MasterSettings, MasterNamesWordsAndListedNames) {
  // Each row holds the text, whether it parses, and the host and port it gives. An empty or
  // out-of-range port, an empty host and a blank in the host are refused.
  const std::tuple<std::string, bool, std::string, int> named[] = {
      {"list.example.org", true, "list.example.org", 51300},
      {"198.51.100.1:51301", true, "198.51.100.1", 51301},
      {"host:", false, "", 0},
      {"host:70000", false, "", 0},
      {":51300", false, "", 0},
      {"bad host", false, "", 0},
  };
  for (const auto& [written, ok, host, port] : named) {
    std::string h;
    int p = 0;
    EXPECT_EQ(parseMasterName(written, h, p), ok) << written;
    if (ok) {
      EXPECT_EQ(std::make_pair(h, p), std::make_pair(host, port)) << written;
    }
  }
  // Only master= words with a value are kept, in order.
  EXPECT_EQ(mastersFromWords({"port=1", "master=a", "master=", "master=b:2"}), (std::vector<std::string>{"a", "b:2"}));
  EXPECT_EQ(listedName("tab\tname"), "tabname");
  // The cut drops the whole multibyte character rather than part of it.
  EXPECT_EQ(listedName(std::string(30, 'a') + "深"), std::string(30, 'a'));  // never half a character
}

class MasterHeartbeatsTest : public ::testing::Test {
 protected:
  void SetUp() override { beats.configure({"198.51.100.1", "not a host"}, "Deep Mine", 51200, Language::English); }
  void stepAt(int32_t t, int state = 0) {
    beats.step(
        t, state, [&](const NetAddress& to, const Packet& p) { sent.emplace_back(t, to, p); },
        [&](const std::string& line) { log.push_back(line); });
  }
  MasterHeartbeats beats;
  std::vector<std::tuple<int32_t, NetAddress, Packet>> sent;
  std::vector<std::string> log;
};

TEST_F(MasterHeartbeatsTest, EveryTwentySecondsAndSoonAfterAChangeButAtMostOnceASecond) {
  // Steps come every 100 ms. The state is 0 until 30000, 1 for three steps, then 2 from 30300.
  // Beats go at 1000 and 21000, then at 30000 for the first change, while the change at 30300
  // waits until 31000.
  for (int32_t t = 1000; t <= 41000; t += 100) stepAt(t, t >= 30000 && t < 30300 ? 1 : t >= 30300 ? 2 : 0);
  std::vector<int32_t> times;
  for (const auto& [t, to, p] : sent) {
    EXPECT_EQ(to, kMaster);
    MasterHeartbeat m;
    ASSERT_TRUE(decode(p.view(), m));
    EXPECT_EQ(m.name, "Deep Mine");
    times.push_back(t);
  }
  // At start, 20 s on, at the first change, a second after that for the next, then 20 s on.
  EXPECT_EQ(times, (std::vector<int32_t>{1000, 21000, 30000, 31000}));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("not a host"), std::string::npos);
}

TEST_F(MasterHeartbeatsTest, TheFirstCheckIsLoggedOnceAndASilentMasterIsWarnedAbout) {
  stepAt(1000);
  // An info request from an address that is no configured master is not a check. Over 61 s, the
  // log gets only the bad-host line and the port warning.
  beats.noteInfoRequest({{203, 0, 113, 9}, 51300}, [&](const std::string& l) { log.push_back(l); });
  for (int32_t t = 1000; t <= 62000; t += 500) stepAt(t);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("Open UDP port 51200"), std::string::npos);

  beats.configure({"198.51.100.1"}, "Deep Mine", 51200, Language::English);
  log.clear();
  stepAt(100000);
  // Two checks from the master give one log line.
  for (int i = 0; i < 2; ++i) beats.noteInfoRequest(kMaster, [&](const std::string& l) { log.push_back(l); });
  for (int32_t t = 100000; t <= 200000; t += 1000) stepAt(t);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Checked by the master 198.51.100.1"), std::string::npos);
}

TEST_F(MasterHeartbeatsTest, HostNamesAreLookedUpOffTheFrame) {
  std::atomic<bool> release{false};
  beats.configure({"list.example.org:51301"}, "", 51200, Language::English);
  // The look-up spins until released, so a step that waited for it would never return.
  beats.setResolve([&](const std::string&, plat::Ipv4* out) {
    while (!release) std::this_thread::yield();
    *out = {198, 51, 100, 7};
    return true;
  });
  stepAt(1000);
  EXPECT_TRUE(sent.empty());  // the step did not wait for the name
  release = true;
  // Waits for the look-up's thread on the real clock; the step's clock stands still meanwhile.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The step time stays at 1000, so only the finished look-up can bring the send. The 30 s bound
  // on the real clock stops a failure from hanging the test.
  while (sent.empty() && std::chrono::steady_clock::now() < until) {
    stepAt(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(sent.empty());
  // The looked-up address keeps the port written with the name.
  EXPECT_EQ(std::get<1>(sent[0]), (NetAddress{{198, 51, 100, 7}, 51301}));
}

}  // namespace
