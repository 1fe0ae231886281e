// The program's icon in the hicolor theme's sizes, drawn from the game's own pixel art.
#pragma once
#include <string>

// assetgen --icons ASSETS_DIR OUT_DIR: writes OUT_DIR/hicolor/NxN/apps/<id>.png. 0 or 1.
int iconsMain(const std::string& assets, const std::string& outDir);
