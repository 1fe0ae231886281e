// The key and controller configuration screen.
#pragma once

// Runs one frame of the screen; true once the screen has closed.
bool updateConfigScreen();
void drawConfigScreen();
