// The component registry: the lists register by name once; a second claim on a name or a type
// is refused at start, leaving the first registration in force.
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/world/registry.h"
#include "support/test_host.h"

namespace fc {
namespace {

class First : public Component {};
class Second : public Component {};

TEST(Registry, ANameOrATypeClaimedTwiceIsRefusedAndTheFirstStays) {
  RegisterComponent<First>("RegistryTestFirst");
  RegisterComponent<First>("RegistryTestFirst");  // a list run again changes nothing
  EXPECT_THROW(RegisterComponent<Second>("RegistryTestFirst"), std::logic_error);
  EXPECT_THROW(RegisterComponent<First>("RegistryTestOther"), std::logic_error);
  EXPECT_FALSE(host::IsRegisteredType("RegistryTestOther"));
  EXPECT_NE(dynamic_cast<First*>(host::MakeComponent("RegistryTestFirst").get()), nullptr);
  EXPECT_EQ(host::TypeNameOf(typeid(First)), "RegistryTestFirst");
}

TEST(Registry, TheAppsListsAndTheHostsOwnFitTogetherAndAHostMakesTheirComponents) {
  testing::TestHost t;
  t.host();  // starting it runs the app's lists and the host's
  for (const char* name : {"MoveMent", "PengZhuang", "load", "LoadMusic", "Camera", "Button", "AudioPlayer"})
    EXPECT_TRUE(host::IsRegisteredType(name)) << name;
  t.writeScene("S", R"({"objects":[{"name":"a","components":[{"type":"MoveMent"},{"type":"BoxCollider"}]}]})");
  t.loadScene("S");
  ASSERT_EQ(t.object("a").components().size(), 2u);
  EXPECT_EQ(t.object("a").components()[0]->typeName(), "MoveMent");
}

}  // namespace
}  // namespace fc
