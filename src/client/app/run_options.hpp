// The client's options for headless, scripted and measured runs, plus --help and --version.
// A plain start passes none.
#pragma once
#include <cstdint>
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
  // A local game of this many computer miners (1–4) at once, left when it ends; 0 none.
  int computerMiners = 0;
  int difficulty = -1;  // 0–3 for that game; −1 the player's own
  bool help = false;
  bool version = false;
};

// Reads the options; anything it does not know, or a value it cannot use, is described in
// error (the program then prints the usage and exits with 2).
ClientOptions parseClientOptions(int argc, char** argv, std::string* error);

// What --help prints.
std::string clientUsage();
