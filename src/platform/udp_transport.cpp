// UDP behind the Transport interface, answering each peer from the address it sent to.
#include "platform/udp_transport.hpp"

#include "platform/net.hpp"

UdpTransport::~UdpTransport() { close(); }

// Any earlier socket and its remembered peers are dropped first. Local-address reporting is turned
// on so receive learns which address each datagram reached.
bool UdpTransport::open(int port) {
  close();
  handle_ = plat::udpOpen(port);
  if (handle_ > 0) plat::udpEnableLocalAddress(handle_);
  return handle_ > 0;
}

void UdpTransport::close() {
  if (handle_ > 0) plat::udpClose(handle_);
  // −1 makes isOpen, receive and send refuse until the next open.
  handle_ = -1;
  peers_.clear();
  heardOnce_.clear();
}

int UdpTransport::localPort() const { return plat::udpLocalPort(handle_); }

bool UdpTransport::enableBroadcast() { return plat::udpEnableBroadcast(handle_) == 0; }
bool UdpTransport::enableArrivalTimes() { return plat::udpEnableArrivalTimes(handle_) == 0; }
int UdpTransport::setReceiveBuffer(int bytes) { return plat::udpSetReceiveBuffer(handle_, bytes); }
bool UdpTransport::waitReadable(bool console, int millis) { return plat::udpWaitReadable(handle_, console, millis); }

uint64_t UdpTransport::keyOf(const NetAddress& a) {
  return (uint64_t{a.ip[0]} << 40) | (uint64_t{a.ip[1]} << 32) | (uint64_t{a.ip[2]} << 24) | (uint64_t{a.ip[3]} << 16) |
         a.port;
}

// Evicts the oldest peer heard from exactly once, discarding queued keys whose peer was since
// heard again or already erased.
void UdpTransport::forgetOne() {
  while (!heardOnce_.empty()) {
    const uint64_t key = heardOnce_.front();
    heardOnce_.pop_front();
    auto it = peers_.find(key);
    if (it != peers_.end() && it->second.heard == 1) {
      peers_.erase(it);
      return;
    }
  }
  // Every remembered peer talks regularly: forget the one heard from least recently.
  auto oldest = peers_.begin();
  for (auto it = peers_.begin(); it != peers_.end(); ++it)
    if (it->second.lastHeard < oldest->second.lastHeard) oldest = it;
  // The check covers an empty map, where the scan does not run.
  if (oldest != peers_.end()) peers_.erase(oldest);
}

// A new peer is added only after an eviction when full, so the map stays within kRememberedPeers.
void UdpTransport::remember(const NetAddress& from, const std::array<uint8_t, 4>& local) {
  const uint64_t key = keyOf(from);
  auto it = peers_.find(key);
  if (it == peers_.end()) {
    if (peers_.size() >= kRememberedPeers) forgetOne();
    it = peers_.emplace(key, Peer{}).first;
    heardOnce_.push_back(key);
    if (heardOnce_.size() > 2 * kRememberedPeers) heardOnce_.pop_front();  // stale keys only
  }
  Peer& p = it->second;
  p.local = local;
  // heard stops at UINT32_MAX instead of wrapping back to 0.
  p.heard += p.heard < UINT32_MAX ? 1 : 0;
  // Each datagram gets a fresh, higher receive count, so forgetOne's smallest lastHeard is the
  // peer silent longest.
  p.lastHeard = ++received_;
}

// Returns false when closed or when udpReceiveTo returns a negative count; each datagram received
// refreshes its sender's remembered local address.
bool UdpTransport::receive(ReceivedDatagram& out) {
  if (handle_ <= 0) return false;
  plat::Ipv4 ip{}, local{};
  int port = 0, waited = 0;
  const int n = plat::udpReceiveTo(handle_, out.packet.bytes.data(), static_cast<int>(out.packet.bytes.size()), &ip,
                                   &port, &local, &waited);
  if (n < 0) return false;
  out.packet.size = static_cast<size_t>(n);
  out.from.ip = ip;
  out.from.port = static_cast<uint16_t>(port);
  out.waitedMicros = waited;
  remember(out.from, local);
  return true;
}

int UdpTransport::send(const NetAddress& to, std::span<const uint8_t> bytes) {
  if (handle_ <= 0) return -1;
  auto it = peers_.find(keyOf(to));
  const plat::Ipv4 local = it != peers_.end() ? it->second.local : plat::Ipv4{0, 0, 0, 0};
  return plat::udpSendFrom(handle_, local, to.ip, to.port, bytes.data(), static_cast<int>(bytes.size()));
}
