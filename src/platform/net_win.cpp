// UDP over Winsock 2: non-blocking sockets, the local address of each datagram through
// WSARecvMsg and replies from it through WSASendMsg (IP_PKTINFO), interface broadcast addresses
// from GetAdaptersAddresses, and name lookup through getaddrinfo. Arrival stamps are not used:
// Winsock has them only on recent Windows versions (SIO_TIMESTAMPING), so a datagram's waiting
// time is always 0 and the frame that reads it counts as its arrival.
#include <winsock2.h>
// These need winsock2.h first.
#include <iphlpapi.h>
#include <mswsock.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/console.hpp"
#include "platform/net.hpp"

namespace plat {
namespace {

// Handle h is index h − 1; a closed entry holds INVALID_SOCKET. Handle 0 is never given out.
std::vector<SOCKET> sockets;
LPFN_WSARECVMSG recvMsg = nullptr;

bool startWinsock() {
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET socketOf(int handle) {
  if (handle < 1 || handle > static_cast<int>(sockets.size())) return INVALID_SOCKET;
  return sockets[handle - 1];
}

sockaddr_in toSockaddr(const Ipv4& ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  std::memcpy(&a.sin_addr.s_addr, ip.data(), 4);  // network order is first octet first
  return a;
}

Ipv4 fromInAddr(const in_addr& a) {
  Ipv4 ip;
  std::memcpy(ip.data(), &a.s_addr, 4);
  return ip;
}

// Calls f(interfaceIndex, address, prefixLength) for every IPv4 address of every interface
// that is up (the loopback only when asked for), in the order the system lists them.
template <typename F>
void forEachInterfaceAddress(F f, bool withLoopback = false) {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buf;
  ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG r = ERROR_BUFFER_OVERFLOW;
  for (int tries = 0; tries < 3 && r == ERROR_BUFFER_OVERFLOW; ++tries) {
    buf.resize(size);
    r = GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
  }
  if (r != NO_ERROR) return;
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); a != nullptr; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp) continue;
    if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK && !withLoopback) continue;
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
      const auto* sin = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
      f(a->IfIndex, fromInAddr(sin->sin_addr), static_cast<int>(u->OnLinkPrefixLength));
    }
  }
}

Ipv4 broadcastOf(const Ipv4& ip, int prefix) {
  uint32_t host = (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | ip[3];
  uint32_t mask = prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1);
  uint32_t b = host | ~mask;
  return {static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
          static_cast<uint8_t>(b)};
}

// The address a reply to a datagram sent to `to` on interface `ifIndex` should leave from: `to`
// itself for unicast, the interface's own address for a broadcast.
Ipv4 replyAddress(const Ipv4& to, ULONG ifIndex) {
  Ipv4 reply = to;
  bool limited = to == Ipv4{255, 255, 255, 255};
  forEachInterfaceAddress([&](ULONG index, const Ipv4& ip, int prefix) {
    if (index != ifIndex || prefix >= 32) return;
    if (limited || broadcastOf(ip, prefix) == to) reply = ip;
  });
  if (reply == Ipv4{255, 255, 255, 255}) reply = {0, 0, 0, 0};
  return reply;
}

// Room for the one control message the local address travels in.
struct PacketInfoControl {
  alignas(WSACMSGHDR) char bytes[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
};

// A message header over one buffer, a peer address and the control room.
WSAMSG messageHeader(sockaddr_in& peer, WSABUF& buf, PacketInfoControl& control) {
  WSAMSG msg{};
  msg.name = reinterpret_cast<sockaddr*>(&peer);
  msg.namelen = sizeof peer;
  msg.lpBuffers = &buf;
  msg.dwBufferCount = 1;
  msg.Control = {sizeof control.bytes, control.bytes};
  return msg;
}

}  // namespace

