#include "client/app/run_options.hpp"

#include <cstdlib>

#include "common/number_text.hpp"

ClientOptions parseClientOptions(int argc, char** argv, std::string* error) {
  ClientOptions o;
  auto complain = [&](const std::string& text) {
    if (error) *error += text + "\n";
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasNext = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fast") {
      o.fast = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--frames" && hasNext) {
      o.frames = parseInt(argv[++i]);
    } else if (a == "--seed" && hasNext) {
      o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--input" && hasNext) {
      o.inputFile = argv[++i];
    } else if (a == "--shot" && hasNext) {
      std::string v = argv[++i];
      size_t colon = v.find(':');
      if (colon == std::string::npos || colon == 0) {
        complain("--shot wants FRAME:FILE.png, got " + v);
        continue;
      }
      o.shots.emplace_back(parseInt(v.substr(0, colon)), v.substr(colon + 1));
    } else {
      complain("unknown option: " + a);
    }
  }
  return o;
}

std::string clientUsage() {
  return "Usage: Dolvek [OPTION]...\n"
         "Dolvek, a 2D digging game. Started without options it opens its window and plays.\n"
         "\n"
         "  --headless        no window and no sound device (offscreen drawing)\n"
         "  --frames N        leave after N frames, saving as on a normal exit\n"
         "  --fast            do not wait between frames\n"
         "  --input FILE      feed the input events listed in FILE instead of the devices\n"
         "  --shot N:FILE     save the picture of frame N as a PNG file (repeatable)\n"
         "  --seed N          fixed random seed, for reproducible worlds\n"
         "  --stats           print frame-time figures at exit\n"
         "  --version         print the version and exit\n"
         "  --help            print this help and exit\n"
         "\n"
         "In game: F11 or Alt+Enter switches full screen; options are under Config.\n"
         "Files: ./res, ./save and ./log when started beside ./res; otherwise the installed\n"
         "resources and ${XDG_DATA_HOME:-~/.local/share}/dolvek.\n";
}
