// The server program from start to exit: window or terminal, configuration, port, socket,
// log, the paced main loop and the shutdown sequence.
#include "server/server_app.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/clock.hpp"
#include "common/data_folders.hpp"
#include "common/frame_pacer.hpp"
#include "common/number_text.hpp"
#include "common/random.hpp"
#include "common/version.hpp"
#include "platform/console.hpp"
#include "platform/udp_transport.hpp"
#include "server/front_end.hpp"
#include "server/idle_wait.hpp"
#include "server/server.hpp"

namespace {

constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// An empty server wakes at most five times a second; a window wants its events sooner.
constexpr int kIdleWaitMillis = 200;
constexpr int kIdleWaitMillisWindow = 50;

bool nobodyConnected(const Server& server) {
  for (int i = 0; i < MAX_SLOTS; ++i)
    if (server.slot(i).occupied()) return false;
  return true;
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Frame-time figures for --stats: the work of each frame without the pacing wait.
class FrameStats {
 public:
  void add(double ms, bool drawn) {
    times_.push_back(ms);
    drawn_ += drawn ? 1 : 0;
  }
  void print() const {
    std::vector<double> t = times_;
    std::sort(t.begin(), t.end());
    auto at = [&](double q) { return t.empty() ? 0.0 : t[std::min(t.size() - 1, static_cast<size_t>(q * t.size()))]; };
    std::printf("stats: frames=%zu drawn=%d skipped=%zu median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", t.size(), drawn_,
                t.size() - static_cast<size_t>(drawn_), at(0.5), at(0.99), t.empty() ? 0.0 : t.back());
    std::fflush(stdout);
  }

 private:
  std::vector<double> times_;
  int drawn_ = 0;
};

}  // namespace

ServerRunOptions parseServerArgs(int argc, char** argv) {
  ServerRunOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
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
    } else if (a == "--master-period-ms" && i + 1 < argc) {
      o.masterPeriodMs = parseInt(argv[++i]);
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = parseInt(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      o.seeded = true;
      o.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      for (std::string& w : splitAtBlanks(a)) o.words.push_back(std::move(w));
    }
  }
  return o;
}

int portFromWords(int configured, const std::vector<std::string>& words) {
  int port = configured;
  for (const std::string& w : words) {
    const size_t eq = w.find('=');
    if (w.substr(0, eq) == "port" && eq != std::string::npos) port = parseInt(w.substr(eq + 1));
  }
  return port;
}

std::string serverUsage() {
  return "Usage: Dolvek_Server [OPTION]... [port=N] [master=HOST[:PORT]]...\n"
         "The dedicated server for online Dolvek games (UDP, port 51200 unless configured).\n"
         "\n"
         "  port=N            listen on UDP port N (the last such word wins; -1 asks for it)\n"
         "  master=HOST[:PORT] register with this list of public servers (repeatable; besides\n"
         "                    the [Masters] of server_config.ini; the port is 51300 unless given)\n"
         "  --headless        no window: console lines from standard input, log lines to\n"
         "                    standard output; SIGINT or SIGTERM stop it cleanly\n"
         "  --frames N        leave after N frames\n"
         "  --fast            do not wait between frames\n"
         "  --seed N          fixed random seed, for reproducible worlds\n"
         "  --stats           print frame-time figures at exit\n"
         "  --master-period-ms N  (tests) a heartbeat to the masters every N ms, not every 20 s\n"
         "  --version         print the version and exit\n"
         "  --help            print this help and exit\n"
         "\n"
         "Files: ./save/server_config.ini and ./log in the working folder, or in\n"
         "$STATE_DIRECTORY when it is set and the folder holds no ./res.\n";
}

