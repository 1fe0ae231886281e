// The Internet section's parts on their own: a master's JSON read as hostile input, which
// masters a run asks, the worker that tries them in turn and keeps the last list, and the
// rationing of the requests to thousands of listed servers.
#include "client/online/master_list.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "client/online/internet_query.hpp"
#include "client/online/master_fetch.hpp"
#include "common/clock.hpp"
#include "common/file_io.hpp"

namespace {

// Wraps one entry's fields as the only object in the servers array.
std::string entryJson(const std::string& fields) { return R"({"servers":[{)" + fields + "}]}"; }

// Builds n entries with distinct addresses firstOctet.a.b.c, where c = i % 250 + 1 is never 0, b =
// i / 250 % 250 and a = i / 62500 % 250; for example, i = 251 gives 10.0.1.2. Every entry has port
// 51200, the name s followed by i, version 1210, and one of eight players.
std::string manyEntries(int n, int firstOctet = 10) {
  std::string s = R"({"servers":[)";
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ",";
    s += R"({"address":")" + std::to_string(firstOctet) + "." + std::to_string(i / 62500 % 250) + "." +
         std::to_string(i / 250 % 250) + "." + std::to_string(i % 250 + 1) + R"(:51200","name":"s)" +
         std::to_string(i) + R"(","version":1210,"players":1,"max_players":8,"difficulty":0,"deepest_row":5})";
  }
  return s + "]}";
}

// Waits (without a fixed sleep) for the worker to hand a list over.
std::optional<MasterFetch::Result> waitTake(MasterFetch& f) {
  // Polls up to 2000 times at 5 ms, about ten seconds in all, and returns the first result the
  // worker hands over, or none.
  for (int i = 0; i < 2000; ++i) {
    if (auto r = f.take()) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

}  // namespace

TEST(MasterList, NotAListAtAllIsRefusedSoTheNextMasterIsTried) {
  // Each of these gives no list at all rather than an empty one: text that is not JSON, not an
  // object, servers missing or not an array, input cut short, a lone surrogate escape, or bytes
  // that are not UTF-8.
  const char* cases[] = {"",
                         "not json",
                         "[]",
                         R"({"servers":{}})",
                         R"({"servers":"many"})",
                         R"({"list":[]})",
                         R"({"servers":[)",
                         R"({"servers":[{"address":"192.0.2.1:1","name":"\ud800"}]})",        // a lone surrogate
                         "{\"servers\":[{\"address\":\"192.0.2.1:1\",\"name\":\"\xff\"}]}"};  // not UTF-8
  for (const char* text : cases) EXPECT_FALSE(readMasterList(text).has_value()) << text;
  // A servers array nested 100000 levels deep is refused, and so is a text one byte over
  // kMaxMasterListBytes, even one made of blanks.
  std::string deep = R"({"servers":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
  EXPECT_FALSE(readMasterList(deep).has_value()) << "deep nesting";
  EXPECT_FALSE(readMasterList(std::string(kMaxMasterListBytes + 1, ' ')).has_value()) << "too large";
  // Only a well-formed list with no servers gives a value, and that value is empty.
  ASSERT_TRUE(readMasterList(R"({"servers":[]})").has_value());
  EXPECT_TRUE(readMasterList(R"({"servers":[]})")->empty());
}

TEST(MasterList, EachEntryIsCheckedFieldByField) {
  struct Case {
    const char* what;
    std::string fields;
    bool kept;
    std::string name;
    int players;
  };
  const std::string ok = R"("address":"203.0.113.5:51200")";
  // A bad address drops the entry while the list itself stays valid. A bad optional field keeps
  // the entry with that field at its default: an empty name, or −1 players. Control characters are
  // removed from names, and players must be a whole number from 0 to 255. Thirty-one x's plus ア,
  // three bytes in UTF-8, would pass 32 bytes, so the name stops before that character rather than
  // inside it.
  const Case cases[] = {
      {"complete", ok + R"(,"name":"Deep","version":1210,"players":3,"max_players":8)", true, "Deep", 3},
      {"address only", ok, true, "", -1},
      {"no address", R"("name":"x")", false, "", -1},
      {"address a number", R"("address":2130706433)", false, "", -1},
      {"host name", R"("address":"play.example.net:51200")", false, "", -1},
      {"no port", R"("address":"203.0.113.5")", false, "", -1},
      {"port 0", R"("address":"203.0.113.5:0")", false, "", -1},
      {"port too big", R"("address":"203.0.113.5:65536")", false, "", -1},
      {"octet too big", R"("address":"203.0.113.256:51200")", false, "", -1},
      {"leading zero", R"("address":"203.0.113.05:51200")", false, "", -1},
      {"trailing text", R"("address":"203.0.113.5:51200x")", false, "", -1},
      {"zero network", R"("address":"0.1.2.3:51200")", false, "", -1},
      {"multicast", R"("address":"224.0.0.1:51200")", false, "", -1},
      {"broadcast", R"("address":"255.255.255.255:51200")", false, "", -1},
      {"name not a string", ok + R"(,"name":["a"])", true, "", -1},
      {"name with controls", ok + R"(,"name":"a\u0000b\nc\u001bd")", true, "abcd", -1},
      {"name too long", ok + R"(,"name":")" + std::string(40, 'x') + "\"", true, std::string(32, 'x'), -1},
      {"long name cut at a character", ok + R"(,"name":")" + std::string(31, 'x') + "ア\"", true, std::string(31, 'x'),
       -1},
      {"players a string", ok + R"(,"players":"3")", true, "", -1},
      {"players negative", ok + R"(,"players":-1)", true, "", -1},
      {"players fractional", ok + R"(,"players":2.5)", true, "", -1},
      {"players huge", ok + R"(,"players":1e300)", true, "", -1},
      {"players past a byte", ok + R"(,"players":256)", true, "", -1},
      {"players past 64 bits", ok + R"(,"players":18446744073709551616)", true, "", -1},
  };
  for (const Case& c : cases) {
    auto list = readMasterList(entryJson(c.fields));
    ASSERT_TRUE(list.has_value()) << c.what;
    ASSERT_EQ(list->size(), c.kept ? 1u : 0u) << c.what;
    if (!c.kept) continue;
    EXPECT_EQ((*list)[0].name, c.name) << c.what;
    EXPECT_EQ((*list)[0].players, c.players) << c.what;
  }
}

