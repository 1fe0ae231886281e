// The published list: the entries as one JSON document, and its validator for HTTP caches.
#pragma once
#include <string>
#include <vector>

#include "master/master_list.hpp"

// One entry's object: {"address":"203.0.113.5:51200","name":…,"version":1210,"players":3,
// "max_players":8,"difficulty":1,"deepest_row":120,"token_only":false}
std::string entryJson(const ListedServer& entry);
// The entries' objects (their json when made, else made now) joined:
// {"servers":[{"address":"203.0.113.5:51200","name":…,"version":1210,"players":3,
// "max_players":8,"difficulty":1,"deepest_row":120,"token_only":false},…]}
std::string serversJson(const std::vector<const ListedServer*>& entries);
// A strong entity tag of the body, quoted.
std::string entityTag(const std::string& body);
