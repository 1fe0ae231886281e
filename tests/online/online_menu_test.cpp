// The online menu: editing the name and the address, connecting from it, leaving it, and the
// online.ini it remembers them in.
#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "online_fixture.hpp"
#include "online_parts.hpp"

TEST_F(OnlineTest, TheMenuEditsTheFieldsAndConnects) {
  online().menu.name = "Alice";
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  ASSERT_TRUE(online().menu.nameField.exists());
  EXPECT_EQ(online().menu.nameField.text(), "Alice");

  // Editing the name and cancelling keeps the stored name.
  tap(keyOf(kActionDig));
  frames(1);
  ASSERT_TRUE(online().menu.editing);
  EXPECT_TRUE(client->app().textInputActive) << "typed letters do not steer anything else";
  plat::typeIntoActiveBox("xyz");
  EXPECT_EQ(online().menu.nameField.text(), "Alicexyz");
  plat::typeIntoActiveBox("\x1b");
  frames(1);
  EXPECT_FALSE(online().menu.editing);
  EXPECT_FALSE(client->app().textInputActive);
  EXPECT_EQ(online().menu.name, "Alice");
  EXPECT_EQ(online().menu.nameField.text(), "Alice");

  // The address: Down, then Enter opens it; a new text is confirmed.
  tap(keyOf(kActionDown));
  frames(1);
  EXPECT_EQ(online().menu.cursor, kItemAddress);
  tap(client->input().hotKeys.chat);
  frames(1);
  ASSERT_TRUE(online().menu.editing);
  online().menu.addressField.setText("");
  plat::typeIntoActiveBox("10.0.0.1:51200\n");
  frames(1);
  EXPECT_EQ(online().menu.address, kServerText);

  // Up wraps round to Back and Down again to the name; Connect is two steps down.
  tap(keyOf(kActionUp));
  frames(1);
  tap(keyOf(kActionUp));
  frames(1);
  EXPECT_EQ(online().menu.cursor, kItemBack);
  tap(keyOf(kActionUp));
  frames(1);
  tap(keyOf(kActionDig));
  frames(1);
  EXPECT_EQ(online().menu.state, kMenuWaiting);
  frames(3);
  EXPECT_TRUE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, Playing);
  EXPECT_EQ(server->slot(0).name, "Alice");
  EXPECT_FALSE(online().menu.nameField.exists()) << "the game's start closed the menu's fields";

  // Holding Escape for a second and a half leaves the game for the title.
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 90;
  frames(1);
  EXPECT_FALSE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, MainMenu);
  EXPECT_EQ(link().reason(), kReasonLeft);
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 0;
  frames(1);
  EXPECT_EQ(server->slot(0).state, SlotState::Free);
}

TEST_F(OnlineTest, LeavingTheMenuAbandonsNothingAndAnUnknownAddressFailsAtOnce) {
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  tap(keyOf(kActionBomb));
  frames(1);
  EXPECT_EQ(client->scenes().scene, MainMenu);
  EXPECT_FALSE(online().menu.nameField.exists());

  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  online().menu.address = "no.such.host";
  online().menu.cursor = kItemConnect;
  tap(keyOf(kActionDig));
  frames(1);
  // The name is looked up beside the frames; its answer ends the attempt.
  awaitLookUp();
  frames(1);
  EXPECT_EQ(online().menu.state, kMenuFailed);
  EXPECT_EQ(failedJoinText(link().reason()), "接続先が見つかりません");

  // Escape held while a join is still unanswered abandons it: a late grant starts nothing.
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  online().menu.address = kServerText;
  online().menu.cursor = kItemConnect;
  tap(keyOf(kActionDig));
  serverRunning = false;
  frames(1);
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 90;
  frames(1);
  client->input().keyCounts[static_cast<size_t>(client->input().hotKeys.superend)] = 0;
  EXPECT_EQ(link().state(), kLinkIdle);
  serverRunning = true;
  frames(3);
  EXPECT_FALSE(client->scenes().online);
  EXPECT_EQ(client->scenes().scene, MainMenu);
}