TEST(MasterList, ListsAreCappedFreeOfRepeatsAndRoundTrip) {
  // 5000 entries are cut down to kMaxMasterEntries rather than refused.
  auto big = readMasterList(manyEntries(5000));
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->size(), kMaxMasterEntries);

  const std::string text = R"({"servers":[1,"x",null,{"address":"192.0.2.1:1","name":"A","token_only":true},
    {"address":"192.0.2.1:1","name":"again"},{"address":"192.0.2.2:51200","deepest_row":120,"difficulty":2}]})";
  auto list = readMasterList(text);
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "A");
  EXPECT_TRUE((*list)[0].tokenOnly);
  EXPECT_EQ((*list)[1].at, (NetAddress{{192, 0, 2, 2}, 51200}));
  // Written back by masterListText and read again, the list keeps its fields, including players
  // left unknown as −1.
  auto again = readMasterList(masterListText(*list));
  ASSERT_TRUE(again.has_value());
  ASSERT_EQ(again->size(), 2u);
  EXPECT_EQ((*again)[1].deepestRow, 120);
  EXPECT_EQ((*again)[1].difficulty, 2);
  EXPECT_EQ((*again)[1].players, -1);
  EXPECT_EQ((*again)[0].address, "192.0.2.1:1");
}

TEST(MasterList, TheEnvironmentOverridesTheOptionsWhichOverrideTheBuild) {
  struct Case {
    const char* what;
    const char* environment;
    std::vector<std::string> options;
    const char* build;
    std::vector<std::string> expected;
  };
  // A set environment value wins even when it is empty, which gives no masters; otherwise the
  // options beat the build string. Each source is split on blanks, anything but http and https is
  // dropped, and a repeated URL is kept once.
  const Case cases[] = {
      {"build only", nullptr, {}, "http://a/x https://b/y", {"http://a/x", "https://b/y"}},
      {"options over build", nullptr, {"https://o/servers.json"}, "http://a/x", {"https://o/servers.json"}},
      {"environment over both", " http://e/1  http://e/2 ", {"https://o/"}, "http://a/", {"http://e/1", "http://e/2"}},
      {"set but empty: none", "", {"https://o/"}, "http://a/", {}},
      {"other schemes and repeats dropped",
       nullptr,
       {"ftp://f/", "file:///etc/passwd", "http://a/", "http://a/"},
       "",
       {"http://a/"}},
  };
  for (const Case& c : cases) EXPECT_EQ(masterUrls(c.environment, c.options, c.build), c.expected) << c.what;
}

