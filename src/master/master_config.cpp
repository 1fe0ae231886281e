// Reading and writing master_config.ini.
#include "master/master_config.hpp"

#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/version.hpp"

// Returns false before touching the bans when the file was not read. Otherwise the old bans are
// cleared first, so a file without ban lines leaves none. Section index 1 is "[Bans]", the second
// header given to readIni, and empty values are skipped.
bool readMasterConfig(MasterConfig& config) {
  FileRead file = readFileBounded(config.path);
  if (file.outcome != ReadOutcome::Read) return false;
  config.bans.clear();
  readIni(file.bytes, {"[Version]", "[Bans]"}, [&](const IniLine& line) {
    if (line.section == 1 && line.key == "ban" && !line.value.empty()) config.bans.emplace_back(line.value);
  });
  return true;
}

std::string masterConfigText(const MasterConfig& config) {
  // Each ban is written as its own "ban=" line under [Bans], so readMasterConfig reads the same
  // list back.
  std::string text = "[Version]\nsaved=" + std::to_string(kProgramVersion) + "\n\n[Bans]\n";
  for (const std::string& address : config.bans) text += "ban=" + address + "\n";
  return text + "\n";
}

bool writeMasterConfig(const MasterConfig& config) { return writeWholeFile(config.path, masterConfigText(config)); }
