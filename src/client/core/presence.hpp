// Rich presence: what the player is doing, reported to a local chat client.
#pragma once

void connectPresence();
// Sends the presence again when at least 20 seconds have passed since the last update.
void refreshPresence();
void closePresence();
