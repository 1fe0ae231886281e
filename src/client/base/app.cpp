#include "client/base/app.hpp"

#include <cstring>

bool exhibitionModeFromEnv(const char* value) {
  // The value is read into a two-byte buffer that holds "0" beforehand: anything longer than one
  // character does not fit and leaves the mode off.
  if (!value || std::strlen(value) != 1) return false;
  return value[0] == '1';
}
