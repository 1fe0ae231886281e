// The leaderboard screen: one difficulty's ranking as ten rows, paged by difficulty with
// left and right and scrolled with up and down.
#pragma once
#include <string>

struct RankingEntry;

// "1st", "2nd", "3rd", "4th" … "11th", "12th", "13th" … "21st" … "111th".
std::string ordinalText(int n);
// "524 m" for a game that ended above the bottom, else the play time as "2分0秒" ("2 min 0 s").
std::string recordDepthOrTimeText(const RankingEntry& entry, int endRow);

class ClientParts;

// One frame of the client's leaderboard, and its picture.
void updateRecordsScreen(ClientParts& client);
void drawRecordsScreen(ClientParts& client);
