// The client's online side: the session with its server, the online menu, the server list, the
// reconnect screen, chat and votes.
#pragma once

class OnlineClient {
 public:
};
