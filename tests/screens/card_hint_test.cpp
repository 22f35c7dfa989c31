// The "point the camera at a card" hint: shown from the start while no listed card is tracked,
// hidden in the very frame any of them is, and back once the last one is lost; a control for the
// card in view the other way round.
#include <gtest/gtest.h>

#include <string>

#include "host/tracking/tracker.h"
#include "support/test_host.h"

namespace fc {
namespace {

class CardHintShown : public ::testing::TestWithParam<bool> {};

TEST_P(CardHintShown, InEveryFrameInWhichNoListedCardIsTrackedOrWhileOneIsWhenAsked) {
  const bool whileTracked = GetParam();
  testing::TestHost t;
  t.writeScene("Cards", std::string(R"({"objects":[
    {"name":"Watch","components":[{"type":"CardHint","hint":"Hint","targets":["cat","dog"],"whileTracked":)") +
                            (whileTracked ? "true" : "false") + R"(}]},
    {"name":"Hint","active":)" + (whileTracked ? "true" : "false") + R"(},
    {"name":"cat","components":[{"type":"CardTarget","imageName":"cat"}]},
    {"name":"dog","components":[{"type":"CardTarget","imageName":"dog"}]},
    {"name":"other","components":[{"type":"CardTarget","imageName":"other"}]}]})");
  t.loadScene("Cards");
  // Whether the object shows, as the hint has it (the other way round while tracked).
  auto hintShown = [&] { return t.object("Hint").activeSelf() != whileTracked; };
  auto step = [&](host::TrackingEvent e, const char* card) {
    t.host().service<host::Tracker>().queue(e, card, "test");
    t.step();
    return hintShown();
  };
  t.step();
  EXPECT_TRUE(hintShown()) << "no card yet";
  EXPECT_TRUE(step(host::TrackingEvent::Found, "other")) << "a card the hint does not list";
  EXPECT_FALSE(step(host::TrackingEvent::Found, "cat"));
  EXPECT_FALSE(step(host::TrackingEvent::Found, "dog"));
  EXPECT_FALSE(step(host::TrackingEvent::Lost, "cat")) << "the dog is still tracked";
  EXPECT_TRUE(step(host::TrackingEvent::Lost, "dog"));
  EXPECT_TRUE(t.log().empty());
}

INSTANTIATE_TEST_SUITE_P(HintOrControl, CardHintShown, ::testing::Bool());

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
