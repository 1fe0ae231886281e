// A still of the game world made from the generated pictures, for judging the art together.
#pragma once
#include <map>
#include <string>

#include "canvas.hpp"

Canvas renderPreview(const std::map<std::string, Canvas>& images);
