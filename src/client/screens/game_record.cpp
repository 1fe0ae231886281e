// Recording the game that has just ended: what the map, the players and the scene say of it.
#include "client/screens/game_record.hpp"

#include <algorithm>

#include "client/base/records/rankings.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/screens/scene.hpp"

bool peopleAlone(const Game& game) { return !computerJoined(game); }

void recordGame(const Game& game, const SceneState& scenes, RankingState& rankings) {
  const CMapDraw& map = game.map;
  FinishedGame finished;
  finished.difficulty = map.difficulty;
  finished.players = joinedCount(game);
  finished.depth = map.deepestRow;
  for (const CPlayer* p : game.players) {
    if (!p) continue;
    finished.pickaxe = std::max(finished.pickaxe, p->pickTier);
    finished.armour = std::max(finished.armour, p->armourTier);
  }
  finished.time = scenes.gameFrames;
  rankings.recordFinishedGame(finished);
}
