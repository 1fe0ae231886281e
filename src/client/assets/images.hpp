// The image registries: chip tiles, GUI images and backgrounds by name, and the sprite sets.
#pragma once

void loadImages();
void makeSpriteSets();
