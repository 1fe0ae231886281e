// HTTP and HTTPS fetches through WinHTTP, with the system's certificate store.
#include <windows.h>
#include <winhttp.h>

#include <chrono>

#include "common/version.hpp"
#include "platform/http.hpp"
#include "platform/win_utf8.hpp"

namespace plat {

namespace {

// Closes its WinHTTP handle at scope exit. Declared in the order session, connection, request,
// they close in reverse.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
};

}  // namespace

HttpReply httpGet(const std::string& url, int timeoutMs, size_t maxBytes, const std::atomic<bool>* cancel) {
  HttpReply reply;
  // One deadline for the whole fetch, checked between reads; the timeouts set below bound each
  // single step.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Adds the text of GetLastError, so it must be called straight after the WinHTTP call that
  // failed.
  auto fail = [&](const std::string& what) {
    reply.ok = false;
    reply.body.clear();
    reply.error = what + " (" + win::errorText(GetLastError()) + ")";
    return reply;
  };
  std::wstring wide = win::widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  // Null pointers with these lengths make WinHttpCrackUrl point into wide instead of copying, so
  // host and path are taken while wide still lives.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return fail("not a URL");
  // Not an API failure, so the reason carries no system error text.
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    reply.error = "only http and https are fetched";
    return reply;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The part from "?" or "#" on is appended to the path.
  if (parts.lpszExtraInfo != nullptr) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // A URL with no path asks for "/".
  if (path.empty()) path = L"/";

  const std::wstring agent = L"Dolvek/" + std::to_wstring(kProgramVersion);
  Handle session{
      WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
  if (session.h == nullptr) return fail("could not open WinHTTP");
  // Resolving, connecting, sending and receiving each get timeoutMs.
  WinHttpSetTimeouts(session.h, timeoutMs, timeoutMs, timeoutMs, timeoutMs);
  // Redirects only between http and https.
  DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects));
  Handle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
  if (connection.h == nullptr) return fail("could not reach the host");
  // WINHTTP_FLAG_SECURE makes an https request use TLS.
  const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Handle request{WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, flags)};
  if (request.h == nullptr) return fail("could not make the request");
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return fail("could not send the request");
  if (!WinHttpReceiveResponse(request.h, nullptr)) return fail("no answer");
  DWORD status = 0, size = sizeof(status);
  WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  reply.status = static_cast<int>(status);
  // A non-200 answer keeps its status but no body.
  if (status != 200) {
    reply.error = "HTTP status " + std::to_string(status);
    return reply;
  }
  char buffer[16384];
  for (;;) {
    // Cancel and the deadline are seen only between reads; a read in progress is bounded by the
    // receive timeout.
    if ((cancel != nullptr && cancel->load()) || std::chrono::steady_clock::now() > deadline) {
      reply.body.clear();
      reply.error = "cancelled or timed out";
      return reply;
    }
    DWORD got = 0;
    if (!WinHttpReadData(request.h, buffer, sizeof(buffer), &got)) return fail("the answer broke off");
    // Zero bytes read means the body has ended.
    if (got == 0) break;
    // With maxBytes 1000 and 990 bytes held, a piece of 16 gives 1006, and the whole body is
    // dropped.
    if (reply.body.size() + got > maxBytes) {
      reply.body.clear();
      reply.error = "the answer is larger than " + std::to_string(maxBytes) + " bytes";
      return reply;
    }
    reply.body.append(buffer, got);
  }
  reply.ok = true;
  return reply;
}

}  // namespace plat
