// Writing the published list with nlohmann-json.
#include "master/master_json.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

std::string serversJson(const std::vector<const ListedServer*>& entries) {
  nlohmann::ordered_json servers = nlohmann::ordered_json::array();
  for (const ListedServer* e : entries) {
    servers.push_back({{"address", e->address.ipText() + ":" + std::to_string(e->address.port)},
                       {"name", e->name},
                       {"version", e->info.version},
                       {"players", e->info.playersInGame},
                       {"max_players", e->info.maxPlayers},
                       {"difficulty", e->info.difficulty},
                       {"deepest_row", e->info.deepestRow},
                       {"token_only", e->tokenOnly}});
  }
  nlohmann::ordered_json doc;
  doc["servers"] = std::move(servers);
  // Names are checked UTF-8 on the way in; a replacement character is still safer than a throw.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string entityTag(const std::string& body) {
  // FNV-1a over the body: it changes whenever the body does, which is all a cache needs.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
  return text;
}
