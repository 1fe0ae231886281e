// Reading and writing master lists with nlohmann-json; nothing in them is trusted.
#include "client/online/master_list.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "client/base/options/options_file.hpp"

#ifndef DOLVEK_DEFAULT_MASTER_URLS
// Without a build-time value the defaults are empty, so with no environment variable and no
// options there are no masters.
#define DOLVEK_DEFAULT_MASTER_URLS ""
#endif

namespace {

using nlohmann::json;

// Nesting deeper than a list of objects ever needs is refused before the parser sees it.
constexpr int kMaxDepth = 8;

// Brackets count only outside strings, and an escaped quote does not end a string.
// {"servers":[{}]} reaches depth 3.
bool shallowEnough(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// "a.b.c.d:port" with every number in range and nothing else; addresses no server can have
// (0.x.x.x, multicast, broadcast) and port 0 are refused.
std::optional<NetAddress> entryAddress(const std::string& text) {
  if (text.size() > 21) return std::nullopt;
  NetAddress a;
  size_t at = 0;
  for (int part = 0; part < 5; ++part) {
    size_t digits = 0;
    long value = 0;
    // At most six digits are read per number, which keeps value small, and six digits are already
    // out of range for every part.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 6) {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    // A leading zero is refused: "0" is accepted but "01" is not.
    if (digits == 0 || (digits > 1 && text[at - digits] == '0')) return std::nullopt;
    if (part < 4) {
      // The four address parts end in '.', '.', '.' and ':' in turn.
      if (value > 255 || at >= text.size() || text[at] != (part < 3 ? '.' : ':')) return std::nullopt;
      a.ip[static_cast<size_t>(part)] = static_cast<uint8_t>(value);
      ++at;
    } else {
      // The port must run to the end of the text.
      if (value < 1 || value > 65535 || at != text.size()) return std::nullopt;
      a.port = static_cast<uint16_t>(value);
    }
  }
  // A first byte of 0, or of 224 and above, is refused; this covers multicast and 255.255.255.255.
  if (a.ip[0] == 0 || a.ip[0] >= 224) return std::nullopt;
  return a;
}

// The name as valid UTF-8 without control characters, cut at a character's end within the
// byte limit; anything else reads as no name.
std::string entryName(const json& value) {
  if (!value.is_string()) return {};
  const std::string& s = value.get_ref<const std::string&>();
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. Any other lead makes the whole name empty.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {};
    // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return {};
      cp = (cp << 6) | (d & 0x3F);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    // Overlong forms, code points past U+10FFFF and surrogates each empty the whole name.
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    // C0 controls, DEL, C1 controls and the line and paragraph separators are dropped one by one,
    // and the rest of the name is kept.
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
    if (!control) {
      // The name is cut before the first character that would not fit, so it never ends partway
      // through a character.
      if (out.size() + len > kMaxMasterNameBytes) break;
      out.append(s, i, len);
    }
    i += len;
  }
  return out;
}

// The result is -1 for a missing key, a non-integer (3.0 included), a negative value or one above
// hi. A huge unsigned value clamps to INT64_MAX, which then fails the hi test.
int entryNumber(const json& entry, const char* key, int hi) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_number_integer()) return -1;
  const int64_t v = it->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
                                             : it->get<int64_t>();
  return v < 0 || v > hi ? -1 : static_cast<int>(v);
}

// Words split on spaces, tabs and newlines only.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

bool isHttpUrl(const std::string& url) {
  // URLs are refused if longer than 2000 bytes or if they hold spaces or control bytes. The scheme
  // prefix must be lowercase.
  if (url.size() > 2000) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

std::optional<std::vector<MasterEntry>> readMasterList(std::string_view text) {
  // The size and nesting checks run before the parser ever sees the text.
  if (text.size() > kMaxMasterListBytes || !shallowEnough(text)) return std::nullopt;
  // Parsing does not throw: a parse error yields a discarded value, which is refused below.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto servers = doc.find("servers");
  if (servers == doc.end() || !servers->is_array()) return std::nullopt;
  std::vector<MasterEntry> out;
  std::unordered_set<std::string> seen;
  for (const json& e : *servers) {
    // The list stops at kMaxMasterEntries accepted entries, not counting skipped ones.
    if (out.size() >= kMaxMasterEntries) break;
    if (!e.is_object()) continue;
    auto address = e.find("address");
    if (address == e.end() || !address->is_string()) continue;
    auto at = entryAddress(address->get_ref<const std::string&>());
    if (!at) continue;
    MasterEntry m;
    m.at = *at;
    m.address = address->get<std::string>();
    // Duplicates are found by the address text, which is exact because entryAddress refuses
    // leading zeros. Only the first entry for an address is kept.
    if (!seen.insert(m.address).second) continue;
    if (auto name = e.find("name"); name != e.end()) m.name = entryName(*name);
    m.version = entryNumber(e, "version", 65535);
    m.players = entryNumber(e, "players", 255);
    m.maxPlayers = entryNumber(e, "max_players", 255);
    m.difficulty = entryNumber(e, "difficulty", 255);
    m.deepestRow = entryNumber(e, "deepest_row", 32767);
    // token_only counts only when it is a boolean; any other value leaves the default.
    if (auto token = e.find("token_only"); token != e.end() && token->is_boolean()) m.tokenOnly = token->get<bool>();
    out.push_back(std::move(m));
  }
  return out;
}

std::string masterListText(const std::vector<MasterEntry>& entries) {
  json list = json::array();
  for (const MasterEntry& m : entries) {
    // Entries are written in the shape readMasterList reads. Figures of -1 are left out, so
    // reading them back gives -1 again.
    json e = {{"address", m.address}, {"name", m.name}};
    auto put = [&](const char* key, int v) {
      if (v >= 0) e[key] = v;
    };
    put("version", m.version);
    put("players", m.players);
    put("max_players", m.maxPlayers);
    put("difficulty", m.difficulty);
    put("deepest_row", m.deepestRow);
    e["token_only"] = m.tokenOnly;
    list.push_back(std::move(e));
  }
  // The replace handler substitutes invalid UTF-8 instead of throwing, and the output is compact
  // on a single line.
  return json{{"servers", std::move(list)}}.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::vector<std::string> masterUrls(const char* environment, const std::vector<std::string>& optionLines,
                                    std::string_view buildDefaults) {
  std::vector<std::string> found;
  // An environment variable that is set wins even when empty, which leaves no URLs. Option lines
  // come next, and the build defaults last.
  if (environment != nullptr) {
    found = words(environment);
  } else if (!optionLines.empty()) {
    found = optionLines;
  } else {
    found = words(buildDefaults);
  }
  std::vector<std::string> out;
  for (const std::string& url : found)
    if (isHttpUrl(url) && std::find(out.begin(), out.end(), url) == out.end()) out.push_back(url);
  return out;
}

std::vector<std::string> masterUrls(const COptionsFile& options) {
  // The environment variable DOLVEK_MASTER_URLS is read first, then every master_url line of the
  // options.
  return masterUrls(std::getenv("DOLVEK_MASTER_URLS"), options.getAll("master_url"), DOLVEK_DEFAULT_MASTER_URLS);
}
