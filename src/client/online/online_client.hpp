// The client's online side: the session with its server, the online menu, the server list, the
// reconnect screen, chat and votes, and what the frame, the start-up and the menus ask of them.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "client/online/chat.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/session_host.hpp"
#include "client/online/votes.hpp"
#include "common/clock.hpp"

class Game;
class OnlineSession;
class ReconnectScreen;
class ServerListScreen;
struct AppState;
struct InputState;
struct MenuMouseState;

// Whatever clock the process uses at the moment (tests swap it), for modules that keep one.
class CurrentClock final : public Clock {
 public:
  int32_t millis() override { return processClock().millis(); }
  void sleepMillis(int ms) override { processClock().sleepMillis(ms); }
  int64_t unixSeconds() override { return processClock().unixSeconds(); }
};

// Silence from the server for this long shows that the connection is in trouble (the session
// still waits its full time-out before it gives up).
inline constexpr int kConnectionProblemsAfterMs = 5000;

class OnlineClient {
 public:
  // The online side feeds this game, reads this input, mouse and run state, and tells its host
  // about the game's start, end and scenes.
  OnlineClient(Game& game, InputState& input, const MenuMouseState& mouse, AppState& app,
               std::unique_ptr<SessionHost> host);
  ~OnlineClient();
  OnlineClient(const OnlineClient&) = delete;
  OnlineClient& operator=(const OnlineClient&) = delete;

  // The session, the server list and the reconnect screen are built on first use, over UDP
  // unless a test has given them another network: no socket and no look-up before they are
  // needed.
  OnlineSession& session();
  ServerListScreen& serverList();
  ReconnectScreen& reconnect();

  // ./save/online.ini (or the file in another folder): the menu's name and address and the
  // server list. A file that existed but could not be read is never written over.
  void loadSettings(const std::string& folder = "./save");
  bool saveSettings(const std::string& folder = "./save");

  // Ends a session or a connection attempt in progress (the user left). When the environment
  // names a file in DOLVEK_WORLD_DUMP, a joined session first writes there the bands on screen
  // and around the miners and the named players, for end-to-end tests that compare worlds.
  void leaveSession();
  void receiveDatagrams();
  void checkTimeouts();
  bool joined();
  // The online game starts again in a fresh world (the server's next game).
  void restartGame();
  // The per-frame sends while online: from a running Playing scene and from the end screens.
  void sendFrame();

  // The main menu's "オンライン": the menu opens its fields first.
  void openMenuFromTitle();
  bool updateMenu();  // true once the menu has closed
  void drawMenu();
  void closeMenuTextBoxes();
  // After a lost game; a silent server is offered a reconnect.
  void openMenuAfterCut();

  void forgetChatBox();
  void updateChat();
  void drawChat();
  bool chatBoxOpen() const { return chat.open; }
  void closeChatBox();
  void deactivateTextBoxes();

  void updateVotes();
  void drawVotes();

  // The notice over a game whose server has not been heard from for a while.
  void drawConnectionNotice();

  ChatState chat;
  VoteView votes;
  OnlineMenuScreen menu;
  // The settings file that existed but could not be read in this run: it is never written over.
  std::string unreadableSettingsFile;

 private:
  int lookupDelayMs();
  void joinFromServerList(const std::string& address);
  void finishMenu();

  Game& game_;
  InputState& input_;
  const MenuMouseState& mouse_;
  AppState& app_;
  CurrentClock clock_;  // before the parts below, which keep these two
  std::unique_ptr<SessionHost> host_;
  std::optional<int> lookupDelayMs_;
  std::unique_ptr<OnlineSession> session_;
  std::unique_ptr<ServerListScreen> serverList_;
  std::unique_ptr<ReconnectScreen> reconnect_;
};
