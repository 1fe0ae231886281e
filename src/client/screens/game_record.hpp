// Recording the game that has just ended in the rankings.
#pragma once

class Game;
struct RankingState;
struct SceneState;

// No computer miner took part: only such a game goes into the rankings, so a ranking always
// says what people did.
bool peopleAlone(const Game& game);
// Records the game that has just ended, as the world map and the players leave it, with the
// frames the scene state counted.
void recordGame(const Game& game, const SceneState& scenes, RankingState& rankings);