int udpOpen(int port) {
  if (port < 0 || port > 65535 || !startWinsock()) return -1;
  SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return -1;
  u_long nonBlocking = 1;
  // A port-unreachable answer to an earlier send would otherwise fail the next receive.
  BOOL reportReset = FALSE;
  DWORD ignored = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &reportReset, sizeof reportReset, nullptr, 0, &ignored, nullptr, nullptr);
  sockaddr_in a = toSockaddr({0, 0, 0, 0}, port);
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    closesocket(s);
    return -1;
  }
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (sockets[i] == INVALID_SOCKET) {
      sockets[i] = s;
      return static_cast<int>(i) + 1;
    }
  }
  sockets.push_back(s);
  return static_cast<int>(sockets.size());
}

void udpClose(int handle) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET) return;
  closesocket(s);
  sockets[handle - 1] = INVALID_SOCKET;
}

int udpLocalPort(int handle) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET) return -1;
  sockaddr_in a{};
  int len = sizeof a;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  return ntohs(a.sin_port);
}

int udpSend(int handle, const Ipv4& ip, int port, const void* data, int size) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET || size < 0 || port < 0 || port > 65535) return -1;
  sockaddr_in a = toSockaddr(ip, port);
  int n = sendto(s, static_cast<const char*>(data), size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return n == SOCKET_ERROR ? -1 : n;
}

bool udpWaiting(int handle) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval now{0, 0};
  return select(0, &readable, nullptr, nullptr, &now) > 0;
}

bool udpWaitReadable(int handle, bool console, int timeoutMillis) {
  if (udpWaiting(handle)) return true;
  static WSAEVENT ready = WSACreateEvent();
  SOCKET s = socketOf(handle);
  HANDLE waits[2];
  DWORD n = 0;
  if (s != INVALID_SOCKET && ready != WSA_INVALID_EVENT && WSAEventSelect(s, ready, FD_READ) == 0) waits[n++] = ready;
  HANDLE input = console && !consoleInputEnded() ? static_cast<HANDLE>(consoleWakeHandle()) : nullptr;
  if (input) waits[n++] = input;
  const DWORD ms = timeoutMillis < 0 ? 0 : static_cast<DWORD>(timeoutMillis);
  DWORD r = WAIT_TIMEOUT;
  if (n > 0) {
    r = WaitForMultipleObjects(n, waits, FALSE, ms);
  } else {
    Sleep(ms);
  }
  // Undoing the selection leaves the socket non-blocking, as it was made.
  if (s != INVALID_SOCKET) WSAEventSelect(s, nullptr, 0);
  WSAResetEvent(ready);
  return r != WAIT_TIMEOUT && r != WAIT_FAILED;
}

int udpReceive(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET || capacity < 0) return -1;
  sockaddr_in a{};
  int len = sizeof a;
  int n = recvfrom(s, static_cast<char*>(buffer), capacity, 0, reinterpret_cast<sockaddr*>(&a), &len);
  // A longer datagram arrives cut to the buffer, as on Linux, only reported as an error.
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) n = capacity;
  if (n == SOCKET_ERROR) return -1;
  if (fromIp) *fromIp = fromInAddr(a.sin_addr);
  if (fromPort) *fromPort = ntohs(a.sin_port);
  return n;
}

int udpEnableLocalAddress(int handle) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET) return -1;
  if (!recvMsg) {
    GUID id = WSAID_WSARECVMSG;
    DWORD got = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &recvMsg, sizeof recvMsg, &got, nullptr,
                 nullptr) != 0)
      recvMsg = nullptr;
  }
  DWORD on = 1;
  if (!recvMsg) return -1;
  return setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on) == 0 ? 0 : -1;
}

