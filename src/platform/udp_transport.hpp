// The real network: a UDP socket of the platform layer behind the Transport interface. On a
// host with several addresses, each peer is answered from the local address it sent to, so
// a peer that listens only to its server's address hears the replies.
#pragma once
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "protocol/transport.hpp"

class UdpTransport final : public Transport {
 public:
  // Peers whose local address is remembered; past this the least useful are forgotten.
  static constexpr size_t kRememberedPeers = 4096;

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
  // Has each received datagram tell how long it waited to be read (for round-trip times).
  bool enableArrivalTimes();
  // Asks for a receive buffer of bytes; the size the kernel grants, or −1.
  int setReceiveBuffer(int bytes);
  // Sleeps until a datagram is waiting (or, with console, standard input has something) or
  // for at most millis. True when something woke it.
  bool waitReadable(bool console, int millis);

  bool receive(ReceivedDatagram& out) override;
  int send(const NetAddress& to, std::span<const uint8_t> bytes) override;

 private:
  struct Peer {
    std::array<uint8_t, 4> local{};
    uint32_t heard = 0;      // datagrams received from it
    uint64_t lastHeard = 0;  // receive count of the transport when it was last heard
  };
  static uint64_t keyOf(const NetAddress& a);
  void remember(const NetAddress& from, const std::array<uint8_t, 4>& local);
  void forgetOne();

  int handle_ = -1;
  uint64_t received_ = 0;
  std::unordered_map<uint64_t, Peer> peers_;
  // Peers heard from once, oldest first: a flood of one-off (often forged) sources churns
  // only these, so the peers of a running game keep their entries.
  std::deque<uint64_t> heardOnce_;
};
