// The server list screen in the client's real frame against a server in process: opened from the
// online menu by its key, rows with the server's figures, adding and removing, joining from a
// row; and the list's lines in online.ini.
#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "online_fixture.hpp"
#include "online_parts.hpp"

namespace {

const ServerRow* rowOf(const ServerListScreen& list, const std::string& address) {
  for (const ServerRow& r : list.query().rows())
    if (r.address == address) return &r;
  return nullptr;
}

// A server that answers every InfoRequest at once with its reply.
struct Responder {
  Responder(LoopbackNetwork& net, NetAddress at, InfoReply reply) : transport(net, at), reply(reply) {}
  void pump() {
    ReceivedDatagram d;
    while (transport.receive(d)) {
      Packet p;
      encode(reply, p);
      transport.send(d.from, p.view());
    }
  }
  LoopbackTransport transport;
  InfoReply reply;
};

std::vector<std::string> shownAddresses(const ServerListScreen& list) {
  std::vector<std::string> out;
  for (size_t i : list.view()) out.push_back(list.query().rows()[i].address);
  return out;
}

}  // namespace

TEST_F(OnlineTest, TheListSortsByAColumnHidesByFiltersAndKeepsTheCursorOnItsServer) {
  const std::string a = "10.0.0.21:51200", b = "10.0.0.22:51200", c = "10.0.0.23:51200", d = "10.0.0.24:51200";
  std::vector<std::unique_ptr<Responder>> servers;
  servers.push_back(std::make_unique<Responder>(net, NetAddress{{10, 0, 0, 21}, 51200},
                                                InfoReply{.maxPlayers = 8, .deepestRow = 10, .playersInGame = 3}));
  servers.push_back(std::make_unique<Responder>(  // full
      net, NetAddress{{10, 0, 0, 22}, 51200}, InfoReply{.maxPlayers = 8, .deepestRow = 50, .playersInGame = 8}));
  servers.push_back(std::make_unique<Responder>(  // empty
      net, NetAddress{{10, 0, 0, 23}, 51200}, InfoReply{.maxPlayers = 4, .deepestRow = 100, .playersInGame = 0}));
  servers.push_back(std::make_unique<Responder>(  // another version
      net, NetAddress{{10, 0, 0, 24}, 51200}, InfoReply{.version = 1209, .maxPlayers = 8}));
  online().serverList().setServers({a, b, c, d});
  online().serverList().open();
  auto step = [&](int key = -1) {
    if (key >= 0) client->input().keyCounts[static_cast<size_t>(key)] = 1;
    online().serverList().step("", client->input(), client->menuMouse(), client->app());
    if (key >= 0) client->input().keyCounts[static_cast<size_t>(key)] = 0;
    clock.advance(16);
    for (auto& r : servers) r->pump();
  };
  for (int i = 0; i < 10; ++i) step();
  ASSERT_EQ(rowOf(online().serverList(), b)->status, ServerStatus::Online);
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{a, b, c, d}));
  step(keyOf(kActionDown));
  ASSERT_EQ(online().serverList().cursor(), 1);

  // S goes through the columns; servers without figures stay last; the cursor follows its server.
  const int sortKey = keyCodeByName("S");
  step(sortKey);
  EXPECT_EQ(online().serverList().sort(), ServerListScreen::kByPlayers);
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{b, a, c, d}));
  EXPECT_EQ(online().serverList().cursor(), 0) << "still on " << b;
  step(sortKey);
  EXPECT_EQ(online().serverList().sort(), ServerListScreen::kByPing);
  EXPECT_EQ(shownAddresses(online().serverList()).back(), d);
  step(sortKey);
  EXPECT_EQ(online().serverList().sort(), ServerListScreen::kByDepth);
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{c, b, a, d}));
  EXPECT_EQ(online().serverList().cursor(), 1);

  // 1, 2 and 3 hide full, empty and other-version servers; the cursor moves to a row still shown.
  step(keyCodeByName("1"));
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{c, a, d}));
  EXPECT_EQ(shownAddresses(online().serverList())[static_cast<size_t>(online().serverList().cursor())], a);
  step(keyCodeByName("2"));
  step(keyCodeByName("3"));
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{a}));
  step(keyCodeByName("1"));
  EXPECT_EQ(shownAddresses(online().serverList()), (std::vector<std::string>{b, a}));
  EXPECT_EQ(online().serverList().filters(), ServerListScreen::kHideEmpty | ServerListScreen::kHideOtherVersions);
  // The choice lasts the run; the other tests start from the list's order.
  online().serverList().toggleFilter(ServerListScreen::kHideEmpty);
  online().serverList().toggleFilter(ServerListScreen::kHideOtherVersions);
  online().serverList().setSort(ServerListScreen::kListOrder);
  online().serverList().close();
}

