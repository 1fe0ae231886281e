// The player's window and sound preferences: read from the options file at start-up, applied
// to the window and the mixer, and written back to the file whenever they change.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class COptionsFile;

constexpr int kVolumeMax = 100;
// The smallest window the player can drag the game down to.
constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;

struct Preferences {
  bool fullScreen = false;
  int windowWidth = 800;
  int windowHeight = 600;
  int musicVolume = kVolumeMax;   // 0–100, on top of the game's own track volumes
  int effectVolume = kVolumeMax;  // 0–100, on top of the game's own effect volumes

  // Each changes the live value, applies it at once and writes it to the options file.
  void setMusicVolume(COptionsFile& file, int volume);
  void setEffectVolume(COptionsFile& file, int volume);
  // Switches desktop full screen; exhibition mode stays full screen. Returns the new state.
  bool toggleFullScreen(COptionsFile& file, bool exhibitionMode);

  // Hands the volumes to the mixer (after the sound output is open).
  void applySoundLevels() const;
  // Once per frame: F11 and Alt+Enter, whatever has the keyboard.
  void handleWindowKeys(COptionsFile& file, bool exhibitionMode);
  // At exit: keeps the window's size for the next start when it was changed by the player.
  void rememberWindowSize(COptionsFile& file, bool exhibitionMode);
};

// Reads the four keys; a bad value keeps its default with a line in the diagnostic log.
Preferences readPreferences(const COptionsFile& file);
// "1024x768" → (1024, 768); nothing for anything malformed or outside 640×480 … 16384².
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text);
// The amplitude a volume 0–100 plays at: a square law, so the lower half of the scale is as
// useful to the ear as the upper.
double volumeLevel(int volume);
