// The "point the camera at a card" hint: shown from the start while no listed card is tracked,
// hidden in the very frame any of them is, and back once the last one is lost.
#include <gtest/gtest.h>

#include "host/tracking/tracker.h"
#include "support/test_host.h"

namespace fc {
namespace {

TEST(CardHint, TheHintShowsInEveryFrameInWhichNoListedCardIsTracked) {
  testing::TestHost t;
  t.writeScene("Cards", R"({"objects":[
    {"name":"Watch","components":[{"type":"CardHint","hint":"Hint","targets":["cat","dog"]}]},
    {"name":"Hint","active":false},
    {"name":"cat","components":[{"type":"CardTarget","imageName":"cat"}]},
    {"name":"dog","components":[{"type":"CardTarget","imageName":"dog"}]},
    {"name":"other","components":[{"type":"CardTarget","imageName":"other"}]}]})");
  t.loadScene("Cards");
  auto step = [&](host::TrackingEvent e, const char* card) {
    t.host().service<host::Tracker>().queue(e, card, "test");
    t.step();
    return t.object("Hint").activeSelf();
  };
  t.step();
  EXPECT_TRUE(t.object("Hint").activeSelf()) << "no card yet";
  EXPECT_TRUE(step(host::TrackingEvent::Found, "other")) << "a card the hint does not list";
  EXPECT_FALSE(step(host::TrackingEvent::Found, "cat"));
  EXPECT_FALSE(step(host::TrackingEvent::Found, "dog"));
  EXPECT_FALSE(step(host::TrackingEvent::Lost, "cat")) << "the dog is still tracked";
  EXPECT_TRUE(step(host::TrackingEvent::Lost, "dog"));
  EXPECT_TRUE(t.log().empty());
}

TEST(CardHint, WhatTheSceneLeftOutIsOneErrorLineEach) {
  testing::TestHost t;
  t.writeScene("Cards", R"({"objects":[
    {"name":"Watch","components":[{"type":"CardHint","targets":["plain"]}]}, {"name":"plain"}]})");
  t.loadScene("Cards");
  t.step(3);
  EXPECT_EQ(t.logTexts(), (std::vector<std::string>{"CardHint on Watch: hint is not set",
                                                     "CardHint on Watch: plain has no card target"}));
}

}  // namespace
}  // namespace fc
