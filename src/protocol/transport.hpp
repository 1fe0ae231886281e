// How datagrams enter and leave a program: a small interface with a UDP implementation for the
// real programs and an in-process one for tests, so session logic never touches a socket.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/wire.hpp"

// An IPv4 endpoint; the address is stored first octet first, as the wire and the logs show it.
struct NetAddress {
  std::array<uint8_t, 4> ip{};
  uint16_t port = 0;

  bool operator==(const NetAddress&) const = default;
  // "192.168.0.5": four decimal numbers, no padding.
  std::string ipText() const;
};

// The reverse of ipText: four decimal numbers 0–255 joined by "."; false for anything else.
bool parseIpText(std::string_view text, std::array<uint8_t, 4>& ip);

struct ReceivedDatagram {
  NetAddress from;
  Packet packet;
  // How long the datagram had waited to be read, in microseconds, when the transport can tell
  // (0 otherwise): answers are read once a frame, and a round-trip time should not be a frame.
  int waitedMicros = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Takes the next waiting datagram; false when none is waiting (never blocks).
  virtual bool receive(ReceivedDatagram& out) = 0;
  // Sends one datagram; the bytes sent, or −1 when sending failed.
  virtual int send(const NetAddress& to, std::span<const uint8_t> bytes) = 0;
};
