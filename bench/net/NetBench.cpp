// The HTTP client's cost to a frame: what polling eight requests in flight adds to a frame with
// none (and that it allocates nothing while none completes), and how long the longest frame is
// against the median while a request to a misbehaving server is in flight.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "bench/common/GoalMain.h"
#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"
#include "tests/net/StubServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Engine;
using platform::HttpClient;
using platform::HttpRequest;

double Nanoseconds(Clock::duration d) {
  return std::chrono::duration<double, std::nano>(d).count();
}

// Polls (through frames of no scaled length) until the server has seen `count` requests.
void WaitForRequests(Engine& engine, const stub::Server& server, std::size_t count) {
  for (int i = 0; i < 5000 && server.Targets().size() < count; ++i) {
    engine.Frame(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Frames with eight requests waiting on a server that never answers. Before them, as many
// frames with none in flight give the baseline; "extra_ns" is the difference per frame.
void BM_FrameWithEightInFlight(benchmark::State& state) {
  stub::Server server(stub::faults::NeverAnswers);
  Engine engine;
  HttpClient* client =
      HttpClient::Install(engine, {.connectTimeoutSeconds = 600, .totalTimeoutSeconds = 600});
  engine.Frames(10, 1.0 / 120);
  constexpr int kBaselineFrames = 20000;
  const auto baselineStart = Clock::now();
  for (int i = 0; i < kBaselineFrames; ++i) engine.Frame(1.0 / 120);
  const double baseline = Nanoseconds(Clock::now() - baselineStart) / kBaselineFrames;

  std::vector<HttpRequest> requests;
  for (int i = 0; i < 8; ++i) requests.push_back(client->Get(server.Url("/r" + std::to_string(i))));
  WaitForRequests(engine, server, 8);
  if (client->InFlight() != 8) state.SkipWithError("the eight requests did not all reach the server");

  const std::uint64_t allocationsBefore = AllocationCount();
  std::uint64_t frames = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    engine.Frame(1.0 / 120);
    ++frames;
  }
  const double perFrame = Nanoseconds(Clock::now() - start) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(frames);
  state.counters["extra_ns"] = perFrame - baseline;
  state.counters["baseline_ns"] = baseline;
  requests.clear();
  server.Stop();
}
BENCHMARK(BM_FrameWithEightInFlight);

// A frame's own work: about a millisecond of arithmetic, like a busy scene.
class Busy : public platform::GameScript {
 public:
  void OnFrame() override {
    double x = 1.0;
    for (int i = 0; i < 500000; ++i) x = x * 1.0000001 + 1e-9;
    benchmark::DoNotOptimize(x);
  }
};

struct Fault {
  const char* name;
  stub::Behaviour behaviour;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"never-answers", stub::faults::NeverAnswers},
      {"trickles", stub::faults::Trickles},
      {"ten-megabytes", [](stub::Exchange& x) { stub::faults::HugeBody(x, true); }},
      {"no-content-length", [](stub::Exchange& x) { stub::faults::HugeBody(x, false); }},
      {"redirect-to-file", [](stub::Exchange& x) { stub::Redirect(x, "file:///etc/passwd"); }},
      {"redirect-to-another-host", [](stub::Exchange& x) { stub::Redirect(x, "http://127.0.0.2:9/lb/"); }},
      {"server-error", [](stub::Exchange& x) { stub::Reply(x, 500, "oops", "Oops"); }},
      {"closed-mid-reply", stub::faults::ClosesMidReply},
      {"refused", nullptr},
  };
  return faults;
}

// The calling thread's CPU time, and how often it has given up the processor of its own accord
// (it blocked: waited on a socket, a lock, a sleep). Wall time on a shared machine is mostly
// other programs' turns; these two tell a frame's own cost and any wait inside it.
struct ThreadClock {
  double cpuNanoseconds;
  long voluntarySwitches;
  static ThreadClock Now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {ts.tv_sec * 1e9 + static_cast<double>(ts.tv_nsec), usage.ru_nvcsw};
  }
};

// Frames of a busy scene while a request to a misbehaving server is always in flight (a new one
// starts as soon as one ends), with the client's real defaults. Reports the longest frame over
// the median one, in the thread's CPU time, and the frames in which the thread blocked. Three
// runs each; the goals take the median run, since on a shared machine the kernel's work for a
// flood of loopback packets now and then lands on whatever thread is running.
void BM_FramesDuringFault(benchmark::State& state) {
  const Fault& fault = Faults()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(fault.name);
  std::unique_ptr<stub::Server> server;
  std::string url = "http://127.0.0.1:" + std::to_string(stub::RefusingPort()) + "/lb/x/pipe/";
  if (fault.behaviour) {
    server = std::make_unique<stub::Server>(fault.behaviour);
    url = server->Url("/lb/x/pipe/");
  }
  Engine engine;
  HttpClient* client = HttpClient::Install(engine);
  engine.CreateObject("busy")->AddComponent<Busy>();
  engine.Frames(5, 1.0 / 120);
  HttpRequest request = client->Get(url);
  std::vector<double> frames;
  frames.reserve(4096);
  int requests = 1;
  int blocked = 0;
  for (auto _ : state) {
    const ThreadClock start = ThreadClock::Now();
    engine.Frame(1.0 / 120);
    const ThreadClock end = ThreadClock::Now();
    frames.push_back(end.cpuNanoseconds - start.cpuNanoseconds);
    if (end.voluntarySwitches != start.voluntarySwitches) ++blocked;
    if (request.IsDone()) {
      request = client->Get(url);
      ++requests;
    }
  }
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  state.counters["max_over_median"] = frames.back() / median;
  state.counters["p99_over_median"] = frames[frames.size() * 99 / 100] / median;
  state.counters["requests"] = requests;
  state.counters["blocked_frames"] = blocked;
  request = HttpRequest();
  if (server) server->Stop();
}
BENCHMARK(BM_FramesDuringFault)
    ->DenseRange(0, 8)
    ->Iterations(600)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<Goal> goals = {
      {.name = "eight-requests-in-flight-frame-allocations",
       .numerator = "BM_FrameWithEightInFlight",
       .bound = 0.0,
       .unit = " allocations",
       .counter = "allocs_per_frame"},
      {.name = "eight-requests-in-flight-extra-frame-cost",
       .numerator = "BM_FrameWithEightInFlight",
       .bound = 20000.0,
       .unit = " ns",
       .counter = "extra_ns"},
  };
  for (std::size_t i = 0; i < Faults().size(); ++i) {
    goals.push_back({.name = std::string("longest-frame-over-median-") + Faults()[i].name,
                     .numerator = "BM_FramesDuringFault/" + std::to_string(i) + "/iterations:600/repeats:3",
                     .bound = 2.0,
                     .unit = "x",
                     .counter = "max_over_median"});
    goals.push_back({.name = std::string("frames-that-blocked-") + Faults()[i].name,
                     .numerator = "BM_FramesDuringFault/" + std::to_string(i) + "/iterations:600/repeats:3",
                     .bound = 0.0,
                     .unit = " frames",
                     .counter = "blocked_frames"});
  }
  return RunWithGoals(argc, argv, goals);
}
