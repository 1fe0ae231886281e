// The online session's host in this client: the scenes, the game and the input of the client
// it belongs to.
#pragma once
#include "client/online/session_host.hpp"

class ClientApp;

class ClientSessionHost final : public SessionHost {
 public:
  explicit ClientSessionHost(ClientApp& app) : app_(app) {}

  int frame() const override;
  void startOnlineGame(OnlineLink& link, int slot, int difficulty) override;
  void endOnlineGame() override;
  void followServerScene(int heartbeatCode) override;
  void resumeGame() override;
  const InputSource* digPressed() override;
  void countSent(int length) override;
  void countReceived(int length) override;

 private:
  ClientApp& app_;
};
