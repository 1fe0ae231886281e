// The link to the server: address reading, the join handshake, refusals, time-outs and Leave.
#include "client/online/server_link.hpp"

#include <vector>

#include "common/clock.hpp"
#include "common/frame_pacer.hpp"
#include "common/number_text.hpp"

namespace {

std::vector<std::string> splitOn(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

int32_t since(int32_t then) { return clockDiff(processClock().millis(), then); }

// When the n-th repeat of a JoinRequest is due, counted from the first: 1 s, 3 s and 7 s, each
// wait twice the one before and all inside the attempt's 10 s.
int joinRepeatDueMs(int n) { return ServerLink::kJoinRepeatFirstMs * ((2 << n) - 1); }

int reasonOfRefusal(uint8_t code) {
  switch (code) {
    case kJoinVersionRefused: return kReasonVersion;
    case kJoinTimedOut: return kReasonTimeout;
    case kJoinBanned: return kReasonBanned;
    case kJoinNoRoom: return kReasonFull;
    default: return kReasonServer;
  }
}

}  // namespace

AddressText splitAddress(const std::string& text) {
  std::vector<std::string> parts = splitOn(text, ':');
  AddressText a;
  a.host = parts[0];
  if (parts.size() >= 2) a.port = parseInt(parts[1]);
  return a;
}

std::optional<std::array<uint8_t, 4>> literalAddress(const std::string& host) {
  if (host == kLoopbackHost) return std::array<uint8_t, 4>{127, 0, 0, 1};
  std::vector<std::string> parts = splitOn(host, '.');
  if (parts.size() != 4 || parseInt(parts[0]) == 0) return std::nullopt;
  std::array<uint8_t, 4> ip{};
  for (size_t i = 0; i < 4; ++i) ip[i] = static_cast<uint8_t>(parseInt(parts[i]));
  return ip;
}

ServerLink::ServerLink(LinkListener& listener, TransportFactory makeTransport, Resolver resolve)
    : listener_(listener), makeTransport_(std::move(makeTransport)), resolve_(std::move(resolve)) {}

int ServerLink::connect(const std::string& addressText) {
  closeSocket();
  state_ = kLinkIdle;
  AddressText a = splitAddress(addressText);
  // A port the wire cannot carry would send the request somewhere else entirely.
  if (a.port < 1 || a.port > 65535) {
    reason_ = kReasonNoAddress;
    return -1;
  }
  if (auto literal = literalAddress(a.host)) return openAndRequest(*literal, a.port);
  if (a.host.empty() || !resolve_) {
    reason_ = kReasonNoAddress;
    return -1;
  }
  // A slow or unknown name would stall the frame for seconds: it is looked up beside it.
  lookup_.start(a.host, resolve_);
  lookingUp_ = true;
  lookupPort_ = a.port;
  state_ = kLinkConnecting;
  lastHeard_ = processClock().millis();
  return 0;
}

int ServerLink::openAndRequest(const std::array<uint8_t, 4>& ip, int port) {
  server_ = NetAddress{ip, static_cast<uint16_t>(port)};
  transport_ = makeTransport_ ? makeTransport_() : nullptr;
  if (!transport_) {
    state_ = kLinkIdle;
    reason_ = kReasonNoSocket;
    return -1;
  }
  sendJoinRequest();
  state_ = kLinkConnecting;
  lastHeard_ = lastDatagram_ = processClock().millis();
  joinRepeats_ = 0;
  return 0;
}

void ServerLink::sendJoinRequest() {
  Packet p;
  encode(JoinRequest{}, p);
  send(p);
}

void ServerLink::takeLookup() {
  std::array<uint8_t, 4> ip{};
  const plat::HostLookup::Status status = lookup_.poll(&ip);
  if (status == plat::HostLookup::kFound) {
    lookingUp_ = false;
    lookup_.reset();
    openAndRequest(ip, lookupPort_);
  } else if (status != plat::HostLookup::kPending || since(lastHeard_) >= kConnectTimeoutMs) {
    // The name is unknown, or its resolver keeps silent for as long as a server may.
    lookingUp_ = false;
    lookup_.reset();
    state_ = kLinkIdle;
    reason_ = kReasonNoAddress;
  }
}

int ServerLink::silentMs() const { return joined() ? since(lastDatagram_) : 0; }

void ServerLink::disconnect() {
  sendLeave();
  closeSocket();
  state_ = kLinkIdle;
  reason_ = kReasonLeft;
  listener_.onDisconnected();
}

bool ServerLink::send(const Packet& packet) {
  if (!transport_) return false;
  if (transport_->send(server_, packet.view()) < 0) return false;
  listener_.onSent(static_cast<int>(packet.size));
  return true;
}

void ServerLink::sendLeave() {
  Packet p;
  encodeLeave(p);
  if (token_) appendToken(*token_, p);
  send(p);
}

void ServerLink::closeSocket() {
  transport_.reset();
  spares_.clear();
  token_.reset();
  lookup_.reset();
  lookingUp_ = false;
}

void ServerLink::receiveStep() {
  // A handler may end the session and close the socket; the loop then stops.
  while (state_ != kLinkIdle && transport_ && transport_->receive(scratch_)) {
    listener_.onReceived(static_cast<int>(scratch_.packet.size));
    // Only the server itself is listened to: a datagram from any other address or port could
    // otherwise end the session, rewrite the world or speak for other players.
    if (scratch_.from.port != server_.port || scratch_.from.ip != server_.ip) continue;
    lastDatagram_ = processClock().millis();
    handle(scratch_);
  }
  receiveSpares();
}

void ServerLink::receiveSpares() {
  // An answer later than an attempt lasts is not waited for: a server that granted it sends
  // its time-out's Leave to a socket no longer there.
  std::erase_if(spares_, [](const Spare& s) { return since(s.sentAt) >= kConnectTimeoutMs + 1000; });
  for (size_t i = 0; i < spares_.size() && state_ != kLinkIdle && transport_; ++i) {
    while (spares_[i].transport->receive(scratch_)) {
      listener_.onReceived(static_cast<int>(scratch_.packet.size));
      if (scratch_.from.port != server_.port || scratch_.from.ip != server_.ip) continue;
      const Bytes bytes = scratch_.packet.view();
      if (bytes.empty() || bytes[0] != static_cast<uint8_t>(MessageKind::JoinReply)) continue;
      answerSpareGrant(i, bytes);
      if (state_ == kLinkIdle || !transport_) return;
    }
  }
}

void ServerLink::answerSpareGrant(size_t spare, Bytes bytes) {
  JoinReply m;
  if (!decode(bytes, m)) return;
  if (m.result >= MAX_SLOTS) {
    // A refusal counts only while no grant has come on any socket.
    if (state_ == kLinkConnecting) handleJoinReply(bytes);
    return;
  }
  if (state_ == kLinkConnecting) {
    // The first grant: its socket becomes the game's, the one before waits as a spare.
    std::swap(transport_, spares_[spare].transport);
    lastDatagram_ = processClock().millis();
    handleJoinReply(bytes);
    return;
  }
  // A later grant gave this socket a slot of its own: it is handed back at once.
  Packet p;
  encodeLeave(p);
  if (const std::optional<JoinToken> t = grantToken(bytes)) appendToken(*t, p);
  if (spares_[spare].transport->send(server_, p.view()) >= 0) listener_.onSent(static_cast<int>(p.size));
}

void ServerLink::checkTimeouts() {
  if (lookingUp_) {
    takeLookup();
    return;
  }
  if (state_ == kLinkIdle) return;
  const int limit = joined() ? kJoinedTimeoutMs : kConnectTimeoutMs;
  if (since(lastHeard_) < limit) {
    if (state_ == kLinkConnecting) repeatJoinRequest();
    return;
  }
  disconnect();
  reason_ = kReasonTimeout;
}

void ServerLink::repeatJoinRequest() {
  // The request or its answer may have been lost: asked again from a fresh socket, so a grant
  // to the first request and one to this are two slots on two sockets, each freed on its own.
  if (joinRepeats_ >= kJoinRepeats || since(lastHeard_) < joinRepeatDueMs(joinRepeats_)) return;
  joinRepeats_ += 1;
  std::unique_ptr<Transport> fresh = makeTransport_ ? makeTransport_() : nullptr;
  if (!fresh) return;
  Packet p;
  encode(JoinRequest{}, p);
  if (fresh->send(server_, p.view()) >= 0) listener_.onSent(static_cast<int>(p.size));
  spares_.push_back(Spare{std::move(fresh), processClock().millis()});
}

void ServerLink::handle(const ReceivedDatagram& d) {
  Bytes bytes = d.packet.view();
  if (bytes.empty()) return;
  const uint8_t kind = bytes[0];
  if (kind == static_cast<uint8_t>(MessageKind::JoinReply)) {
    handleJoinReply(bytes);
    return;
  }
  if (kind < 16 || !joined()) return;
  lastHeard_ = processClock().millis();
  if (kind == static_cast<uint8_t>(MessageKind::Leave)) {
    disconnect();
    reason_ = kReasonServer;
    return;
  }
  if (kind == static_cast<uint8_t>(MessageKind::Heartbeat)) {
    Heartbeat h;
    if (!decode(bytes, h)) return;
    encodeHeartbeatReply(out_);
    send(out_);
  }
  listener_.onMessage(bytes);
}

void ServerLink::handleJoinReply(Bytes bytes) {
  JoinReply m;
  if (!decode(bytes, m)) return;
  // A grant while joined is a late copy of the one already obeyed (or a forgery): taken as a
  // new join it would throw the running game away.
  if (joined() && m.result < MAX_SLOTS) return;
  if (m.result >= MAX_SLOTS) {
    if (m.result == kJoinVersionRefused) serverVersion_ = m.serverVersion;
    refuse(reasonOfRefusal(m.result));
    return;
  }
  state_ = kLinkJoined;
  mySlot_ = m.result;
  token_ = grantToken(bytes);
  lastHeard_ = lastDatagram_ = processClock().millis();
  if (myName_.empty()) myName_ = "Nameless " + std::to_string(mySlot_ + 1);
  listener_.onJoined(mySlot_, m.difficulty, m.deepestRow);
  encode(NameAnnounce{static_cast<uint8_t>(mySlot_), myName_}, out_);
  if (token_) appendToken(*token_, out_);
  send(out_);
}

void ServerLink::refuse(int reason) {
  // A refusal is the server's last word: nothing goes back.
  closeSocket();
  state_ = kLinkIdle;
  reason_ = reason;
  listener_.onDisconnected();
}
