// The current presentation, and freeing what one holds when it goes: the run's after the loop,
// before the window closes, or a test's own.
#include "client/base/assets/presentation.hpp"

#include "platform/draw.hpp"
#include "platform/sound.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace {

Presentation* current = nullptr;

// A closed window or sound output has forgotten its handles already: the platform answers an
// unknown handle with −1, so these frees are safe after it. A lookup of a name no file provided
// leaves 0 in a registry, which the platform never hands out.
void freeImage(int handle) {
  if (handle > 0) plat::deleteImage(handle);
}

void freeSound(int handle) {
  if (handle > 0) plat::deleteSound(handle);
}

bool windowOpen() {
  int w = 0, h = 0;
  plat::windowSize(&w, &h);
  return w > 0 && h > 0;
}

}  // namespace

Presentation::Presentation() : previous_(current) { current = this; }

Presentation::~Presentation() {
  for (const SoundInstance& s : soundInstances_) freeSound(s.handle);
  for (const auto& [name, handle] : sounds_.effects) freeSound(handle);
  for (const auto& [name, handle] : sounds_.tracks) freeSound(handle);
  // Sprites and cells share their sheet's texture: freeing the sheet forgets them, and a
  // second free of the same handle is refused.
  for (const auto& [name, handle] : images_.images) freeImage(handle);
  for (const auto& [name, handle] : images_.backgrounds) freeImage(handle);
  for (const auto& [name, handle] : images_.chipCells) freeImage(handle);
  for (const auto& [name, tiles] : images_.chipTiles) {
    for (int handle : tiles) freeImage(handle);
  }
  // A font keeps the textures of the labels drawn with it, which die with the renderer: once
  // the window is gone the fonts stay with the platform, which closes them at exit.
  if (windowOpen()) {
    for (const auto& [key, handle] : fonts_) {
      if (handle > 0) plat::deleteFont(handle);
    }
  }
  // One made later may still live (a test's own beside this): it keeps being current and hands
  // over to the one before this when it goes.
  if (current == this) {
    current = previous_;
  } else {
    for (Presentation* p = current; p; p = p->previous_) {
      if (p->previous_ == this) {
        p->previous_ = previous_;
        break;
      }
    }
  }
}

void Presentation::resetSounds() {
  for (const SoundInstance& s : soundInstances_) plat::deleteSound(s.handle);
  soundInstances_.clear();
  sounds_ = SoundRegistry{};
  music_ = MusicState{};
}

Presentation& currentPresentation() {
  if (!current) new Presentation();  // never destroyed: nothing runs after the process ends
  return *current;
}
