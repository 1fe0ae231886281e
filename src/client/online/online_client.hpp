// The client's online side: the session with its server, the online menu, the server list, the
// reconnect screen, chat and votes.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "client/online/chat.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/session_host.hpp"
#include "client/online/votes.hpp"
#include "common/clock.hpp"

class OnlineSession;
class ReconnectScreen;
class ServerListScreen;

// Whatever clock the process uses at the moment (tests swap it), for modules that keep one.
class CurrentClock final : public Clock {
 public:
  int32_t millis() override { return processClock().millis(); }
  void sleepMillis(int ms) override { processClock().sleepMillis(ms); }
  int64_t unixSeconds() override { return processClock().unixSeconds(); }
};

class OnlineClient {
 public:
  OnlineClient();
  ~OnlineClient();
  OnlineClient(const OnlineClient&) = delete;
  OnlineClient& operator=(const OnlineClient&) = delete;

  // The session, the server list and the reconnect screen are built on first use, over UDP
  // unless a test has given them another network: no socket and no look-up before they are
  // needed.
  OnlineSession& session();
  ServerListScreen& serverList();
  ReconnectScreen& reconnect();

  ChatState chat;
  VoteView votes;
  OnlineMenuScreen menu;
  // The settings file that existed but could not be read in this run: it is never written over.
  std::string unreadableSettingsFile;

 private:
  int lookupDelayMs();

  CurrentClock clock_;  // first in, last out: the parts below keep these two
  ClientSessionHost host_;
  std::optional<int> lookupDelayMs_;
  std::unique_ptr<OnlineSession> session_;
  std::unique_ptr<ServerListScreen> serverList_;
  std::unique_ptr<ReconnectScreen> reconnect_;
};
