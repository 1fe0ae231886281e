// Console output, the same on every system: standard output, flushed at once so a piped log
// keeps up with the program.
#include <cstdio>

#include "platform/console.hpp"

namespace plat {

void consoleWriteLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void consolePrompt(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void consoleWrite(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace plat
