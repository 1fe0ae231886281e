// The Dolvek_Master program: options, sockets, the loop and the orderly stop.
#pragma once
#include <string>
#include <vector>

#include "master/master_list.hpp"

inline constexpr int kDefaultMasterPort = 51300;

struct MasterRunOptions {
  int port = kDefaultMasterPort;
  bool headless = false;
  bool allowPrivate = false;
  std::string out;
  bool help = false;
  bool version = false;
  MasterTiming timing;             // shortened by --round-ms for tests
  std::vector<std::string> wrong;  // words it does not know
};

MasterRunOptions parseMasterArgs(int argc, char** argv);
std::string masterUsage();
int runMasterProgram(int argc, char** argv);
