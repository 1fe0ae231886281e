// ./save/online.ini: the last name and server address, in Shift-JIS.
#include "client/online/online_menu.hpp"
#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/sjis.hpp"
#include "protocol/messages.hpp"

namespace {
constexpr const char* kFileName = "online.ini";
const std::vector<std::string> kSections = {"[LastSession]", "[ServerList]"};

}  // namespace

std::string onlineSettingsText(const std::string& name, const std::string& address) {
  return "[LastSession]\nname=" + name + "\nconnect=" + address + "\n\n[ServerList]\n\n";
}

void readOnlineSettings(const std::string& text, std::string* name, std::string* address) {
  readIni(
      text, kSections,
      [&](const IniLine& line) {
        if (line.section != 0) return;
        if (line.key == "name") *name = std::string(line.value);
        if (line.key == "connect") *address = std::string(line.value);
      },
      true);
}

void loadOnlineSettingsFile(const std::string& folder) {
  ensureDirectory(folder);
  auto bytes = readWholeFile(folder + "/" + kFileName);
  if (!bytes) return;
  OnlineMenuScreen& m = onlineMenu();
  readOnlineSettings(sjisToUtf8(*bytes), &m.name, &m.address);
  // A hand-edited file may hold more than the field takes; keep the characters that fit.
  m.name = cutChars(m.name, kNameChars);
  m.address = cutChars(m.address, kAddressChars);
}

bool saveOnlineSettingsFile(const std::string& folder) {
  ensureDirectory(folder);
  const OnlineMenuScreen& m = onlineMenu();
  return writeWholeFile(folder + "/" + kFileName, utf8ToSjis(onlineSettingsText(m.name, m.address)));
}
