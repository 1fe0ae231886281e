// UDP behind the Transport interface.
#include "platform/udp_transport.hpp"

#include "platform/net.hpp"

UdpTransport::~UdpTransport() { close(); }

bool UdpTransport::open(int port) {
  close();
  handle_ = plat::udpOpen(port);
  return handle_ > 0;
}

void UdpTransport::close() {
  if (handle_ > 0) plat::udpClose(handle_);
  handle_ = -1;
}

int UdpTransport::localPort() const { return plat::udpLocalPort(handle_); }

bool UdpTransport::enableBroadcast() { return plat::udpEnableBroadcast(handle_) == 0; }

bool UdpTransport::receive(ReceivedDatagram& out) {
  if (handle_ <= 0) return false;
  plat::Ipv4 ip{};
  int port = 0;
  const int n =
      plat::udpReceive(handle_, out.packet.bytes.data(), static_cast<int>(out.packet.bytes.size()), &ip, &port);
  if (n < 0) return false;
  out.packet.size = static_cast<size_t>(n);
  out.from.ip = ip;
  out.from.port = static_cast<uint16_t>(port);
  return true;
}

int UdpTransport::send(const NetAddress& to, std::span<const uint8_t> bytes) {
  if (handle_ <= 0) return -1;
  return plat::udpSend(handle_, to.ip, to.port, bytes.data(), static_cast<int>(bytes.size()));
}
