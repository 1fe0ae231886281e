// The client's options for headless, scripted and measured runs. A plain start passes none.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ClientOptions {
  bool headless = false;
  int frames = -1;  // leave the loop after this many frames; −1 never
  bool fast = false;
  std::string inputFile;
  std::vector<std::pair<int, std::string>> shots;  // frame, PNG path
  std::optional<uint32_t> seed;
  bool stats = false;
};

// Reads the options; anything it does not know is reported in error and ignored.
ClientOptions parseClientOptions(int argc, char** argv, std::string* error);