TEST(MasterFetchTest, TheKeptListComesFirstThenEachMasterIsTriedInTurn) {
  const auto dir = std::filesystem::temp_directory_path() / ("dolvek_master_fetch_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string kept = (dir / "kept.json").string();
  // The kept file starts with two entries, so its size tells it apart from the three entries any
  // master returns.
  writeWholeFile(kept, manyEntries(2, 192));

  std::vector<std::string> asked;
  MasterFetch fetch;
  fetch.setGetter([&](const std::string& url, const std::atomic<bool>&) {
    asked.push_back(url);
    plat::HttpReply r;
    if (url == "http://down/") return r;
    r.ok = true;
    r.body = url == "http://garbage/" ? "<html>" : manyEntries(3);
    return r;
  });
  fetch.start({"http://down/", "http://garbage/", "http://good/", "http://never/"}, kept, true);
  // The kept list is handed over first, marked old.
  auto old = waitTake(fetch);
  ASSERT_TRUE(old.has_value());
  EXPECT_TRUE(old->old);
  EXPECT_EQ(old->entries.size(), 2u);
  auto first = waitTake(fetch);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->old);
  EXPECT_EQ(first->from, "http://good/");
  EXPECT_EQ(first->entries.size(), 3u);
  EXPECT_EQ(first->notes.size(), 2u);
  fetch.cancel();
  EXPECT_EQ(asked, (std::vector<std::string>{"http://down/", "http://garbage/", "http://good/"}));
  auto keptNow = readMasterList(readWholeFile(kept).value_or(""));
  ASSERT_TRUE(keptNow.has_value());
  EXPECT_EQ(keptNow->size(), 3u) << "the fresh list is kept for the next start";

  // No master answering: a failure, and the kept list stays as it was.
  fetch.setGetter([](const std::string&, const std::atomic<bool>&) { return plat::HttpReply{}; });
  // With every master failing, the old list still comes first and the failure second, and the kept
  // file keeps its three entries.
  fetch.start({"http://down/"}, kept, true);
  ASSERT_TRUE(waitTake(fetch)->old) << "each list is handed over, however soon the next follows";
  auto failed = waitTake(fetch);
  ASSERT_TRUE(failed.has_value());
  EXPECT_TRUE(failed->failed);
  EXPECT_EQ(readMasterList(readWholeFile(kept).value_or(""))->size(), 3u);
  std::filesystem::remove_all(dir);
}

TEST(MasterFetchTest, CancellingStopsAWaitingMaster) {
  MasterFetch fetch;
  // The getter waits only on the cancel flag, so the fetch stays running until cancel sets it.
  // After cancel returns, running is false and take yields nothing.
  fetch.setGetter([](const std::string&, const std::atomic<bool>& cancel) {
    while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return plat::HttpReply{};
  });
  fetch.start({"http://slow/"}, "", false);
  EXPECT_TRUE(fetch.running());
  fetch.cancel();
  EXPECT_FALSE(fetch.running());
  EXPECT_FALSE(fetch.take().has_value()) << "a cancelled fetch hands nothing over";
}

