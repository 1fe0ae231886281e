// The daily log file: naming, the change of day, and the window's tail.
#include "server/server_log.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "server_fixture.hpp"

namespace {

// Builds a Unix time from local calendar fields through mktime, so the expected file names and
// stamps follow the test machine's own zone; a tm_isdst of -1 lets mktime decide whether daylight
// time applies.
std::time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A file that cannot be read compares as empty text, so a missing log fails the comparison instead
// of dereferencing an empty optional.
std::string fileText(const std::string& path) { return sjisToUtf8(readWholeFile(path).value_or("")); }

TEST(ServerLog, DayChangeWritesItsLineIntoTheOldFile) {
  auto dir = freshTempDir("log");
  ManualClock clock(0);
  clock.setUnixBase(localMoment(2026, 3, 14, 23, 59, 58));
  ServerLog log(clock);
  log.log("before open");  // nothing happens before the file is open
  EXPECT_TRUE(log.windowLines().empty());
  log.open(dir.string());
  const std::string first = log.path();
  EXPECT_EQ(first, dir.string() + "/server_20260314-235958.log");
  log.log("late");
  // The clock starts two seconds before midnight; 3000 ms later it reads 00:00:01 of the next day,
  // so the next line opens a new file.
  clock.advance(3000);
  log.log("early");
  const std::string second = log.path();
  EXPECT_EQ(second, dir.string() + "/server_20260315-000001.log");
  log.close();
  // The line announcing the change goes into the old file, stamped with the new moment and naming
  // the new path; the new file starts with the line that caused the change.
  EXPECT_EQ(fileText(first),
            "[2026/03/14 23:59:58] late\n[2026/03/15 00:00:01] ログファイルを変更した : " + second + "\n");
  EXPECT_EQ(fileText(second), "[2026/03/15 00:00:01] early\n");
  EXPECT_EQ(log.windowLines().front(), "[00:00:01] early");
  std::filesystem::remove_all(dir);
}

TEST(ServerLog, OnlyTheDayOfTheMonthIsComparedAndTheWindowKeeps19Lines) {
  auto dir = freshTempDir("log");
  ManualClock clock(0);
  clock.setUnixBase(localMoment(2026, 1, 10, 12, 0, 0));
  ServerLog log(clock);
  log.open(dir.string());
  const std::string first = log.path();
  // A month later but on the same day of the month, so the path must not change.
  clock.setUnixBase(localMoment(2026, 2, 10, 12, 0, 0));
  for (int i = 0; i < 20; ++i) log.log("line " + std::to_string(i));
  EXPECT_EQ(log.path(), first);
  ASSERT_EQ(log.windowLines().size(), 19u);
  EXPECT_EQ(log.windowLines().front(), "[12:00:00] line 19");
  EXPECT_EQ(log.windowLines().back(), "[12:00:00] line 1");
  std::filesystem::remove_all(dir);
}

}  // namespace
