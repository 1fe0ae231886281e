// The public list's web side: one document served over HTTP from a single thread. Requests are
// read whole without blocking before the HTTP library parses them, so idle or slow connections
// only hold a socket (and the oldest of them yields to a newcomer), never the answers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

struct HttpDocument {
  std::string path = "/servers.json";
  std::string contentType = "application/json";
  std::string body;
  std::string etag;          // with its quotes
  std::string lastModified;  // an HTTP date
  int maxAgeSeconds = 5;
};

struct HttpLimits {
  size_t maxConnections = 512;
  int requestMillis = 2000;  // from accepting (or from the last answer) to a complete request head
  int idleMillis = 10000;    // a kept-alive connection may wait this long for its next request
  int writeMillis = 10000;   // to take a whole answer
  size_t maxRequestBytes = 8192;
  size_t maxHeaderLines = 64;
  int maxRequestsPerConnection = 100;
};

struct HttpCounters {
  uint64_t requests = 0;     // answered, whatever the status
  uint64_t notFound = 0;     // 404
  uint64_t refused = 0;      // requests too large, with too many headers, or unparseable
  uint64_t connections = 0;  // accepted
  uint64_t evicted = 0;      // closed to make room or after their time ran out
};

// An HTTP date (RFC 7231) of a Unix time.
std::string httpDate(int64_t unixSeconds);

class HttpListServer {
 public:
  explicit HttpListServer(HttpLimits limits = {});
  ~HttpListServer();
  HttpListServer(const HttpListServer&) = delete;
  HttpListServer& operator=(const HttpListServer&) = delete;

  // Listens on TCP port on every local address (0: any free port); false when it cannot.
  bool open(int port);
  void close();
  bool isOpen() const;
  int port() const;

  // What GET and HEAD of the document's path answer from now on.
  void setDocument(std::shared_ptr<const HttpDocument> document);

  // Serves whatever is ready, waiting up to waitMillis for something to happen.
  void pump(int waitMillis);

  size_t openConnections() const;
  const HttpCounters& counters() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
