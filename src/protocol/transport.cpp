// Endpoint text for logs.
#include "protocol/transport.hpp"

std::string NetAddress::ipText() const {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}