// Opening the server list and coming back, by its key or after a join from it failed, leaves the
// menu's cursor on the row it was on.
TEST_F(OnlineTest, TheMenuCursorStaysPutAcrossTheServerList) {
  client->scenes().scene = OnlineMenu;
  online().openMenuFromTitle();
  for (int item : {kItemAddress, kItemConnect, kItemBack}) {
    online().menu.cursor = item;
    tap(keyOf(kActionPause));
    frames(1);
    ASSERT_TRUE(online().serverList().isOpen());
    tap(kKeyEscape);
    frames(2);
    EXPECT_FALSE(online().serverList().isOpen());
    EXPECT_EQ(client->scenes().scene, OnlineMenu);
    EXPECT_EQ(online().menu.cursor, item);
  }

  // A join chosen in the list failed: OK goes back to the list, and Escape from there to the menu.
  online().menu.cursor = kItemConnect;
  online().menu.fromList = true;
  online().menu.state = kMenuFailed;
  frames(kReasonScreenFrames + 1);
  tap(keyOf(kActionDig));
  frames(1);
  ASSERT_TRUE(online().serverList().isOpen());
  tap(kKeyEscape);
  frames(2);
  EXPECT_EQ(online().menu.state, kMenuEditing);
  EXPECT_EQ(online().menu.cursor, kItemConnect);
}

TEST(OnlineSettings, ReadsTheLastSessionAndWritesExactlySixLines) {
  struct Case {
    std::string text, name, address;
  };
  const Case cases[] = {
      {"[LastSession]\nname=ミナ\nconnect=10.0.0.1:7000\n\n[ServerList]\n\n", "ミナ", "10.0.0.1:7000"},
      {"[LastSession]\r\nname=a=b\r\nconnect=\r\n", "a=b", ""},
      {"[LastSession]\n=name=x\nname\nconnect=h\n", "", "h"},
      {"[ServerList]\nname=other\nconnect=other\n", "", "localhost"},
      {"name=before a section\n", "", "localhost"},
  };
  for (const Case& c : cases) {
    std::string name, address = "localhost";
    readOnlineSettings(c.text, &name, &address);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(address, c.address) << c.text;
  }
  EXPECT_EQ(onlineSettingsText("", "localhost"), "[LastSession]\nname=\nconnect=localhost\n\n[ServerList]\n\n");

  // Through the file: Shift-JIS on disk, the save folder made when missing, long names cut.
  const auto dir = std::filesystem::temp_directory_path() / ("dolvek_online_ini_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string folder = (dir / "save").string();
  {
    OnlineParts parts;
    OnlineClient& online = parts.online;
    online.loadSettings(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(online.menu.address, "localhost");
    online.menu.name = "坑夫";
    online.menu.address = "192.168.0.5";
    ASSERT_TRUE(online.saveSettings(folder));
  }
  EXPECT_EQ(*readWholeFile(folder + "/online.ini"),
            utf8ToSjis("[LastSession]\nname=坑夫\nconnect=192.168.0.5\n\n[ServerList]\n\n"));
  // The cut counts characters: 40 letters and 30 kanji keep 40 letters and 24 kanji.
  std::string kanji30;
  for (int i = 0; i < 30; ++i) kanji30 += "坑";
  writeWholeFile(folder + "/online.ini", utf8ToSjis("[LastSession]\nname=" + std::string(40, 'x') + kanji30 + "\n"));
  OnlineParts parts;
  parts.online.loadSettings(folder);
  EXPECT_EQ(parts.online.menu.name, std::string(40, 'x') + kanji30.substr(0, 24 * 3));
  EXPECT_EQ(utf8ToSjis(parts.online.menu.name).size(), 88u);
  std::filesystem::remove_all(dir);
}
