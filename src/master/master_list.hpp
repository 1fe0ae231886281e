// The list of public game servers: heartbeats in, checks out, entries only for servers that
// answered a check. Figures come only from the servers' InfoReply, never from a heartbeat.
// What a heartbeat makes the list send is rationed so that no source ever gets more bytes back
// than it sent. Time comes from an injected clock and datagrams through a Transport, so tests
// drive it without sockets or sleeping.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/clock.hpp"
#include "protocol/master_messages.hpp"
#include "protocol/transport.hpp"

struct MasterTiming {
  int checkMillis = 2000;     // a check's InfoReply must come this soon
  int roundMillis = 15000;    // listed servers are asked again this often
  int missedRounds = 3;       // unanswered rounds in a row before a server leaves the list
  int retryMillis = 5000;     // at most one request per address and port this often
  int silenceMillis = 65000;  // a listed server whose heartbeats stop this long leaves
};

struct MasterLimits {
  size_t entriesPerAddress = 8;
  size_t entries = 4096;
  size_t pendingChecks = 4096;
  size_t addresses = 65536;  // sources remembered for their byte balance and rations
  int checksPerAddressBurst = 16;
  int checksPerAddressPerMinute = 30;
  int checksBurst = 200;  // all sources together
  int checksPerSecond = 100;
};

struct ListedServer {
  NetAddress address;
  std::string name;
  InfoReply info;
  bool tokenOnly = false;
  int32_t lastHeartbeat = 0;
  int32_t lastAsked = 0;
  int32_t nextRound = 0;
  bool awaiting = false;               // asked, no answer yet
  int unanswered = 0;                  // rounds in a row
  std::string json;                    // the entry as published, remade whenever it changes
  std::optional<std::string> newName;  // a heartbeat's other name, taken when its check is answered
};

// Why a heartbeat was turned away.
enum class Refusal { Name, Private, Banned, Rationed, Full, Balance };

struct MasterCounters {
  uint64_t heartbeats = 0;
  uint64_t requestsSent = 0;
  uint64_t replies = 0;
  uint64_t refusals = 0;
  uint64_t dropped = 0;  // entries that left after unanswered rounds or silence
  uint64_t bytesIn = 0;  // payload + 28 per datagram, as the game counts traffic
  uint64_t bytesOut = 0;
};

class MasterList {
 public:
  static constexpr int kRequestBytes = 2 + 28;  // an InfoRequest as counted on the wire

  MasterList(Clock& clock, Transport& transport, MasterTiming timing = {}, MasterLimits limits = {});

  // Lists loopback and private addresses too (tests, LANs).
  void setAllowPrivate(bool allow) { allowPrivate_ = allow; }
  void setBanned(const std::vector<std::string>& addresses);
  // One datagram that arrived at the list's UDP port.
  void handleDatagram(const NetAddress& from, Bytes bytes);
  // Re-asks, time-outs and departures; call often (it does its work at most ten times a second).
  void step();

  // The entries, in address order; changes() moves whenever what a reader sees changes.
  std::vector<const ListedServer*> entries() const;
  size_t size() const { return listed_.size(); }
  uint64_t changes() const { return changes_; }
  const MasterCounters& counters() const { return counters_; }

  // Called for each refused heartbeat (for the log, which folds them).
  void setOnRefusal(std::function<void(const NetAddress&, Refusal)> f) { onRefusal_ = std::move(f); }
  // Called when an entry joins or leaves the list.
  void setOnChange(std::function<void(const ListedServer&, bool joined)> f) { onChange_ = std::move(f); }

 private:
  struct Source {
    uint64_t bytesIn = 0, bytesOut = 0;
    int64_t checkMilliTokens = 0;
    int32_t lastTopUp = 0;
    int32_t lastHeard = 0;
    size_t entries = 0;
  };
  struct Pending {
    std::string name;
    int32_t sentAt = 0;
  };

  void handleHeartbeat(const NetAddress& from, Bytes bytes, Source& source);
  void handleInfoReply(const NetAddress& from, Bytes bytes, Source& source);
  void startCheck(const NetAddress& from, const std::string& name, Source& source);
  bool refuse(const NetAddress& from, Refusal why);
  // Sends an InfoRequest when the source's balance allows it; false when it did not.
  bool ask(const NetAddress& to, Source& source);
  bool takeCheckToken(Source& source, int32_t now);
  bool takeGlobalToken(int32_t now);
  void drop(uint64_t key);
  void forgetQuietSources(int32_t now);
  Source* sourceFor(const std::array<uint8_t, 4>& ip);

  Clock& clock_;
  Transport& transport_;
  MasterTiming timing_;
  MasterLimits limits_;
  bool allowPrivate_ = false;
  std::unordered_set<uint32_t> banned_;
  std::unordered_map<uint64_t, ListedServer> listed_;
  std::unordered_map<uint64_t, Pending> pending_;
  std::unordered_map<uint64_t, int32_t> lastRequest_;  // endpoint → when it was last asked
  std::unordered_map<uint32_t, Source> sources_;
  int64_t globalMilliTokens_ = 0;
  int32_t globalTopUp_ = 0;
  int32_t lastStep_ = 0;
  int32_t lastSweep_ = 0;
  uint64_t changes_ = 0;
  MasterCounters counters_;
  Packet out_;
  std::function<void(const NetAddress&, Refusal)> onRefusal_;
  std::function<void(const ListedServer&, bool)> onChange_;
};

// Loopback, private (RFC 1918), link-local, shared (carrier NAT), "this network", multicast and
// reserved addresses: none of them can be reached from the internet.
bool isPrivateAddress(const std::array<uint8_t, 4>& ip);
