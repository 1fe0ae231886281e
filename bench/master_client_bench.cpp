// The client taking a master's list of 4,096 servers: every frame from the list's arrival until
// each server has answered, timed one by one. Reported: the longest frame (the bar is 20 ms)
// and the frame that takes the list in, and how long until the worker had read the list (off
// the frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <thread>

#include "client/base/app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/online/master_list.hpp"
#include "client/online/server_list.hpp"
#include "common/clock.hpp"

namespace {

// This thread's processor time: on a loaded machine a frame's wall time also holds the time
// other processes had the processor.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string bigList() {
  std::string s = R"({"servers":[)";
  for (size_t i = 0; i < kMaxMasterEntries; ++i) {
    if (i > 0) s += ",";
    s += R"({"address":"198.18.)" + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) +
         R"(:51200","name":"Public mine number )" + std::to_string(i) +
         R"(","version":1210,"players":3,"max_players":8,"difficulty":1,"deepest_row":120,"token_only":false})";
  }
  return s + "]}";
}

// Every server answers at once: each InfoRequest sent comes back as an InfoReply from where it
// went, so the frames carry the most answers they ever can.
class AnsweringNet final : public Transport {
 public:
  bool receive(ReceivedDatagram& out) override {
    if (waiting_.empty()) return false;
    out.from = waiting_.front();
    waiting_.pop_front();
    encode(InfoReply{.maxPlayers = 8, .deepestRow = 40, .difficulty = 1, .playersInGame = 2}, out.packet);
    out.waitedMicros = 0;
    return true;
  }
  int send(const NetAddress& to, std::span<const uint8_t> bytes) override {
    waiting_.push_back(to);
    return static_cast<int>(bytes.size());
  }

 private:
  std::deque<NetAddress> waiting_;
};

void BM_ClientTakesA4096ServerList(benchmark::State& state) {
  const std::string body = bigList();
  double longestMs = 0, longestCpuMs = 0, readMs = 0, takingMs = 0, takingCpuMs = 0;
  int frames = 0;
  for (auto _ : state) {
    SystemClock clock;
    ServerListScreen list(
        clock, [] { return std::make_unique<AnsweringNet>(); }, nullptr, nullptr);
    list.masterFetch().setGetter([&](const std::string&, const std::atomic<bool>&) {
      plat::HttpReply r;
      r.ok = true;
      r.body = body;
      return r;
    });
    list.setMasters({"http://bench/servers.json"}, "");
    InputState input = defaultInputState();
    MenuMouseState mouse;
    AppState app;
    const auto fetchStart = std::chrono::steady_clock::now();
    list.open();
    list.setSection(ServerListScreen::kInternetServers);
    bool listed = false;
    size_t answered = 0;
    frames = 0;
    longestMs = longestCpuMs = 0;
    while (answered < kMaxMasterEntries && frames < 100000) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = threadCpuMs();
      list.step("", input, mouse, app);
      const double cpu = threadCpuMs() - c0;
      const auto t1 = std::chrono::steady_clock::now();
      if (!listed && !list.rows().empty()) {
        listed = true;
        takingMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        takingCpuMs = cpu;
        readMs = std::chrono::duration<double, std::milli>(t1 - fetchStart).count();
      }
      if (listed) {
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        longestCpuMs = std::max(longestCpuMs, cpu);
        ++frames;
        answered = static_cast<size_t>(std::count_if(list.rows().begin(), list.rows().end(), [](const ServerRow& r) {
          return r.status == ServerStatus::Online;
        }));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(16));  // the rest of a 60 fps frame
    }
    list.close();
  }
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["list_read_ms"] = readMs;
  state.counters["taking_frame_ms"] = takingMs;
  state.counters["longest_frame_cpu_ms"] = longestCpuMs;
  state.counters["taking_frame_cpu_ms"] = takingCpuMs;
  state.counters["frames_until_all_answered"] = frames;
}
BENCHMARK(BM_ClientTakesA4096ServerList)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
