// The list's HTTP side on Linux: non-blocking sockets polled from the caller's thread, each
// request head gathered whole before cpp-httplib parses it and writes the answer into memory.
#include "platform/http_list.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string_view>
#include <vector>

namespace plat {

// Formats in UTC with fixed English day and month names, as HTTP dates do not depend on the
// locale: day name, two-digit day, month, four-digit year, then hh:mm:ss and GMT.
std::string httpDate(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

namespace {

int64_t nowMillis() {
  // A steady clock, so deadlines don't move when the wall clock is changed.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A request head already in memory, and the answer gathered into memory: the library never
// touches the socket, so it can never wait on a client.
class MemoryStream final : public httplib::Stream {
 public:
  // head is a view into the connection's input and must outlive the stream; reads hand it out in
  // pieces and give 0 at its end.
  MemoryStream(std::string_view head, std::string& out, int fd, std::string peerIp, int peerPort)
      : head_(head), out_(out), fd_(fd), peerIp_(std::move(peerIp)), peerPort_(peerPort) {}
  bool is_readable() const override { return pos_ < head_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, head_.size() - pos_);
    std::copy_n(head_.data() + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  // Every write is taken whole into out, so the library never sees a short write.
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peerIp_;
    port = peerPort_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "0.0.0.0";
    port = 0;
  }
  socket_t socket() const override { return fd_; }

 private:
  std::string_view head_;
  size_t pos_ = 0;
  std::string& out_;
  int fd_;
  std::string peerIp_;
  int peerPort_;
};

// The library's request handling, reached through its protected entry point.
class ListHandler final : public httplib::Server {
 public:
  // process_request is protected in httplib::Server, and this subclass exposes it; closeAfter
  // marks the request as the connection's last.
  bool handle(httplib::Stream& stream, bool closeAfter, bool& closed) {
    return process_request(stream, closeAfter, closed, nullptr);
  }
};

enum class ConnState { Reading, Writing };

struct Connection {
  int fd = -1;
  std::string peerIp;
  int peerPort = 0;
  ConnState state = ConnState::Reading;
  // Bytes received but not yet served; they may hold several pipelined requests.
  std::string in;
  // The answer head, or a whole small answer, as the library wrote it.
  std::string out;
  std::shared_ptr<const HttpDocument> body;  // sent after out
  // Bytes sent so far, counted across out and then body as one stream.
  size_t sent = 0;
  // Absolute steady-clock milliseconds, set from the request, idle or write limit according to the
  // state.
  int64_t deadline = 0;
  int64_t since = 0;  // when it last started to wait for a request
  int served = 0;
  bool closeAfterWrite = false;
};

}  // namespace

struct HttpListServer::Impl {
  HttpLimits limits;
  int listener = -1;
  int port = -1;
  std::vector<Connection> connections;
  // Rebuilt on every pump: entry 0 is the listener, and entry i + 1 is connection i.
  std::vector<pollfd> fds;
  // Replaced by setDocument. A connection in the middle of an answer holds its own pointer, so a
  // swap never cuts off a body being sent.
  std::shared_ptr<const HttpDocument> document;
  HttpCounters counters;
  ListHandler handler;
  std::shared_ptr<const HttpDocument> bodyToSend;  // set by answer() for the request in hand

  explicit Impl(HttpLimits l) : limits(l) {
    handler.set_payload_max_length(0);
    handler.set_keep_alive_max_count(static_cast<size_t>(limits.maxRequestsPerConnection));
    handler.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // With the default 64, a request with 65 header fields gets 431 and counts as refused.
      if (req.headers.size() <= limits.maxHeaderLines) return httplib::Server::HandlerResponse::Unhandled;
      ++counters.refused;
      res.status = 431;
      return httplib::Server::HandlerResponse::Handled;
    });
    // Every path reaches answer. HEAD requests come here too, and the method check in answer tells
    // them apart.
    handler.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
  }

  void answer(const httplib::Request& req, httplib::Response& res) {
    // The path must match exactly; having no document at all also gives 404.
    if (!document || req.path != document->path) {
      ++counters.notFound;
      res.status = 404;
      return;
    }
    const HttpDocument& d = *document;
    res.set_header("ETag", d.etag);
    res.set_header("Last-Modified", d.lastModified);
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(d.maxAgeSeconds));
    res.set_header("Access-Control-Allow-Origin", "*");
    const std::string match = req.get_header_value("If-None-Match");
    // If-None-Match wins when present: "*", or any value containing the etag (such as a list with
    // it), counts as unchanged. Only without it is If-Modified-Since compared, as exact text equal
    // to lastModified, not as a date.
    const bool unchanged = !match.empty() ? (match == "*" || match.find(d.etag) != std::string::npos)
                                          : req.get_header_value("If-Modified-Since") == d.lastModified;
    if (unchanged) {
      // The 304 keeps the cache headers set above.
      res.status = 304;
      return;
    }
    // The library writes the head of an answer whose content comes from a provider (of known
    // length, so it neither chunks nor compresses it); the body itself is sent from the shared
    // document after that head, so no request copies or compresses the list.
    res.set_content_provider(d.body.size(), d.contentType, [](size_t, size_t, httplib::DataSink&) { return false; });
    // HEAD gets the head with its length but no body.
    if (req.method == "GET") bodyToSend = document;
  }

