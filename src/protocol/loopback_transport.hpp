// An in-process network: endpoints on a shared hub exchange datagrams through queues, so tests
// run clients and a server in one program without sockets or waiting.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "protocol/transport.hpp"

class LoopbackNetwork;

class LoopbackTransport final : public Transport {
 public:
  LoopbackTransport(LoopbackNetwork& network, NetAddress address);
  ~LoopbackTransport() override;
  LoopbackTransport(const LoopbackTransport&) = delete;
  LoopbackTransport& operator=(const LoopbackTransport&) = delete;

  bool receive(ReceivedDatagram& out) override;
  int send(const NetAddress& to, std::span<const uint8_t> bytes) override;

  const NetAddress& address() const { return address_; }
  size_t waiting() const { return queue_.size(); }

 private:
  friend class LoopbackNetwork;
  LoopbackNetwork& network_;
  NetAddress address_;
  std::deque<ReceivedDatagram> queue_;
};

class LoopbackNetwork {
 public:
  // Datagrams to an address nobody holds are dropped, as UDP would.
  void deliver(const NetAddress& from, const NetAddress& to, std::span<const uint8_t> bytes);
  size_t delivered() const { return delivered_; }
  // Some endpoint holds the address (a second one there would take its datagrams).
  bool holds(const NetAddress& address) const { return endpoints_.count({address}) > 0; }
  // The address itself when it is free, else the first free port above it in steps of 100.
  NetAddress freeNear(NetAddress address) const {
    while (holds(address)) address.port = static_cast<uint16_t>(address.port + 100);
    return address;
  }
  // Datagrams for which this answers true are lost on the way (tests of a lossy network).
  std::function<bool(const NetAddress& from, const NetAddress& to, std::span<const uint8_t> bytes)> lose;

 private:
  friend class LoopbackTransport;
  struct Key {
    NetAddress a;
    bool operator<(const Key& o) const {
      if (a.ip != o.a.ip) return a.ip < o.a.ip;
      return a.port < o.a.port;
    }
  };
  std::map<Key, LoopbackTransport*> endpoints_;
  size_t delivered_ = 0;
};
