// What the client has loaded to draw and play with: the image registry, the sounds (registries,
// music switch, playing effects) and the fonts. ClientApp holds one; the loaders and lookups of
// images.hpp, sound.hpp and text.hpp reach it through the current ClientApp.
#pragma once
#include <vector>

#include "client/assets/images.hpp"
#include "client/assets/sound.hpp"
#include "client/assets/text.hpp"

class Assets {
 public:
  Assets() = default;
  // Frees every image, sound and font held here that the platform still has.
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  ImageRegistry images;
  SoundRegistry sounds;
  MusicState music;
  std::vector<SoundInstance> soundInstances;
  FontTable fonts;
};
