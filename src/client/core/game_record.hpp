// Recording the game that has just ended in the rankings.
#pragma once

struct RankingState;

// Records the game that has just ended, as the world map and the players leave it.
void recordGame(RankingState& rankings);
