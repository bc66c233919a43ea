/*
 * Checks how an event calls its handlers while their list changes. Subscribe returns a
 * Subscription whose lifetime is the handler's: when it goes, the handler is detached. Handlers
 * may drop or add subscriptions in the middle of a Raise, and a Subscription may outlast its
 * event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/event.h"

namespace ruvo::engine {
namespace {

using ::testing::ElementsAre;

TEST(EventTest, RaisingWithNoHandlerIsFine) {
  Event<int> e;
  e.Raise(3);
  EXPECT_EQ(e.HandlerCount(), 0u);
}

TEST(EventTest, SubscriptionDetachesWhenItGoes) {
  Event<int> e;
  std::vector<int> got;
  {
    Subscription s = e.Subscribe([&](int v) { got.push_back(v); });
    e.Raise(1);
  }
  e.Raise(2);
  EXPECT_THAT(got, ElementsAre(1));
  EXPECT_EQ(e.HandlerCount(), 0u);
}

TEST(EventTest, SubscriberThatLeavesDuringARaiseIsNotCalledAgain) {
  Event<> e;
  std::vector<std::string> got;
  std::optional<Subscription> second;
  Subscription first = e.Subscribe([&] {
    got.push_back("first");
    second.reset();  // the next handler leaves before its turn
  });
  second = e.Subscribe([&] { got.push_back("second"); });
  Subscription added;
  Subscription third = e.Subscribe([&] {
    got.push_back("third");
    // Attached() is false on an empty Subscription, so this adds one handler in the first raise
    // and none in the second. A handler added during a raise first runs in the next one.
    if (!added.Attached()) added = e.Subscribe([&] { got.push_back("added"); });
  });
  e.Raise();
  EXPECT_THAT(got, ElementsAre("first", "third"));
  got.clear();
  e.Raise();
  EXPECT_THAT(got, ElementsAre("first", "third", "added"));
}

TEST(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
  Subscription s;
  {
    Event<> e;
    s = e.Subscribe([] {});
  }
  s.Reset();
  EXPECT_FALSE(s.Attached());
}

}  // namespace
}  // namespace ruvo::engine