TEST_F(OnlineTest, TheListOpensFromTheMenuShowsTheServersAndJoinsTheChosenOne) {
  Peer& bob = addPeer("Bob");
  frames(3);
  ASSERT_GE(bob.joinedSlot, 0);
  server->setConfiguredDifficulty(3);
  server->changeDifficulty(3);

  online().serverList().setServers({"10.0.0.9:51200", kServerText});
  online().menu.name = "Alice";
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();

  // The menu's pause key opens the list; Bomb (back) closes it and the menu is where it was.
  tap(keyOf(kActionPause));
  frames(1);
  ASSERT_TRUE(online().serverList().isOpen());
  frames(10);
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_FALSE(online().serverList().isOpen());
  EXPECT_EQ(client->scenes().scene, OnlineMenu);
  EXPECT_EQ(online().menu.state, kMenuEditing);
  EXPECT_FALSE(online().menu.finished);
  EXPECT_FALSE(online().serverList().query().running()) << "the search socket closes with the list";

  tap(keyOf(kActionPause));
  frames(30);
  const ServerRow* live = rowOf(online().serverList(), kServerText);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->status, ServerStatus::Online);
  EXPECT_EQ(live->info.playersInGame, 1);
  EXPECT_EQ(live->info.maxPlayers, server->maxPlayers());
  EXPECT_EQ(live->info.difficulty, 3);
  EXPECT_EQ(live->info.deepestRow, server->map().deepestRow);
  EXPECT_GE(live->pingMs, 0);
  EXPECT_EQ(rowOf(online().serverList(), "10.0.0.9:51200")->status, ServerStatus::Asking);
  // Nobody at the other address: offline once a request has gone unanswered for five seconds.
  for (int i = 0; i < 9; ++i) {
    clock.advance(1000);
    frames(1);
  }
  EXPECT_EQ(rowOf(online().serverList(), "10.0.0.9:51200")->status, ServerStatus::Offline);
  EXPECT_EQ(rowOf(online().serverList(), kServerText)->status, ServerStatus::Online);

  // Right adds the menu's address (with the default port), once; Left removes the row under
  // the cursor.
  tap(keyOf(kActionRight));
  frames(1);
  EXPECT_EQ(online().serverList().servers(),
            (std::vector<std::string>{"10.0.0.9:51200", kServerText, "localhost:51200"}));
  EXPECT_EQ(online().serverList().cursor(), 2);
  EXPECT_EQ(online().serverList().notice(), "追加しました");
  tap(keyOf(kActionRight));
  frames(1);
  EXPECT_EQ(online().serverList().servers().size(), 3u);
  EXPECT_EQ(online().serverList().notice(), "もうリストにあります");
  tap(keyOf(kActionLeft));
  frames(1);
  EXPECT_EQ(online().serverList().servers(), (std::vector<std::string>{"10.0.0.9:51200", kServerText}));
  EXPECT_EQ(online().serverList().cursor(), 1);

  // Dig (OK) on the row joins through the ordinary join, with the menu's name.
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_FALSE(online().serverList().isOpen());
  EXPECT_EQ(online().menu.address, kServerText);
  EXPECT_EQ(online().menu.state, kMenuWaiting);
  frames(3);
  EXPECT_TRUE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_EQ(server->slot(link().mySlot()).name, "Alice");
}

