#include "client/core/presence.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "client/core/scene.hpp"
#include "client/core/title_scene.hpp"
#include "client/objects/object_list.hpp"
#include "client/objects/online_link.hpp"
#include "client/objects/player.hpp"
#include "client/online/online.hpp"
#include "client/options/options_file.hpp"
#include "client/world/map_draw.hpp"
#include "common/clock.hpp"
#include "common/number_text.hpp"
#include "platform/presence_ipc.hpp"
#include "platform/system.hpp"

namespace {

// The id the game is registered under with the chat service; players and packagers may
// replace it through the option or the environment.
constexpr const char* kDefaultAppId = "1316548931201210121";

PresenceRecord record;
plat::PresenceLink presenceLink;
std::string appId;
std::optional<std::string> waitingActivity;  // the latest activity, until the handshake is answered
std::string lastLoggedError;
int nonceCounter = 0;

// Everything the shown activity depends on, cheap to take every frame and compare.
struct Shown {
  int scene = -1;
  bool onlineGame = false;
  bool watching = false;  // online, the local miner has not joined in yet
  int difficulty = 0;
  int depth = 0;
  int partySize = 0;
  int64_t start = 0;
  bool operator==(const Shown&) const = default;
};
Shown lastShown;
std::array<int32_t, kPresenceUpdatesPerWindow> recentUpdates{};  // millis of the last updates, a ring
int recentCount = 0;
int recentNext = 0;

bool inGameScene(int scene) { return scene >= Lobby && scene <= Leaderboard; }

bool localMinerWatching() {
  const int slot = onlineLocalSlot();
  return slot >= 0 && playersCreated() && !player(slot).joined;
}

Shown shownNow() {
  const SceneState& s = scenes();
  Shown v;
  v.scene = s.scene;
  v.start = s.presenceStart;
  if (!inGameScene(s.scene)) return v;  // menus show no game
  v.onlineGame = s.online && sessionJoined();
  v.watching = v.onlineGame && s.scene == Playing && localMinerWatching();
  v.difficulty = worldMap().difficulty;
  v.depth = s.scene == Playing ? worldMap().deepestRow : 0;
  v.partySize = joinedCount();
  return v;
}

int32_t millisSince(int32_t then) {
  return static_cast<int32_t>(static_cast<uint32_t>(processClock().millis()) - static_cast<uint32_t>(then));
}

bool serviceTakesAnUpdate() {
  if (recentCount < kPresenceUpdatesPerWindow) return true;
  return millisSince(recentUpdates[static_cast<size_t>(recentNext)]) >= kPresenceWindowMs;  // the oldest
}

void countUpdate() {
  recentUpdates[static_cast<size_t>(recentNext)] = processClock().millis();
  recentNext = (recentNext + 1) % kPresenceUpdatesPerWindow;
  recentCount = std::min(recentCount + 1, kPresenceUpdatesPerWindow);
}

void appendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void appendField(std::string& out, const char* key, const std::string& text) {
  if (text.empty()) return;  // the service refuses empty strings
  if (out.back() != '{') out += ',';
  out += '"';
  out += key;
  out += "\":";
  appendJsonString(out, text);
}

bool sendingEnabled() { return !appId.empty() && appId != "0"; }

void logOnce(const std::string& error) {
  if (error.empty() || error == lastLoggedError) return;
  lastLoggedError = error;
  plat::diagLog("presence: " + error);
}

void tryConnect() {
  if (!sendingEnabled() || presenceLink.isOpen()) return;
  std::string handshake = "{\"v\":1,\"client_id\":";
  appendJsonString(handshake, appId);
  handshake += '}';
  presenceLink.open(plat::presenceSocketPaths([](const char* name) { return std::getenv(name); }), handshake);
}

void sendWaitingActivity() {
  if (!waitingActivity || !presenceLink.ready()) return;
  if (!presenceLink.send(plat::kOpFrame, *waitingActivity)) record.dropped += 1;  // a busy socket drops it
  waitingActivity.reset();
}

}  // namespace

PresenceRecord& presence() { return record; }

