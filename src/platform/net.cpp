// UDP sockets on POSIX.
#include "platform/net.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/console.hpp"

namespace plat {
namespace {

// Handle h is index h − 1; a closed entry holds −1. Handle 0 is never given out.
std::vector<int> sockets;

int fdOf(int handle) {
  if (handle < 1 || handle > static_cast<int>(sockets.size())) return -1;
  return sockets[handle - 1];
}

sockaddr_in toSockaddr(const Ipv4& ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  std::memcpy(&a.sin_addr.s_addr, ip.data(), 4);  // network order is first octet first
  return a;
}

}  // namespace

int udpOpen(int port) {
  if (port < 0 || port > 65535) return -1;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a = toSockaddr({0, 0, 0, 0}, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (sockets[i] < 0) {
      sockets[i] = fd;
      return static_cast<int>(i) + 1;
    }
  }
  sockets.push_back(fd);
  return static_cast<int>(sockets.size());
}

void udpClose(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return;
  close(fd);
  sockets[handle - 1] = -1;
}

int udpLocalPort(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return -1;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  return ntohs(a.sin_port);
}

int udpSend(int handle, const Ipv4& ip, int port, const void* data, int size) {
  int fd = fdOf(handle);
  if (fd < 0 || size < 0 || port < 0 || port > 65535) return -1;
  sockaddr_in a = toSockaddr(ip, port);
  ssize_t n = sendto(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return n < 0 ? -1 : static_cast<int>(n);
}

bool udpWaiting(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool udpWaitReadable(int handle, bool console, int timeoutMillis) {
  // Standard input at its end reads as ready for ever: it no longer counts.
  pollfd p[2] = {{fdOf(handle), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const nfds_t n = console && !consoleInputEnded() ? 2 : 1;
  return poll(p, n, timeoutMillis < 0 ? 0 : timeoutMillis) > 0;
}

int udpReceive(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort) {
  int fd = fdOf(handle);
  if (fd < 0 || capacity < 0) return -1;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n = recvfrom(fd, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
  if (n < 0) return -1;
  if (fromIp) std::memcpy(fromIp->data(), &a.sin_addr.s_addr, 4);
  if (fromPort) *fromPort = ntohs(a.sin_port);
  return static_cast<int>(n);
}

int udpEnableLocalAddress(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return -1;
  const int on = 1;
  return setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0 ? 0 : -1;
}

namespace {

// Room for the control messages the local address and the arrival time travel in.
struct PacketInfoControl {
  alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec))] = {};
};

// Microseconds from a kernel arrival stamp (wall-clock time) until now.
int waitedSince(const timespec& arrived) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t micros = (static_cast<int64_t>(now.tv_sec) - arrived.tv_sec) * 1000000 +
                         (static_cast<int64_t>(now.tv_nsec) - arrived.tv_nsec) / 1000;
  // A clock set back meanwhile must not make a datagram arrive in the future.
  return static_cast<int>(std::clamp<int64_t>(micros, 0, 60 * 1000000));
}

// A message header over one buffer, a peer address and the control room.
msghdr messageHeader(sockaddr_in& peer, iovec& iov, PacketInfoControl& control) {
  msghdr msg{};
  msg.msg_name = &peer;
  msg.msg_namelen = sizeof peer;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control.bytes;
  msg.msg_controllen = sizeof control.bytes;
  return msg;
}

}  // namespace

int udpReceiveTo(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort, Ipv4* localIp,
                 int* waitedMicros) {
  int fd = fdOf(handle);
  if (fd < 0 || capacity < 0) return -1;
  sockaddr_in a{};
  iovec iov{buffer, static_cast<size_t>(capacity)};
  PacketInfoControl control;
  msghdr msg = messageHeader(a, iov, control);
  ssize_t n = recvmsg(fd, &msg, MSG_DONTWAIT);
  if (n < 0) return -1;
  if (fromIp) std::memcpy(fromIp->data(), &a.sin_addr.s_addr, 4);
  if (fromPort) *fromPort = ntohs(a.sin_port);
  if (localIp) *localIp = {0, 0, 0, 0};
  if (waitedMicros) *waitedMicros = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (localIp && c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      // The address a reply should leave from: the destination for unicast, the receiving
      // interface's address for broadcast.
      std::memcpy(localIp->data(), &info.ipi_spec_dst.s_addr, 4);
    } else if (waitedMicros && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec arrived;
      std::memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
      *waitedMicros = waitedSince(arrived);
    }
  }
  return static_cast<int>(n);
}

int udpEnableArrivalTimes(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return -1;
  const int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 ? 0 : -1;
}

int udpSendFrom(int handle, const Ipv4& localIp, const Ipv4& ip, int port, const void* data, int size) {
  if (localIp == Ipv4{0, 0, 0, 0}) return udpSend(handle, ip, port, data, size);
  int fd = fdOf(handle);
  if (fd < 0 || size < 0 || port < 0 || port > 65535) return -1;
  sockaddr_in a = toSockaddr(ip, port);
  iovec iov{const_cast<void*>(data), static_cast<size_t>(size)};
  PacketInfoControl control;
  msghdr msg = messageHeader(a, iov, control);
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = IPPROTO_IP;
  c->cmsg_type = IP_PKTINFO;
  c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  std::memcpy(&info.ipi_spec_dst.s_addr, localIp.data(), 4);
  std::memcpy(CMSG_DATA(c), &info, sizeof info);
  // Only the local address goes out; the room for an arrival time is for receiving, and an
  // empty control message after it would make the kernel refuse the whole send.
  msg.msg_controllen = CMSG_SPACE(sizeof(in_pktinfo));
  ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
  // The address may have gone away since the peer used it; the route's choice still reaches it.
  if (n < 0 && (errno == EINVAL || errno == EADDRNOTAVAIL)) return udpSend(handle, ip, port, data, size);
  return n < 0 ? -1 : static_cast<int>(n);
}

int udpSetReceiveBuffer(int handle, int bytes) {
  int fd = fdOf(handle);
  if (fd < 0 || bytes < 0) return -1;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  int granted = 0;
  socklen_t len = sizeof granted;
  if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0) return -1;
  // The kernel reports twice what it keeps for data; past its limit only a privileged process
  // may ask for more.
  if (granted < bytes) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
    len = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0) return -1;
  }
  return granted;
}

int resolveHost(const std::string& host, Ipv4* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return -1;
  const auto* a = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  if (out) std::memcpy(out->data(), &a->sin_addr.s_addr, 4);
  freeaddrinfo(result);
  return 0;
}

int udpEnableBroadcast(int handle) {
  int fd = fdOf(handle);
  if (fd < 0) return -1;
  int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ? 0 : -1;
}

std::vector<Ipv4> broadcastAddresses() {
  std::vector<Ipv4> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (i->ifa_broadaddr == nullptr || i->ifa_broadaddr->sa_family != AF_INET) continue;
    Ipv4 ip{};
    std::memcpy(ip.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr, 4);
    if (ip == Ipv4{0, 0, 0, 0}) continue;
    if (std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
  }
  freeifaddrs(list);
  return out;
}

std::vector<Ipv4> localAddresses() {
  std::vector<Ipv4> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    Ipv4 ip{};
    std::memcpy(ip.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr, 4);
    if (std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
  }
  freeifaddrs(list);
  return out;
}

}  // namespace plat
