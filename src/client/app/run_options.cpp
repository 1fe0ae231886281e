/*
 * Turns the command line into a ClientOptions and holds the --help text. Each argument is matched
 * in turn, and an option that takes a value consumes the next argument only when one exists. Every
 * problem found is added to one error text, so parsing never stops at the first. Counts out of
 * range are reported but still stored.
 */
#include "client/app/run_options.hpp"

#include <cstdlib>

#include "common/number_text.hpp"

ClientOptions parseClientOptions(int argc, char** argv, std::string* error) {
  ClientOptions o;
  // Appends one line per problem; with a null error the complaints are dropped and parsing goes
  // on.
  auto complain = [&](const std::string& text) {
    if (error) *error += text + "\n";
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A value option given as the last argument finds no value, matches no branch and is reported
    // as an unknown option.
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
      // strtoul with base 10: text with no leading digits gives 0, and the unsigned long is cut
      // down to 32 bits.
      o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--computer-miners" && hasNext) {
      std::string v = argv[++i];
      o.computerMiners = parseInt(v);
      // The out-of-range value stays in the options; only the complaint marks it.
      if (o.computerMiners < 1 || o.computerMiners > 4) complain("--computer-miners wants 1 to 4, got " + v);
    } else if (a == "--difficulty" && hasNext) {
      std::string v = argv[++i];
      o.difficulty = parseInt(v);
      if (o.difficulty < 0 || o.difficulty > 3) complain("--difficulty wants 0 to 3, got " + v);
    } else if (a == "--input" && hasNext) {
      o.inputFile = argv[++i];
    } else if (a == "--shot" && hasNext) {
      std::string v = argv[++i];
      size_t colon = v.find(':');
      // Split at the first colon, so "300:shots/a.png" gives frame parseInt("300") and file
      // "shots/a.png". A leading colon leaves no frame text, so the entry is refused and skipped.
      if (colon == std::string::npos || colon == 0) {
        complain("--shot wants FRAME:FILE.png, got " + v);
        continue;
      }
      o.shots.emplace_back(parseInt(v.substr(0, colon)), v.substr(colon + 1));
    } else {
      // Also reached by a known value option that came without its value.
      complain("unknown option: " + a);
    }
  }
  return o;
}

// The ranges printed here (1–4 miners, 0–3 difficulty) must match the checks in
// parseClientOptions.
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
         "  --stats           print frame-time figures at exit; with --computer-miners also\n"
         "                    game: result=<defeated|world_end|running> deepest_m=<metres> frames=<n>\n"
         "  --computer-miners N\n"
         "                    play a local game of N (1-4) computer miners at once, without\n"
         "                    menus, and leave when its end screen has shown (or at --frames)\n"
         "  --difficulty D    the difficulty of that game: 0 Easy, 1 Normal, 2 Hard, 3 Expert\n"
         "  --version         print the version and exit\n"
         "  --help            print this help and exit\n"
         "\n"
         "In game: F11 or Alt+Enter switches full screen; options are under Config.\n"
         "Files: ./res, ./save and ./log when started beside ./res; otherwise the installed\n"
         "resources and ${XDG_DATA_HOME:-~/.local/share}/dolvek.\n";
}
