// The status window's right-hand texts: which slot lines show and how figures read.
#include "server/status_text.hpp"

#include "server_fixture.hpp"

namespace {

using StatusTextTest = ServerFixture;

TEST_F(StatusTextTest, FreeSlotsFillUpToThePlayerLimit) {
  server_->executeCommand("maxjoin 3", kNoSender);
  joinedClient("Ann");
  TestClient& connecting = addClient();
  connecting.send(ByteVec{0, 1, 0xBA, 0x04});
  frames(1);
  connecting.send(ByteVec{19});  // it answers, so it holds its slot while it connects
  frames(1);
  std::vector<StatusLine> lines = statusRightLines(*server_, 59.994);
  std::vector<std::pair<int, std::string>> got;
  for (const StatusLine& l : lines) got.emplace_back(l.y, l.text);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "参加数: 1 / 3"}, {10, "1P: Ann (0)"},  {20, "2P:  (0)"},     {30, "3P: (none)"},
      {40, "4P: (none)"},   {170, "RECV : 0.00"}, {180, "SEND : 0.00"}, {190, "FPS : 59.99"},
  };
  EXPECT_EQ(got, expected);
}

}  // namespace
