// The game scenes: playing with its pause, the end screens with their jingles and the way to
// the leaderboard, and the labels drawn over a game.
#pragma once

// The pause state after this frame's pause rules. A pause taken with the Pause action lasts
// until the next press; one caused by losing the window focus ends when the focus returns.
int nextPauseState(int prevPauseState, int pauseState, bool windowActive, bool pausePressed);

// Alpha strength of the end screens' text: hidden for 60 frames, then fading in until 188.
int endScreenFade(int sceneFrame);

void updatePlaying();
void drawPlaying();
// kind 1 for Defeat, 2 for WorldEnd.
void updateEndScreen(int kind);
void drawEndScreen(int kind);
void drawDepthLabels();
