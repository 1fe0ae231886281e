// The world's rules are shared by the client, the server and the tools: its code includes only
// the common helpers and itself, never the wire, the platform or either program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(WorldLayering, TheWorldIncludesOnlyCommonAndWorldHeaders) {
  const std::regex ownInclude(R"re(#include\s*"([^"]+)")re");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(DOLVEK_SOURCE_DIR) / "src" / "world")) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, ownInclude)) continue;
      const std::string header = m[1];
      EXPECT_TRUE(header.rfind("common/", 0) == 0 || header.rfind("world/", 0) == 0)
          << e.path().filename().string() << ": " << line;
    }
  }
  EXPECT_GT(files, 5);
}
