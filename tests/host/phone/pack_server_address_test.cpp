// Pack server addresses as the settings take them, the same on every build whichever protocols
// its HTTP library speaks: the web build's libcurl has no TLS (the browser fetches there), and a
// page served over https, as a phone's camera needs, names its packs with an https address.
#include <gtest/gtest.h>

#include "host/phone/settings.h"

namespace fc {
namespace {

TEST(PackServerAddress, HttpHttpsAndFileAddressesBecomeBasesEndingInOneSlash) {
  const struct {
    const char* address;
    const char* base;
  } cases[] = {
      {"https://cards.example/packs", "https://cards.example/packs/"},
      {"https://192.168.1.20:8443/site/packs/", "https://192.168.1.20:8443/site/packs/"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"file:///sdcard/packs", "file:///sdcard/packs/"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto base = host::Settings::BaseAddress(c.address, error);
    ASSERT_TRUE(base) << c.address << ": " << error;
    EXPECT_EQ(*base, c.base);
  }
}

TEST(PackServerAddress, OtherSchemesAndMalformedAddressesAreRefused) {
  const struct {
    const char* address;
    const char* says;
  } cases[] = {
      {"gopher://cards.example/", "is no http, https or file URL"},
      {"https://[::1/", "is malformed"},
      {"https://cards.example/packs?x=1", "takes no query or fragment"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(host::Settings::BaseAddress(c.address, error)) << c.address;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.address << ": " << error;
  }
}

}  // namespace
}  // namespace fc
