/*
 * Checks how store links are built: percent-encoding of query values, then the web and market
 * addresses assembled from them.
 */
#include "game/ui/menus/StoreAddress.h"

#include <gtest/gtest.h>

#include "engine/core/AppInfo.h"

namespace {

TEST(StoreAddressTest, QueryValuesArePercentEncoded) {
  // Encoding works on UTF-8 bytes, so one accented letter becomes two escapes: Ü gives %C3%9C. The
  // last row holds punctuation that must pass through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"com.zk.schoolmissions", "com.zk.schoolmissions"},
      {"ZK Games", "ZK%20Games"},
      {"A&B=C?#/", "A%26B%3DC%3F%23%2F"},
      {"Ünï", "%C3%9Cn%C3%AF"},
      {"a\nb", "a%0Ab"},
      {"~-._", "~-._"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(percentEncode(in), out) << in;
}

TEST(StoreAddressTest, WebAddressIsHttpsOnTheStoreHost) {
  // The host may come with a scheme, with trailing slashes or bare, and each form must give the
  // same address.
  const std::pair<const char*, const char*> hosts[] = {
      {"https://store.example", "https://store.example/store/apps/developer?id=ZK%20Games"},
      {"https://store.example//", "https://store.example/store/apps/developer?id=ZK%20Games"},
      {"store.example", "https://store.example/store/apps/developer?id=ZK%20Games"},
  };
  for (auto [host, expected] : hosts) {
    eng::AppInfo info;
    info.storeHost = host;
    EXPECT_EQ(storeWebAddress(info, "/store/apps/developer", "ZK Games"), expected) << host;
  }
  EXPECT_EQ(storeMarketAddress("com.zk.farm"), "market://details?id=com.zk.farm");
}

}  // namespace
