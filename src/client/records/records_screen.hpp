// The leaderboard screen.
#pragma once

void updateRecordsScreen();
void drawRecordsScreen();
