// ./save/online.ini: the last name and server address, and the server list, in Shift-JIS.
#include <algorithm>

#include "client/online/online_menu.hpp"
#include "client/online/server_list.hpp"
#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/sjis.hpp"

namespace {
constexpr const char* kFileName = "online.ini";
const std::vector<std::string> kSections = {"[LastSession]", "[ServerList]"};

// A hand-edited file may hold more than the field takes; keep the characters that fit.
std::string fitField(const std::string& text, size_t maxBytes) {
  std::string out = text;
  while (!out.empty() && utf8ToSjis(out).size() > maxBytes) {
    size_t cut = out.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}
}  // namespace

std::string onlineSettingsText(const std::string& name, const std::string& address) {
  return onlineSettingsText(name, address, {});
}

std::string onlineSettingsText(const std::string& name, const std::string& address,
                               const std::vector<std::string>& servers) {
  std::string text = "[LastSession]\nname=" + name + "\nconnect=" + address + "\n\n[ServerList]\n";
  for (const std::string& server : servers) text += "server=" + server + "\n";
  return text + "\n";
}

std::vector<std::string> readServerList(std::string_view text) {
  std::vector<std::string> servers;
  readIni(
      text, kSections,
      [&](const IniLine& line) {
        if (line.section != 1 || line.key != "server" || servers.size() >= kMaxServerListEntries) return;
        auto address = serverListAddress(std::string(line.value));
        if (address && std::find(servers.begin(), servers.end(), *address) == servers.end())
          servers.push_back(*address);
      },
      true);
  return servers;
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
  const std::string text = sjisToUtf8(*bytes);
  readOnlineSettings(text, &m.name, &m.address);
  serverList().setServers(readServerList(text));
  m.name = fitField(m.name, kNameBytes);
  m.address = fitField(m.address, kAddressBytes);
}

bool saveOnlineSettingsFile(const std::string& folder) {
  ensureDirectory(folder);
  const OnlineMenuScreen& m = onlineMenu();
  return writeWholeFile(folder + "/" + kFileName,
                        utf8ToSjis(onlineSettingsText(m.name, m.address, serverList().servers())));
}
