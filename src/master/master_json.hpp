// The published list: the entries as one JSON document, and its validator for HTTP caches.
#pragma once
#include <string>
#include <vector>

#include "master/master_list.hpp"

// {"servers":[{"address":"203.0.113.5:51200","name":…,"version":1210,"players":3,
// "max_players":8,"difficulty":1,"deepest_row":120,"token_only":false},…]}
std::string serversJson(const std::vector<const ListedServer*>& entries);
// A strong entity tag of the body, quoted.
std::string entityTag(const std::string& body);