std::string presenceAppId() {
  if (const char* env = std::getenv("DOLVEK_DISCORD_APP_ID")) return env;
  if (auto fromOptions = options().get("presence_app_id")) return *fromOptions;
  return kDefaultAppId;
}

std::string presenceActivityJson(const PresenceRecord& r, int pid, const std::string& nonce) {
  std::string activity = "{";
  appendField(activity, "details", r.details);
  appendField(activity, "state", r.state);
  if (r.startTimestamp != 0) {
    if (activity.back() != '{') activity += ',';
    activity += "\"timestamps\":{\"start\":" + std::to_string(r.startTimestamp) + "}";
  }
  std::string assets = "{";
  appendField(assets, "large_image", r.largeImageKey);
  appendField(assets, "large_text", r.largeImageText);
  if (assets.size() > 1) {
    if (activity.back() != '{') activity += ',';
    activity += "\"assets\":" + assets + "}";
  }
  // The service refuses a party of size 0, so an empty party is left out like a missing one.
  if (r.partyMax > 0 && r.partySize > 0) {
    if (activity.back() != '{') activity += ',';
    activity += "\"party\":{\"size\":[" + std::to_string(r.partySize) + "," + std::to_string(r.partyMax) + "]}";
  }
  activity += '}';

  std::string json = "{\"cmd\":\"SET_ACTIVITY\",\"nonce\":";
  appendJsonString(json, nonce);
  json += ",\"args\":{\"pid\":" + std::to_string(pid) + ",\"activity\":" + activity + "}}";
  return json;
}

void connectPresence() {
  presenceLink.close();
  record = PresenceRecord{};
  lastShown = Shown{};
  recentCount = recentNext = 0;
  waitingActivity.reset();
  lastLoggedError.clear();
  appId = presenceAppId();
  tryConnect();
  record.connected = presenceLink.isOpen();
  updatePresence();
}

void updatePresence() {
  const SceneState& s = scenes();
  const Shown shown = shownNow();
  if (inGameScene(s.scene)) {
    record.details =
        std::string(shown.onlineGame ? "Online Game - " : "Local Game - ") + difficultyName(worldMap().difficulty);
    record.partyMax = shown.onlineGame ? 8 : 4;
    record.partySize = shown.partySize;
    switch (s.scene) {
      case Lobby: record.state = "Lobby"; break;
      case Defeat: record.state = "Defeated"; break;
      case WorldEnd: record.state = "End of World"; break;
      case Leaderboard: record.state = "Leaderboard"; break;
      default:
        // Online, a miner that has not joined in yet is still choosing to, as in a local lobby.
        record.state = shown.watching ? "Lobby" : "Digging (" + formatInt(worldMap().deepestRow + 1, 1) + " m)";
        break;
    }
  } else {
    // Out of the game nothing of it is shown any more: no state, no party.
    record.details = "Main Menu";
    record.state.clear();
    record.partySize = record.partyMax = 0;
  }
  lastShown = shown;
  countUpdate();
  record.largeImageKey = "mainicon";
  record.largeImageText.clear();
  record.startTimestamp = s.presenceStart;
  record.lastUpdateSeconds = processClock().unixSeconds();

  // A chat client that was absent, started later or quit is tried again at every update.
  tryConnect();
  record.connected = presenceLink.isOpen();
  if (!record.connected) return;
  record.updates += 1;
  waitingActivity = presenceActivityJson(record, plat::processId(),
                                         std::to_string(plat::processId()) + "-" + std::to_string(++nonceCounter));
  logOnce(presenceLink.poll());
  sendWaitingActivity();
}

void refreshPresence() {
  if (presenceLink.isOpen()) {
    logOnce(presenceLink.poll());
    sendWaitingActivity();
    record.connected = presenceLink.isOpen();
  }
  // Restart lasts a frame between two games and shows nothing of its own.
  const bool changed = scenes().scene != Restart && !(shownNow() == lastShown);
  if (changed && serviceTakesAnUpdate()) {
    updatePresence();
  } else if (processClock().unixSeconds() - record.lastUpdateSeconds >= 20) {
    updatePresence();
  }
}

void closePresence() {
  presenceLink.close();
  waitingActivity.reset();
  record.connected = false;
}
