// UDP sockets for both programs: bind, non-blocking receive with the source, send and name
// resolution (IPv4 only, as the wire carries IPv4 addresses). Integer handles, −1 on failure.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using Ipv4 = std::array<uint8_t, 4>;  // first octet first

// A UDP socket bound to port on every local address (0: any free port). Handle ≥ 1, or −1.
int udpOpen(int port);
void udpClose(int handle);
// The local port a socket is bound to, or −1.
int udpLocalPort(int handle);
// Sends one datagram; the bytes sent, or −1.
int udpSend(int handle, const Ipv4& ip, int port, const void* data, int size);
// True when a datagram is waiting.
bool udpWaiting(int handle);
// Sleeps until a datagram is waiting on the socket or, with console, standard input has
// something to read (or has ended), or a signal arrives, for at most timeoutMillis. True when
// something woke it before the time ran out.
bool udpWaitReadable(int handle, bool console, int timeoutMillis);
// Receives one waiting datagram into buffer (longer ones are cut to capacity); its length, or
// −1 when nothing could be read. Never blocks.
int udpReceive(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort);
// Asks the kernel to tell each received datagram's local address (the one its sender sent
// to), for udpReceiveTo. 0, or −1 when the socket cannot.
int udpEnableLocalAddress(int handle);
// As udpReceive, and the local address the datagram was sent to (0.0.0.0 when unknown). For a
// datagram sent to a broadcast address this is the address of the interface it came in on.
// With waitedMicros, also how long the datagram had been waiting (0 unless udpEnableArrivalTimes).
int udpReceiveTo(int handle, void* buffer, int capacity, Ipv4* fromIp, int* fromPort, Ipv4* localIp,
                 int* waitedMicros = nullptr);
// Asks the kernel to stamp each datagram's arrival, for udpReceiveTo's waiting time. 0, or −1.
int udpEnableArrivalTimes(int handle);
// As udpSend, leaving from the local address localIp (0.0.0.0: the one the route picks). Falls
// back to the route's choice when that address cannot be used any more.
int udpSendFrom(int handle, const Ipv4& localIp, const Ipv4& ip, int port, const void* data, int size);
// Asks for a receive buffer of bytes; the size the kernel grants (as it reports it), or −1.
int udpSetReceiveBuffer(int handle, int bytes);

// The first IPv4 address of a host name. 0, or −1 when it cannot be resolved. Blocks for as
// long as the system's resolver takes (seconds for a slow or unknown name): never call it from
// the frame, use HostLookup there.
int resolveHost(const std::string& host, Ipv4* out);

// A host name looked up away from the frame: start it, then poll it once a frame until it is
// done. The look-up runs on a thread of its own that shares nothing with the caller but the
// look-up's own result; restarting or dropping a look-up leaves that thread to finish alone and
// its answer unread, so nothing ever waits for it, not even the program's exit. Copies share
// one look-up.
class HostLookup {
 public:
  enum Status { kNone, kPending, kFound, kFailed };
  // The blocking look-up to run off the frame; true with the address when the name is known.
  using Resolve = std::function<bool(const std::string& host, Ipv4* out)>;

  // Forgets any look-up in progress and starts one for host with resolve (resolveHost when
  // empty).
  void start(const std::string& host, Resolve resolve = {});
  // Forgets the look-up in progress (its thread finishes alone).
  void reset() { job_.reset(); }
  // How the look-up stands; the address when it was found.
  Status poll(Ipv4* out = nullptr) const;
  bool pending() const { return poll() == kPending; }
  const std::string& host() const;

  struct Job;  // the state shared with the look-up's thread

 private:
  std::shared_ptr<Job> job_;
};
// Lets a socket send to broadcast addresses. 0, or −1.
int udpEnableBroadcast(int handle);
// The broadcast address of every IPv4 interface that is up and can broadcast (loopback has
// none), each once, in the order the system lists them.
std::vector<Ipv4> broadcastAddresses();
// The address of every IPv4 interface that is up, loopback included: a server on this machine
// answers a broadcast from each of them.
std::vector<Ipv4> localAddresses();

}  // namespace plat
