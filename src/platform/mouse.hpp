// The mouse pointer over the game's picture: where it is in the 800 × 600 picture however the
// window scales it, the left button, and wheel steps; scripted in headless and test runs.
#pragma once

namespace plat {

struct MouseState {
  int x = -1, y = -1;  // in picture pixels; −1 when the pointer is off the picture
  bool left = false;   // the left button is held
  int wheel = 0;       // wheel steps since the last read, positive away from the player
  int presses = 0;     // left-button presses since the last read, even ones already let go
};

// 0, or −1 when there is no mouse to read.
int readMouse(MouseState* out);

// Scripted mouse (RunOptions::scripted): the state readMouse reports instead of the real one.
void scriptMouseMove(int x, int y);
void scriptMouseButton(bool down);
void scriptMouseWheel(int steps);

}  // namespace plat