TEST_F(OnlineTest, TheListIsWorkedByPadsAndBothKeyboardLayouts) {
  online().serverList().setServers({"10.0.0.9:51200", kServerText});
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  // Layout 1 (the keypad) opens the list and moves; a pad confirms.
  const auto& keypad = client->input().layouts[1];
  tap(keypad[kActionPause]);
  frames(1);
  ASSERT_TRUE(online().serverList().isOpen());
  tap(keypad[kActionDown]);
  frames(1);
  EXPECT_EQ(online().serverList().cursor(), 1);
  client->input().assignDevices(1, false);
  client->input().applyKeyboardLayouts();
  client->input().padCounts[0][static_cast<size_t>(kDefaultPadButtons[kActionDig])] = 1;
  frames(1);
  client->input().padCounts[0][static_cast<size_t>(kDefaultPadButtons[kActionDig])] = 0;
  EXPECT_EQ(online().menu.address, kServerText);
  frames(3);
  EXPECT_EQ(client->scenes().scene, Playing);
}

TEST(OnlineSettings, TheServerListRoundTripsAndLeavesTheLastSessionAsItWas) {
  const std::string lastSession = "[LastSession]\nname=ミナ\nconnect=10.0.0.1:7000\n\n";
  // A file of an older client: an empty section.
  EXPECT_TRUE(readServerList(lastSession + "[ServerList]\n\n").empty());
  EXPECT_TRUE(readServerList("").empty());

  struct Case {
    std::string line;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"server=10.0.0.1:7000", {"10.0.0.1:7000"}},
      {"server=dig.example", {"dig.example:51200"}},  // the default port is written out
      {"server=localhost:07001", {"localhost:7001"}},
      {"server=", {}},
      {"server=:51200", {}},
      {"server=10.0.0.1:0", {}},
      {"server=10.0.0.1:70000", {}},
      {"server=" + std::string(60, 'a'), {}},  // longer than the address field
      {"other=10.0.0.1", {}},
      {"=server=10.0.0.1", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readServerList(lastSession + "[ServerList]\n" + c.line + "\n\n"), c.read) << c.line;
  }
  // Order kept, repeats dropped, "server" lines outside the section ignored.
  EXPECT_EQ(readServerList("[LastSession]\nserver=10.0.0.5\n[ServerList]\nserver=b:2\r\nserver=a:1\nserver=b:2\n"),
            (std::vector<std::string>{"b:2", "a:1"}));

  // Written: the last session byte for byte as always, then one line a server.
  EXPECT_EQ(onlineSettingsText("ミナ", "10.0.0.1:7000", {}), lastSession + "[ServerList]\n\n");
  const std::string written = onlineSettingsText("ミナ", "10.0.0.1:7000", {"b:2", "a:1"});
  EXPECT_EQ(written, lastSession + "[ServerList]\nserver=b:2\nserver=a:1\n\n");
  EXPECT_EQ(readServerList(written), (std::vector<std::string>{"b:2", "a:1"}));
  std::string name, address;
  readOnlineSettings(written, &name, &address);
  EXPECT_EQ(name, "ミナ");
  EXPECT_EQ(address, "10.0.0.1:7000");

  // Through the file, in Shift-JIS: saved and loaded back; an older file empties the list.
  const auto dir = std::filesystem::temp_directory_path() / ("dolvek_server_list_ini_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string folder = (dir / "save").string();
  OnlineParts parts;
  OnlineClient& online = parts.online;
  online.menu.name = "坑夫";
  online.serverList().setServers({"鉱山.example:7000", "10.0.0.1"});
  ASSERT_TRUE(online.saveSettings(folder));
  EXPECT_EQ(*readWholeFile(folder + "/online.ini"),
            utf8ToSjis("[LastSession]\nname=坑夫\nconnect=localhost\n\n[ServerList]\nserver=鉱山.example:7000\n"
                       "server=10.0.0.1:51200\n\n"));
  online.serverList().setServers({});
  online.loadSettings(folder);
  EXPECT_EQ(online.serverList().servers(), (std::vector<std::string>{"鉱山.example:7000", "10.0.0.1:51200"}));
  writeWholeFile(folder + "/online.ini", utf8ToSjis(lastSession + "[ServerList]\n\n"));
  online.loadSettings(folder);
  EXPECT_TRUE(online.serverList().servers().empty());
  std::filesystem::remove_all(dir);
}

