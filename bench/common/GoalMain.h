// The main() of every benchmark program: runs the benchmarks as usual (all the usual --benchmark_*
// flags work), then prints one line per performance goal after the normal output:
//
//   goal <name>: <measured><unit> (target <= <bound><unit>)      (">=" when more is better)
//
// scripts/run-bench.sh collects these lines from every program. A goal whose benchmarks did not
// run (filtered out, or failed) prints "not measured" in place of the figure. A missed goal does
// not change the exit status; a noisy machine should not fail a build. Goal lines go to stdout
// whatever --benchmark_format says; for clean machine-readable results use --benchmark_out=FILE.
//
// Usage, in a program's own .cpp, in place of BENCHMARK_MAIN():
//
//   int main(int argc, char** argv) {
//     return RunWithGoals(argc, argv, {{.name = "preference-write-vs-raw-upsert",
//                                       .numerator = "BM_PreferenceWrite", .denominator = "BM_RawUpsert",
//                                       .bound = 1.2, .unit = "x"}});
//   }
//
// Benchmarks are named as the console prints them ("BM_Frame/64"). A value is the real time per
// iteration in nanoseconds, or with `counter` set, that user counter as reported. With
// repetitions, the median over the repetitions is used.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Goal {
  std::string name;
  std::string numerator;
  std::string denominator;  // empty: the goal is on the numerator's own value
  double bound = 0.0;
  bool lessIsBetter = true;
  std::string unit;     // printed right after each number: "x", " ns", " allocs"
  std::string counter;  // empty: real time per iteration (ns); else the name of a user counter
};

namespace goal_main_detail {

// Passes everything on to the reporter the flags chose, keeping each run for the goals.
class CapturingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CapturingReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) runs_.push_back(run);
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }

  // The median over the repetitions of a benchmark's real time per iteration (ns) or counter.
  std::optional<double> Value(const std::string& benchmarkName, const std::string& counter) const {
    std::vector<double> values;
    for (const Run& run : runs_) {
      if (run.benchmark_name() != benchmarkName) continue;
      if (counter.empty()) {
        values.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
      } else if (auto it = run.counters.find(counter); it != run.counters.end()) {
        values.push_back(it->second.value);
      }
    }
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
  }

 private:
  benchmark::BenchmarkReporter* display_;
  std::vector<Run> runs_;
};

// Three significant figures without an exponent: "1.03", "12.3", "48210", "0.00412".
inline std::string Figure(double v) {
  if (v == 0.0 || !std::isfinite(v)) return v == 0.0 ? "0" : std::to_string(v);
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(std::fabs(v)))), 0, 9);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

inline std::string Bound(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace goal_main_detail

inline int RunWithGoals(int argc, char** argv, std::vector<Goal> goals) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Made after Initialize, so it honours --benchmark_format and --benchmark_color; the library owns it.
  goal_main_detail::CapturingReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::cout.flush();
  for (const Goal& goal : goals) {
    std::optional<double> measured = reporter.Value(goal.numerator, goal.counter);
    if (measured && !goal.denominator.empty()) {
      const std::optional<double> base = reporter.Value(goal.denominator, goal.counter);
      measured = base && *base > 0.0 ? std::optional(*measured / *base) : std::nullopt;
    }
    const std::string figure = measured ? goal_main_detail::Figure(*measured) + goal.unit : "not measured";
    std::cout << "goal " << goal.name << ": " << figure << " (target " << (goal.lessIsBetter ? "<=" : ">=")
              << " " << goal_main_detail::Bound(goal.bound) << goal.unit << ")\n";
  }
  std::cout.flush();
  return 0;
}
