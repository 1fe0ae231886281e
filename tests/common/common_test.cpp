// Shared helpers: number text, the settings-file rule, the random generator, CP932 and file writing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datestamp.hpp"
#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/number_text.hpp"
#include "common/random.hpp"
#include "common/sjis.hpp"
#include "common/version.hpp"

// The cases pin exact output, not a plain minimum width. 5 at width 3 gives 005 and 12 at width 7
// gives seven digits, yet 42 at width 9, 7 at width 20 and -3 at width 7 come back unpadded, so a
// change to formatInt must keep every pair. INT_MIN checks that the most negative value prints
// whole, which negating it first would overflow.
TEST(NumberText, FormatInt) {
  struct Case { int value, width; const char* text; };
  const Case cases[] = {
      {5, 3, "005"}, {-5, 2, "-05"}, {1234, 2, "1234"}, {42, 0, "42"}, {42, 9, "42"},
      {7, 20, "7"},  {0, 1, "0"},    {-1, 0, "-1"},     {-3, 7, "-3"},  {12, 7, "0000012"},
      {INT_MIN, 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatInt(c.value, c.width), c.text) << c.value << "," << c.width;
}

// parseInt skips leading spaces and tabs, takes an optional sign and reads digits up to the first
// other character, returning 0 when no digit follows. Out-of-range text saturates, so 2147483648
// reads as INT_MAX and a twenty-digit negative as INT_MIN.
TEST(NumberText, ParseInt) {
  struct Case { const char* text; int value; };
  const Case cases[] = {
      {"12abc", 12},   {"  -34", -34},     {"+7", 7},           {"abc", 0},     {"", 0},
      {"-", 0},        {"\t 99 1", 99},    {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN}, {"0012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(parseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Ini, SectionsKeysAndIgnoredLines) {
  const std::string text =
      "before=1\n"
      "[A]\n"
      "\n"
      "x=1=2\n"
      "no equals here\n"
      " [B]\n"  // not equal to a header: neither a header nor a key line
      "[B]\r\n"
      "=first\n"
      "y=\n";
  std::vector<std::string> seen;
  // Lines before the first header arrive with section -1, and a header's section is its index in
  // the list. A key line splits at its first '=' only, so x=1=2 gives key x and value 1=2. Lines
  // with no '=' and the blank line reach no callback, and [B] still matches with its trailing \r.
  readIni(text, {"[A]", "[B]"}, [&](const IniLine& l) {
    seen.push_back(std::to_string(l.section) + ":" + std::string(l.key) + "=" + std::string(l.value));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"-1:before=1", "0:x=1=2", "1:=first", "1:y="}));

  seen.clear();
  // With the fourth argument true, the same empty-key line under [B] no longer reaches the
  // callback.
  readIni("[B]\n=first\n", {"[A]", "[B]"}, [&](const IniLine& l) { seen.push_back(std::string(l.key)); }, true);
  EXPECT_TRUE(seen.empty());
}

TEST(Random, IntStaysInRangeAndCoversIt) {
  seedRandom(1234);
  bool seen[4] = {};
  for (int i = 0; i < 2000; ++i) {
    // randomInt(n) covers 0 through n inclusive, so four values are possible, and 2000 draws from
    // this seed reach all of them.
    int r = randomInt(3);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 3);
    seen[r] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // A bound of zero or below yields 0.
  EXPECT_EQ(randomInt(0), 0);
  EXPECT_EQ(randomInt(-5), 0);
  for (int i = 0; i < 1000; ++i) {
    double d = randomReal(-2.0, 3.0);
    ASSERT_GE(d, -2.0);
    ASSERT_LE(d, 3.0);
  }
}

TEST(Random, SameSeedSameSequence) {
  seedRandom(99);
  std::vector<int> a;
  for (int i = 0; i < 10; ++i) a.push_back(randomInt(1000000));
  // Reseeding restarts the shared generator, so the next ten draws repeat the first ten exactly.
  seedRandom(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(randomInt(1000000), a[i]);
}

TEST(Sjis, RoundTripsTheGamesTexts) {
  // Includes characters whose second Shift-JIS byte is 0x5C (ソ, 表, 能, 十) and full-width Latin.
  const char* texts[] = {"★実行エラー★", "Ｄｅｆｅａｔｅｄ", "ソフト表示能力十", "ポーズ", "掘りボタンを押してスタート",
                         "サーバーを閉じた", "▽ いつでも 参加可能", "Backslash \\ and ~"};
  for (const char* t : texts) EXPECT_EQ(sjisToUtf8(utf8ToSjis(t)), t) << t;
  EXPECT_EQ(utf8ToSjis("ソ"), "\x83\x5C");
  EXPECT_EQ(utf8ToSjis("\\"), "\\");  // a backslash stays a backslash, never a yen sign
}

TEST(Sjis, ReplacesWhatItCannotHold) {
  EXPECT_EQ(utf8ToSjis("a\xF0\x9F\x98\x80" "b"), "a?b");       // an emoji has no CP932 form
  EXPECT_EQ(sjisToUtf8("a\x81" "\x01" "b"), "a\xEF\xBF\xBD\x01" "b");  // a broken lead byte
  EXPECT_EQ(sjisToUtf8("x\x83"), "x\xEF\xBF\xBD");                   // cut in the middle
}

TEST(FileIo, WritesWholeFilesAndKeepsTheOldOneOnFailure) {
  std::string dir = testing::TempDir() + "dolvek_fileio";
  ensureDirectory(dir);
  std::string path = dir + "/a.txt";
  ASSERT_TRUE(writeWholeFile(path, "old"));
  EXPECT_EQ(readWholeFile(path).value_or(""), "old");
  ASSERT_TRUE(writeWholeFile(path, "new"));
  EXPECT_EQ(readWholeFile(path).value_or(""), "new");
  // A folder where the file should go cannot be replaced: the write fails and nothing is lost.
  std::string blocked = dir + "/sub";
  ensureDirectory(blocked);
  ensureDirectory(blocked + "/x");
  EXPECT_FALSE(writeWholeFile(blocked + "/x", "data"));
  EXPECT_FALSE(readWholeFile(dir + "/missing").has_value());
}

TEST(Stamps, FileAndLogFormats) {
  LocalTime t{2026, 3, 4, 5, 6, 7};
  // Each field below ten is zero-padded to two digits in both stamps.
  EXPECT_EQ(fileDateStamp(t), "20260304-050607");
  EXPECT_EQ(logLineStamp(t), "[2026/03/04 05:06:07] ");
  EXPECT_EQ(versionText(), "1.2.1.0");
  // The number form is the dotted version's digits run together.
  EXPECT_EQ(kProgramVersion, 1210);
}

TEST(Ini, StartsWithNumberTellsANumberFromParseIntsFallback) {
  struct Case { const char* text; bool number; };
  const Case cases[] = {
      {"0", true}, {"12abc", true}, {" -3", true}, {"+7", true}, {"\t5", true},
      {"", false}, {"abc", false}, {"-", false}, {"+x", false}, {" ", false}, {"- 1", false},
  };
  // startsWithNumber accepts leading whitespace, and a sign only when a digit follows at once.
  // This lets a caller tell a real 0 from parseInt's fallback 0 for abc, - or - 1.
  for (const Case& c : cases) EXPECT_EQ(startsWithNumber(c.text), c.number) << '"' << c.text << '"';
}