// The three sections: Tab and the mouse switch them, the local networks are searched only while
// theirs is shown, the Internet section's rows come from a master and are asked themselves, a
// row there is added to the player's servers and joined.
TEST_F(OnlineTest, SectionsSwitchSearchOnlyTheirOwnAndJoinFromTheInternet) {
  const NetAddress broadcastAt{{10, 0, 0, 255}, 51200};
  LoopbackTransport lanListener(net, broadcastAt);
  auto searches = [&] {
    int n = 0;
    ReceivedDatagram d;
    while (lanListener.receive(d)) ++n;
    return n;
  };
  ServerListScreen& list = online().serverList();
  list.query().setBroadcastTargets([] { return std::vector<std::array<uint8_t, 4>>{{10, 0, 0, 255}}; });
  std::atomic<int> fetches{0};
  list.masterFetch().setGetter([&](const std::string&, const std::atomic<bool>&) {
    ++fetches;
    plat::HttpReply r;
    r.ok = true;
    r.body = R"({"servers":[{"address":"10.0.0.77:51200","name":"Silent","players":5,"max_players":8},
                            {"address":")" +
             kServerText + R"(","name":"Deep Mine","players":7,"max_players":8}]})";
    return r;
  });
  list.setMasters({"http://master.test/servers.json"}, "");
  list.setServers({});
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  tap(keyOf(kActionPause));
  frames(1);
  ASSERT_TRUE(list.isOpen());
  ASSERT_EQ(list.section(), ServerListScreen::kMyServers);
  frames(200);
  EXPECT_EQ(searches(), 0) << "no search while the player's servers are shown";

  tap(keyCodeByName("Tab"));
  frames(1);
  EXPECT_EQ(list.section(), ServerListScreen::kLanServers);
  frames(200);
  EXPECT_GT(searches(), 0);
  EXPECT_EQ(fetches, 0) << "the masters are asked only for the Internet section";

  // A click on the Internet tab.
  MenuMouseState& mouse = client->menuMouse();
  mouse.mouse = MenuMouse{560, 80, true, true, 0};
  frames(1);
  mouse.mouse = MenuMouse{};
  EXPECT_EQ(list.section(), ServerListScreen::kInternetServers);
  searches();
  for (int i = 0; i < 400 && list.view().size() < 2; ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker runs in real time
  }
  ASSERT_EQ(list.view().size(), 2u);
  EXPECT_EQ(list.listState(), ServerListScreen::kListFresh);
  frames(20);
  EXPECT_EQ(searches(), 0) << "the search stops with its section";
  const ServerRow& deep = list.rows()[1];
  EXPECT_EQ(deep.name, "Deep Mine");
  EXPECT_EQ(deep.status, ServerStatus::Online);
  EXPECT_EQ(deep.info.playersInGame, 0) << "the server's own figure, not the master's";
  EXPECT_GE(deep.pingMs, 0);
  clock.advance(InternetQuery::kNoAnswerAfterMs);
  frames(1);
  EXPECT_EQ(list.rows()[0].status, ServerStatus::Offline);
  tap(keyCodeByName("4"));
  frames(1);
  ASSERT_EQ(list.view().size(), 1u) << "the silent server hidden";
  tap(keyCodeByName("4"));
  frames(1);

  // Right adds the row under the cursor to the player's servers; Left removes nothing here.
  ASSERT_EQ(list.cursor(), 1) << "still on the server it was on";
  tap(keyOf(kActionRight));
  frames(1);
  EXPECT_EQ(list.servers(), (std::vector<std::string>{kServerText}));
  tap(keyOf(kActionLeft));
  frames(1);
  EXPECT_EQ(list.servers().size(), 1u);

  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_FALSE(list.isOpen());
  EXPECT_EQ(online().menu.address, kServerText);
  frames(3);
  EXPECT_EQ(client->scenes().scene, Playing);
  list.setSection(ServerListScreen::kMyServers);
  list.setMasters({}, "");
  list.masterFetch().cancel();
  list.masterFetch().setGetter(nullptr);
  list.query().setBroadcastTargets([] { return std::vector<std::array<uint8_t, 4>>{}; });
}
