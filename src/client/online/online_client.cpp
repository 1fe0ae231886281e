// Builds the online side's parts on first use, with the platform's sockets and name look-ups.
#include "client/online/online_client.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "client/online/online_session.hpp"
#include "client/online/reconnect.hpp"
#include "client/online/server_list.hpp"
#include "platform/net.hpp"
#include "platform/udp_transport.hpp"

namespace {

std::unique_ptr<Transport> openUdpSocket() {
  auto socket = std::make_unique<UdpTransport>();
  if (!socket->open(0)) return nullptr;
  return socket;
}

std::unique_ptr<Transport> openSearchSocket() {
  auto socket = std::make_unique<UdpTransport>();
  if (!socket->open(0)) return nullptr;
  // Without it the search still reaches the listed servers, only not the local network.
  socket->enableBroadcast();
  socket->enableArrivalTimes();
  return socket;
}

// Runs on a look-up thread, never on the frame; the delay was read on the frame's thread.
ServerLink::Resolver platformResolver(int delayMs) {
  return [delayMs](const std::string& host, std::array<uint8_t, 4>* out) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return plat::resolveHost(host, out) == 0;
  };
}

}  // namespace

OnlineClient::OnlineClient() = default;
OnlineClient::~OnlineClient() = default;

// DOLVEK_LOOKUP_DELAY_MS makes every name look-up take that much longer, so a run can show that
// a slow resolver never holds up the frame.
int OnlineClient::lookupDelayMs() {
  if (!lookupDelayMs_) {
    const char* text = std::getenv("DOLVEK_LOOKUP_DELAY_MS");
    lookupDelayMs_ = text ? std::max(0, std::atoi(text)) : 0;
  }
  return *lookupDelayMs_;
}

// A socket closes with its client: the run tears its client down before it shuts the platform
// down, so no socket is closed after the platform's own tables have gone.
OnlineSession& OnlineClient::session() {
  if (!session_)
    session_ = std::make_unique<OnlineSession>(host_, chat, votes, openUdpSocket, platformResolver(lookupDelayMs()));
  return *session_;
}

ServerListScreen& OnlineClient::serverList() {
  if (!serverList_) {
    serverList_ = std::make_unique<ServerListScreen>(clock_, openSearchSocket, platformResolver(lookupDelayMs()),
                                                     plat::broadcastAddresses);
    serverList_->query().setLocalAddresses(plat::localAddresses);
    serverList_->query().onSent = [this](int length) { host_.countSent(length); };
    serverList_->query().onReceived = [this](int length) { host_.countReceived(length); };
  }
  return *serverList_;
}

ReconnectScreen& OnlineClient::reconnect() {
  if (!reconnect_) reconnect_ = std::make_unique<ReconnectScreen>(clock_, openUdpSocket);
  return *reconnect_;
}
