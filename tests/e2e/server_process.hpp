// The real Dolvek_Server started headless in a temporary folder, with its standard input and
// output connected to the test, and UDP clients to talk to it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.hpp"
#include "common/sjis.hpp"
#include "platform/udp_transport.hpp"

namespace e2e {

using ByteVec = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A port nobody uses right now.
inline int freeUdpPort() {
  UdpTransport t;
  t.open(0);
  return t.localPort();
}

class ServerProcess {
 public:
  // Starts the server with the given words after --headless; configText, when given, is
  // written as save/server_config.ini first.
  // env holds "NAME=VALUE" to set and "NAME" to remove in the server's environment; without
  // headless the server tries its window first.
  explicit ServerProcess(const std::vector<std::string>& words, const std::string& configText = "",
                         const std::vector<std::string>& env = {}, bool headless = true) {
    static int counter = 0;
    dir_ =
        fs::temp_directory_path() / ("dolvek_e2e_server_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (!configText.empty()) {
      fs::create_directories(dir_ / "save");
      writeWholeFile((dir_ / "save" / "server_config.ini").string(), configText);
    }
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      if (chdir(dir_.c_str()) != 0) _exit(127);
      // The log lines the tests read are the Japanese ones, whatever the machine's locale.
      for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) unsetenv(name);
      setenv("LANG", "C", 1);
      for (const std::string& e : env) {
        const size_t eq = e.find('=');
        if (eq == std::string::npos)
          unsetenv(e.c_str());
        else
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      std::vector<std::string> args{DOLVEK_GAME_DIR "/Dolvek_Server", "--seed", "7"};
      if (headless) args.insert(args.begin() + 1, "--headless");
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
    fcntl(stdout_, F_SETFL, O_NONBLOCK);
  }

  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    fs::remove_all(dir_);
  }

  void typeLine(const std::string& line) {
    const std::string l = line + "\n";
    [[maybe_unused]] ssize_t n = write(stdin_, l.data(), l.size());
  }

  // Reads standard output until it contains text (or the time runs out).
  bool waitForOutput(const std::string& text, int timeoutMs = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{stdout_, POLLIN, 0};
      poll(&p, 1, 20);
      char buf[4096];
      ssize_t n = read(stdout_, buf, sizeof buf);
      if (n > 0) output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // Collects whatever output is waiting (after the exit: everything that is left).
  void drainOutput() {
    char buf[4096];
    ssize_t n;
    while ((n = read(stdout_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
  }

  // Sends SIGTERM and waits for the exit; the exit code, or −1.
  int stop(int sig = SIGTERM) {
    kill(pid_, sig);
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        drainOutput();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  std::string fileText(const std::string& relative) const {
    return sjisToUtf8(readWholeFile((dir_ / relative).string()).value_or(""));
  }
  std::string logText() const {
    std::string all;
    if (!fs::exists(dir_ / "log")) return all;
    for (auto& e : fs::directory_iterator(dir_ / "log"))
      all += sjisToUtf8(readWholeFile(e.path().string()).value_or(""));
    return all;
  }
  const std::string& output() const { return output_; }
  const fs::path& dir() const { return dir_; }
  pid_t pid() const { return pid_; }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int stdin_ = -1, stdout_ = -1;
  std::string output_;
};

// A player's socket.
class UdpClient {
 public:
  explicit UdpClient(int serverPort, std::array<uint8_t, 4> serverIp = {127, 0, 0, 1})
      : server_{serverIp, static_cast<uint16_t>(serverPort)} {
    t_.open(0);
  }

  void send(const ByteVec& b) { t_.send(server_, b); }

  // The next datagram of the given kind (others are skipped and kept in skipped()); empty
  // when none arrives in time.
  ByteVec waitFor(uint8_t kind, int timeoutMs = 3000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ReceivedDatagram d;
    while (std::chrono::steady_clock::now() < until) {
      while (t_.receive(d)) {
        if (!(d.from == server_)) strangers_.push_back(d.from);
        ByteVec b(d.packet.bytes.begin(), d.packet.bytes.begin() + d.packet.size);
        if (!b.empty() && b[0] == kind) return b;
        skipped_.push_back(std::move(b));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
  }

  // Joins and announces the name; the granted slot, or −1.
  int join(const std::string& name) {
    send({0, 1, 0xBA, 0x04});
    ByteVec reply = waitFor(2);
    // A grant is five bytes; what follows them (our server's join token) is not read.
    if (reply.size() < 5 || reply[1] >= 8) return -1;
    slot_ = reply[1];
    ByteVec announce{2, static_cast<uint8_t>(slot_), static_cast<uint8_t>(name.size() + 1)};
    announce.insert(announce.end(), name.begin(), name.end());
    announce.push_back(0);
    send(announce);
    return slot_;
  }

  bool skippedKind(uint8_t kind) const {
    for (const ByteVec& b : skipped_)
      if (b[0] == kind) return true;
    return false;
  }
  void clearSkipped() { skipped_.clear(); }
  int slot() const { return slot_; }
  // Sources other than the server's address and port that datagrams came from.
  const std::vector<NetAddress>& strangers() const { return strangers_; }

 private:
  UdpTransport t_;
  NetAddress server_;
  std::vector<NetAddress> strangers_;
  std::vector<ByteVec> skipped_;
  int slot_ = -1;
};

}  // namespace e2e
