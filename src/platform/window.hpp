// The game window: an 800 × 600 logical picture scaled, aspect kept, into a resizable window.
#pragma once
#include <string>

namespace plat {

struct WindowConfig {
  int width = 800;  // the logical picture
  int height = 600;
  std::string title;
  bool fullScreen = false;
  bool resizable = true;
  int windowWidth = 0;  // the window's first size when not full screen; 0: the picture's
  int windowHeight = 0;
  int minWidth = 0;  // the smallest size the player can drag it down to; 0: a quarter picture
  int minHeight = 0;
};

// Creates the window and the renderer with its back buffer. 0 or −1.
int openWindow(const WindowConfig& config);
void closeWindow();
void setWindowTitle(const std::string& title);

// Desktop full screen on or off (the picture keeps its shape either way). 0 or −1.
int setFullScreen(bool on);
bool fullScreen();
// Whether F11 or Alt+Enter was pressed since the last call (the game decides what it does).
bool takeFullScreenRequest();
// The window's size in screen pixels (0, 0 without a window).
void windowSize(int* width, int* height);

// Gives the picture a new size in pixels (the back buffer is made anew, cleared), so a window
// that lays itself out at its own size draws sharp instead of scaled. 0 or −1.
int setPictureSize(int width, int height);

// Shows the back buffer in the window, then the back buffer stays as drawn until cleared.
void present();
void clearBackBuffer();

// Pumps window and device events. Returns −1 once the window has been closed.
int processMessages();

// The renderer drawing the window ("software", "opengl" …); empty without a window.
const std::string& rendererName();
// The OpenGL renderer left for SDL's software one because the processor draws it ("llvmpipe");
// empty when none was.
const std::string& avoidedGlRenderer();

// Whether the window has the focus (a scripted run always counts as active).
bool windowActive();

// Writes the back buffer as PNG. 0 or −1.
int saveBackBufferPng(const std::string& path);

}  // namespace plat
