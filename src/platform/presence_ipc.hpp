// The local link to a chat client's rich-presence service: a Unix stream socket named
// discord-ipc-N under the runtime folder (or a Flatpak / Snap sandbox folder beneath it) that
// carries frames of a little-endian opcode, a little-endian length and UTF-8 JSON.
// Everything is non-blocking: a frame that cannot be written whole is dropped, never waited for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum PresenceOp : uint32_t { kOpHandshake = 0, kOpFrame = 1, kOpClose = 2, kOpPing = 3, kOpPong = 4 };

// Every socket path to try, in order: discord-ipc-0…9 in the first folder of $XDG_RUNTIME_DIR,
// $TMPDIR, $TMP, $TEMP, /tmp that is set, then the same in its app/com.discordapp.Discord and
// snap.discord sub-folders. getEnv returns null for an unset variable.
std::vector<std::string> presenceSocketPaths(const std::function<const char*(const char*)>& getEnv);

// This process's id, which the activity names as its owner.
int processId();

// One frame as it travels on the socket.
std::string presenceFrame(uint32_t op, std::string_view json);

class PresenceLink {
 public:
  // The work of one poll is bounded whatever the peer sends, and so is what waits to be written.
  static constexpr size_t kMaxReadPerPoll = 64 * 1024;
  static constexpr int kMaxFramesPerPoll = 64;
  static constexpr size_t kMaxQueuedBytes = 64 * 1024;

  PresenceLink() = default;
  PresenceLink(const PresenceLink&) = delete;
  PresenceLink& operator=(const PresenceLink&) = delete;
  ~PresenceLink() { close(); }

  // Connects to the first candidate that is a socket of this user's and accepts, and sends the
  // handshake. True when connected.
  bool open(const std::vector<std::string>& paths, std::string_view handshakeJson);
  bool isOpen() const { return fd_ >= 0; }
  // True once the service has answered the handshake with its READY dispatch.
  bool ready() const { return ready_; }

  // Queues one frame. False (and nothing sent) when an earlier frame is still waiting to be
  // written or the socket failed; a frame is never split on the wire by a drop.
  bool send(uint32_t op, std::string_view json);

  // Writes what is waiting, reads and answers what arrived (pings get pongs, READY marks the
  // link ready), and closes on a close frame, a socket error or a peer that reads nothing while
  // pongs pile up. Returns the text of an error the
  // service reported since the last call (a close frame or an ERROR event), empty otherwise.
  std::string poll();

  // Sends a close frame when possible, then closes the socket.
  void close();

 private:
  // Frames longer than this are not something the service sends us; the link is dropped.
  static constexpr uint32_t kMaxFrameBytes = 64 * 1024;
  // Read bytes are kept until they make whole frames; never more than two of the longest.
  static constexpr size_t kMaxHeldBytes = 2 * (8 + size_t{kMaxFrameBytes});

  void drop();
  bool flush();
  // Handles the whole frames read so far, at most kMaxFramesPerPoll of them; the error text of
  // poll(). The same on every system (presence_frames.cpp).
  std::string handleFrames();
  int fd_ = -1;
  bool ready_ = false;
  std::string out_;  // bytes accepted by send() but not yet written
  std::string in_;   // bytes read but not yet a whole frame
};

}  // namespace plat
