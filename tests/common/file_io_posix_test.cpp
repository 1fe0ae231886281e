// Bounded reads of what a POSIX file system can put in a file's place: folders, symbolic-link
// loops, named pipes and unreadable files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/file_io.hpp"

// Reading a bounded file: every way a file can fail to be ours is told apart, because only a
// missing or oversized file may later be replaced by the program's own.
TEST(FileIo, BoundedReadTellsMissingUnreadableAndTooLargeApart) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TempDir()) / ("dolvek_bounded_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string plain = (dir / "plain").string();
  ASSERT_TRUE(writeWholeFile(plain, "abc\n"));
  ASSERT_TRUE(writeWholeFile((dir / "exact").string(), std::string(16, 'x')));
  ASSERT_TRUE(writeWholeFile((dir / "over").string(), std::string(17, 'x')));
  ASSERT_TRUE(writeWholeFile((dir / "empty").string(), ""));
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "loop", dir / "loop");
  fs::create_symlink(dir / "folder", dir / "to_folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);  // would block a plain open for reading

  struct Case {
    const char* name;
    ReadOutcome outcome;
    const char* bytes;
  };
  const Case cases[] = {
      {"plain", ReadOutcome::Read, "abc\n"},      {"exact", ReadOutcome::Read, "xxxxxxxxxxxxxxxx"},
      {"empty", ReadOutcome::Read, ""},           {"over", ReadOutcome::TooLarge, ""},
      {"absent", ReadOutcome::Missing, ""},       {"folder", ReadOutcome::Unreadable, ""},
      {"to_folder", ReadOutcome::Unreadable, ""}, {"loop", ReadOutcome::Unreadable, ""},
      {"fifo", ReadOutcome::Unreadable, ""},
  };
  for (const Case& c : cases) {
    FileRead r = readFileBounded((dir / c.name).string(), 16);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    if (c.outcome == ReadOutcome::Unreadable || c.outcome == ReadOutcome::TooLarge) {
      std::string line = fileReadNotice((dir / c.name).string(), r, "kept");
      EXPECT_NE(line.find(c.name), std::string::npos) << line;
      EXPECT_NE(line.find("; kept"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(readFileBounded(plain).outcome, ReadOutcome::Read) << "the default bound is the settings limit";

  if (::geteuid() != 0) {  // permissions do not stop root
    ::chmod(plain.c_str(), 0);
    EXPECT_EQ(readFileBounded(plain).outcome, ReadOutcome::Unreadable);
    ::chmod(plain.c_str(), 0644);
  }
  fs::remove_all(dir);
}
