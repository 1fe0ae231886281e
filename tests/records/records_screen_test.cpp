// The leaderboard's row texts and its paging and scrolling by held directions.
#include "client/screens/records_screen.hpp"

#include <gtest/gtest.h>

#include "client/app/client_app.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/records/rankings.hpp"

namespace {

class RecordsScreenTest : public testing::Test {
 protected:
  void SetUp() override { client->input().assignDevices(0, false); }

  // Holds (or releases) a key of the first keyboard layout for n frames of the screen.
  void hold(int action, int frames) {
    int key = kDefaultLayout0[action];
    for (int i = 0; i < frames; ++i) {
      client->input().keyCounts[key] += 1;
      updateRecordsScreen(*client);
    }
    client->input().keyCounts[key] = 0;
  }

  FreshClientApp client;  // the client the screen works on
};

}  // namespace

TEST(RecordsText, Ordinals) {
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {10, "10th"},   {11, "11th"},   {12, "12th"},
      {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ordinalText(n), text) << n;
}

TEST(RecordsText, DepthOrTime) {
  struct Case {
    int depth;
    int time;
    const char* text;
  };
  const Case cases[] = {
      {522, 7210, "523 m"},
      {1997, 100, "1998 m"},
      {1998, 7210, "2分0秒"},  // depth + 1 reaches the end row: the game reached the bottom
      {1999, 3599, "0分59秒"},
      {1999, 999 * 3600 + 59 * 60 + 59, "999分59秒"},
      {1999, 1000 * 3600, "999分59秒"},
      {1999, INT32_MAX, "999分59秒"},
  };
  for (const auto& c : cases) {
    RankingEntry e;
    e.depth = c.depth;
    e.time = c.time;
    EXPECT_EQ(recordDepthOrTimeText(e, 1999), c.text) << c.depth << " " << c.time;
  }
  RankingEntry bottom;
  bottom.depth = 1999;
  bottom.time = 7210;
  EXPECT_EQ(recordDepthOrTimeText(bottom, 2000), "2分0秒");

  // In English the units are words; the depth reads the same in both.
  setLanguage(Language::English);
  EXPECT_EQ(recordDepthOrTimeText(bottom, 2000), "2 min 0 s");
  bottom.time = INT32_MAX;
  EXPECT_EQ(recordDepthOrTimeText(bottom, 2000), "999 min 59 s");
  EXPECT_EQ(recordDepthOrTimeText(bottom, 2001), "2000 m");
  setLanguage(Language::Japanese);
}

TEST_F(RecordsScreenTest, LeftRightStayWithinTheFourDifficulties) {
  client->rankings().shownDifficulty = 1;
  hold(kActionLeft, 1);
  EXPECT_EQ(client->rankings().shownDifficulty, 0);
  hold(kActionLeft, 1);
  EXPECT_EQ(client->rankings().shownDifficulty, 0);
  hold(kActionRight, 30);
  EXPECT_EQ(client->rankings().shownDifficulty, 1) << "a held direction pages once";
  for (int i = 0; i < 5; ++i) hold(kActionRight, 1);
  EXPECT_EQ(client->rankings().shownDifficulty, 3);
}

TEST_F(RecordsScreenTest, HeldDirectionsScrollEveryFourthFrameWithinTheTable) {
  RankingTable& t = client->rankings().tables[1];
  t.entries.resize(25);
  hold(kActionDown, 9);  // moves on frames 1, 5 and 9
  EXPECT_EQ(t.firstShown, 3);
  hold(kActionDown, 200);
  EXPECT_EQ(t.firstShown, 15) << "stops with the last ten rows shown";
  hold(kActionUp, 200);
  EXPECT_EQ(t.firstShown, 0);

  RankingTable& small = client->rankings().tables[2];
  small.entries.resize(4);
  client->rankings().shownDifficulty = 2;
  hold(kActionDown, 20);
  EXPECT_EQ(small.firstShown, 0) << "a table of fewer than ten rows does not scroll";
}
