// The client's end of the wire to one server: the address typed by the user, the socket, the
// join handshake, the time-outs and the reason the last session ended. What the server says
// during a game is handed to a listener, so the same link serves the game and the tests.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net.hpp"
#include "protocol/join_token.hpp"
#include "protocol/messages.hpp"
#include "protocol/transport.hpp"

// Why the last session ended; the online menu shows a text for each.
enum DisconnectReason : int {
  kReasonLeft = 0,       // the user left, or nothing happened yet
  kReasonTimeout = 1,    // silence, or JoinReply 252
  kReasonServer = 2,     // Leave from the server, or an unknown refusal code
  kReasonNoAddress = 3,  // the address could not be read or resolved
  kReasonVersion = 4,    // JoinReply 251
  kReasonFull = 5,       // JoinReply 255
  kReasonBanned = 6,     // JoinReply 253 (shown as a kick when a game was cut)
  kReasonNoSocket = 7,   // no UDP socket could be opened
};

enum LinkState : int { kLinkIdle = 0, kLinkConnecting = 1, kLinkJoined = 3 };

inline constexpr int kConnectTimeoutMs = 10000;
inline constexpr int kJoinedTimeoutMs = 60000;
// The host name that stands for this machine.
inline constexpr const char* kLoopbackHost = "localhost";

// What the link tells the game it serves.
class LinkListener {
 public:
  virtual ~LinkListener() = default;
  // A granted JoinReply: the game starts; the link announces the name right afterwards.
  virtual void onJoined(int slot, int difficulty, int deepestRow) = 0;
  // Every message of kind 16 or above that arrives while joined, except Leave (the link's own).
  virtual void onMessage(Bytes bytes) = 0;
  // The session ended by disconnect (the link is idle again).
  virtual void onDisconnected() {}
  // Payload lengths of every datagram sent and received, for the traffic figures.
  virtual void onSent(int length) {}
  virtual void onReceived(int length) {}
};

// The host and port of a typed address: the part before the first ":" and the number after it
// (DEFAULT_PORT when there is none).
struct AddressText {
  std::string host;
  int port = DEFAULT_PORT;
};
AddressText splitAddress(const std::string& text);
// The address a host text stands for without asking a resolver: the loopback name, or four
// dot-separated numbers whose first is not 0 (each cut to a byte).
std::optional<std::array<uint8_t, 4>> literalAddress(const std::string& host);

class ServerLink {
 public:
  using TransportFactory = std::function<std::unique_ptr<Transport>()>;
  // A blocking name look-up; the link runs it off the frame.
  using Resolver = std::function<bool(const std::string& host, std::array<uint8_t, 4>* out)>;

  // While connecting the JoinRequest is sent again this many times, the first repeat after
  // this long and each next one after twice the wait before. Each repeat goes from a fresh
  // socket: a server that gives every request a slot of its own then times the spare slots out
  // towards sockets that are not the game's. The first grant is kept; a later one is answered
  // with Leave from its own socket, so the server frees exactly that slot.
  static constexpr int kJoinRepeats = 3;
  static constexpr int kJoinRepeatFirstMs = 1000;

  ServerLink(LinkListener& listener, TransportFactory makeTransport, Resolver resolve);

  // Where sockets and name look-ups come from (tests put an in-process network here).
  void setTransportFactory(TransportFactory makeTransport) { makeTransport_ = std::move(makeTransport); }
  void setResolver(Resolver resolve) { resolve_ = std::move(resolve); }

  // Reads the address, opens a fresh socket and sends JoinRequest: 0, or −1 with the link left
  // idle. A host name is looked up off the frame first: the link is connecting meanwhile, and
  // goes idle with kReasonNoAddress when the name is not found within the connect time-out.
  int connect(const std::string& addressText);
  // Sends Leave, closes the socket, forgets the vote and the log (listener): reason 0.
  void disconnect();
  // Drains every waiting datagram and handles those from the server.
  void receiveStep();
  // Every frame: takes the answer of a name look-up in progress, and leaves with reason 1 after
  // 10 s without a JoinReply or 60 s of silence in a game; until a JoinReply comes, repeats the
  // JoinRequest now and then.
  void checkTimeouts();
  // Sends one datagram to the server; false when it could not be sent.
  bool send(const Packet& packet);

  int state() const { return state_; }
  bool joined() const { return state_ >= 2; }
  bool hasSocket() const { return transport_ != nullptr; }
  // A connect waiting for its host name to be looked up.
  bool lookingUp() const { return lookingUp_; }
  // The look-up has not answered yet (its answer is taken at the next checkTimeouts).
  bool lookupRunning() const { return lookingUp_ && lookup_.pending(); }
  // Milliseconds since the server was last heard from at all (any datagram), while joined.
  int silentMs() const;
  int reason() const { return reason_; }
  int mySlot() const { return mySlot_; }
  const std::string& myName() const { return myName_; }
  void setMyName(const std::string& name) { myName_ = name; }
  int serverVersion() const { return serverVersion_; }
  const NetAddress& server() const { return server_; }

 private:
  int openAndRequest(const std::array<uint8_t, 4>& ip, int port);
  void takeLookup();
  void handle(const ReceivedDatagram& d);
  void handleJoinReply(Bytes bytes);
  void sendJoinRequest();
  void repeatJoinRequest();
  void refuse(int reason);
  void closeSocket();
  void sendLeave();
  // The sockets of repeated requests: read until their answers can no longer come.
  void receiveSpares();
  void answerSpareGrant(size_t spare, Bytes bytes);

  struct Spare {
    std::unique_ptr<Transport> transport;
    int32_t sentAt = 0;
  };
  std::vector<Spare> spares_;
  // The token the server's grant carried, echoed after our name and our Leave; none from a
  // server that sends none.
  std::optional<JoinToken> token_;

  LinkListener& listener_;
  TransportFactory makeTransport_;
  Resolver resolve_;
  std::unique_ptr<Transport> transport_;
  NetAddress server_;
  int state_ = kLinkIdle;
  int reason_ = kReasonLeft;
  int mySlot_ = 0;
  std::string myName_;
  int serverVersion_ = 0;
  int32_t lastHeard_ = 0;
  int32_t lastDatagram_ = 0;
  plat::HostLookup lookup_;
  bool lookingUp_ = false;
  int lookupPort_ = 0;
  int joinRepeats_ = 0;
  ReceivedDatagram scratch_;
  Packet out_;
};
