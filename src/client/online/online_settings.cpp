// ./save/online.ini: the last name and server address, and the server list, in Shift-JIS.
#include <algorithm>

#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/server_list.hpp"
#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/sjis.hpp"
#include "platform/system.hpp"
#include "protocol/messages.hpp"

namespace {
// The file name is joined to the folder given to loadSettings and saveSettings.
constexpr char kFileName[] = "online.ini";
// A line's section index is its position in this list: 0 is [LastSession] and 1 is [ServerList].
std::vector<std::string> sections() { return {"[LastSession]", "[ServerList]"}; }
}  // namespace

// This form writes the file with an empty [ServerList] section.
std::string onlineSettingsText(const std::string& name, const std::string& address) {
  return onlineSettingsText(name, address, {});
}

std::string onlineSettingsText(const std::string& name, const std::string& address,
                               const std::vector<std::string>& servers) {
  // An example: name "A", address "h:1" and servers {"s"} give
  // "[LastSession]\nname=A\nconnect=h:1\n\n[ServerList]\nserver=s\n\n".
  std::string text = "[LastSession]\nname=" + name + "\nconnect=" + address + "\n\n[ServerList]\n";
  for (const std::string& server : servers) text += "server=" + server + "\n";
  return text + "\n";
}

std::vector<std::string> readServerList(std::string_view text) {
  std::vector<std::string> servers;
  readIni(
      text, sections(),
      [&](const IniLine& line) {
        // Once kMaxServerListEntries addresses are kept, later server lines are ignored. Addresses
        // that serverListAddress rejects are skipped, and duplicates are compared after that
        // normalisation.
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
      text, sections(),
      [&](const IniLine& line) {
        // A later key overwrites an earlier one, and a missing key leaves its output as it was.
        if (line.section != 0) return;
        if (line.key == "name") *name = std::string(line.value);
        if (line.key == "connect") *address = std::string(line.value);
      },
      true);
}

void OnlineClient::loadSettings(const std::string& folder) {
  ensureDirectory(folder);
  const std::string path = folder + "/" + kFileName;
  FileRead file = readFileBounded(path);
  // Remembering the path of an unreadable file makes saveSettings refuse to overwrite it.
  unreadableSettingsFile = file.outcome == ReadOutcome::Unreadable ? path : std::string();
  if (file.outcome == ReadOutcome::Unreadable) {
    plat::diagLog(fileReadNotice(path, file, "name and address keep their defaults and the file is left as it is"));
  } else if (file.outcome == ReadOutcome::TooLarge) {
    plat::diagLog(fileReadNotice(path, file, "name and address keep their defaults"));
  }
  // Only a file that was fully read is parsed; a file that is too large or unreadable keeps the
  // defaults.
  if (file.outcome != ReadOutcome::Read) return;
  OnlineMenuScreen& m = menu;
  // The file is read from Shift-JIS into UTF-8 for parsing, and saveSettings converts the text
  // back to Shift-JIS.
  const std::string text = sjisToUtf8(file.bytes);
  readOnlineSettings(text, &m.name, &m.address);
  serverList().setServers(readServerList(text));
  // A hand-edited file may hold more than the field takes; keep the characters that fit.
  m.name = cutChars(m.name, kNameChars);
  m.address = cutChars(m.address, kAddressChars);
}

bool OnlineClient::saveSettings(const std::string& folder) {
  ensureDirectory(folder);
  const std::string path = folder + "/" + kFileName;
  // Returns false without writing when loading marked this same path as unreadable.
  if (path == unreadableSettingsFile) return false;
  const OnlineMenuScreen& m = menu;
  return writeWholeFile(path, utf8ToSjis(onlineSettingsText(m.name, m.address, serverList().servers())));
}