int runServerProgram(int argc, char** argv) {
  const ServerRunOptions options = parseServerArgs(argc, argv);
  if (options.help) {
    std::fputs(serverUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("Dolvek_Server %s\n", versionText().c_str());
    return 0;
  }
  // A service keeps its configuration and logs in the state folder systemd gives it.
  enterWorkFolder(serverDataFolders(currentPlace()));
  Clock& clock = processClock();

  // 1–3: the window, or the terminal when asked for or when there is no display.
  std::unique_ptr<ServerFrontEnd> frontEnd;
  std::string windowFailure;
  if (!options.headless) frontEnd = makeWindowFrontEnd("Dolvek Server Ver" + versionText(), &windowFailure);
  if (!frontEnd) frontEnd = makeTerminalFrontEnd();
  // The operator expected a window: say once why the terminal serves instead.

  // 4–6: the world's table, the slots and the configuration.
  if (options.seeded)
    seedRandom(options.seed);
  else
    seedRandomFromClock();
  Server server(clock);
  server.setCommandLineMasters(mastersFromWords(options.words));
  if (options.masterPeriodMs > 0) server.masters().setPeriod(options.masterPeriodMs);
  if (frontEnd->echoesLog()) server.log().setEcho([](const std::string& lines) { plat::consoleWrite(lines); });
  server.setLocaleLanguage(languageFromLocale(processEnvironment()));
  server.loadConfig(false);
  frontEnd->setLanguage(server.language());
  const std::string windowLine = windowFailure.empty() ? "" : server.text(ServerText::NoWindow, {windowFailure});

  // 7: the port, asked for when the configuration and the command line leave it at −1.
  int port = portFromWords(server.config().port, options.words);
  if (port == -1) {
    std::optional<int> typed = frontEnd->askPort();
    if (!typed) {
      server.shutdown();
      frontEnd->shutdown();
      return 0;
    }
    port = *typed;
  }

  // 8: the socket and the log.
  bool quit = false;
  UdpTransport transport;
  if (transport.open(port)) {
    server.open(transport, port);
    if (!windowLine.empty()) server.log().log(windowLine);
    // Room for bursts, so honest datagrams are not dropped while a flood is worked off.
    const int granted = transport.setReceiveBuffer(kReceiveBufferBytes);
    server.log(ServerText::ReceiveBuffer, {std::to_string(granted / 1024), std::to_string(kReceiveBufferBytes / 1024)});
  } else {
    if (!windowLine.empty()) std::fprintf(stderr, "%s\n", windowLine.c_str());
    frontEnd->reportFatal(server.text(ServerText::CannotStart));
    quit = true;
  }

  // 9–10: a first game; the console is read from now on.
  server.newGame();

  FramePacer pacer(clock, FramePacer::FirstFrame::Zero);
  const bool terminal = frontEnd->echoesLog();
  IdleWait idle(
      clock, [&](int millis) { return transport.waitReadable(terminal, millis); },
      terminal ? kIdleWaitMillis : kIdleWaitMillisWindow);
  FrameStats stats;
  std::string line;
  for (int frameCounter = 0;; ++frameCounter) {
    const auto workStart = std::chrono::steady_clock::now();
    while (frontEnd->takeConsoleLine(line)) server.submitConsoleLine(line);
    server.frame();
    const bool draw = pacer.lateCount() == 0 && frameCounter % 10 == 0;
    if (draw) frontEnd->drawStatus(server, pacer);
    if (options.stats)
      stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart).count(), draw);
    if (!options.fast && transport.isOpen() && nobodyConnected(server)) {
      idle.endFrame();
      pacer.pace(true);  // keeps the frame-rate figure; the idle wait did the pacing
    } else {
      if (idle.active()) {
        idle.leave();
        pacer.restart();
      }
      pacer.pace(options.fast);
    }
    if (quit || frontEnd->closeRequested()) break;
    if (options.frames >= 0 && frameCounter + 1 >= options.frames) break;
  }

  server.shutdown();
  transport.close();
  frontEnd->shutdown();
  if (options.stats) stats.print();
  return 0;
}
