// The Dolvek_Server program: start-up in order, the 60 Hz loop, and the orderly shutdown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ServerRunOptions {
  bool headless = false;
  int frames = -1;  // leave the loop after this many frames (−1: run until closed)
  bool seeded = false;
  uint32_t seed = 0;
  bool fast = false;               // no pacing waits
  bool stats = false;              // print frame-time figures at exit
  bool help = false;               // print the usage and exit
  bool version = false;            // print the version and exit
  int masterPeriodMs = -1;         // tests: heartbeats to the masters this often instead of 20 s
  std::vector<std::string> words;  // every other command-line word, split at blanks
};

ServerRunOptions parseServerArgs(int argc, char** argv);
// The configured port, overridden by each "port=N" word in turn (the last one wins; a value
// that is not a number gives 0).
int portFromWords(int configured, const std::vector<std::string>& words);

// What --help prints.
std::string serverUsage();

// Runs the whole program; the process exit code.
int runServerProgram(int argc, char** argv);
