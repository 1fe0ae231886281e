// The real network: a UDP socket of the platform layer behind the Transport interface.
#pragma once
#include "protocol/transport.hpp"

class UdpTransport final : public Transport {
 public:
  UdpTransport() = default;
  ~UdpTransport() override;
  UdpTransport(const UdpTransport&) = delete;
  UdpTransport& operator=(const UdpTransport&) = delete;

  // Binds the socket to port (0: any free port). False when the port cannot be had.
  bool open(int port);
  void close();
  bool isOpen() const { return handle_ > 0; }
  int localPort() const;
  // Allows sending to broadcast addresses (the search for servers on the local network).
  bool enableBroadcast();

  bool receive(ReceivedDatagram& out) override;
  int send(const NetAddress& to, std::span<const uint8_t> bytes) override;

 private:
  int handle_ = -1;
};
