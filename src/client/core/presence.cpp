#include "client/core/presence.hpp"

#include "client/core/scene.hpp"
#include "client/core/title_scene.hpp"
#include "client/objects/player.hpp"
#include "client/online/online.hpp"
#include "client/world/map_draw.hpp"
#include "common/clock.hpp"
#include "common/number_text.hpp"

namespace {
PresenceRecord record;
}

PresenceRecord& presence() { return record; }

void connectPresence() {
  record = PresenceRecord{};
  // No presence service is bundled for this platform: the record is kept for when one is.
  record.connected = false;
  updatePresence();
}

void updatePresence() {
  const SceneState& s = scenes();
  if (s.scene >= Lobby && s.scene <= Leaderboard) {
    bool online = s.online && sessionJoined();
    record.details = std::string(online ? "Online Game - " : "Local Game - ") + difficultyName(worldMap().difficulty);
    record.partyMax = online ? 8 : 4;
    record.partySize = joinedCount();
    switch (s.scene) {
      case Lobby: record.state = "Lobby"; break;
      case Defeat: record.state = "Defeated"; break;
      case WorldEnd: record.state = "End of World"; break;
      case Leaderboard: record.state = "Leaderboard"; break;
      default: record.state = "Digging (" + formatInt(worldMap().deepestRow + 1, 1) + " m)"; break;
    }
  } else {
    record.details = "Main Menu";
  }
  record.largeImageKey = "mainicon";
  record.startTimestamp = s.presenceStart;
  if (record.connected) record.updates += 1;
  record.lastUpdateSeconds = processClock().unixSeconds();
}

void refreshPresence() {
  if (processClock().unixSeconds() - record.lastUpdateSeconds >= 20) updatePresence();
}

void closePresence() {
  record.connected = false;
}
