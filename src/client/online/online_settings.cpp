// ./save/online.ini: the last name and server address, in Shift-JIS.
#include "client/online/online_menu.hpp"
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
  m.name = fitField(m.name, kNameBytes);
  m.address = fitField(m.address, kAddressBytes);
}

bool saveOnlineSettingsFile(const std::string& folder) {
  ensureDirectory(folder);
  const OnlineMenuScreen& m = onlineMenu();
  return writeWholeFile(folder + "/" + kFileName, utf8ToSjis(onlineSettingsText(m.name, m.address)));
}