  void closeConnection(size_t i) {
    ::close(connections[i].fd);
    // The last entry moves into the gap, which is why pump walks the connections from the back.
    connections[i] = std::move(connections.back());
    connections.pop_back();
  }

  // Makes room for a newcomer: the connection that has waited longest for its request goes.
  bool evictOldest() {
    // connections.size() stands for none found. Only connections waiting for a request qualify,
    // never one in the middle of an answer.
    size_t oldest = connections.size();
    for (size_t i = 0; i < connections.size(); ++i)
      if (connections[i].state == ConnState::Reading &&
          (oldest == connections.size() || connections[i].since < connections[oldest].since))
        oldest = i;
    // False when every connection is writing, so there is none to drop.
    if (oldest == connections.size()) return false;
    ++counters.evicted;
    closeConnection(oldest);
    return true;
  }

  void acceptAll(int64_t now) {
    // At most 64 newcomers per pump, so a burst cannot hold up the open connections; a failed
    // accept, as when none are waiting, ends the loop.
    for (int n = 0; n < 64; ++n) {
      sockaddr_in a{};
      socklen_t len = sizeof a;
      const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      // When full with nothing to evict, the newcomer is closed at once and counted as evicted.
      if (connections.size() >= limits.maxConnections && !evictOldest()) {
        ::close(fd);
        ++counters.evicted;
        continue;
      }
      const int one = 1;
      // Turns off Nagle's delay so small answers go out without waiting.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      char ip[INET_ADDRSTRLEN] = "";
      inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
      Connection c;
      c.fd = fd;
      c.peerIp = ip;
      c.peerPort = ntohs(a.sin_port);
      c.since = now;
      // The first request head must be complete within requestMillis of the accept.
      c.deadline = now + limits.requestMillis;
      connections.push_back(std::move(c));
      ++counters.connections;
    }
  }

  // Answers the request whose head is complete in c.in, if there is one. False to close.
  bool serveWaiting(Connection& c, int64_t now) {
    // Only the head, up to its blank line, is read; request bodies are never waited for.
    const size_t end = c.in.find("\r\n\r\n");
    if (end == std::string::npos) {
      // No complete head yet: keep waiting while under the limit. With 8192, 8192 bytes without a
      // blank line are refused and the connection closes.
      if (c.in.size() < limits.maxRequestBytes) return true;
      ++counters.refused;
      return false;
    }
    const size_t headBytes = end + 4;
    // in can run past the limit by up to one recv, so a head found there can still be too long.
    if (headBytes > limits.maxRequestBytes) {
      ++counters.refused;
      return false;
    }
    // Only the head goes to the library; any pipelined bytes behind it stay in in.
    MemoryStream stream(std::string_view(c.in).substr(0, headBytes), c.out, c.fd, c.peerIp, c.peerPort);
    bool closed = false;
    // With the default 100, the request after 99 answered ones is the last: 99 + 1 >= 100.
    const bool lastAllowed = c.served + 1 >= limits.maxRequestsPerConnection;
    // Cleared so a document from an earlier request cannot attach to this answer.
    bodyToSend.reset();
    bool ok = handler.handle(stream, lastAllowed, closed);
    ++c.served;
    ++counters.requests;
    c.body = std::move(bodyToSend);
    // The library counts the provider it was not allowed to run as a failed write.
    if (c.body) ok = true;
    if (!ok) ++counters.refused;
    c.in.erase(0, headBytes);
    // The connection ends after this answer when parsing failed, the library closed it, or the
    // request cap was reached.
    c.closeAfterWrite = !ok || closed || lastAllowed;
    // With nothing to send, the connection keeps reading unless it is to close.
    if (c.out.empty()) return !c.closeAfterWrite;
    c.state = ConnState::Writing;
    c.sent = 0;
    // The deadline now bounds the time the client takes to receive the whole answer.
    c.deadline = now + limits.writeMillis;
    return true;
  }

