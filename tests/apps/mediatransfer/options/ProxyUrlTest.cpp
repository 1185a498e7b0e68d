#include "options/Failure.h"
#include "options/ProxyUrl.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ProxyUrl, SchemesGiveTheProxysType) {
  EXPECT_EQ(parseProxyUrl("http://localhost:3128").type, 1);
  EXPECT_EQ(parseProxyUrl("socks4://localhost:1080").type, 2);
  EXPECT_EQ(parseProxyUrl("socks5://localhost:1080/").type, 3);
}

TEST(ProxyUrl, HoldsServerAndPort) {
  const ProxyAddress address = parseProxyUrl("http://proxy.example.org:3128");
  EXPECT_EQ(address.server, "proxy.example.org");
  EXPECT_EQ(address.port, 3128);
  EXPECT_EQ(address.user, "");
  EXPECT_EQ(address.password, "");
}

TEST(ProxyUrl, UserAndPasswordArePercentDecoded) {
  const ProxyAddress address = parseProxyUrl("socks5://a%40b:p%3A%2f@x@host:1");
  EXPECT_EQ(address.user, "a@b");
  EXPECT_EQ(address.password, "p:/@x");
}

TEST(ProxyUrl, UserWithoutPassword) {
  const ProxyAddress address = parseProxyUrl("http://me@host:1");
  EXPECT_EQ(address.user, "me");
  EXPECT_EQ(address.password, "");
}

TEST(ProxyUrl, Ipv6AddressStandsInBrackets) {
  const ProxyAddress address = parseProxyUrl("http://u:p@[::1]:8080");
  EXPECT_EQ(address.server, "::1");
  EXPECT_EQ(address.port, 8080);
}

TEST(ProxyUrl, AnythingElseIsWrongUseAndKeepsThePasswordToItself) {
  for (const std::string url : {"", "host:1", "https://host:1", "ftp://hunter2@host:1", "http://host",
                                "http://host:", "http://host:0", "http://host:65536", "http://host:1x",
                                "http://:1", "http://[::1:80", "http://[::1]80", "http://u:%zz@host:1",
                                "http://u:%4@host:1", "http://hunter2%@host:1", "://host:1"}) {
    try {
      (void)parseProxyUrl(url);
      ADD_FAILURE() << url;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.exit, Exit::wrongUse) << url;
      EXPECT_EQ(std::string(failure.what()).find("hunter2"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace host