TEST(InternetQueryTest, RequestsAreRationedInFlightAndPerSecond) {
  ManualClock clock;
  InternetQuery q(clock);
  auto list = readMasterList(manyEntries(1000));
  q.setEntries(*list);
  std::vector<NetAddress> sent;
  auto send = [&](const NetAddress& a) { sent.push_back(a); };

  // Nobody answers: 50 at once, no more until they are given up as silent.
  q.step(send);
  // The first step sends kMaxInFlight requests, and one millisecond short of kNoAnswerAfterMs
  // nothing more goes out. At the limit, the first batch is given up, its rows are marked Offline,
  // and a second batch of the same size goes out.
  EXPECT_EQ(sent.size(), size_t{InternetQuery::kMaxInFlight});
  clock.advance(InternetQuery::kNoAnswerAfterMs - 1);
  q.step(send);
  EXPECT_EQ(sent.size(), size_t{InternetQuery::kMaxInFlight});
  clock.advance(1);
  q.step(send);
  EXPECT_EQ(sent.size(), size_t{2 * InternetQuery::kMaxInFlight});
  EXPECT_EQ(q.rows()[0].status, ServerStatus::Offline);

  // Everyone answers at once: the second's ration holds instead.
  sent.clear();
  // Waiting kNoAnswerAfterMs again lets the second batch lapse as well, before the answering phase
  // begins.
  clock.advance(InternetQuery::kNoAnswerAfterMs);
  int32_t windowStart = clock.millis();
  size_t inWindow = 0, most = 0;
  // 600 frames of 16 ms cover 9.6 s. Requests are counted in back-to-back windows of at least 1000
  // ms, and the largest window count must stay within kMaxPerSecond.
  for (int frame = 0; frame < 600; ++frame) {
    const size_t before = sent.size();
    q.step(send);
    for (size_t i = before; i < sent.size(); ++i)
      EXPECT_TRUE(q.takeAnswer(sent[i], InfoReply{.maxPlayers = 8}, clock.millis()));
    inWindow += sent.size() - before;
    most = std::max(most, inWindow);
    clock.advance(16);
    if (clock.millis() - windowStart >= 1000) {
      windowStart = clock.millis();
      inWindow = 0;
    }
  }
  EXPECT_LE(most, size_t{InternetQuery::kMaxPerSecond});
  EXPECT_GE(sent.size(), 800u) << "the rest of the list within a few seconds";
  EXPECT_EQ(q.rows()[999].status, ServerStatus::Online);
  EXPECT_EQ(q.inFlight(), 0);
}

TEST(InternetQueryTest, AnswersFillTheirRowsAndStrangersAreIgnored) {
  ManualClock clock;
  InternetQuery q(clock);
  q.setEntries(*readMasterList(manyEntries(3)));
  // Before any answer, a row shows the master's figures, here a maximum of 8 players from
  // manyEntries.
  EXPECT_TRUE(q.rows()[1].listedFigures) << "the master's figures until the server answers";
  EXPECT_EQ(q.rows()[1].info.maxPlayers, 8);
  std::vector<NetAddress> sent;
  q.step([&](const NetAddress& a) { sent.push_back(a); });
  ASSERT_EQ(sent.size(), 3u);
  clock.advance(40);
  // An answer from an address that was never asked returns false.
  EXPECT_FALSE(q.takeAnswer(NetAddress{{10, 9, 9, 9}, 51200}, InfoReply{}, clock.millis()));
  EXPECT_TRUE(q.takeAnswer(sent[1], InfoReply{.maxPlayers = 4, .playersInGame = 2}, clock.millis()));
  // The ping is the 40 ms the clock advanced between the request and its answer, and the server's
  // own figures replace the master's.
  EXPECT_EQ(q.rows()[1].pingMs, 40);
  EXPECT_EQ(q.rows()[1].info.playersInGame, 2);
  EXPECT_FALSE(q.rows()[1].listedFigures);
  EXPECT_EQ(q.rows()[1].status, ServerStatus::Online);
  // An answer carrying version 1209 marks its row OtherVersion.
  EXPECT_TRUE(q.takeAnswer(sent[2], InfoReply{.version = 1209}, clock.millis()));
  EXPECT_EQ(q.rows()[2].status, ServerStatus::OtherVersion);

  // A new list keeps what the rows of known addresses learnt.
  q.setEntries(*readMasterList(manyEntries(2)));
  // Rows whose address stays in the new list keep what they learnt, such as the ping. The
  // unanswered request to the first row still counts as in flight.
  EXPECT_EQ(q.rows()[1].pingMs, 40);
  EXPECT_EQ(q.inFlight(), 1) << "the first request is still out";

  // A late answer still fills its row, but answers no request any more.
  q.step([](const NetAddress&) {});
  // Past kNoAnswerAfterMs the first row goes Offline. Its late answer no longer matches a request,
  // so takeAnswer returns false, yet the row still turns Online.
  clock.advance(InternetQuery::kNoAnswerAfterMs);
  q.step([](const NetAddress&) {});
  EXPECT_EQ(q.rows()[0].status, ServerStatus::Offline);
  EXPECT_FALSE(q.takeAnswer(sent[0], InfoReply{.maxPlayers = 4}, clock.millis()));
  EXPECT_EQ(q.rows()[0].status, ServerStatus::Online);
}
