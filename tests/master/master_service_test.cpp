// The list's operator side in process: commands, bans kept in their file, folded log lines and
// the published document.
#include "master/master_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_io.hpp"
#include "protocol/loopback_transport.hpp"

namespace {

const NetAddress kMaster{{198, 51, 100, 1}, 51300};

class MasterServiceTest : public ::testing::Test {
 protected:
  // The folder is cleared first, so a leftover from an earlier run with the same process id cannot
  // change the results. The echo gathers every log line into echoed, so tests can search them.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("dolvek_master_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    paths.saveDir = (dir / "save").string();
    paths.logDir = (dir / "log").string();
    paths.out = (dir / "servers.json").string();
    service = std::make_unique<MasterService>(clock, transport, MasterTiming{}, paths);
    service->log().setEcho([this](const std::string& lines) { echoed += lines; });
    service->open(51300, false);
  }
  void TearDown() override {
    // The service is destroyed while its save, log and output paths still exist.
    service.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  MasterPaths paths;
  ManualClock clock;
  LoopbackNetwork net;
  LoopbackTransport transport{net, kMaster};
  std::unique_ptr<MasterService> service;
  std::string echoed;
};

TEST_F(MasterServiceTest, BansAreKeptInTheirOwnFileAndStatusCountsWhatHappened) {
  // A good ban lands as a "ban=" line in master_config.ini. A bad argument, status and an unknown
  // command each echo a line.
  service->executeCommand("ban 203.0.113.66");
  service->executeCommand("ban nonsense");
  service->executeCommand("status");
  service->executeCommand("frobnicate");
  service->step();
  EXPECT_NE(readWholeFile(paths.saveDir + "/master_config.ini").value_or("").find("ban=203.0.113.66\n"),
            std::string::npos);
  EXPECT_NE(echoed.find("Banned 203.0.113.66"), std::string::npos);
  EXPECT_NE(echoed.find("Not an IPv4 address: nonsense"), std::string::npos);
  EXPECT_NE(echoed.find("0 servers listed"), std::string::npos);
  EXPECT_NE(echoed.find("Unknown command: frobnicate"), std::string::npos);

  // A list started again reads its bans back; unban lifts one.
  MasterService again(clock, transport, MasterTiming{}, paths);
  again.open(51300, false);
  EXPECT_EQ(again.config().bans, std::vector<std::string>{"203.0.113.66"});
  again.executeCommand("unban 203.0.113.66");
  EXPECT_TRUE(again.config().bans.empty());
}

TEST_F(MasterServiceTest, AFloodOfRefusedHeartbeatsWritesOneLineASecond) {
  Packet beat;
  encode(MasterHeartbeat{"lan"}, beat);
  // All 100 heartbeats come from a private address, each on its own port, within the same instant.
  for (int i = 0; i < 100; ++i)
    service->handleDatagram({{192, 168, 0, 9}, static_cast<uint16_t>(1000 + i)}, beat.view());
  clock.advance(1100);
  service->step();
  size_t lines = 0;
  for (size_t at = echoed.find("Refused"); at != std::string::npos; at = echoed.find("Refused", at + 1)) ++lines;
  // The first refusal is logged at once. The other 99 fold into a single "×99" line, written on
  // the step after 1100 ms have passed. That makes 2 lines for 100 refusals.
  EXPECT_EQ(lines, 2u);
  EXPECT_NE(echoed.find("×99"), std::string::npos);
}

TEST_F(MasterServiceTest, TheDocumentAndTheFileStartEmptyAndCarryCacheValidators) {
  ASSERT_TRUE(service->document());
  EXPECT_EQ(service->document()->body, R"({"servers":[]})");
  EXPECT_EQ(service->document()->etag.front(), '"');
  EXPECT_FALSE(service->document()->lastModified.empty());
  // The file already holds the empty list after open, before any step.
  EXPECT_EQ(readWholeFile(paths.out).value_or(""), R"({"servers":[]})");
}

}  // namespace
