// Multicast events: order, removal of one occurrence, changes during a raise, removed owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "tests/core/EngineFixture.h"

namespace {

using platform::Event;
using platform::GameScript;

// Checks how an Event delivers a raise: calling order, duplicate subscriptions, changes made while
// a raise is running, and subscribers whose object has been removed. Listener scripts append their
// id to the vector behind this pointer, which the fixture aims at its own member while a test
// lives, so a test can compare a plain list of names. A test that removes an object has to run a
// frame before raising again, since removal takes effect when the frame ends.
std::vector<std::string>* g_log = nullptr;

class Listener : public GameScript {
 public:
  explicit Listener(std::string id) : id(std::move(id)) {}
  void Hear() { g_log->push_back(id); }
  void HearType(const std::string& type) { g_log->push_back(id + ":" + type); }
  std::string id;
};

class EventTest : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  EventTest() { g_log = &heard; }
  ~EventTest() override { g_log = nullptr; }
  Listener* Make(const std::string& id) { return engine.CreateObject(id)->AddComponent<Listener>(id); }
  std::vector<std::string> heard;
};

TEST_F(EventTest, RaiseCallsEachSubscriberOnceInOrderAndNothingWithoutSubscribers) {
  Event<> ev;
  ev.Raise();
  auto* a = Make("a");
  auto* b = Make("b");
  ev.Subscribe<&Listener::Hear>(b);
  ev.Subscribe<&Listener::Hear>(a);
  ev.Raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
}

TEST_F(EventTest, UnsubscribeRemovesOneOfTwoIdenticalSubscriptions) {
  Event<const std::string&> ev;
  auto* a = Make("a");
  ev.Subscribe<&Listener::HearType>(a);
  ev.Subscribe<&Listener::HearType>(a);
  ev.Unsubscribe<&Listener::HearType>(a);
  ev.Raise("Skin");
  // The list is not cleared before the later raise, so its size staying at 1 shows that the second
  // removal left nobody to call.
  EXPECT_EQ(heard, (std::vector<std::string>{"a:Skin"}));
  ev.Unsubscribe<&Listener::HearType>(a);
  ev.Unsubscribe<&Listener::HearType>(a);  // not subscribed: nothing changes
  ev.Raise("Skin");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
  Event<> ev;
  auto* b = Make("b");
  auto* c = Make("c");
  ev.Subscribe([&] {
    heard.push_back("a");
    ev.Unsubscribe<&Listener::Hear>(b);  // subscribed when the raise began: still called now
    ev.Subscribe<&Listener::Hear>(c);    // subscribed during the raise: not called now
  });
  ev.Subscribe<&Listener::Hear>(b);
  ev.Raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
  heard.clear();
  // The callable runs again: b is already gone, and c gets a second subscription that counts only
  // from a third raise, so c is heard once here.
  ev.Raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"})) << "the c added by this raise waits for the next";
}

TEST_F(EventTest, SubscriberWhoseObjectWasRemovedIsSkippedAndDropped) {
  Event<> ev;
  auto* a = Make("a");
  auto* b = Make("b");
  ev.Subscribe<&Listener::Hear>(a);
  ev.Subscribe<&Listener::Hear>(b);
  engine.Remove(a->gameObject);
  Frame();
  ev.Raise();  // a is freed: calling it would be caught by the sanitizer
  EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
  // The dead subscription has left the list as well as being passed over, so only b's is counted.
  EXPECT_EQ(ev.Count(), 1u);
}

TEST_F(EventTest, CallableSubscriptionsDieWithTheirOwnerAndUnsubscribeById) {
  Event<int> ev;
  int sum = 0;
  auto* owner = Make("owner");
  auto id = ev.Subscribe([&](int v) { sum += v; });
  // The factor 100 tells the two callables apart: both give 1 + 100 = 101. In the last raise a
  // surviving first one would make 102, a surviving owned one 201.
  ev.Subscribe([&](int v) { sum += 100 * v; }, owner);
  ev.Raise(1);
  EXPECT_EQ(sum, 101);
  ev.Unsubscribe(id);
  engine.Remove(owner->gameObject);
  Frame();
  ev.Raise(1);
  EXPECT_EQ(sum, 101);
}

TEST_F(EventTest, NestedRaiseSeesRemovalsMadeBeforeItBegan) {
  Event<> ev;
  auto* b = Make("b");
  int depth = 0;
  ev.Subscribe([&] {
    // The nested raise calls this callable again, so the depth check is what stops endless
    // recursion.
    if (depth++ == 0) {
      ev.Unsubscribe<&Listener::Hear>(b);
      ev.Raise();  // begins after b left: b is not called here
    }
  });
  ev.Subscribe<&Listener::Hear>(b);
  ev.Raise();
  EXPECT_EQ(heard, (std::vector<std::string>{"b"})) << "only the outer raise, which began with b subscribed";
}

}  // namespace
