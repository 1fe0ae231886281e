// The list of public servers under load: the JSON of a full list (4,096 entries), and GETs of
// it answered by the list's HTTP side on loopback, on one thread, with that thread's CPU time
// and the process's peak memory reported beside the rate.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include "master/master_json.hpp"
#include "master/master_list.hpp"
#include "platform/http_list.hpp"
#include "protocol/loopback_transport.hpp"

namespace {

const NetAddress kMaster{{198, 51, 100, 1}, 51300};

// A list holding its limit: 512 addresses with 8 servers each, every one checked and listed.
struct FullList {
  ManualClock clock;
  LoopbackNetwork net;
  LoopbackTransport transport{net, kMaster};
  MasterList list{clock, transport};

  FullList() {
    Packet beat, reply;
    for (int a = 0; a < 512; ++a) {
      std::vector<std::unique_ptr<LoopbackTransport>> servers;
      for (int p = 0; p < 8; ++p) {
        const NetAddress self{{203, 0, static_cast<uint8_t>(a / 256), static_cast<uint8_t>(a % 256)},
                              static_cast<uint16_t>(51200 + p)};
        servers.push_back(std::make_unique<LoopbackTransport>(net, self));
        encode(MasterHeartbeat{"Server " + std::to_string(a) + "-" + std::to_string(p)}, beat);
        servers.back()->send(kMaster, beat.view());
      }
      pump();
      for (auto& s : servers) {
        ReceivedDatagram d;
        while (s->receive(d)) {
          encode(InfoReply{.maxPlayers = 8,
                           .deepestRow = static_cast<int16_t>(a),
                           .difficulty = 1,
                           .playersInGame = static_cast<uint8_t>(a % 9)},
                 reply);
          s->send(d.from, reply.view());
        }
      }
      pump();
      clock.advance(100);  // the checks of all addresses together are rationed too
    }
  }
  void pump() {
    ReceivedDatagram d;
    while (transport.receive(d)) list.handleDatagram(d.from, d.packet.view());
  }
};

void BM_ServersJson4096(benchmark::State& state) {
  FullList full;
  if (full.list.size() != 4096) state.SkipWithError("the list is not full");
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string json = serversJson(full.list.entries());
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["entries"] = static_cast<double>(full.list.size());
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ServersJson4096)->Unit(benchmark::kMillisecond);

// The same list written from nothing: every entry's text made anew (what a list whose every
// server changed within the second would cost).
void BM_ServersJson4096FromScratch(benchmark::State& state) {
  FullList full;
  std::vector<ListedServer> copies;
  for (const ListedServer* e : full.list.entries()) copies.push_back(*e);
  for (ListedServer& e : copies) e.json.clear();
  std::vector<const ListedServer*> entries;
  for (const ListedServer& e : copies) entries.push_back(&e);
  for (auto _ : state) {
    const std::string json = serversJson(entries);
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_ServersJson4096FromScratch)->Unit(benchmark::kMillisecond);

double threadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// GETs of the full list over keep-alive connections (state.range(0) of them), for two seconds
// of wall time per iteration; the rate, and the share of a core the serving thread used.
void BM_HttpGets(benchmark::State& state) {
  FullList full;
  auto doc = std::make_shared<plat::HttpDocument>();
  doc->body = serversJson(full.list.entries());
  doc->etag = entityTag(doc->body);
  doc->lastModified = plat::httpDate(1800000000);
  plat::HttpListServer http;
  if (!http.open(0)) {
    state.SkipWithError("no port");
    return;
  }
  http.setDocument(doc);
  const int port = http.port();
  const int clients = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    double serverCpu = 0;
    std::thread server([&] {
      const double start = threadCpuSeconds();
      while (!stop) http.pump(5);
      serverCpu = threadCpuSeconds() - start;
    });
    std::atomic<uint64_t> answered{0};
    std::vector<std::thread> threads;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Conditional requests (range(1) = 1) are what caches send: answered 304 without the body.
    const std::string request = "GET /servers.json HTTP/1.1\r\nHost: bench\r\n" +
                                (state.range(1) ? "If-None-Match: " + doc->etag + "\r\n" : std::string()) + "\r\n";
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&] {
        std::vector<char> buf(1 << 20);
        while (std::chrono::steady_clock::now() < until) {
          const int fd = socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_port = htons(static_cast<uint16_t>(port));
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
          // Within a connection's allowance of requests, then a fresh connection.
          for (int served = 0; served < 90 && std::chrono::steady_clock::now() < until; ++served) {
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            size_t got = 0, want = 0;
            std::string head;
            while (want == 0 || got < want) {
              const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
              if (n <= 0) {
                close(fd);
                return;
              }
              got += static_cast<size_t>(n);
              if (want != 0) continue;
              head.append(buf.data(), static_cast<size_t>(std::min<ssize_t>(n, 1024)));
              const size_t end = head.find("\r\n\r\n");
              if (end == std::string::npos) continue;
              const size_t length = head.find("Content-Length: ");
              want = end + 4 + (length == std::string::npos ? 0 : std::stoul(head.substr(length + 16)));
            }
            ++answered;
          }
          close(fd);
        }
      });
    for (auto& t : threads) t.join();
    stop = true;
    server.join();
    state.counters["gets_per_s"] = static_cast<double>(answered) / 2.0;
    state.counters["server_core_share"] = serverCpu / 2.0;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_rss_mb"] = u.ru_maxrss / 1024.0;
}
BENCHMARK(BM_HttpGets)->Args({4, 0})->Args({4, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
