// Scheduled calls and timed sequences against the scaled and real clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/core/EngineFixture.h"

namespace {

using platform::GameObject;
using platform::GameScript;
using platform::TimedSequence;

// Runs the engine for chosen numbers of frames or seconds and checks which scheduled calls,
// sequences and physics steps took place. Small scripts count what reaches them, and a test
// compares the counts after moving the clock. Scheduled calls and WaitSeconds follow the scaled
// clock, WaitRealSeconds does not, so timeScale separates the two. Deactivating an object and
// removing it are tested apart, because a scheduled call outlives the first but not the second.
class Chain : public GameScript {
 public:
  void Step() {
    steps.push_back(engine().time.frameCount);
    // The size is tested after the push, so a chain records exactly limit steps and then stops.
    if (steps.size() < limit) Schedule(&Chain::Step, 0.01f);
  }
  void Once() { ++onceCalls; }
  std::vector<std::uint64_t> steps;
  std::size_t limit = 20;
  int onceCalls = 0;
};

class TimeTest : public ::testing::Test, public sparkbot::test::EngineFixture {
 protected:
  Chain* MakeChain() { return engine.CreateObject("chain")->AddComponent<Chain>(); }
};

// The expected gap follows from the frame length. At 60 fps a frame lasts 0.0167 s, longer than
// the 0.01 s delay, so the gap is one frame; at 120 fps it lasts 0.0083 s, so the delay needs two.
struct ChainCase {
  int fps;
  int framesPerStep;
};

class ChainRate : public TimeTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainRate, ChainOfHundredthsStepsAtMostOncePerFrame) {
  Chain* c = MakeChain();
  c->Schedule(&Chain::Step, 0.01f);
  Frames(60, GetParam().fps);
  // Guards the loop below, which would pass without checking anything if the chain had hardly run.
  ASSERT_GE(c->steps.size(), 10u);
  for (std::size_t i = 1; i < c->steps.size(); ++i) {
    // A steady gap of 2 at 120 fps means the next delay counts from the frame that ran the call.
    // Counted from the due times 0.01, 0.02, 0.03, the gaps would shrink to 1.
    EXPECT_EQ(c->steps[i] - c->steps[i - 1], static_cast<std::uint64_t>(GetParam().framesPerStep))
        << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ChainRate, ::testing::Values(ChainCase{60, 1}, ChainCase{120, 2}));

TEST_F(TimeTest, ScheduledCallFiresInTheFirstFrameThatReachesIt) {
  Chain* c = MakeChain();
  c->Schedule(&Chain::Once, 0.05f);
  Frames(5, 100);  // 0.05 s exactly on the clock after five frames of 0.01
  // As a float 0.05f lies a hair above 0.05, so a sixth frame is allowed; the count of 1 also
  // shows that the call does not repeat.
  Frame(100);
  EXPECT_EQ(c->onceCalls, 1);
}

TEST_F(TimeTest, PendingCallsOfOneMethodAddUp) {
  Chain* c = MakeChain();
  c->Schedule(&Chain::Once, 0.1f);
  c->Schedule(&Chain::Once, 0.1f);
  c->Schedule(&Chain::Once, 0.2f);
  Seconds(0.15);
  EXPECT_EQ(c->onceCalls, 2);
  Seconds(0.1);
  EXPECT_EQ(c->onceCalls, 3);
}

TEST_F(TimeTest, FrozenTimeHoldsScheduledCallsAndScaledWaitsButNotRealWaits) {
  struct Waiter : GameScript {
    int scaled = 0, real = 0;
    TimedSequence Scaled() {
      co_await platform::WaitSeconds(0.5);
      ++scaled;
    }
    TimedSequence Real() {
      co_await platform::WaitRealSeconds(0.5);
      ++real;
    }
    // Shares the counter with Scaled, so the final 2 stands for one resumed wait and one scheduled
    // call.
    void Fire() { ++scaled; }
  };
  auto* w = engine.CreateObject("w")->AddComponent<Waiter>();
  w->StartSequence(w->Scaled());
  w->StartSequence(w->Real());
  w->Schedule(&Waiter::Fire, 0.5f);
  engine.time.timeScale = 0.0f;
  Seconds(1.0);
  EXPECT_EQ(w->scaled, 0);
  EXPECT_EQ(w->real, 1);
  engine.time.timeScale = 1.0f;
  // The extra 0.01 s leaves room for rounding to whole frames.
  Seconds(0.51);
  EXPECT_EQ(w->scaled, 2);
}

TEST_F(TimeTest, DeactivationEndsASequenceButNotAScheduledCall) {
  struct Holder {
    int* released;
    ~Holder() { ++*released; }
  };
  struct Worker : GameScript {
    int steps = 0, fired = 0, released = 0;
    TimedSequence Loop() {
      // The loop never returns, so this local can be released only when the engine destroys the
      // sequence. It writes into the script's own counter, so the script has to outlive it.
      Holder h{&released};
      for (;;) {
        co_await platform::NextFrame();
        ++steps;
      }
    }
    void Fire() { ++fired; }
  };
  GameObject* o = engine.CreateObject("w");
  auto* w = o->AddComponent<Worker>();
  w->StartSequence(w->Loop());
  w->Schedule(&Worker::Fire, 0.1f);
  Frames(3);
  EXPECT_EQ(w->steps, 3);
  o->SetActive(false);
  // No frame has run since SetActive, so the sequence was destroyed inside that call.
  EXPECT_EQ(w->released, 1) << "the sequence's locals go with it";
  Seconds(0.2);
  EXPECT_EQ(w->steps, 3);
  EXPECT_EQ(w->fired, 1);
  EXPECT_EQ(engine.SequenceCount(), 0u);
}

TEST_F(TimeTest, RemovalCancelsScheduledCalls) {
  Chain* removed = MakeChain();
  Chain* kept = MakeChain();
  removed->Schedule(&Chain::Once, 0.1f);
  kept->Schedule(&Chain::Once, 0.1f);
  ASSERT_EQ(engine.PendingScheduledCalls(), 2u);
  engine.Remove(removed->gameObject);
  Seconds(0.5);  // a call reaching the freed script is a use after free under the sanitizer
  EXPECT_EQ(kept->onceCalls, 1) << "the other script's call is due within the time run";
  EXPECT_EQ(engine.PendingScheduledCalls(), 0u) << "the removed script's call went with it";
}

TEST_F(TimeTest, SequenceThatDeactivatesItsOwnObjectEndsSafely) {
  struct SelfStop : GameScript {
    int after = 0;
    TimedSequence Run() {
      co_await platform::NextFrame();
      // The sequence is still running here, and a coroutine may be destroyed only while suspended,
      // so its end has to wait until it gives control back.
      gameObject->SetActive(false);
      co_await platform::NextFrame();
      ++after;
    }
  };
  auto* s = engine.CreateObject("s")->AddComponent<SelfStop>();
  s->StartSequence(s->Run());
  Frames(4);
  EXPECT_EQ(s->after, 0);
  EXPECT_EQ(engine.SequenceCount(), 0u);
}

TEST_F(TimeTest, WaitUntilDoneResumesWhenTheObjectIsDone) {
  struct Request {
    bool done = false;
    bool IsDone() const { return done; }
  };
  struct Client : GameScript {
    Request* req = nullptr;
    bool finished = false;
    TimedSequence Run() {
      co_await platform::WaitUntilDone(*req);
      finished = true;
    }
  };
  Request req;
  auto* c = engine.CreateObject("c")->AddComponent<Client>();
  c->req = &req;
  c->StartSequence(c->Run());
  Frames(3);
  EXPECT_FALSE(c->finished);
  // Setting the flag resumes nothing by itself; the next frame notices it.
  req.done = true;
  Frame();
  EXPECT_TRUE(c->finished);
}

TEST_F(TimeTest, FixedStepsFollowTheScaledClockAndStopAtZeroLength) {
  struct Stepper : GameScript {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
  };
  auto* s = engine.CreateObject("s")->AddComponent<Stepper>();
  Seconds(1.0);
  EXPECT_NEAR(s->steps, 50, 1);
  s->steps = 0;
  engine.time.timeScale = 0.5f;
  // Half speed gives 0.5 scaled seconds per real second, and 0.5 / 0.01 is again 50 steps.
  engine.time.fixedDeltaTime = 0.5f * 0.02f;
  Seconds(1.0);
  EXPECT_NEAR(s->steps, 50, 1) << "a step length that follows the time scale keeps steps per real second";
  s->steps = 0;
  engine.time.timeScale = 0.0f;
  // With a step length of zero, no number of steps would ever catch up with the clock, so none may
  // run.
  engine.time.fixedDeltaTime = 0.0f;
  Seconds(1.0);
  EXPECT_EQ(s->steps, 0);
}

TEST_F(TimeTest, LongFramesAreCappedAtAThirdOfASecond) {
  engine.Frame(5.0);
  EXPECT_FLOAT_EQ(engine.time.unscaledDeltaTime, 1.0f / 3.0f);
  EXPECT_NEAR(engine.time.time, 1.0 / 3.0, 1e-6);
}

TEST_F(TimeTest, SpanTooLongToPlayIsLoggedAndRunsNothing) {
  // NaN compares false with everything, so a plain "greater than the limit" test would let it
  // through.
  for (double seconds : {1e300, std::nan("")}) {
    Seconds(seconds);
    EXPECT_EQ(engine.time.frameCount, 0u) << seconds;
  }
  EXPECT_TRUE(memoryLog->Contains("more than the engine can play"));
  // The refused spans leave the clock usable: 0.05 s at 120 fps is 6 frames.
  Seconds(0.05);
  EXPECT_EQ(engine.time.frameCount, 6u);
}

}  // namespace
