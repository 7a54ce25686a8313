#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Ratios between benchmarks of one run, printed after it; bounds are named, not asserted.
namespace benchratios {

// The fastest repetition: on a shared machine the least disturbed one (disk flushes of
// other programs land in single runs).
inline double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Milliseconds of real time, with the fastest repetition among the statistics.
inline void timed(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("fastest", fastest);
}

// Keeps each benchmark's real time by name for the ratios printed at the end: the fastest
// repetition when it ran repeatedly (--benchmark_repetitions), else its mean.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A benchmark's aggregates come after its repetitions.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "fastest") {
                ms[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

inline void printRatio(const Recorder& recorder, const char* what, const std::string& a, const std::string& b,
                const char* bound) {
    const auto x = recorder.ms.find(a), y = recorder.ms.find(b);
    if (x == recorder.ms.end() || y == recorder.ms.end()) return;
    std::printf("%-58s %6.3fx  (%s)\n", what, x->second / y->second, bound);
}

// The share of `whole`'s time that `part`'s time leaves out, in percent.
inline void printShare(const Recorder& recorder, const char* what, const std::string& whole, const std::string& part) {
    const auto x = recorder.ms.find(whole), y = recorder.ms.find(part);
    if (x == recorder.ms.end() || y == recorder.ms.end()) return;
    std::printf("%-58s %5.1f %%\n", what, 100.0 * (x->second - y->second) / x->second);
}

// The share of `whole`'s time that `part`'s time takes, in percent.
inline void printPart(const Recorder& recorder, const char* what, const std::string& whole, const std::string& part) {
    const auto x = recorder.ms.find(whole), y = recorder.ms.find(part);
    if (x == recorder.ms.end() || y == recorder.ms.end()) return;
    std::printf("%-58s %5.1f %%\n", what, 100.0 * y->second / x->second);
}

// A benchmark program's run after its own set-up: the benchmarks the command line names,
// then `report` of their times. 1 for arguments it does not know.
template <class Report>
int runAndReport(int& argc, char** argv, Report report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    report(recorder);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchratios
