// Rich presence: what the player is doing, kept up to date for friends' chat clients. Without a
// presence service on this machine the record is still kept and simply not sent.
#pragma once
#include <cstdint>
#include <string>

struct PresenceRecord {
  bool connected = false;
  std::string state;
  std::string details;
  int64_t startTimestamp = 0;
  std::string largeImageKey;
  int partySize = 0;
  int partyMax = 0;
  int64_t lastUpdateSeconds = 0;  // wall-clock time of the last update
  int updates = 0;
};

PresenceRecord& presence();

void connectPresence();
// Fills the record from the scene and sends it.
void updatePresence();
// Calls updatePresence when at least 20 whole seconds have passed since the last update.
void refreshPresence();
void closePresence();
