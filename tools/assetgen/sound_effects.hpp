// Sound effects from recipes: each [effect] lists its layers, an optional echo and the peak
// level it is scaled to.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "text_source.hpp"

std::map<std::string, std::vector<float>> buildSoundEffects(const SourceFile& src);
