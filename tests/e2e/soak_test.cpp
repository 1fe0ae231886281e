// Eight simulated players on the real server for half a minute: joins, 60 Hz states, digs,
// blasts, chat, votes, leaving and rejoining; their copies of the world must end equal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "server_process.hpp"

namespace e2e {

TEST(Soak, EightBotsForThirtySecondsAgreeOnTheWorld) {
  const int port = freeUdpPort();
  ServerProcess server({"port=" + std::to_string(port)});
  ASSERT_TRUE(server.waitForOutput("ログファイル名 : ")) << server.output();
  std::string command = std::string(DOLVEK_TOOLS_DIR) + "/dolvek_soak --port " + std::to_string(port) +
                        " --bots 8 --seconds 30 --seed 3 --server-pid " + std::to_string(server.pid());
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string figures;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) figures += buf;
  int status = ::pclose(out);
  std::printf("%s", figures.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << figures;
  EXPECT_NE(figures.find("joined_at_end=8"), std::string::npos) << figures;
  EXPECT_NE(figures.find("mismatches=0"), std::string::npos) << figures;
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace e2e
