// The in-process network used by tests and benchmarks.
#include "protocol/loopback_transport.hpp"

#include <algorithm>
#include <cstring>

LoopbackTransport::LoopbackTransport(LoopbackNetwork& network, NetAddress address)
    : network_(network), address_(address) {
  // Registering replaces any endpoint already at this address, and that endpoint stops receiving.
  network_.endpoints_[{address_}] = this;
}

LoopbackTransport::~LoopbackTransport() {
  auto it = network_.endpoints_.find({address_});
  // The entry is erased only while it still points here, so destroying a displaced endpoint leaves
  // its successor registered.
  if (it != network_.endpoints_.end() && it->second == this) network_.endpoints_.erase(it);
}

bool LoopbackTransport::receive(ReceivedDatagram& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

int LoopbackTransport::send(const NetAddress& to, std::span<const uint8_t> bytes) {
  // An oversized datagram fails with -1 without reaching the hub.
  if (bytes.size() > kDatagramCapacity) return -1;
  network_.deliver(address_, to, bytes);
  return static_cast<int>(bytes.size());
}

void LoopbackNetwork::deliver(const NetAddress& from, const NetAddress& to, std::span<const uint8_t> bytes) {
  auto it = endpoints_.find({to});
  if (it == endpoints_.end() || (lose && lose(from, to, bytes))) return;
  ReceivedDatagram d;
  d.from = from;
  size_t n = std::min(bytes.size(), d.packet.bytes.size());
  if (n > 0) std::memcpy(d.packet.bytes.data(), bytes.data(), n);
  d.packet.size = n;
  // Delivery goes straight into the receiver's queue, and receive hands datagrams out in arrival
  // order.
  it->second->queue_.push_back(d);
  ++delivered_;
}
