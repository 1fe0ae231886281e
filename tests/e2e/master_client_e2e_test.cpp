// The Internet section against real programs on loopback: a real nginx serves a master's list
// naming a real headless server, and a headless client fetches it over HTTP, shows it (in both
// languages, the second run from the list it kept) and joins the server from it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>

#include "client/online/master_list.hpp"
#include "client_run.hpp"
#include "platform/http.hpp"
#include "server_process.hpp"

namespace {

using e2e::fs::path;

constexpr char kNginx[] = "/usr/sbin/nginx";

int freeTcpPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// nginx in the foreground, one process, everything (configuration, logs, temporary files)
// in a folder of its own, serving `root` on a loopback port.
class Nginx {
 public:
  Nginx(const path& prefix, const path& root, int port) {
    e2e::fs::create_directories(prefix / "logs");
    std::ofstream(prefix / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\npid "
                                         << (prefix / "nginx.pid").string() << ";\nerror_log "
                                         << (prefix / "logs/error.log").string()
                                         << ";\nevents { worker_connections 64; }\n"
                                         << "http {\n  access_log off;\n  client_body_temp_path "
                                         << (prefix / "body").string() << ";\n  proxy_temp_path "
                                         << (prefix / "proxy").string() << ";\n  fastcgi_temp_path "
                                         << (prefix / "fastcgi").string() << ";\n  uwsgi_temp_path "
                                         << (prefix / "uwsgi").string() << ";\n  scgi_temp_path "
                                         << (prefix / "scgi").string() << ";\n  types { application/json json; }\n"
                                         << "  server {\n    listen 127.0.0.1:" << port << ";\n    root "
                                         << root.string() << ";\n  }\n}\n";
    pid_ = fork();
    if (pid_ == 0) {
      execl(kNginx, kNginx, "-p", prefix.c_str(), "-c", (prefix / "nginx.conf").c_str(), nullptr);
      _exit(127);
    }
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

std::string listText(int serverPort, int silentPort) {
  return R"({"servers":[{"address":"127.0.0.1:)" + std::to_string(serverPort) +
         R"(","name":"Loopback Mine","version":1210,"players":5,"max_players":8,"difficulty":1,"deepest_row":120,)"
         R"("token_only":false},{"address":"127.0.0.1:)" +
         std::to_string(silentPort) + R"(","name":"Nobody Home","players":1,"max_players":4}]})";
}

// Main menu to the online menu, its key opens the list, Tab twice to the Internet section.
const std::string kToInternet = "10 tap Down Arrow\n20 tap Z\n40 tap Q\n50 tap Tab\n60 tap Tab\n";

void keepShot(const path& from, const std::string& name) {
  if (const char* keep = std::getenv("DOLVEK_KEEP_SHOTS"))
    e2e::fs::copy_file(from, path(keep) / name, e2e::fs::copy_options::overwrite_existing);
}

}  // namespace

TEST(MasterClientE2e, TheListServedByNginxIsShownAndAServerOnItJoined) {
  if (!e2e::fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed";
  const int serverPort = e2e::freeUdpPort();
  const int silentPort = e2e::freeUdpPort();
  e2e::ServerProcess server({"port=" + std::to_string(serverPort)});
  ASSERT_TRUE(server.waitForOutput("Port = " + std::to_string(serverPort)));

  const path web = server.dir() / "web";
  e2e::fs::create_directories(web);
  writeWholeFile((web / "servers.json").string(), listText(serverPort, silentPort));
  const int httpPort = freeTcpPort();
  Nginx nginx(server.dir() / "nginx", web, httpPort);
  const std::string url = "http://127.0.0.1:" + std::to_string(httpPort) + "/servers.json";
  plat::HttpReply reply;
  for (int i = 0; i < 500 && !reply.ok; ++i) {
    reply = plat::httpGet(url, 1000, kMaxMasterListBytes, nullptr);
    if (!reply.ok) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(reply.ok) << reply.error;
  ASSERT_EQ(readMasterList(reply.body)->size(), 2u);
  EXPECT_FALSE(plat::httpGet(url + ".missing", 1000, 1000, nullptr).ok) << "a 404 is no list";

  // The first master is down; the list comes from the second.
  setenv("DOLVEK_MASTER_URLS", ("http://127.0.0.1:" + std::to_string(freeTcpPort()) + "/servers.json " + url).c_str(),
         1);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
  setenv("LANG", "C", 1);
  const path dir = e2e::clientFolder(server.dir(), "Dana", serverPort);
  // At frame 150 the list is shown; Z joins its first row, Z again takes part.
  EXPECT_EQ(e2e::runClient(dir, kToInternet + "200 tap Z\n260 tap Z\n", 600), 0);
  EXPECT_TRUE(server.waitForOutput("1P : Dana が入室", 10000)) << server.output();
  keepShot(dir / "early.png", "master_client_list_ja.png");
  keepShot(dir / "end.png", "master_client_joined.png");
  auto kept = readMasterList(readWholeFile((dir / "save" / "internet_servers.json").string()).value_or(""));
  ASSERT_TRUE(kept.has_value()) << "the list is kept for the next start";
  EXPECT_EQ(kept->size(), 2u);

  // In English, with every master down: the kept list at once, marked old.
  setenv("DOLVEK_MASTER_URLS", ("http://127.0.0.1:" + std::to_string(freeTcpPort()) + "/servers.json").c_str(), 1);
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(e2e::runClient(dir, kToInternet, 400), 0);
  keepShot(dir / "early.png", "master_client_list_en.png");
  EXPECT_EQ(readMasterList(readWholeFile((dir / "save" / "internet_servers.json").string()).value_or(""))->size(), 2u);
  unsetenv("DOLVEK_MASTER_URLS");
  setenv("LANG", "C", 1);
}
