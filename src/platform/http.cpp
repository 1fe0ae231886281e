// HTTP and HTTPS fetches through libcurl.
#include "platform/http.hpp"

#include <curl/curl.h>

#include <mutex>

#include "common/version.hpp"

namespace plat {

namespace {

// Shared by both callbacks through their user pointers; it lives on httpGet's stack for the whole
// transfer.
struct Transfer {
  std::string* body;
  size_t maxBytes;
  bool tooLarge = false;
  const std::atomic<bool>* cancel;
};

size_t takeBytes(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending: with maxBytes 1000 and 900 bytes held, a chunk of 200 is refused and
  // the body stays at 900.
  if (t->body->size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->body->append(data, n);
  return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return makes libcurl abort the transfer.
  return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

}  // namespace

HttpReply httpGet(const std::string& url, int timeoutMs, size_t maxBytes, const std::atomic<bool>* cancel) {
  static std::once_flag once;
  // Global setup runs once, before any easy handle exists, even when several threads call at the
  // same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpReply reply;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    reply.error = "could not start a transfer";
    return reply;
  }
  Transfer t{&reply.body, maxBytes, false, cancel};
  const std::string agent = "Dolvek/" + std::to_string(kProgramVersion);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // the call runs on a worker thread
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  // An empty string accepts every encoding libcurl can decode, so maxBytes counts the decoded
  // body.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Progress must be on, or the cancel check in progress is never called.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // status stays 0 when no answer arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  reply.status = static_cast<int>(status);
  // The size check comes first because curl reports it only as a write error.
  if (t.tooLarge) {
    reply.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
  } else if (code != CURLE_OK) {
    reply.error = curl_easy_strerror(code);
  } else if (status != 200) {
    reply.error = "HTTP status " + std::to_string(status);
  } else {
    reply.ok = true;
  }
  // Any failure leaves the body empty, so a caller never sees part of an answer.
  if (!reply.ok) reply.body.clear();
  return reply;
}

}  // namespace plat
