// The platform stays behind its layer: no SDL, OpenAL, Vorbis, socket or other operating-system
// header (POSIX or Windows) outside src/platform, and no platform header at all in the world,
// protocol and common code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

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
