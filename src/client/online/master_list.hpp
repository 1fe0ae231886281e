// The lists of public servers that masters publish as JSON: reading one as hostile input,
// writing the copy the game keeps between runs, and which masters a run asks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/transport.hpp"

class COptionsFile;

inline constexpr size_t kMaxMasterEntries = 4096;
// The last list a master gave, shown at once on the next start until a fresh one comes.
inline constexpr char kKeptMasterListPath[] = "./save/internet_servers.json";
inline constexpr size_t kMaxMasterNameBytes = 32;
// A list of 4,096 servers with long escaped names stays well under this.
inline constexpr size_t kMaxMasterListBytes = 4u << 20;

struct MasterEntry {
  NetAddress at;
  std::string address;  // "a.b.c.d:port", as joined
  std::string name;     // valid UTF-8 without control characters, at most 32 bytes
  // The master's figures, shown until the server answers us itself; −1 where not given.
  int version = -1;
  int players = -1;
  int maxPlayers = -1;
  int difficulty = -1;
  int deepestRow = -1;
  bool tokenOnly = false;
};

// The entries of a master's list: nothing when the text is not such a list at all, else every
// entry with a usable address (once each, at most kMaxMasterEntries), its other fields checked
// and dropped when they are not what they should be.
std::optional<std::vector<MasterEntry>> readMasterList(std::string_view json);
// The list as a master would publish it, read back by readMasterList.
std::string masterListText(const std::vector<MasterEntry>& entries);

// The masters to ask, in order: DOLVEK_MASTER_URLS (space-separated) when set, else the
// master_url= lines of options.ini, else the build's defaults. Only http:// and https:// count.
std::vector<std::string> masterUrls(const char* environment, const std::vector<std::string>& optionLines,
                                    std::string_view buildDefaults);
std::vector<std::string> masterUrls(const COptionsFile& options);
