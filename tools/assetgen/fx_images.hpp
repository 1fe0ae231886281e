// Pictures of the short effects: crack stages, the ore glint, the dust speck and the
// animation sheets drawn for additive blending on black.
#pragma once
#include <map>
#include <string>

#include "canvas.hpp"
#include "text_source.hpp"

std::map<std::string, Canvas> buildEffectImages(const SourceFile& src);
