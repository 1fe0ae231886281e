// The in-process network delivers to the right endpoint with the sender's address.
#include "protocol/loopback_transport.hpp"

#include <gtest/gtest.h>

TEST(LoopbackTransport, DeliversWithSourceAndDropsUnknownTargets) {
  LoopbackNetwork net;
  NetAddress a{{127, 0, 0, 1}, 1000}, b{{10, 0, 0, 2}, 2000};
  LoopbackTransport ta(net, a), tb(net, b);
  const uint8_t msg[] = {19, 1, 2};
  EXPECT_EQ(ta.send(b, msg), 3);
  EXPECT_EQ(ta.send(NetAddress{{1, 2, 3, 4}, 5}, msg), 3);  // nobody there: lost, like UDP
  ReceivedDatagram d;
  ASSERT_TRUE(tb.receive(d));
  EXPECT_EQ(d.from, a);
  EXPECT_EQ(d.packet.size, 3u);
  EXPECT_EQ(d.packet.bytes[2], 2);
  EXPECT_FALSE(tb.receive(d));
  EXPECT_FALSE(ta.receive(d));
  EXPECT_EQ(b.ipText(), "10.0.0.2");
}
