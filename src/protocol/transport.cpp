// Endpoint text for logs and the operator.
#include "protocol/transport.hpp"

std::string NetAddress::ipText() const {
  return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
         std::to_string(ip[3]);
}

bool parseIpText(std::string_view text, std::array<uint8_t, 4>& ip) {
  // value stays -1 until a digit follows the last dot, so an empty part as in "1..2.3", or a
  // trailing dot, falls to the failing branch.
  int part = 0, value = -1;
  for (size_t i = 0; i <= text.size(); ++i) {
    // Past the end a dot is pretended, so the last number is stored by the same branch; a fifth
    // number fails on part < 4.
    const char ch = i < text.size() ? text[i] : '.';
    if (ch >= '0' && ch <= '9') {
      value = (value < 0 ? 0 : value * 10) + (ch - '0');
      if (value > 255) return false;
    } else if (ch == '.' && value >= 0 && part < 4) {
      ip[static_cast<size_t>(part++)] = static_cast<uint8_t>(value);
      value = -1;
    } else {
      return false;
    }
  }
  return part == 4;
}
