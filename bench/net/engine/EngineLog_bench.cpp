// The engine log: one million formatted lines of about 200 bytes, and the
// hex dump of 1 KB, against spdlog's thread-safe file sink writing the same
// text (its own time and level prefix, no flush per line on either side).
#include <benchmark/benchmark.h>
#include <spdlog/fmt/bin_to_hex.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "net/engine/base/TALog.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kDumps = 100000;
constexpr size_t kDumpSize = 1024;

ScratchDir& Folder() {
    static ScratchDir s_folder;
    return s_folder;
}

// The engine log is opened once per process, at the most detailed level.
bool OpenEngineLog() {
    static const bool s_bOpen =
        TALogOpen((Folder() / "engine.log").c_str(), kTALogDebug, false, kTALogDefaultLimit);
    return s_bOpen;
}

std::shared_ptr<spdlog::logger> FileLogger() {
    static std::shared_ptr<spdlog::logger> s_logger = [] {
        auto sink =
            std::make_shared<spdlog::sinks::basic_file_sink_mt>(Folder() / "spdlog.log", true);
        auto logger = std::make_shared<spdlog::logger>("bench", sink);
        logger->set_level(spdlog::level::debug);
        logger->set_pattern("%H:%M:%S.%e [%L]%v");
        return logger;
    }();
    return s_logger;
}

// The text of a typical debug line of the engine (about 200 bytes with
// the prefix).
constexpr char kFormat[] =
    "CTAJob_InetTQL::OnAnswer job=0x%p client=0x%p tid=%u cmd=%u fragment=%u option=%u "
    "body=%u name=%s state=%d elapsed=%dms";
constexpr char kFmtFormat[] =
    "CTAJob_InetTQL::OnAnswer job={} client={} tid={} cmd={} fragment={} option={} "
    "body={} name={} state={} elapsed={}ms";

std::vector<unsigned char> DumpBytes() {
    std::vector<unsigned char> bytes(kDumpSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

void BM_LogLine_Ours(benchmark::State& state) {
    if (!OpenEngineLog()) state.SkipWithError("no log");
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        TALogPrintf(kTALogDebug, kFormat, static_cast<void*>(&n), static_cast<void*>(&state), n,
                    9803u, 100u, 12u, 256u, "quotes.snapshot", 4, static_cast<int>(n % 1000));
    }
}

void BM_LogLine_Ref(benchmark::State& state) {
    auto logger = FileLogger();
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        logger->debug(kFmtFormat, static_cast<void*>(&n), static_cast<void*>(&state), n, 9803u,
                      100u, 12u, 256u, "quotes.snapshot", 4, static_cast<int>(n % 1000));
    }
}

void BM_LogHex1K_Ours(benchmark::State& state) {
    if (!OpenEngineLog()) state.SkipWithError("no log");
    const std::vector<unsigned char> bytes = DumpBytes();
    for (auto _ : state)
        TALogHex(kTALogTrace, bytes.data(), bytes.size());
}

void BM_LogHex1K_Ref(benchmark::State& state) {
    auto logger = FileLogger();
    const std::vector<unsigned char> bytes = DumpBytes();
    // One line of upper-case hex without separators, as the engine writes.
    for (auto _ : state)
        logger->debug("{:Xsn}", spdlog::to_hex(bytes.begin(), bytes.end(), kDumpSize * 2));
}

}  // namespace

BENCHMARK(BM_LogLine_Ours)->Iterations(kLines)->Repetitions(3);
BENCHMARK(BM_LogLine_Ref)->Iterations(kLines)->Repetitions(3);
BENCHMARK(BM_LogHex1K_Ours)->Iterations(kDumps)->Repetitions(3);
BENCHMARK(BM_LogHex1K_Ref)->Iterations(kDumps)->Repetitions(3);
