// Asking servers how they are: an InfoRequest to each listed server every few seconds (never
// more than one a second to the same server), a broadcast InfoRequest on the local networks,
// and the rows their InfoReply fill in with the figures and the round-trip time.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "platform/net.hpp"
#include "protocol/messages.hpp"
#include "protocol/transport.hpp"

enum class ServerStatus {
  LookingUp,     // the host name is being looked up
  Asking,        // asked, no answer yet
  Online,        // answered with our version: the figures are valid
  OtherVersion,  // answered with another version (in info.version)
  Offline,       // no answer for a while
  NotFound,      // the host name could not be resolved
};

struct ServerRow {
  std::string address;         // "host:port", as listed and as joined
  bool lan = false;            // found by the broadcast, not one of the player's servers
  bool internet = false;       // from a master's list
  std::string name;            // the name a master lists it under
  bool listedFigures = false;  // info holds the master's figures, not yet the server's own
  NetAddress at;
  bool resolved = false;
  plat::HostLookup lookup;  // the host name's, while it runs
  int32_t notFoundAt = 0;   // when the name was last found unknown
  ServerStatus status = ServerStatus::Asking;
  InfoReply info;
  int pingMs = -1;

  // Bookkeeping of the requests.
  bool due = false;  // a request should go as soon as allowed
  bool everAsked = false;
  int32_t askedAt = 0;    // the last request
  bool awaiting = false;  // a request has had no answer yet
  int32_t awaitingSince = 0;
  int32_t heardAt = 0;  // the last answer
};

class ServerQuery {
 public:
  using TransportFactory = std::function<std::unique_ptr<Transport>()>;
  // A blocking name look-up; the query runs it off the frame.
  using Resolver = std::function<bool(const std::string& host, std::array<uint8_t, 4>* out)>;
  using BroadcastTargets = std::function<std::vector<std::array<uint8_t, 4>>()>;
  using LocalAddresses = std::function<std::vector<std::array<uint8_t, 4>>()>;

  static constexpr int kRefreshEveryMs = 3000;
  static constexpr int kMinGapMs = 1000;           // between two requests reaching one server
  static constexpr int kBroadcastAfterMs = 1500;   // into each round, apart from the direct requests
  static constexpr int kOfflineAfterMs = 5000;     // without an answer to a request
  static constexpr int kForgetLanAfterMs = 10000;  // a LAN server that stopped answering
  static constexpr int kMaxLanRows = 16;
  static constexpr int kLookUpAgainMs = 30000;  // a name not found, between automatic rounds

  ServerQuery(Clock& clock, TransportFactory makeTransport, Resolver resolve, BroadcastTargets targets);

  // Where sockets, name look-ups and broadcast addresses come from (tests use an in-process
  // network); takes effect at the next start.
  void setTransportFactory(TransportFactory f) { makeTransport_ = std::move(f); }
  void setResolver(Resolver r) { resolve_ = std::move(r); }
  void setBroadcastTargets(BroadcastTargets t) { targets_ = std::move(t); }
  // This machine's own addresses: a server here answers a broadcast from each of them, and is
  // one server, the one the loopback address reaches.
  void setLocalAddresses(LocalAddresses l) { locals_ = std::move(l); }
  // The port every broadcast goes to besides the listed servers' ports; the game's default port
  // unless a test searches a server of its own elsewhere.
  void setSearchPort(uint16_t port) { searchPort_ = port; }

  // Whether the local networks are searched: only while their servers are shown. Answers from
  // unlisted servers make LAN rows only meanwhile. Turning it on searches at once.
  void setBroadcasting(bool on);
  bool broadcasting() const { return broadcasting_; }

  // The player's servers, in order; rows of addresses already listed keep what they know.
  void setServers(const std::vector<std::string>& addresses);
  // Opens the socket and starts a round at once; stop closes it.
  void start();
  void stop();
  bool running() const { return transport_ != nullptr; }
  // A new round as soon as each server may be asked again. Names that were not found are looked
  // up anew when the player asks, and otherwise at most every kLookUpAgainMs.
  void refresh(bool byPlayer = true);
  // Once a frame: takes the answers, marks silent servers, sends what is due.
  void step();

  // The player's servers first, in their order, then the servers found on the local networks.
  const std::vector<ServerRow>& rows() const { return rows_; }
  // The ports a broadcast goes to: the search port and every listed server's port.
  std::vector<uint16_t> broadcastPorts() const;

  // Payload lengths of the datagrams the query sends and receives, for the traffic figures.
  std::function<void(int)> onSent, onReceived;
  // Every InfoReply that arrives, with the moment it arrived, before the rows take it: the
  // Internet section's servers answer on this socket too. True when it answers a request of
  // the caller's own, which then never makes a LAN row.
  std::function<bool(const NetAddress& from, const InfoReply& info, int32_t arrived)> onAnswer;
  // One InfoRequest from the query's socket.
  void sendInfoRequest(const NetAddress& to);

 private:
  void receiveAnswers(int32_t now);
  void takeAnswer(const NetAddress& from, const InfoReply& info, int32_t now, bool mayBeLan = true);
  void markSilence(int32_t now);
  void sendDirect(int32_t now);
  void sendBroadcast(int32_t now);
  bool mayAskServers(int32_t now) const;
  bool resolve(ServerRow& row, int32_t now);
  // The address that identifies a server: this machine's own addresses all read as loopback.
  NetAddress identity(const NetAddress& a) const;

  Clock& clock_;
  TransportFactory makeTransport_;
  Resolver resolve_;
  BroadcastTargets targets_;
  LocalAddresses locals_;
  std::vector<std::array<uint8_t, 4>> ownAddresses_;
  std::vector<NetAddress> listed_;  // kept between steps so a step allocates nothing
  uint16_t searchPort_ = DEFAULT_PORT;
  std::unique_ptr<Transport> transport_;
  std::vector<ServerRow> rows_;
  int32_t roundStart_ = 0;
  bool broadcasting_ = true;
  bool broadcastDue_ = false;
  int32_t broadcastDueAt_ = 0;
  bool broadcastEver_ = false;
  int32_t broadcastAt_ = 0;
  bool directEver_ = false;
  int32_t directAt_ = 0;
  ReceivedDatagram scratch_;
};

// "1.2.1.0" for 1210: the figures of a version number as the game shows its own.
std::string versionNumberText(int version);
