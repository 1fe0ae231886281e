// Reading and writing server_config.ini.
#include "server/server_config.hpp"

#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/number_text.hpp"
#include "common/sjis.hpp"
#include "common/version.hpp"

bool readServerConfig(ServerConfig& config) {
  auto raw = readWholeFile(config.path);
  if (!raw) return false;
  const std::string text = sjisToUtf8(*raw);
  readIni(
      text, {"[Version]", "[Configs]"},
      [&](const IniLine& line) {
        const int value = parseInt(line.value);
        if (line.section == 0 && line.key == "saved") config.saved = value;
        if (line.section != 1) return;
        if (line.key == "port") config.port = value;
        if (line.key == "difficult") config.difficulty = value - 1;
        if (line.key == "maxplayer") config.maxplayer = value;
      },
      /*keyAfterFirstChar=*/true);
  return true;
}

std::string serverConfigText(const ServerConfig& config) {
  return "[Version]\nsaved=" + std::to_string(kProgramVersion) + "\n\n[Configs]\nport=" + std::to_string(config.port) +
         "\ndifficult=" + std::to_string(config.difficulty + 1) + "\nmaxplayer=" + std::to_string(config.maxplayer) +
         "\n\n";
}

bool writeServerConfig(const ServerConfig& config) {
  return writeWholeFile(config.path, utf8ToSjis(serverConfigText(config)));
}
