// The title that plays itself: after a while without input, computer miners play a fresh world
// behind the game's name; any input brings the title back at once. Nothing of such a game is
// recorded.
#pragma once
#include "client/screens/scene_machine.hpp"

class ClientParts;
struct InputState;
struct MenuMouseState;

// Frames without input on the title before the game plays itself (20 s).
inline constexpr int kAttractIdleFrames = 1200;
// Computer miners in such a game.
inline constexpr int kAttractMiners = 2;

// Any key, pad button or click went down this frame, or the pointer moved.
bool anyInputThisFrame(const InputState& input, const MenuMouseState& menuMouse);
// Counts idle frames on the title and starts the show when they run out.
void stepTitleIdle(ClientParts& client);
// A frame of the show's game or end screen: back to the title on any input, and a new game
// once an ended one has been seen.
Transition stepAttract(ClientParts& client, bool ended);
void drawAttract(ClientParts& client);
