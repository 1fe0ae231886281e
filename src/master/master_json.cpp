// Writing the published list. The names go through nlohmann-json's serializer (escaping is the
// part worth a library); the fixed fields around them are plain numbers written directly. Each
// entry's text is made when its figures or name change, so the list itself is only joined.
#include "master/master_json.hpp"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

void appendInt(std::string& out, long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The name as a JSON string; names are checked UTF-8 on the way in, and a replacement
// character is still safer than a throw.
void appendString(std::string& out, const std::string& text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string entryJson(const ListedServer& e) {
  std::string out = "{\"address\":\"";
  out.reserve(160);
  out += e.address.ipText();
  out += ':';
  appendInt(out, e.address.port);
  out += "\",\"name\":";
  appendString(out, e.name);
  out += ",\"version\":";
  appendInt(out, e.info.version);
  out += ",\"players\":";
  appendInt(out, e.info.playersInGame);
  out += ",\"max_players\":";
  appendInt(out, e.info.maxPlayers);
  out += ",\"difficulty\":";
  appendInt(out, e.info.difficulty);
  out += ",\"deepest_row\":";
  appendInt(out, e.info.deepestRow);
  out += e.tokenOnly ? ",\"token_only\":true}" : ",\"token_only\":false}";
  return out;
}

std::string serversJson(const std::vector<const ListedServer*>& entries) {
  size_t size = 16;
  for (const ListedServer* e : entries) size += e->json.size() + 1;
  std::string out;
  out.reserve(size);
  out += "{\"servers\":[";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += entries[i]->json.empty() ? entryJson(*entries[i]) : entries[i]->json;
  }
  out += "]}";
  return out;
}

std::string entityTag(const std::string& body) {
  // FNV-1a over the body: it changes whenever the body does, which is all a cache needs.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
  return text;
}
