// The two parallax backgrounds: the horizon strip of hills and grass, and the cave wall.
#pragma once
#include <map>
#include <string>

#include "canvas.hpp"
#include "text_source.hpp"

std::map<std::string, Canvas> buildBackgrounds(const SourceFile& src);
