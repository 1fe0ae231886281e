// A real headless client in a folder of its own, scripted to join a server and dig, and what
// it wrote of its world at exit.
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/file_io.hpp"
#include "server_process.hpp"

namespace e2e {

using fs::path;

inline path clientFolder(const path& root, const std::string& who, int port) {
  path dir = root / who;
  fs::create_directories(dir / "save");
  fs::create_directory_symlink(fs::path(DOLVEK_GAME_DIR) / "res", dir / "res");
  writeWholeFile((dir / "save" / "online.ini").string(),
                 "[LastSession]\nname=" + who + "\nconnect=127.0.0.1:" + std::to_string(port) + "\n\n[ServerList]\n\n");
  return dir;
}

inline int runClient(const path& dir, const std::string& script, int frames) {
  std::ofstream(dir / "script.txt") << script;
  const std::string shots =
      " --shot " + std::to_string(frames / 4) + ":early.png --shot " + std::to_string(frames - 10) + ":end.png";
  const std::string cmd = "cd '" + dir.string() +
                          "' && DOLVEK_WORLD_DUMP=world.txt '" DOLVEK_GAME_DIR "/Dolvek' --headless --frames " +
                          std::to_string(frames) + " --input script.txt" + shots + " >client.out 2>&1";
  return std::system(cmd.c_str());
}

// Main menu to "オンライン", the online menu to "接続", connect; Dig joins the game.
inline const std::string kJoin =
    "10 tap Down Arrow\n20 tap Z\n"
    "60 tap Down Arrow\n65 tap Down Arrow\n80 tap Z\n"
    "150 tap Z\n";

// Walks to one side, digs down, then sideways, then down again; rests from frame `rest` on.
// The two miners dig their own shafts: a fall down the other's would only end in a fall-out.
inline std::string digScript(const std::string& side, int rest) {
  const int third = (rest - 260) / 3;
  const int a = 260, b = a + third, c = b + third;
  std::ostringstream s;
  s << kJoin << "170 down " << side << "\n"
    << "230 up " << side << "\n"
    << a << " down Down Arrow\n"
    << a << " down Z\n"
    << b << " up Down Arrow\n"
    << b << " down " << side << "\n"
    << c << " up " << side << "\n"
    << c << " down Down Arrow\n"
    << rest << " up Down Arrow\n"
    << rest << " up Z\n";
  return s.str();
}

struct Dump {
  std::map<int, std::string> bands;     // band → ids in hex
  std::map<std::string, bool> players;  // name → remote
};

inline Dump readDump(const path& file) {
  Dump d;
  std::istringstream in(readWholeFile(file.string()).value_or(""));
  std::string word;
  while (in >> word) {
    if (word == "band") {
      int band;
      std::string hex;
      in >> band >> hex;
      d.bands[band] = hex;
    } else if (word == "player") {
      int slot, remote, joined;
      std::string name;
      in >> slot >> remote >> joined;
      std::getline(in, name);
      d.players[name.substr(1)] = remote != 0;
    }
  }
  return d;
}

}  // namespace e2e
