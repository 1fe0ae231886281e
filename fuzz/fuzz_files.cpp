// Every settings and ranking file the programs read, with arbitrary content: the first byte picks
// the file, the rest is what it holds.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/input/key_config.hpp"
#include "client/base/options/options_file.hpp"
#include "client/base/records/rankings.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "server/server_config.hpp"

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("dolvek_fuzz_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The client whose files are read: made on the first input and kept for the whole run.
ClientApp& client() {
  static ClientApp* const made = new ClientApp;
  return *made;
}

// A plain write: the loaders are what is tested, and an fsync per input would cost most of it.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string dir = folder().string();
  switch (data[0] % 5) {
    case 0:
      put(dir + "/keyconf.ini", text);
      loadKeyConfig(client().keyConfig(), client().input(), dir + "/keyconf.ini");
      (void)keyConfigText(client().input());
      break;
    case 1: {
      RankingState rankings;
      rankings.folder = dir;
      RankingTable& table = rankings.tables[data[0] / 5 % 4];
      put(rankings.rankingFilePath(table), text);
      rankings.loadRanking(table);
      for (const RankingEntry& e : table.entries) (void)formatRankingLine(e);
      break;
    }
    case 2:
      put(dir + "/online.ini", text);
      client().online().loadSettings(dir);
      break;
    case 3: {
      ServerConfig config;
      config.path = dir + "/server_config.ini";
      put(config.path, text);
      readServerConfig(config);
      (void)serverConfigText(config);
      break;
    }
    case 4: {
      COptionsFile options;
      options.parse(text);
      (void)options.getInt("music_volume", 0, 100, 100);
      (void)options.get("language");
      (void)options.text();
      break;
    }
  }
  return 0;
}
