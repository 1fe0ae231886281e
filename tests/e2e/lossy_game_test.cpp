// Two real clients play through a link that loses a fifth of the datagrams each way, delays
// them 50 ms and doubles a few; the real server in between. Each digs for half a minute, then
// rests; at the end each client's bands on screen and around the miners equal the server's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "client_run.hpp"
#include "lossy_relay.hpp"
#include "server_process.hpp"

namespace {

using e2e::clientFolder;
using e2e::digScript;
using e2e::Dump;
using e2e::readDump;
using e2e::runClient;
using e2e::fs::path;

// The server's copy of one band, asked for by an observer that joined as a player (the server
// answers nobody else) but never takes part. It asks no faster than a client may.
std::string serverBand(e2e::UdpClient& observer, int band) {
  static const char kHex[] = "0123456789abcdef";
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  observer.send({34, static_cast<uint8_t>(band)});
  for (;;) {
    e2e::ByteVec rows = observer.waitFor(33);
    if (rows.size() < 7) return "";
    if (rows[3] + 256 * rows[4] != band * 20) continue;
    std::string hex;
    for (size_t i = 7; i < rows.size(); ++i) {
      hex += kHex[rows[i] >> 4];
      hex += kHex[rows[i] & 15];
    }
    return hex;
  }
}

int envInt(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : otherwise;
}

}  // namespace

TEST(LossyGame, TwoClientsThroughALossyLinkEndWithTheServersWorld) {
  // DOLVEK_LOSSY_SECONDS plays longer by hand (the digging takes the first half of it).
  const int seconds = envInt("DOLVEK_LOSSY_SECONDS", 60);
  const int frames = seconds * 60;
  const int rest = frames / 2 + 100;
  const int port = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(port)));
  e2e::LossyRelay relay(port, e2e::LinkFaults{0.2, 50, 0.02, 2},
                        static_cast<uint32_t>(envInt("DOLVEK_LOSSY_SEED", 21)));

  // The server's world as an observer sees it, every two seconds or so: a player that never
  // takes part asks for the bands directly, past the relay.
  using Clock = std::chrono::steady_clock;
  struct Snapshot {
    Clock::time_point at;
    std::map<int, std::string> bands;
  };
  std::vector<Snapshot> snapshots;
  std::mutex snapshotsMutex;
  std::atomic<bool> polling{true};
  e2e::UdpClient observer(port);
  ASSERT_GE(observer.join("Observer"), 0) << "the observer has a slot";
  std::thread poll([&] {
    while (polling) {
      Snapshot snap;
      for (int band = 0; band < 40; ++band) snap.bands[band] = serverBand(observer, band);
      snap.at = Clock::now();
      observer.clearSkipped();
      {
        std::lock_guard<std::mutex> lock(snapshotsMutex);
        snapshots.push_back(std::move(snap));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    observer.send({255});
  });

  const path root = server.dir() / "clients";
  const path ann = clientFolder(root, "Ann", relay.port());
  const path ben = clientFolder(root, "Ben", relay.port());
  int annStatus = -1, benStatus = -1;
  Clock::time_point annExit, benExit;
  std::thread annRun([&] {
    annStatus = runClient(ann, digScript("Right Arrow", rest), frames);
    annExit = Clock::now();
  });
  std::thread benRun([&] {
    benStatus = runClient(ben, digScript("Left Arrow", rest), frames);
    benExit = Clock::now();
  });
  annRun.join();
  benRun.join();
  polling = false;
  poll.join();
  EXPECT_EQ(annStatus, 0);
  EXPECT_EQ(benStatus, 0);
  // The server's copy a second before a client's exit: its dump was written just before.
  auto serverBefore = [&](Clock::time_point exit) {
    const Snapshot* last = nullptr;
    for (const Snapshot& snap : snapshots)
      if (snap.at <= exit - std::chrono::seconds(1)) last = &snap;
    return last ? last->bands : std::map<int, std::string>{};
  };

  const e2e::LossyRelay::Counts n = relay.counts();
  const double secs = seconds;
  std::cout << "lossy link: to server " << n.datagrams[0] << " datagrams (" << n.lost[0] << " lost, " << n.doubled[0]
            << " doubled), to clients " << n.datagrams[1] << " (" << n.lost[1] << " lost, " << n.doubled[1]
            << " doubled); MapRequest " << n.kindDatagrams[0][34] << " = " << n.kindBytes[0][34] / secs
            << " B/s up, MapRows " << n.kindDatagrams[1][33] << " = " << n.kindBytes[1][33] / secs << " B/s down; all "
            << n.bytes[0] / secs << " B/s up, " << n.bytes[1] / secs << " B/s down\n";

  for (const auto& [who, other, exit] : {std::tuple{ann, "Ben", annExit}, std::tuple{ben, "Ann", benExit}}) {
    std::map<int, std::string> onServer = serverBefore(exit);
    const Dump d = readDump(who / "world.txt");
    ASSERT_FALSE(d.bands.empty()) << who << "\n" << readWholeFile((who / "client.out").string()).value_or("");
    EXPECT_TRUE(d.players.count(other)) << who << " never saw " << other;
    int compared = 0;
    for (const auto& [band, hex] : d.bands) {
      ASSERT_TRUE(onServer.count(band)) << band;
      EXPECT_EQ(hex, onServer[band]) << who << " band " << band;
      compared += 1;
    }
    EXPECT_GE(compared, 1) << who;
    std::cout << who.filename() << ": " << compared << " bands equal to the server's, from band "
              << d.bands.begin()->first << "\n";
  }
  EXPECT_GT(n.kindDatagrams[e2e::LossyRelay::kToServer][35], 10u) << "the miners dug";
  EXPECT_GT(n.lost[0] + n.lost[1], 0u);
  EXPECT_GT(n.doubled[0] + n.doubled[1], 0u);
  server.stop();
  // Honest digging through loss and delay is never taken for a claim the miner could not make.
  EXPECT_EQ(server.logText().find("のありえない報告を無視"), std::string::npos) << server.logText();
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS")) {
    for (const path& who : {ann, ben})
      for (const char* file : {"early.png", "end.png", "world.txt"})
        e2e::fs::copy_file(who / file, path(keep) / ("lossy_" + who.filename().string() + "_" + file),
                           e2e::fs::copy_options::overwrite_existing);
    std::ofstream(path(keep) / "lossy_server.txt") << server.output();
  }
}
