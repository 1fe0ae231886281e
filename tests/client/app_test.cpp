// Exhibition mode comes from the HALVIC variable, and only from the single character "1".
#include "client/base/app.hpp"

#include <gtest/gtest.h>

TEST(App, ExhibitionModeFromEnvironment) {
  EXPECT_TRUE(exhibitionModeFromEnv("1"));
  for (const char* v : {"0", "10", "", "11", "yes"}) EXPECT_FALSE(exhibitionModeFromEnv(v)) << v;
  EXPECT_FALSE(exhibitionModeFromEnv(nullptr));
}
