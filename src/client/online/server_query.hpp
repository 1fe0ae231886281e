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
#include "protocol/messages.hpp"
#include "protocol/transport.hpp"

enum class ServerStatus {
  Asking,        // asked, no answer yet
  Online,        // answered with our version: the figures are valid
  OtherVersion,  // answered with another version (in info.version)
  Offline,       // no answer for a while
  NotFound,      // the host name could not be resolved
};

struct ServerRow {
  std::string address;  // "host:port", as listed and as joined
  bool lan = false;     // found by the broadcast, not one of the player's servers
  NetAddress at;
  bool resolved = false;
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
  using Resolver = std::function<bool(const std::string& host, std::array<uint8_t, 4>* out)>;
  using BroadcastTargets = std::function<std::vector<std::array<uint8_t, 4>>()>;

  static constexpr int kRefreshEveryMs = 3000;
  static constexpr int kMinGapMs = 1000;           // between two requests reaching one server
  static constexpr int kBroadcastAfterMs = 1500;   // into each round, apart from the direct requests
  static constexpr int kOfflineAfterMs = 5000;     // without an answer to a request
  static constexpr int kForgetLanAfterMs = 10000;  // a LAN server that stopped answering
  static constexpr int kMaxLanRows = 16;

  ServerQuery(Clock& clock, TransportFactory makeTransport, Resolver resolve, BroadcastTargets targets);

  // Where sockets, name look-ups and broadcast addresses come from (tests use an in-process
  // network); takes effect at the next start.
  void setTransportFactory(TransportFactory f) { makeTransport_ = std::move(f); }
  void setResolver(Resolver r) { resolve_ = std::move(r); }
  void setBroadcastTargets(BroadcastTargets t) { targets_ = std::move(t); }
  // The port every broadcast goes to besides the listed servers' ports; the game's default port
  // unless a test searches a server of its own elsewhere.
  void setSearchPort(uint16_t port) { searchPort_ = port; }

  // The player's servers, in order; rows of addresses already listed keep what they know.
  void setServers(const std::vector<std::string>& addresses);
  // Opens the socket and starts a round at once; stop closes it.
  void start();
  void stop();
  bool running() const { return transport_ != nullptr; }
  // A new round as soon as each server may be asked again; names that failed are looked up anew.
  void refresh();
  // Once a frame: takes the answers, marks silent servers, sends what is due.
  void step();

  // The player's servers first, in their order, then the servers found on the local networks.
  const std::vector<ServerRow>& rows() const { return rows_; }
  // The ports a broadcast goes to: the search port and every listed server's port.
  std::vector<uint16_t> broadcastPorts() const;

  // Payload lengths of the datagrams the query sends and receives, for the traffic figures.
  std::function<void(int)> onSent, onReceived;

 private:
  void receiveAnswers(int32_t now);
  void takeAnswer(const NetAddress& from, const InfoReply& info, int32_t now);
  void markSilence(int32_t now);
  void sendDirect(int32_t now);
  void sendBroadcast(int32_t now);
  bool mayAskServers(int32_t now) const;
  void resolve(ServerRow& row);
  void sendInfoRequest(const NetAddress& to);

  Clock& clock_;
  TransportFactory makeTransport_;
  Resolver resolve_;
  BroadcastTargets targets_;
  uint16_t searchPort_ = DEFAULT_PORT;
  std::unique_ptr<Transport> transport_;
  std::vector<ServerRow> rows_;
  int32_t roundStart_ = 0;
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