int udpReceiveTo(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort, Ipv4* localIp,
                 int* waitedMicros) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET || capacity < 0) return -1;
  if (waitedMicros) *waitedMicros = 0;  // no arrival stamp on Winsock (see the top of this file)
  if (!recvMsg) {
    if (localIp) *localIp = {0, 0, 0, 0};
    return udpReceive(handle, buffer, capacity, fromIp, fromPort);
  }
  sockaddr_in a{};
  WSABUF buf{static_cast<ULONG>(capacity), static_cast<char*>(buffer)};
  PacketInfoControl control;
  WSAMSG msg = messageHeader(a, buf, control);
  DWORD got = 0;
  int n = 0;
  if (recvMsg(s, &msg, &got, nullptr, nullptr) == SOCKET_ERROR) {
    if (WSAGetLastError() != WSAEMSGSIZE) return -1;
    n = capacity;
  } else {
    n = static_cast<int>(got);
  }
  if (fromIp) *fromIp = fromInAddr(a.sin_addr);
  if (fromPort) *fromPort = ntohs(a.sin_port);
  if (localIp) {
    *localIp = {0, 0, 0, 0};
    for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&msg); c != nullptr; c = WSA_CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
      IN_PKTINFO info;
      std::memcpy(&info, WSA_CMSG_DATA(c), sizeof info);
      *localIp = replyAddress(fromInAddr(info.ipi_addr), info.ipi_ifindex);
    }
  }
  return n;
}

// Winsock's own timestamping is left alone (see the top of this file): the socket cannot.
int udpEnableArrivalTimes(int handle) {
  (void)handle;
  return -1;
}

int udpSendFrom(int handle, const Ipv4& localIp, const Ipv4& ip, int port, const void* data, int size) {
  if (localIp == Ipv4{0, 0, 0, 0}) return udpSend(handle, ip, port, data, size);
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET || size < 0 || port < 0 || port > 65535) return -1;
  sockaddr_in a = toSockaddr(ip, port);
  WSABUF buf{static_cast<ULONG>(size), static_cast<char*>(const_cast<void*>(data))};
  PacketInfoControl control;
  WSAMSG msg = messageHeader(a, buf, control);
  WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&msg);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = WSA_CMSG_LEN(sizeof(IN_PKTINFO));
  IN_PKTINFO info{};
  std::memcpy(&info.ipi_addr.s_addr, localIp.data(), 4);
  std::memcpy(WSA_CMSG_DATA(c), &info, sizeof info);
  DWORD sent = 0;
  if (WSASendMsg(s, &msg, 0, &sent, nullptr, nullptr) == SOCKET_ERROR) {
    // The address may have gone away since the peer used it; the route's choice still reaches it.
    int e = WSAGetLastError();
    if (e == WSAEINVAL || e == WSAEADDRNOTAVAIL) return udpSend(handle, ip, port, data, size);
    return -1;
  }
  return static_cast<int>(sent);
}

int udpSetReceiveBuffer(int handle, int bytes) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET || bytes < 0) return -1;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
  int granted = 0;
  int len = sizeof granted;
  if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &len) != 0) return -1;
  return granted;
}

int resolveHost(const std::string& host, Ipv4* out) {
  if (!startWinsock()) return -1;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return -1;
  const auto* a = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  if (out) *out = fromInAddr(a->sin_addr);
  freeaddrinfo(result);
  return 0;
}

int udpEnableBroadcast(int handle) {
  SOCKET s = socketOf(handle);
  if (s == INVALID_SOCKET) return -1;
  BOOL on = TRUE;
  return setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0 ? 0 : -1;
}

std::vector<Ipv4> broadcastAddresses() {
  std::vector<Ipv4> out;
  if (!startWinsock()) return out;
  forEachInterfaceAddress([&](ULONG, const Ipv4& ip, int prefix) {
    if (prefix >= 32) return;  // a point-to-point link has no broadcast address
    Ipv4 b = broadcastOf(ip, prefix);
    if (b == Ipv4{0, 0, 0, 0}) return;
    if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  });
  return out;
}

std::vector<Ipv4> localAddresses() {
  std::vector<Ipv4> out;
  if (!startWinsock()) return out;
  forEachInterfaceAddress(
      [&](ULONG, const Ipv4& ip, int) {
        if (std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
      },
      true);
  // Windows always answers on 127.0.0.1, even where the adapter list leaves the loopback out.
  const Ipv4 loopback{127, 0, 0, 1};
  if (std::find(out.begin(), out.end(), loopback) == out.end()) out.push_back(loopback);
  return out;
}

}  // namespace plat
