// Runs the benchmarks, then prints the ratio of our time to the reference's.
// The one naming rule of every benchmark: our code's case is
// "BM_<Case>_Ours[/args]", its anchor "BM_<Case>_Ref[/args]"; a case may have
// further anchors, "BM_<Case>_Ref<Name>[/args]", each printed against
// "BM_<Case>_Ours" with its name. A case without an anchor, an anchor without
// its case and a name outside the rule are listed as such, so that no run
// goes unreported.
// With --benchmark_repetitions, the fastest repetition of each case counts:
// on a shared machine the others mostly measure the neighbours. The ratio of
// the median repetitions is printed beside it.
// Cases measured in real time (several threads, or another process) compare
// real time: a thread blocked on a lock or waiting for a child uses no
// processor time, so that would flatter the side that waits.
#include <benchmark/benchmark.h>

#include <algorithm>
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
            bool bRealTime = name.find("/real_time") != std::string::npos;
            double fTime = bRealTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            size_t at = name.rfind("_Ours");
            if (at != std::string::npos) {
                std::string key = name.substr(0, at) + name.substr(at + 5);
                auto it = m_ours.find(key);
                if (it == m_ours.end()) {
                    m_ours[key] = {fTime};
                    m_order.push_back(key);
                } else {
                    it->second.push_back(fTime);
                }
                continue;
            }
            at = name.rfind("_Ref");
            if (at == std::string::npos) {
                Note(m_unnamed, name, fTime);
                continue;
            }
            // "_Ref" then either the rest of the name ("/args") or a
            // reference's own name up to the arguments.
            std::string rest = name.substr(at + 4);
            size_t args = rest.find('/');
            std::string label = rest.empty() || rest[0] == '/' ? "" : rest.substr(0, args);
            std::string tail = args == std::string::npos ? "" : rest.substr(args);
            RefRun ref = {name.substr(0, at) + tail, label, {fTime}};
            bool bSeen = false;
            for (RefRun& seen : m_refs) {
                if (seen.key != ref.key || seen.label != ref.label) continue;
                seen.times.push_back(fTime);
                bSeen = true;
            }
            if (!bSeen) m_refs.push_back(ref);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        if (m_order.empty() && m_refs.empty() && m_unnamed.empty()) return;  // nothing ran
        std::printf("\n%-48s %12s %12s %8s %8s\n", "case (time per iteration, in its unit)", "ours",
                    "reference", "ratio", "median");
        // The plain reference first, then the named ones by name, whatever
        // order the runs came in.
        std::vector<RefRun> refs = m_refs;
        std::stable_sort(refs.begin(), refs.end(),
                         [](const RefRun& a, const RefRun& b) { return a.label < b.label; });
        for (const std::string& key : m_order) {
            const std::vector<double>& ours = m_ours.at(key);
            bool bAnchored = false;
            for (const RefRun& ref : refs) {
                if (ref.key != key) continue;
                bAnchored = true;
                std::string row = ref.label.empty() ? key : key + " vs " + ref.label;
                std::printf("%-48s %12.1f %12.1f %8.2f %8.2f\n", row.c_str(), Min(ours),
                            Min(ref.times), Min(ours) / Min(ref.times),
                            Median(ours) / Median(ref.times));
            }
            if (!bAnchored)
                std::printf("%-48s %12.1f %12s %8s %8s  no anchor\n", key.c_str(), Min(ours), "-",
                            "-", "-");
        }
        for (const RefRun& ref : m_refs) {
            if (m_ours.count(ref.key) != 0) continue;
            std::string row = ref.label.empty() ? ref.key : ref.key + " vs " + ref.label;
            std::printf("%-48s %12s %12.1f %8s %8s  anchor without its case\n", row.c_str(), "-",
                        Min(ref.times), "-", "-");
        }
        for (const RefRun& run : m_unnamed)
            std::printf("%-48s %12.1f %12s %8s %8s  not named BM_<Case>_Ours or _Ref\n",
                        run.key.c_str(), Min(run.times), "-", "-", "-");
        std::printf(
            "ratio = our time / reference time, fastest repetitions (below 1: ours is faster);\n"
            "median = the same of the median repetitions\n");
    }

private:
    struct RefRun {
        std::string key;            // the case, as its "_Ours" run is keyed
        std::string label;          // the reference's own name; empty for the plain one
        std::vector<double> times;  // one per repetition
    };
    // Adds a repetition's time to the run of that name.
    static void Note(std::vector<RefRun>& runs, const std::string& name, double fTime) {
        for (RefRun& run : runs) {
            if (run.key != name) continue;
            run.times.push_back(fTime);
            return;
        }
        runs.push_back({name, "", {fTime}});
    }
    static double Min(const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    }
    static double Median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_ours;
    std::vector<RefRun> m_refs;
    std::vector<RefRun> m_unnamed;  // runs outside the naming rule, by full name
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
