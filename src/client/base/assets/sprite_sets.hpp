// The named sprites cut from the GUI sheets "gauge01" (HUD gauge pieces) and "hito01" (the
// miner's frames), filed in the image registry beside the stand-alone images.
#pragma once
#include <string>

// Files the rectangle (x, y, w, h) of images[sheet] as images[sprite]; −1 when it cannot be
// cut (missing sheet, rectangle outside it), which draws nothing.
void deriveSprite(const std::string& sheet, const std::string& sprite, int x, int y, int w, int h);
// Cuts the fifteen sprites; run once, after the GUI images are loaded.
void makeSpriteSets();
