// The game scenes: playing, pausing, the camera, depth music and the end screens.
#pragma once

void updatePlaying();
void drawPlaying();
void updateEndScreen(int kind);
void drawEndScreen(int kind);
