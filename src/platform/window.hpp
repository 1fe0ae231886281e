// The game window: an 800 × 600 logical picture scaled, aspect kept, into a resizable window.
#pragma once
#include <string>

namespace plat {

struct WindowConfig {
  int width = 800;
  int height = 600;
  std::string title;
  bool fullScreen = false;
  bool resizable = true;
};

// Creates the window and the renderer with its back buffer. 0 or −1.
int openWindow(const WindowConfig& config);
void closeWindow();
void setWindowTitle(const std::string& title);

// Shows the back buffer in the window, then the back buffer stays as drawn until cleared.
void present();
void clearBackBuffer();

// Pumps window and device events. Returns −1 once the window has been closed.
int processMessages();

// Whether the window has the focus (a scripted run always counts as active).
bool windowActive();

// Writes the back buffer as PNG. 0 or −1.
int saveBackBufferPng(const std::string& path);

}  // namespace plat
