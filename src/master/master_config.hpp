// The list's own settings file, save/master_config.ini: the operator's banned addresses.
#pragma once
#include <string>
#include <vector>

struct MasterConfig {
  std::string path = "./save/master_config.ini";
  std::vector<std::string> bans;  // dotted IPv4
};

// False when the file is missing or unreadable (the bans stay as they were).
bool readMasterConfig(MasterConfig& config);
std::string masterConfigText(const MasterConfig& config);
bool writeMasterConfig(const MasterConfig& config);
