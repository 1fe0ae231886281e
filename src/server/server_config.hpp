// The server's settings file: port, difficulty and maximum players, read at start and on
// `reload`, rewritten whole when a command changes it and at shutdown.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ServerConfig {
  std::string path = "./save/server_config.ini";
  int saved = 0;  // read and kept, never acted on
  int port = 51200;
  int difficulty = 1;  // 0–3; the file stores it as 1–4
  int maxplayer = 8;
  // Addresses refused at the door (dotted IPv4), in a section of their own that is written only
  // when there are any, so the file of a server without bans keeps its eight lines.
  std::vector<std::string> bans;
  // "ja" or "en" when the operator wrote language= into the file; written back only then.
  std::string language;
  // The name the server is listed under by the masters, when the file has name=; written back
  // only then.
  std::optional<std::string> name;
  // The lists of public servers this server registers with ("host" or "host:port"), in a
  // section of their own written only when there are any.
  std::vector<std::string> masters;
  // token_only=1: only clients that echo the join token are admitted. token_key= (32 hexadecimal
  // digits) keeps the tokens' secret across restarts; without it a fresh one is drawn at start.
  // Both are written back only when the operator wrote them.
  bool tokenOnly = false;
  bool tokenOnlyWritten = false;
  std::string tokenKey;
  // False when the file exists but could not be read at the last reading: it is never written over.
  bool mayWrite = true;
  // What went wrong at the last reading, for the server's log; empty when nothing did.
  std::string notice;
};

// Reads the file over the current values; keys that are missing keep theirs. No value is range
// checked. False when the file is missing, unreadable or too large (the values stay as they
// were); the last two also go to the diagnostic log and into notice.
bool readServerConfig(ServerConfig& config);
// The file's exact eight lines, then the bans and the masters when there are any.
std::string serverConfigText(const ServerConfig& config);
// Writes the file whole (through a temporary file); false when it cannot (or must not) be written.
bool writeServerConfig(const ServerConfig& config);
