// The player's heads-up display, drawn over the light overlay.
#pragma once

class CPlayer;

inline void drawPlayerHud(const CPlayer&) {}
