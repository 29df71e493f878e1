// Runs the benchmarks, then prints the ratio of our time to the reference's
// for each pair of cases named "BM_<Case>_Ours..." and "BM_<Case>_Ref...".
// Cases measured in real time (several threads, or another process) compare
// real time: a thread blocked on a lock or waiting for a child uses no
// processor time, so that would flatter the side that waits. A case run
// with repetitions is represented by its fastest repetition.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            for (const char* side : {"_Ours", "_Ref"}) {
                size_t at = name.find(side);
                if (at == std::string::npos) continue;
                std::string key = name.substr(0, at) + name.substr(at + std::string(side).size());
                bool bRealTime = name.find("/real_time") != std::string::npos;
                double time = bRealTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
                // With repetitions the fastest run of each side counts: on a
                // shared machine the others carry its load.
                auto& times = side[1] == 'O' ? m_ours : m_ref;
                auto it = times.find(key);
                if (it == times.end()) {
                    times[key] = time;
                    if (side[1] == 'O') m_order.push_back(key);
                } else if (time < it->second) {
                    it->second = time;
                }
                break;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-48s %12s %12s %8s\n", "case (time per iteration, in its unit)", "ours",
                    "reference", "ratio");
        for (const std::string& key : m_order) {
            auto ref = m_ref.find(key);
            if (ref == m_ref.end()) continue;
            double ours = m_ours.at(key);
            std::printf("%-48s %12.1f %12.1f %8.2f\n", key.c_str(), ours, ref->second,
                        ours / ref->second);
        }
        std::printf("ratio = our time / reference time (below 1: ours is faster)\n");
    }

private:
    std::map<std::string, double> m_ours;
    std::map<std::string, double> m_ref;
    std::vector<std::string> m_order;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
