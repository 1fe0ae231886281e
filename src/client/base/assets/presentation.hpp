// What the one window and sound device of the process have loaded to draw and play with: the
// image registry, the sounds (registries, music switch, playing effects), the fonts, and the
// language with its text tables. The drawing, sound and text functions (image(), drawText(),
// playSound(), tr() …) reach the current one. ClientApp holds one; a test builds its own.
#pragma once
#include <vector>

#include "client/base/assets/images.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/lang/texts.hpp"

class Presentation {
 public:
  // Becomes the current presentation for as long as it lives.
  Presentation();
  // Frees every image, sound and font held here that the platform still has, and brings back
  // the presentation that was current before.
  ~Presentation();
  Presentation(const Presentation&) = delete;
  Presentation& operator=(const Presentation&) = delete;

  ImageRegistry& imageRegistry() { return images_; }
  SoundRegistry& soundRegistry() { return sounds_; }
  MusicState& musicState() { return music_; }
  std::vector<SoundInstance>& effectInstances() { return soundInstances_; }
  FontTable& fontTable() { return fonts_; }
  Texts& texts() { return texts_; }

  // Forget the entries (the images and fonts themselves stay with the platform).
  void resetImageRegistry() { images_ = ImageRegistry{}; }
  void resetFontTable() { fonts_ = FontTable{}; }
  // Forgets the registries, the music state and the playing effects (whose duplicates go).
  void resetSounds();

 private:
  Presentation* previous_;
  ImageRegistry images_;
  SoundRegistry sounds_;
  MusicState music_;
  std::vector<SoundInstance> soundInstances_;
  FontTable fonts_;
  Texts texts_;
};

// The newest presentation alive; with none, one is made on first use and lives to the end.
Presentation& currentPresentation();
