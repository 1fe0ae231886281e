// Reading and writing the key configuration file.
#include "client/base/input/key_config.hpp"

#include <iterator>
#include <string_view>
#include <vector>

#include "client/base/input/input.hpp"
#include "common/file_io.hpp"
#include "common/ini.hpp"
#include "common/number_text.hpp"
#include "common/version.hpp"
#include "platform/system.hpp"

namespace {

enum Section { kVersion, kGlobal, kKeyboard, kJoyStick };
constexpr char kHeaders[][12] = {"[Version]", "[Global]", "[Keyboard]", "[JoyStick]"};

// Button −1 is the right stick of old files: it is kept and shown, and never reads as held.
bool validKey(int code) { return code >= 0 && code < kKeyCodes; }
bool validButton(int button) { return button >= -1 && button < kPadButtons; }

// The comma-separated items of a value; the text after the last comma is an item only when
// it is not empty, so "1,2," holds two items.
std::vector<std::string_view> splitItems(std::string_view value) {
  std::vector<std::string_view> items;
  size_t pos = 0;
  for (;;) {
    size_t comma = value.find(',', pos);
    if (comma == std::string_view::npos) {
      if (pos < value.size()) items.push_back(value.substr(pos));
      return items;
    }
    items.push_back(value.substr(pos, comma - pos));
    pos = comma + 1;
  }
}

// Files written before the version stamp kept two more items and the pause key in item 9.
std::vector<std::string_view> migratedItems(std::string_view value, int savedVersion) {
  auto items = splitItems(value);
  if (savedVersion == 0 && items.size() >= 10) items[7] = items[9];
  return items;
}

// Sets the actions named by the items; an item out of range leaves its action as it was.
void setActions(std::array<int, kActionCount>& target, const std::vector<std::string_view>& items, bool (*valid)(int)) {
  for (size_t i = 0; i < items.size() && i < kActionCount; ++i) {
    int v = parseInt(items[i]);
    if (valid(v)) target[i] = v;
  }
}

void setHotKey(HotKeys& hot, std::string_view key, std::string_view value) {
  int* slot = key == "superend" ? &hot.superend
              : key == "info"   ? &hot.info
              : key == "chat"   ? &hot.chat
              : key == "voteok" ? &hot.voteok
              : key == "voteng" ? &hot.voteng
                                : nullptr;
  if (!slot) return;
  int code = parseInt(value);
  if (validKey(code)) *slot = code;
}

std::string actionList(const std::array<int, kActionCount>& values) {
  std::string s;
  for (int v : values) s += std::to_string(v) + ",";
  return s;
}

}  // namespace

void loadKeyConfig(KeyConfigFile& config, InputState& input, const std::string& path) {
  int savedVersion = 0;
  FileRead file = readFileBounded(path);
  std::string& unreadablePath = config.unreadablePath;
  unreadablePath = file.outcome == ReadOutcome::Unreadable ? path : std::string();
  if (file.outcome == ReadOutcome::Unreadable) {
    plat::diagLog(fileReadNotice(path, file, "keys keep their defaults and the file is left as it is"));
  } else if (file.outcome == ReadOutcome::TooLarge) {
    plat::diagLog(fileReadNotice(path, file, "keys keep their defaults"));
  }
  if (file.outcome == ReadOutcome::Read) {
    const std::string& text = file.bytes;
    InputState& in = input;
    // A key line needs its "=" after the first character; keys are compared untrimmed.
    readIni(
        text, std::vector<std::string>(std::begin(kHeaders), std::end(kHeaders)),
        [&](const IniLine& line) {
          switch (line.section) {
            case kVersion:
              if (line.key == "saved") savedVersion = parseInt(line.value);
              break;
            case kGlobal: setHotKey(in.hotKeys, line.key, line.value); break;
            // A number key that is not a number names no layout or source (not the first one).
            case kKeyboard: {
              if (!startsWithNumber(line.key)) break;
              int layout = parseInt(line.key);
              if (layout < 0 || layout >= kKeyboardLayouts) break;
              setActions(in.layouts[layout], migratedItems(line.value, savedVersion), validKey);
              break;
            }
            case kJoyStick: {
              if (!startsWithNumber(line.key)) break;
              int source = parseInt(line.key);
              if (source < 0 || source >= kInputSources) break;
              setActions(in.sources[source].buttons, migratedItems(line.value, savedVersion), validButton);
              break;
            }
          }
        },
        true);
  }
  input.applyKeyboardLayouts();
}

std::string keyConfigText(const InputState& in) {
  const HotKeys& hot = in.hotKeys;
  std::string s;
  s += "[Version]\n";
  s += "saved=" + std::to_string(kProgramVersion) + "\n";
  s += "\n";
  s += "[Global]\n";
  s += "superend=" + std::to_string(hot.superend) + "\n";
  s += "info=" + std::to_string(hot.info) + "\n";
  s += "chat=" + std::to_string(hot.chat) + "\n";
  s += "voteok=" + std::to_string(hot.voteok) + "\n";
  s += "voteng=" + std::to_string(hot.voteng) + "\n";
  s += "\n";
  s += "[Keyboard]\n";
  for (int l = 0; l < kKeyboardLayouts; ++l) s += std::to_string(l) + "=" + actionList(in.layouts[l]) + "\n";
  s += "\n";
  s += "[JoyStick]\n";
  for (int i = 0; i < kInputSources; ++i) s += std::to_string(i) + "=" + actionList(in.sources[i].buttons) + "\n";
  s += "\n";
  return s;
}

bool saveKeyConfig(const KeyConfigFile& config, const InputState& input, const std::string& path) {
  const std::string& unreadablePath = config.unreadablePath;
  if (!unreadablePath.empty() && path == unreadablePath) return false;
  return writeWholeFile(path, keyConfigText(input));
}
