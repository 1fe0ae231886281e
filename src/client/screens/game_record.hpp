// Recording the game that has just ended in the rankings.
#pragma once

class Game;
struct RankingState;
struct SceneState;

// Records the game that has just ended, as the world map and the players leave it, with the
// frames the scene state counted.
void recordGame(const Game& game, const SceneState& scenes, RankingState& rankings);
