// Fetching one document over HTTP or HTTPS. The call blocks, so callers run it off the frame.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

namespace plat {

struct HttpReply {
  bool ok = false;  // a complete 200 answer within the limits
  int status = 0;   // the HTTP status, 0 when none came
  std::string body;
  std::string error;  // why it failed, for the log
};

// GET url (http:// or https://, redirects followed within those schemes). Gives up after
// timeoutMs in all, when the body grows past maxBytes, or soon after *cancel turns true.
HttpReply httpGet(const std::string& url, int timeoutMs, size_t maxBytes, const std::atomic<bool>* cancel);

}  // namespace plat
