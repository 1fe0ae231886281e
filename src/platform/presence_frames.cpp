// The framing of the rich-presence link, the same over a Unix socket and a named pipe: frames
// built for sending, and the frames read so far handled in place.
#include <string>
#include <string_view>

#include "platform/presence_ipc.hpp"

namespace plat {

namespace {

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t getU32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The string value of "evt" in a reply, whatever white space surrounds the colon.
std::string_view eventName(std::string_view json) {
  size_t at = json.find("\"evt\"");
  if (at == std::string_view::npos) return {};
  at += 5;
  while (at < json.size() && isBlank(json[at])) ++at;
  if (at >= json.size() || json[at] != ':') return {};
  ++at;
  while (at < json.size() && isBlank(json[at])) ++at;
  if (at >= json.size() || json[at] != '"') return {};
  size_t end = json.find('"', at + 1);
  return end == std::string_view::npos ? std::string_view() : json.substr(at + 1, end - at - 1);
}

}  // namespace

std::string presenceFrame(uint32_t op, std::string_view json) {
  std::string frame;
  putU32(frame, op);
  putU32(frame, static_cast<uint32_t>(json.size()));
  frame.append(json);
  return frame;
}

bool PresenceLink::send(uint32_t op, std::string_view json) {
  if (!isOpen() || !flush() || !out_.empty()) return false;
  out_ = presenceFrame(op, json);
  flush();
  return isOpen();
}

std::string PresenceLink::handleFrames() {
  std::string error;
  size_t at = 0;  // frames are read where they lie; the buffer is shifted once at the end
  for (int frames = 0; isOpen() && frames < kMaxFramesPerPoll && in_.size() - at >= 8; ++frames) {
    uint32_t op = getU32(in_, at);
    uint32_t length = getU32(in_, at + 4);
    if (length > kMaxFrameBytes) {
      drop();
      return "the presence service sent a frame of " + std::to_string(length) + " bytes";
    }
    if (in_.size() - at < 8 + static_cast<size_t>(length)) break;
    std::string_view json(in_.data() + at + 8, length);
    at += 8 + static_cast<size_t>(length);
    if (op == kOpPing) {
      // A pong waits behind a pending frame rather than being dropped, but a peer that sends
      // pings and reads nothing would make the queue grow without end: past the bound the link
      // is closed, to be opened again at a later update.
      if (out_.size() + 8 + json.size() > kMaxQueuedBytes) {
        drop();
        return "the presence service does not read what is sent to it";
      }
      out_ += presenceFrame(kOpPong, json);
      flush();
    } else if (op == kOpClose) {
      error = json.empty() ? "the presence service closed the connection" : std::string(json);
      drop();
    } else if (op == kOpFrame) {
      std::string_view evt = eventName(json);
      if (evt == "READY") ready_ = true;
      if (evt == "ERROR") error = json;
    }
  }
  if (isOpen()) in_.erase(0, at);
  return error;
}

}  // namespace plat
