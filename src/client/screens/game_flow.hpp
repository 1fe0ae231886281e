// The game scenes: playing with its pause, the end screens with their jingles and the way to
// the leaderboard, and the labels drawn over a game.
#pragma once
#include "client/base/input/key_hints.hpp"
#include "client/screens/scene_machine.hpp"

// The pause state after this frame's pause rules. A pause taken with the Pause action lasts
// until the next press; one caused by losing the window focus ends when the focus returns.
int nextPauseState(int prevPauseState, int pauseState, bool windowActive, bool pausePressed);

// Alpha strength of the end screens' text: hidden for 60 frames, then fading in until 188.
int endScreenFade(int sceneFrame);

// Whether a finished local game goes into the rankings. A game in which no miner got below the
// surface row was not played: it has no depth to rank (the map still says −1) and no play time.
bool worthRecording(int deepestRow);

class ClientParts;
class Game;

// The sources of the miners steered on this machine that have joined: the hints name their keys.
SourceList joinedSources(const Game& game);
// Online: the miner steered here has joined the game on the server.
bool localMinerJoined(const Game& game);

void updatePlaying(ClientParts& client);
void drawPlaying(ClientParts& client);
// kind 1 for Defeat, 2 for WorldEnd; the scene the frame asks for comes back.
Transition stepEndScreen(ClientParts& client, int kind);
// The same frame with its transition applied at once.
void updateEndScreen(ClientParts& client, int kind);
void drawEndScreen(ClientParts& client, int kind);
void drawDepthLabels(ClientParts& client);
