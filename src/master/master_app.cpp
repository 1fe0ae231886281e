// Dolvek_Master from start to exit: the UDP and TCP ports, the terminal, the loop.
#include "master/master_app.hpp"

#include <cstdio>

#include "common/clock.hpp"
#include "common/data_folders.hpp"
#include "common/number_text.hpp"
#include "common/version.hpp"
#include "master/master_service.hpp"
#include "platform/console.hpp"
#include "platform/http_list.hpp"
#include "platform/udp_transport.hpp"

namespace {

// The receive buffer asked of the UDP socket, so that heartbeats arriving between turns can queue
// up.
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// Caps the datagrams handled in one turn, so HTTP, the console and service.step still run while
// many arrive.
constexpr int kDatagramsPerTurn = 4096;
// The wait passed to http.pump on each turn.
constexpr int kWaitMillis = 10;

}  // namespace

// Options are matched exactly; anything unrecognised, including --out or --round-ms with no value
// after them, goes into wrong and stops the program.
MasterRunOptions parseMasterArgs(int argc, char** argv) {
  MasterRunOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--allow-private") {
      o.allowPrivate = true;
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--round-ms" && i + 1 < argc) {
      // Tests: every period of the list scaled to this round instead of 15 s.
      const int round = std::max(100, parseInt(argv[++i]));
      o.timing.roundMillis = round;
      o.timing.checkMillis = std::min(o.timing.checkMillis, round);
      o.timing.retryMillis = std::min(o.timing.retryMillis, round / 3);
      o.timing.silenceMillis = round * 13 / 3;
    } else if (a.rfind("port=", 0) == 0) {
      // A port with no number in it parses as 0, which fails the range check in runMasterProgram.
      o.port = parseInt(a.substr(5));
    } else {
      o.wrong.push_back(a);
    }
  }
  return o;
}

std::string masterUsage() {
  return "Usage: Dolvek_Master [port=N] [--headless] [--allow-private] [--out FILE]\n"
         "The list of public Dolvek servers: game servers send heartbeats to UDP port N, the\n"
         "list checks each one and publishes the servers that answer at\n"
         "http://HOST:N/servers.json (TCP port N; N = 51300 unless given).\n"
         "\n"
         "  port=N            the UDP and TCP port\n"
         "  --headless        console lines from standard input, log lines to standard output\n"
         "                    (the list always runs so); SIGINT or SIGTERM stop it cleanly\n"
         "  --allow-private   list servers on loopback and private addresses too (LANs, tests)\n"
         "  --out FILE        also write the list to FILE whenever it changes (at most once a\n"
         "                    second), for a web server or a CDN to serve\n"
         "  --round-ms N      (tests) ask listed servers every N ms instead of every 15 s\n"
         "  --version         print the version and exit\n"
         "  --help            print this help and exit\n"
         "\n"
         "Console: help, status, list, ban IP, unban IP (bans are kept in\n"
         "./save/master_config.ini). Log: ./log/master_*.log in the working folder, or in\n"
         "$STATE_DIRECTORY when it is set.\n";
}

int runMasterProgram(int argc, char** argv) {
  const MasterRunOptions options = parseMasterArgs(argc, argv);
  if (options.help) {
    std::fputs(masterUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("Dolvek_Master %s\n", versionText().c_str());
    return 0;
  }
  // Only the first unknown option is reported; a usage error exits with 2, while a failure to
  // listen exits with 1.
  if (!options.wrong.empty() || options.port < 1 || options.port > 65535) {
    const std::string why = options.wrong.empty() ? "the port must be 1-65535" : "unknown option: " + options.wrong[0];
    std::fprintf(stderr, "%s\n%s", why.c_str(), masterUsage().c_str());
    return 2;
  }
  // The result is ignored: when the work folder cannot be entered, the list runs in the folder it
  // was started in.
  enterWorkFolder(serverDataFolders(currentPlace()));
  plat::installStopSignals();
  Clock& clock = processClock();

  UdpTransport udp;
  plat::HttpListServer http;
  // UDP and TCP use the same port number; if either one cannot be opened, the program ends with
  // status 1.
  if (!udp.open(options.port) || !http.open(options.port)) {
    std::fprintf(stderr, "Dolvek_Master: cannot listen on port %d (UDP and TCP): is it in use?\n", options.port);
    return 1;
  }
  udp.setReceiveBuffer(kReceiveBufferBytes);

  MasterPaths paths;
  paths.out = options.out;
  MasterService service(clock, udp, options.timing, paths);
  // Every log line is also written to the console.
  service.log().setEcho([](const std::string& lines) { plat::consoleWrite(lines); });
  // The lambda holds http by reference; http was declared before service, so it is destroyed after
  // it and outlives every call to this status function.
  service.setHttpStatus([&http] {
    const plat::HttpCounters& c = http.counters();
    return "HTTP: " + std::to_string(c.requests) + " requests, " + std::to_string(c.notFound) + " not found, " +
           std::to_string(c.refused) + " refused, " + std::to_string(http.openConnections()) + " connections open (" +
           std::to_string(c.connections) + " since start, " + std::to_string(c.evicted) + " closed by us)";
  });
  service.open(options.port, options.allowPrivate);
  // The first document is published before the loop starts, so requests get a list from the first
  // turn.
  http.setDocument(service.document());

  ReceivedDatagram datagram;
  std::string line;
  // Each turn serves HTTP, drains up to kDatagramsPerTurn datagrams, runs console commands and
  // then lets the service advance; the published document is replaced only when step returns true.
  while (!plat::stopRequested()) {
    http.pump(kWaitMillis);
    for (int n = 0; n < kDatagramsPerTurn && udp.receive(datagram); ++n)
      service.handleDatagram(datagram.from, datagram.packet.view());
    while (plat::consoleReadLine(line)) service.executeCommand(line);
    if (service.step()) http.setDocument(service.document());
  }
  // The service shuts down while the UDP transport it was built on is still open.
  service.shutdown();
  http.close();
  udp.close();
  return 0;
}
