// The server's status window.
#include "server/front_end.hpp"

std::unique_ptr<ServerFrontEnd> makeWindowFrontEnd(const std::string&) { return nullptr; }
