// State of the client that lives for the whole run (the scene state has its own module), held
// by the ClientApp and handed to what reads it.
#pragma once
#include <string>

struct AppState {
  bool exhibitionMode = false;
  int screenWidth = 800;
  int screenHeight = 600;
  bool windowed = true;
  int loopFrame = 0;
  bool quitRequested = false;
  bool overlayVisible = false;
  bool textInputActive = false;
  double shownFps = 0.0;  // frames per second as the status overlay shows it
  // Where res/ is read from: ./res, or the installed resources when started elsewhere.
  std::string resRoot = "./res";
};

// Exhibition (kiosk) mode is on exactly when HALVIC holds the single character "1".
bool exhibitionModeFromEnv(const char* value);
