// Rich presence: what the player is doing, kept up to date for friends' chat clients through
// the desktop chat client's local presence link. Without a service to talk to (none running, or
// no application id set) the record is still kept and simply not sent.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/presence_ipc.hpp"

struct PresenceRecord {
  bool connected = false;
  std::string state;
  std::string details;
  int64_t startTimestamp = 0;
  std::string largeImageKey;
  std::string largeImageText;
  int partySize = 0;
  int partyMax = 0;
  int64_t lastUpdateSeconds = 0;  // wall-clock time of the last update
  int updates = 0;                // activities handed to the link
  int dropped = 0;                // activities a busy link could not take
};

class ClientApp;
class COptionsFile;

// The application id presence is sent under: DOLVEK_DISCORD_APP_ID when set, else the
// presence_app_id option, else the game's own; empty or "0" turns sending off.
std::string presenceAppId(const COptionsFile& options);

// The chat service takes this many activity updates in kPresenceWindowMs, and drops the rest.
inline constexpr int kPresenceUpdatesPerWindow = 5;
inline constexpr int kPresenceWindowMs = 20000;

// Everything the shown activity depends on, cheap to take every frame and compare.
struct PresenceShown {
  int scene = -1;
  bool onlineGame = false;
  bool watching = false;  // online, the local miner has not joined in yet
  int difficulty = 0;
  int depth = 0;
  int partySize = 0;
  int64_t start = 0;
  bool operator==(const PresenceShown&) const = default;
};

// The presence of the run: the record, the link to the chat client and the updates it took.
struct PresenceState {
  PresenceRecord record;
  plat::PresenceLink link;
  std::string appId;
  std::optional<std::string> waitingActivity;  // the latest activity, until the handshake is answered
  std::string lastLoggedError;
  // A peer sending a different error every frame would fill the diagnostics: one line every
  // kPresenceLogMillis at most, each cut to kPresenceLogChars.
  int32_t lastLoggedAt = 0;
  bool loggedAny = false;
  int unloggedErrors = 0;
  int nonceCounter = 0;
  PresenceShown lastShown;
  std::array<int32_t, kPresenceUpdatesPerWindow> recentUpdates{};  // millis of the last updates, a ring
  int recentCount = 0;
  int recentNext = 0;
};

// A client's presence, over its scene, game and options.
void connectPresence(ClientApp& client);
// Fills the record from the scene and sends it.
void updatePresence(ClientApp& client);
// Every frame: keeps the link alive (answers, errors, the first activity after the handshake),
// and calls updatePresence as soon as what it would show has changed, as often as the service
// takes updates, and otherwise when at least 20 whole seconds have passed since the last one.
void refreshPresence(ClientApp& client);
void closePresence(PresenceState& presence);

// The SET_ACTIVITY command for a record, as the link sends it.
std::string presenceActivityJson(const PresenceRecord& record, int pid, const std::string& nonce);
