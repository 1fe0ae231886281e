/*
 * Turns the command line into ClientOptions, reading argv from index 1. Flags set booleans, and
 * options that take a value use up the next argument. Each problem is appended to error as its own
 * line when error is not null, and parsing then goes on.
 */
#include "client/core/run_options.hpp"

#include <cstdlib>

#include "common/number_text.hpp"

ClientOptions parseClientOptions(int argc, char** argv, std::string* error) {
  ClientOptions o;
  auto complain = [&](const std::string& text) {
    if (error) *error += text + "\n";
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but comes last skips its branch and is reported by the final
    // else as unknown.
    bool hasNext = i + 1 < argc;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--frames" && hasNext) {
      o.frames = parseInt(argv[++i]);
    } else if (a == "--seed" && hasNext) {
      // Parsed as base 10. A non-numeric value gives 0.
      o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--input" && hasNext) {
      o.inputFile = argv[++i];
    } else if (a == "--shot" && hasNext) {
      std::string v = argv[++i];
      // Splits at the first colon, so "120:out.png" is frame 120 and file "out.png". A leading
      // colon leaves no frame and is refused.
      size_t colon = v.find(':');
      if (colon == std::string::npos || colon == 0) {
        complain("--shot wants FRAME:FILE.png, got " + v);
        continue;
      }
      o.shots.emplace_back(parseInt(v.substr(0, colon)), v.substr(colon + 1));
    } else {
      complain("unknown option ignored: " + a);
    }
  }
  return o;
}
