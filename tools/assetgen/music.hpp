// Music tracks from note scores: instruments, patterns of notes, parts that play patterns
// in order, rendered as one seamless loop.
#pragma once
#include <string>
#include <vector>

#include "text_source.hpp"

struct Track {
  std::string name;
  std::vector<float> left, right;
  float quality = 0.4f;
};

// One score file holds one [track] with its instruments, patterns and parts.
Track buildTrack(const SourceFile& score);
