// Sound effects and music tracks by sound name: the two registries, the music switch with
// its ten-second cross-fade, and the effect instances that follow the camera while they play.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SoundRegistry {
  std::map<std::string, int> effects;
  std::map<std::string, int> tracks;
};

// One playing effect with its own duplicate of the loaded sound.
struct SoundInstance {
  int handle = -1;
  double x = 0.0, y = 0.0;
  uint8_t state = 0;  // 0 playing or about to; 1–3 counting down to removal after the end
  double volume = 1.0;
  double pitch = 1.0;
  bool positional = false;
  bool started = false;
};

struct MusicState {
  int currentTrack = -1;
  int previousTrack = -1;
  double musicFade = 0.0;
};

// Opens the output (muted under --headless or without a device); the loaders call it if needed.
void openSoundOutput();

// The two loaders; both report success once their scan has run. root is "./res".
bool loadMusic(const std::string& root = "./res");
bool loadSounds(const std::string& root = "./res");

void playMusic(const std::string& name, bool crossFade);
void stepMusicFade();
void stopMusic();

void playSound(const std::string& name, double volume, double pitch, double jitter);
// spare: a further number some callers pass; it has no effect.
void playSoundAt(const std::string& name, double volume, double pitch, double x, double y, double jitter,
                 double spare = 1.0);
// The per-frame pass over playing effects: a positional one is panned and faded by its distance
// from the centre of the screen whose top-left corner is the camera at (camX, camY).
void updateSounds(double camX, double camY);

// The pan and distance factor of an effect dx, dy pixels from the screen centre.
int panForOffset(double dx);
float distanceFactor(double dx, double dy);
