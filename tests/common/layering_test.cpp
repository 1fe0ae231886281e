// The platform stays behind its layer: no SDL, OpenAL, Vorbis, socket or other operating-system
// header (POSIX or Windows) outside src/platform, and no platform header at all in the world,
// protocol and common code; and the client's libraries include only from their own folder and
// the ones below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(Layering, PlatformHeadersStayInThePlatform) {
  const std::regex foreign(
      R"(#include\s*[<"](SDL|AL/|vorbis|ogg/|sys/|netinet/|arpa/|net/|netdb\.h|ifaddrs\.h|poll\.h|unistd\.h|)"
      R"(fcntl\.h|dirent\.h|fnmatch\.h|iconv\.h|signal\.h|csignal|pwd\.h|dlfcn\.h|windows\.h|winsock|ws2|)"
      R"(mswsock|iphlpapi|timeapi|shlobj|io\.h|direct\.h|process\.h))",
      std::regex::icase);
  const std::regex platformInclude(R"(#include\s*"platform/)");
  fs::path src = fs::path(DOLVEK_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), src).generic_string();
    std::ifstream in(e.path());
    std::string line;
    ++files;
    while (std::getline(in, line)) {
      bool inPlatform = rel.rfind("platform/", 0) == 0;
      bool shared = rel.rfind("world/", 0) == 0 || rel.rfind("protocol/", 0) == 0 || rel.rfind("common/", 0) == 0;
      if (!inPlatform) {
        EXPECT_FALSE(std::regex_search(line, foreign)) << rel << ": " << line;
      }
      if (shared) {
        EXPECT_FALSE(std::regex_search(line, platformInclude)) << rel << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 10);
}

// The client's libraries, one per folder of src/client, in the order they are built on: a file
// may include from its own folder and the ones before it, never from a later one. (The build
// refuses a later library's symbols; this catches the header that would lead there.)
TEST(Layering, ClientFoldersIncludeOnlyTheirOwnAndEarlierOnes) {
  const std::vector<std::string> layers = {"base", "game", "online", "screens", "app"};
  auto layerOf = [&](const std::string& folder) {
    auto it = std::find(layers.begin(), layers.end(), folder);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
  };
  const std::regex clientInclude(R"(#include\s*"client/([a-z_]+)/)");
  fs::path client = fs::path(DOLVEK_SOURCE_DIR) / "src" / "client";
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(client)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    std::string rel = fs::relative(e.path(), client).generic_string();
    const int own = layerOf(rel.substr(0, rel.find('/')));
    EXPECT_NE(own, -1) << rel << " is in no library's folder";
    ++files;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, clientInclude)) continue;
      const int used = layerOf(m[1]);
      EXPECT_NE(used, -1) << rel << ": " << line;
      EXPECT_LE(used, own) << rel << " reaches up into client/" << m[1] << ": " << line;
    }
  }
  EXPECT_GT(files, 50);
}
