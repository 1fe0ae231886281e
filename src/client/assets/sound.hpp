// Sound effects and music tracks by name.
#pragma once
#include <string>

bool loadMusic();
bool loadSounds();
void playMusic(const std::string& name, bool crossFade);
void stopMusic();
void playSound(const std::string& name, double volume, double pitch, double jitter);
void updateSounds();
void stepMusicFade();
