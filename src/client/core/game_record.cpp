// Recording the game that has just ended: what the map, the players and the scene say of it.
#include "client/core/game_record.hpp"

#include <algorithm>

#include "client/core/client_app.hpp"
#include "client/core/game.hpp"
#include "client/core/scene.hpp"
#include "client/objects/player.hpp"
#include "client/records/rankings.hpp"
#include "client/world/map_draw.hpp"

void recordGame(RankingState& rankings) {
  ClientApp& client = clientApp();
  const CMapDraw& map = client.game().map;
  FinishedGame game;
  game.difficulty = map.difficulty;
  game.players = joinedCount();
  game.depth = map.deepestRow;
  for (const CPlayer* p : client.game().players) {
    if (!p) continue;
    game.pickaxe = std::max(game.pickaxe, p->pickTier);
    game.armour = std::max(game.armour, p->armourTier);
  }
  game.time = client.scenes().gameFrames;
  rankings.recordFinishedGame(game);
}
