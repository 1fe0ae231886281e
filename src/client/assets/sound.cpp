// Sound effects and music (silent until the sound module lands).
#include "client/assets/sound.hpp"

bool loadMusic() { return true; }
bool loadSounds() { return true; }
void playMusic(const std::string&, bool) {}
void stopMusic() {}
void playSound(const std::string&, double, double, double) {}
void updateSounds() {}
void stepMusicFade() {}
