// Freeing what an Assets holds when its ClientApp goes: the run's client after the loop, before
// the window closes, or a test's own.
#include "client/assets/assets.hpp"

#include "platform/draw.hpp"
#include "platform/sound.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace {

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

Assets::~Assets() {
  for (const SoundInstance& s : soundInstances) freeSound(s.handle);
  for (const auto& [name, handle] : sounds.effects) freeSound(handle);
  for (const auto& [name, handle] : sounds.tracks) freeSound(handle);
  // Sprites and cells share their sheet's texture: freeing the sheet forgets them, and a
  // second free of the same handle is refused.
  for (const auto& [name, handle] : images.images) freeImage(handle);
  for (const auto& [name, handle] : images.backgrounds) freeImage(handle);
  for (const auto& [name, handle] : images.chipCells) freeImage(handle);
  for (const auto& [name, tiles] : images.chipTiles) {
    for (int handle : tiles) freeImage(handle);
  }
  // A font keeps the textures of the labels drawn with it, which die with the renderer: once
  // the window is gone the fonts stay with the platform, which closes them at exit.
  if (windowOpen()) {
    for (const auto& [key, handle] : fonts) {
      if (handle > 0) plat::deleteFont(handle);
    }
  }
}