  // False when the connection is to be closed.
  bool readFrom(Connection& c, int64_t now) {
    char buffer[4096];
    for (;;) {
      // Drains the socket until it would block, so one poll wakeup takes everything waiting.
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n == 0) return false;
      // If the socket would block or the call was interrupted, the connection waits for the next
      // poll; any other error closes it.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.in.append(buffer, static_cast<size_t>(n));
      // Stops at the limit so in cannot grow without bound; serveWaiting then judges what arrived.
      if (c.in.size() >= limits.maxRequestBytes) break;
    }
    return true;
  }

  bool writeTo(Connection& c, int64_t now) {
    const size_t bodySize = c.body ? c.body->body.size() : 0;
    while (c.sent < c.out.size() + bodySize) {
      const bool head = c.sent < c.out.size();
      // c.sent picks the segment: below out.size() it is in the head, and past it in the body at
      // c.sent - out.size().
      const char* from = head ? c.out.data() + c.sent : c.body->body.data() + (c.sent - c.out.size());
      const size_t left = head ? c.out.size() - c.sent : c.out.size() + bodySize - c.sent;
      // MSG_MORE, while the head goes out and a body follows, lets the kernel join them into fewer
      // packets; MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
      const ssize_t n = ::send(c.fd, from, left, MSG_NOSIGNAL | (head && bodySize ? MSG_MORE : 0));
      // A full socket keeps the connection with sent unchanged, and the next POLLOUT resumes from
      // there.
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.sent += static_cast<size_t>(n);
    }
    c.out.clear();
    c.body.reset();
    c.sent = 0;
    if (c.closeAfterWrite) return false;
    c.state = ConnState::Reading;
    c.since = now;
    // Back to reading, now with idleMillis to wait for the next request.
    c.deadline = now + limits.idleMillis;
    // A pipelined request may already be waiting.
    return serveWaiting(c, now);
  }

  void pump(int waitMillis) {
    if (listener < 0) return;
    fds.clear();
    fds.push_back({listener, POLLIN, 0});
    for (const Connection& c : connections)
      fds.push_back({c.fd, static_cast<short>(c.state == ConnState::Reading ? POLLIN : POLLOUT), 0});
    // A failed poll, such as one interrupted by a signal, skips this round.
    if (::poll(fds.data(), fds.size(), waitMillis) < 0) return;
    const int64_t now = nowMillis();
    // Connections first (the indices of fds match them), then the newcomers.
    for (size_t i = connections.size(); i-- > 0;) {
      const short ready = fds[i + 1].revents;
      Connection& c = connections[i];
      bool keep = true;
      // A socket error or an invalid descriptor closes the connection.
      if (ready & (POLLERR | POLLNVAL)) {
        keep = false;
      } else if (c.state == ConnState::Reading && (ready & (POLLIN | POLLHUP))) {
        keep = readFrom(c, now) && serveWaiting(c, now);
        // An answer small enough goes out at once rather than at the next poll.
        if (keep && c.state == ConnState::Writing) keep = writeTo(c, now);
      } else if (c.state == ConnState::Writing && (ready & (POLLOUT | POLLHUP))) {
        keep = writeTo(c, now);
      }
      // Checked after the work, so a connection just served runs on its fresh deadline; a lapsed
      // one counts as evicted.
      if (keep && now >= c.deadline) {
        ++counters.evicted;
        keep = false;
      }
      if (!keep) closeConnection(i);
    }
    // Accepted after the loop, since newcomers have no entry in fds.
    if (fds[0].revents & POLLIN) acceptAll(now);
  }
};

HttpListServer::HttpListServer(HttpLimits limits) : impl_(std::make_unique<Impl>(limits)) {}
HttpListServer::~HttpListServer() { close(); }

bool HttpListServer::open(int port) {
  // Reopening drops the old listener and every connection first.
  close();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  // SO_REUSEADDR lets the port be bound again while old connections on it linger.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 512) != 0) {
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof a;
  // Reads back the port actually bound, which matters when 0 asked for any free one.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  impl_->listener = fd;
  impl_->port = ntohs(a.sin_port);
  return true;
}

void HttpListServer::close() {
  if (!impl_) return;
  while (!impl_->connections.empty()) impl_->closeConnection(impl_->connections.size() - 1);
  if (impl_->listener >= 0) ::close(impl_->listener);
  impl_->listener = -1;
  impl_->port = -1;
}

bool HttpListServer::isOpen() const { return impl_->listener >= 0; }
int HttpListServer::port() const { return impl_->port; }
void HttpListServer::setDocument(std::shared_ptr<const HttpDocument> document) {
  impl_->document = std::move(document);
}
void HttpListServer::pump(int waitMillis) { impl_->pump(waitMillis); }
size_t HttpListServer::openConnections() const { return impl_->connections.size(); }
// The reference stays valid as long as the server and changes as pump runs.
const HttpCounters& HttpListServer::counters() const { return impl_->counters; }

}  // namespace plat
