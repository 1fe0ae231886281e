// The game server's registration with the lists of public servers: a heartbeat from the game
// socket to each master every 20 s and soon after the players or the game state change, host
// names looked up off the frame, and a word in the log when a master checks us (or never does).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/locale_language.hpp"
#include "platform/net.hpp"
#include "protocol/transport.hpp"

inline constexpr int kDefaultMasterPort = 51300;

// A master named as "host" or "host:port"; false for anything else.
bool parseMasterName(const std::string& written, std::string& host, int& port);
// The master= words of a command line, in order.
std::vector<std::string> mastersFromWords(const std::vector<std::string>& words);
// The masters the build names for servers that name none themselves (usually none).
std::vector<std::string> defaultMasters();
// The name cut to what a list takes: at most 32 bytes, whole UTF-8 characters only, control
// characters dropped.
std::string listedName(const std::string& name);

class MasterHeartbeats {
 public:
  static constexpr int kPeriodMillis = 20000;
  static constexpr int kChangeMillis = 1000;  // a change is told this soon, and no more often
  static constexpr int kCheckWarnMillis = 60000;
  static constexpr int kLookupRetryMillis = 60000;
  static constexpr int kLookupRefreshMillis = 30 * 60000;

  using Send = std::function<void(const NetAddress&, const Packet&)>;
  using Log = std::function<void(const std::string&)>;

  // The masters to register with (names that do not parse are said in the log at start), the
  // name to be listed under and our game port (named in the warning).
  void configure(const std::vector<std::string>& named, const std::string& name, int gamePort, Language language);
  // Tests: a look-up other than the system's, and another period.
  void setResolve(plat::HostLookup::Resolve resolve) { resolve_ = std::move(resolve); }
  void setPeriod(int millis) { periodMillis_ = millis; }
  bool empty() const { return masters_.empty(); }
  const std::string& name() const { return name_; }

  // Once a frame: look-ups, heartbeats due (send is told where), warnings. state sums up the
  // players and the game state; a change of it brings the next heartbeat forward.
  void step(int32_t now, int state, const Send& send, const Log& log);
  // An InfoRequest came from this address: the first from a master's address is logged.
  void noteInfoRequest(const NetAddress& from, const Log& log);

 private:
  struct Master {
    std::string written, host;  // as the settings or the command line wrote it; its host part
    int port = kDefaultMasterPort;
    plat::HostLookup lookup;
    bool known = false;  // address holds the looked-up address
    NetAddress address;
    int32_t nextLookup = 0;
    bool lookupFailedSaid = false;
    int32_t firstHeartbeat = 0;
    bool sent = false;
    bool checked = false;
    bool warned = false;
  };
  std::string text(const char* ja, const char* en) const { return language_ == Language::English ? en : ja; }
  // Starts or polls the look-up; true when a failure is to be said.
  bool lookUp(Master& m, int32_t now);

  std::vector<Master> masters_;
  std::vector<std::string> refused_;  // named that did not parse, said at the first step
  std::string name_;
  int gamePort_ = 0;
  Language language_ = Language::Japanese;
  plat::HostLookup::Resolve resolve_;
  int periodMillis_ = kPeriodMillis;
  bool started_ = false;
  bool everSent_ = false;
  int32_t lastSent_ = 0;
  int lastState_ = -1;
  int32_t changedAt_ = 0;
  bool changePending_ = false;
  Packet out_;
};
