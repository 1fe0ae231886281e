// The real Dolvek_Master started in a temporary folder, a plain HTTP GET over a socket of the
// test's own, and the ports both need.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// A port free for both UDP and TCP right now.
inline int freeMasterPort() {
  // Up to 50 candidates are tried. The kernel picks a free UDP port (port 0), and the same port is
  // then tried for TCP while the UDP socket is still bound.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(udp, reinterpret_cast<sockaddr*>(&a), &len);
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    // SO_REUSEADDR lets the TCP bind succeed even when the port still has connections in TIME_WAIT
    // from earlier tests.
    setsockopt(tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool both = bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(tcp);
    close(udp);
    if (both) return ntohs(a.sin_port);
  }
  // −1 means none of the 50 ports was free for both.
  return -1;
}

// A TCP connection to 127.0.0.1:port, or −1.
inline int connectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // connect blocks until the connection is made or refused.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct HttpAnswer {
  int status = 0;
  std::string head, body;
};

// One request with "Connection: close", read to the end (or until timeoutMs passes).
inline HttpAnswer httpGet(int port, const std::string& path, const std::string& method = "GET",
                          const std::string& extraHeaders = "", int timeoutMs = 5000) {
  HttpAnswer answer;
  const int fd = connectLoopback(port);
  // On failure the answer keeps status 0, which callers read as no answer.
  if (fd < 0) return answer;
  const std::string request =
      method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders + "\r\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return answer;
  }
  std::string all;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Polling in 50 ms slices lets the deadline be checked between reads.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  const size_t end = all.find("\r\n\r\n");
  // Anything that does not start with a status line or lacks the blank line after the head gives
  // status 0 with an empty head and body.
  if (all.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return answer;
  // The status code starts after "HTTP/1.x ". For example, "HTTP/1.1 304 Not Modified" gives 304.
  answer.status = std::atoi(all.c_str() + 9);
  answer.head = all.substr(0, end);
  answer.body = all.substr(end + 4);
  return answer;
}

class MasterProcess {
 public:
  MasterProcess(int port, const std::vector<std::string>& words) {
    // The static counter gives each instance in one test process its own folder.
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("dolvek_e2e_master_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    start(port, words);
  }
  ~MasterProcess() {
    stop(SIGKILL);
    std::filesystem::remove_all(dir_);
  }

  void start(int port, const std::vector<std::string>& words) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    output_.clear();
    exited_ = false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      // The master runs inside its own temporary folder, so files it writes by relative name land
      // there.
      if (chdir(dir_.c_str()) != 0) _exit(127);
      std::vector<std::string> args{DOLVEK_GAME_DIR "/Dolvek_Master", "--headless", "port=" + std::to_string(port)};
      args.insert(args.end(), words.begin(), words.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    // With the pipe non-blocking, read in waitForOutput returns at once when poll times out with
    // nothing new.
    fcntl(stdout_, F_SETFL, O_NONBLOCK);
  }

  void typeLine(const std::string& line) {
    const std::string l = line + "\n";
    [[maybe_unused]] ssize_t n = write(stdin_, l.data(), l.size());
  }

  // The search covers everything printed since the last start(), not just the new output.
  bool waitForOutput(const std::string& text, int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{stdout_, POLLIN, 0};
      poll(&p, 1, 20);
      char buf[4096];
      const ssize_t n = read(stdout_, buf, sizeof buf);
      if (n > 0) output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // Stops it and waits; the exit code, or −1.
  int stop(int sig = SIGTERM) {
    // Returns −1 if the process was never started or has already been stopped, so the destructor's
    // SIGKILL after an explicit stop() does nothing.
    if (pid_ <= 0 || exited_) return -1;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    char buf[4096];
    ssize_t n;
    while ((n = read(stdout_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
    close(stdin_);
    close(stdout_);
    // A process that ended by a signal also gives −1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& output() const { return output_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  // Starts true so that stop() before any start() is a no-op.
  bool exited_ = true;
  int stdin_ = -1, stdout_ = -1;
  std::string output_;
};

}  // namespace e2e
