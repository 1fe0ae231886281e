/*
 * Keeps a chat service's rich presence in step with the game over a local socket. shownNow reduces
 * the scenes and map to a PresenceShown snapshot. refreshPresence compares that snapshot with the
 * last one and calls updatePresence within a rate limit, or every 20 seconds; updatePresence fills
 * the PresenceRecord and turns it into a SET_ACTIVITY message. Only the newest message waits to be
 * sent. connectPresence resets the state and reads the app id; closePresence drops the link.
 */
#include "client/app/presence.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "client/app/client_app.hpp"
#include "client/base/options/options_file.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/online_link.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/online/online_client.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/title_scene.hpp"
#include "common/clock.hpp"
#include "common/frame_pacer.hpp"
#include "common/number_text.hpp"
#include "platform/presence_ipc.hpp"
#include "platform/system.hpp"

namespace {

// The id the game is registered under with the chat service; players and packagers may
// replace it through the option or the environment.
constexpr char kDefaultAppId[] = "1316548931201210121";

// Relies on Lobby to Leaderboard lying together in the Scene enum.
bool inGameScene(int scene) { return scene >= Lobby && scene <= Leaderboard; }

// A local slot whose player has not joined counts as watching; with no slot (-1) or no players yet
// it is false.
bool localMinerWatching(const Game& game) {
  const int slot = game.localSlot;
  return slot >= 0 && game.playersCreated() && !game.player(slot).joined;
}

PresenceShown shownNow(ClientApp& client) {
  const SceneState& s = client.scenes();
  const CMapDraw& map = client.game().map;
  PresenceShown v;
  v.scene = s.scene;
  v.start = s.presenceStart;
  // The game the title plays by itself is no game of the player's: presence stays on the title.
  if (client.title().attract) {
    v.scene = MainMenu;
    v.start = 0;
    return v;
  }
  if (!inGameScene(s.scene)) return v;  // menus show no game
  v.onlineGame = s.online && client.online().joined();
  v.watching = v.onlineGame && s.scene == Playing && localMinerWatching(client.game());
  v.difficulty = map.difficulty;
  // Depth counts only while Playing; the lobby and end screens report 0.
  v.depth = s.scene == Playing ? map.deepestRow : 0;
  v.partySize = joinedCount(client.game());
  return v;
}

// Subtracts as unsigned so a wrapped 32-bit millisecond clock still gives the span: then
// 2147483000 and a wrapped now of -2147483000 give 1296 ms.
int32_t millisSince(int32_t then) {
  return static_cast<int32_t>(static_cast<uint32_t>(processClock().millis()) - static_cast<uint32_t>(then));
}

// recentUpdates is a ring of the latest update times. Once the ring is full, the slot at
// recentNext holds the oldest, and a new update is allowed only when that one is at least
// kPresenceWindowMs old.
bool serviceTakesAnUpdate(const PresenceState& state) {
  if (state.recentCount < kPresenceUpdatesPerWindow) return true;
  return millisSince(state.recentUpdates[static_cast<size_t>(state.recentNext)]) >= kPresenceWindowMs;  // the oldest
}

// Overwrites the oldest slot and moves recentNext on; recentCount stops growing at the ring size.
void countUpdate(PresenceState& state) {
  state.recentUpdates[static_cast<size_t>(state.recentNext)] = processClock().millis();
  state.recentNext = (state.recentNext + 1) % kPresenceUpdatesPerWindow;
  state.recentCount = std::min(state.recentCount + 1, kPresenceUpdatesPerWindow);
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

// An empty id or "0" turns sending off, which the option or the environment variable can set.
bool sendingEnabled(const PresenceState& state) {
  const std::string& appId = state.appId;
  return !appId.empty() && appId != "0";
}

constexpr int32_t kPresenceLogMillis = 10000;
constexpr size_t kPresenceLogChars = 200;

// Repeats of the last logged error are dropped outright. Other errors within 10 seconds of the
// last line are only counted. Errors A at 0 s, B at 3 s and C at 12 s log A, then "C (and 1 more
// errors)".
void logOnce(PresenceState& state, const std::string& error) {
  if (error.empty() || error == state.lastLoggedError) return;
  const int32_t now = processClock().millis();
  if (state.loggedAny && clockDiff(now, state.lastLoggedAt) < kPresenceLogMillis) {
    ++state.unloggedErrors;
    return;
  }
  state.lastLoggedError = error;
  state.lastLoggedAt = now;
  state.loggedAny = true;
  std::string line = "presence: " + error.substr(0, kPresenceLogChars);
  if (error.size() > kPresenceLogChars) line += "...";
  if (state.unloggedErrors > 0) line += " (and " + std::to_string(state.unloggedErrors) + " more errors)";
  state.unloggedErrors = 0;
  // Control characters become spaces, so one error stays on one log line.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  plat::diagLog(line);
}

void tryConnect(PresenceState& state) {
  if (!sendingEnabled(state) || state.link.isOpen()) return;
  std::string handshake = "{\"v\":1,\"client_id\":";
  appendJsonString(handshake, state.appId);
  handshake += '}';
  state.link.open(plat::presenceSocketPaths([](const char* name) { return std::getenv(name); }), handshake);
}

void sendWaitingActivity(PresenceState& state) {
  // Each message gets one attempt and is discarded either way, so a later update never queues
  // behind an older one.
  if (!state.waitingActivity || !state.link.ready()) return;
  if (!state.link.send(plat::kOpFrame, *state.waitingActivity)) state.record.dropped += 1;  // a busy socket drops it
  state.waitingActivity.reset();
}

}  // namespace

std::string presenceAppId(const COptionsFile& options) {
  // The environment variable wins over the presence_app_id option, which wins over the built-in
  // id.
  if (const char* env = std::getenv("DOLVEK_DISCORD_APP_ID")) return env;
  if (auto fromOptions = options.get("presence_app_id")) return *fromOptions;
  return kDefaultAppId;
}

// Empty text fields, a start time of 0, assets with no field set and an empty party are all left
// out. A record holding only details "Main Menu" and image key "mainicon" gives an activity of
// {"details":"Main Menu","assets":{"large_image":"mainicon"}}.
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

void connectPresence(ClientApp& client) {
  PresenceState& state = client.presence();
  // The link, record, snapshot, rate window, waiting message and log memory are reset, so a second
  // call starts over.
  state.link.close();
  state.record = PresenceRecord{};
  state.lastShown = PresenceShown{};
  state.recentCount = state.recentNext = 0;
  state.waitingActivity.reset();
  state.lastLoggedError.clear();
  state.appId = presenceAppId(client.options());
  tryConnect(state);
  state.record.connected = state.link.isOpen();
  updatePresence(client);
}

void updatePresence(ClientApp& client) {
  PresenceState& state = client.presence();
  const SceneState& s = client.scenes();
  const CMapDraw& map = client.game().map;
  const PresenceShown shown = shownNow(client);
  if (inGameScene(s.scene)) {
    state.record.details =
        std::string(shown.onlineGame ? "Online Game - " : "Local Game - ") + difficultyName(map.difficulty);
    state.record.partyMax = shown.onlineGame ? 8 : 4;
    state.record.partySize = shown.partySize;
    switch (s.scene) {
      case Lobby: state.record.state = "Lobby"; break;
      case Defeat: state.record.state = "Defeated"; break;
      case WorldEnd: state.record.state = "End of World"; break;
      case Leaderboard: state.record.state = "Leaderboard"; break;
      default:
        // Online, a miner that has not joined in yet is still choosing to, as in a local lobby.
        state.record.state = shown.watching ? "Lobby" : "Digging (" + formatInt(map.deepestRow + 1, 1) + " m)";
        break;
    }
  } else {
    // Out of the game nothing of it is shown any more: no state, no party.
    state.record.details = "Main Menu";
    state.record.state.clear();
    state.record.partySize = state.record.partyMax = 0;
  }
  state.lastShown = shown;
  // This counts even when no link is open, so the rate window follows attempts, not sends.
  countUpdate(state);
  state.record.largeImageKey = "mainicon";
  state.record.largeImageText.clear();
  state.record.startTimestamp = s.presenceStart;
  state.record.lastUpdateSeconds = processClock().unixSeconds();

  // A chat client that was absent, started later or quit is tried again at every update.
  tryConnect(state);
  state.record.connected = state.link.isOpen();
  if (!state.record.connected) return;
  state.record.updates += 1;
  // The nonce joins the process id and a counter that only grows, so each request is distinct.
  state.waitingActivity = presenceActivityJson(
      state.record, plat::processId(), std::to_string(plat::processId()) + "-" + std::to_string(++state.nonceCounter));
  logOnce(state, state.link.poll());
  sendWaitingActivity(state);
}

void refreshPresence(ClientApp& client) {
  PresenceState& state = client.presence();
  if (state.link.isOpen()) {
    logOnce(state, state.link.poll());
    sendWaitingActivity(state);
    state.record.connected = state.link.isOpen();
  }
  // Restart lasts a frame between two games and shows nothing of its own.
  const bool changed = client.scenes().scene != Restart && !(shownNow(client) == state.lastShown);
  // A change held back by the rate limit still differs from lastShown, so a later call sends it
  // once the window allows. Apart from that, an update goes out every 20 seconds, which also
  // retries the connection.
  if (changed && serviceTakesAnUpdate(state)) {
    updatePresence(client);
  } else if (processClock().unixSeconds() - state.record.lastUpdateSeconds >= 20) {
    updatePresence(client);
  }
}

void closePresence(PresenceState& state) {
  state.link.close();
  state.waitingActivity.reset();
  state.record.connected = false;
}
