// Reading and writing server_config.ini.
#include "server/server_config.hpp"

#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/number_text.hpp"
#include "common/sjis.hpp"
#include "common/version.hpp"
#include "platform/system.hpp"

// Bans and masters are cleared only after the outcome check, so a missing, unreadable or oversized
// file leaves those lists untouched along with every other field.
bool readServerConfig(ServerConfig& config) {
  FileRead file = readFileBounded(config.path);
  // Only an unreadable file blocks writing; a missing file leaves mayWrite true so the first write
  // can create it.
  config.mayWrite = file.outcome != ReadOutcome::Unreadable;
  // Cleared on every reading, so a message from an earlier failed reload does not outlive a good
  // one.
  config.notice.clear();
  if (file.outcome == ReadOutcome::Unreadable) {
    config.notice = fileReadNotice(config.path, file, "the settings stay as they were and the file is left as it is");
  } else if (file.outcome == ReadOutcome::TooLarge) {
    config.notice = fileReadNotice(config.path, file, "the settings stay as they were");
  }
  if (!config.notice.empty()) plat::diagLog(config.notice);
  if (file.outcome != ReadOutcome::Read) return false;
  const std::string text = sjisToUtf8(file.bytes);
  // The ini callback appends to these lists, so without clearing them a reload would duplicate
  // each ban and master.
  config.bans.clear();
  config.masters.clear();
  readIni(
      text, {"[Version]", "[Configs]", "[Bans]", "[Masters]"},
      [&](const IniLine& line) {
        // The section numbers follow the order of the names passed below: 0 Version, 1 Configs, 2
        // Bans, 3 Masters.
        const int value = parseInt(line.value);
        if (line.section == 0 && line.key == "saved") config.saved = value;
        if (line.section == 2 && line.key == "ban" && !line.value.empty()) config.bans.emplace_back(line.value);
        if (line.section == 3 && line.key == "master" && !line.value.empty()) config.masters.emplace_back(line.value);
        if (line.section != 1) return;
        if (line.key == "port") config.port = value;
        // The file stores difficulty one higher: difficult=3 becomes 2 here, and serverConfigText
        // adds the 1 back.
        if (line.key == "difficult") config.difficulty = value - 1;
        if (line.key == "maxplayer") config.maxplayer = value;
        if (line.key == "language") config.language = std::string(line.value);
        if (line.key == "name") config.name = std::string(line.value);
        if (line.key == "token_only") {
          config.tokenOnly = value != 0;
          // This remembers that the key was present, so token_only=0 is written back too, not only
          // 1.
          config.tokenOnlyWritten = true;
        }
        if (line.key == "token_key") config.tokenKey = std::string(line.value);
      },
      /*keyAfterFirstChar=*/true);
  return true;
}

std::string serverConfigText(const ServerConfig& config) {
  // A name that is present but empty still writes "name=", while an empty language or token_key
  // drops its line.
  std::string text =
      "[Version]\nsaved=" + std::to_string(kProgramVersion) + "\n\n[Configs]\nport=" + std::to_string(config.port) +
      "\ndifficult=" + std::to_string(config.difficulty + 1) + "\nmaxplayer=" + std::to_string(config.maxplayer) +
      "\n" + (config.language.empty() ? "" : "language=" + config.language + "\n") +
      (config.name ? "name=" + *config.name + "\n" : "") +
      (config.tokenOnlyWritten ? "token_only=" + std::to_string(config.tokenOnly ? 1 : 0) + "\n" : "") +
      (config.tokenKey.empty() ? "" : "token_key=" + config.tokenKey + "\n") + "\n";
  if (!config.bans.empty()) {
    text += "[Bans]\n";
    for (const std::string& address : config.bans) text += "ban=" + address + "\n";
    text += "\n";
  }
  if (!config.masters.empty()) {
    text += "[Masters]\n";
    for (const std::string& master : config.masters) text += "master=" + master + "\n";
    text += "\n";
  }
  return text;
}

bool writeServerConfig(const ServerConfig& config) {
  if (!config.mayWrite) return false;
  // The text goes back to Shift-JIS, matching the sjisToUtf8 conversion applied when the file is
  // read.
  return writeWholeFile(config.path, utf8ToSjis(serverConfigText(config)));
}
