// The terminal information and the push receipts, each beside its anchor:
//
// - the first terminal-information build of the process (every collector
//   reading the system's files, the item list and the "5;" layout) against
//   a loop reading the same files with read(2) and listing the same folders;
// - the receipt bodies of 100,000 type-105 push bodies (the service's
//   routine on the core's JSON) against RapidJSON parsing the same bodies
//   and writing the same receipts, and against nlohmann's ordered tree doing
//   the same: as the core's tree must, it gives every value and text a
//   block of its own and keeps member order (RapidJSON's document is one
//   arena).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "SessionManager/DataService_FWPush.h"
#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/TerminalInfo.h"

namespace {

using qim::bridge::TerminalInfo;

void BM_TerminalInfoFirstBuild_Ours(benchmark::State& state) {
    qim::bridge::SessionMgr::CreateInstance();
    for (auto _ : state) {
        TerminalInfo::ForgetCollectedValues();
        benchmark::DoNotOptimize(
            TerminalInfo::GetMachineInfo("13800000000", "", "", "qs", "7.05", "2026-12-01", 0, 0));
    }
    qim::bridge::SessionMgr::DestroyInstance();
}
BENCHMARK(BM_TerminalInfoFirstBuild_Ours)->Unit(benchmark::kMicrosecond);

size_t ReadWhole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[65536];
    size_t n = 0;
    ssize_t r;
    while ((r = read(fd, buf, sizeof(buf))) > 0)
        n += static_cast<size_t>(r);
    close(fd);
    return n;
}

std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            out.emplace_back(e->d_name);
        closedir(d);
    }
    return out;
}

void BM_TerminalInfoFirstBuild_Ref(benchmark::State& state) {
    const char* kFiles[] = {"/sys/class/dmi/id/product_uuid",
                            "/etc/machine-id",
                            "/sys/class/dmi/id/product_serial",
                            "/sys/class/dmi/id/chassis_type",
                            "/proc/meminfo",
                            "/proc/cpuinfo",
                            "/etc/os-release",
                            "/etc/passwd",
                            "/proc/self/mounts"};
    for (auto _ : state) {
        size_t n = 0;
        for (const char* psz : kFiles)
            n += ReadWhole(psz);
        for (const std::string& disk : List("/sys/block/")) {
            n += ReadWhole("/sys/block/" + disk + "/device/serial");
            n += ReadWhole("/sys/block/" + disk + "/size");
        }
        n += List("/dev/disk/by-id/").size();
        n += List("/run/udev/data/").size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_TerminalInfoFirstBuild_Ref)->Unit(benchmark::kMicrosecond);

constexpr int kBodies = 100000;

const std::vector<std::string>& Bodies() {
    static const std::vector<std::string> s_bodies = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kBodies; ++i)
            v.push_back("{\"recv_type\":" + std::to_string(i % 4 == 0 ? 0 : 1) +
                        ",\"title\":\"notice\",\"content\":\"msg-" + std::to_string(i) +
                        "\",\"time\":1765000000}");
        return v;
    }();
    return s_bodies;
}

void BM_ReceiptBodies_Ours(benchmark::State& state) {
    const std::vector<std::string>& bodies = Bodies();
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& b : bodies)
            n += qim::mobile::CPushMsgBackSvc::ReceiptBody(b.data(), static_cast<int>(b.size()))
                     .size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReceiptBodies_Ours)->Unit(benchmark::kMillisecond);

void BM_ReceiptBodies_Ref(benchmark::State& state) {
    const std::vector<std::string>& bodies = Bodies();
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& b : bodies) {
            rapidjson::Document d;
            d.Parse(b.data(), b.size());
            if (d.HasParseError() || !d.IsObject()) continue;
            const rapidjson::Value& root = d;  // const iterators compare unambiguously
            auto t = root.FindMember("recv_type");
            if (t == root.MemberEnd() || !t->value.IsInt() || t->value.GetInt() != 1) continue;
            rapidjson::StringBuffer out;
            rapidjson::Writer<rapidjson::StringBuffer> w(out);
            w.StartArray();
            w.StartObject();
            w.Key("msg_id");
            auto c = root.FindMember("content");
            if (c != root.MemberEnd() && c->value.IsString()) {
                w.String(c->value.GetString(), c->value.GetStringLength());
            } else {
                w.String("");
            }
            w.EndObject();
            w.EndArray();
            n += out.GetSize();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReceiptBodies_Ref)->Unit(benchmark::kMillisecond);

void BM_ReceiptBodies_RefSameWork(benchmark::State& state) {
    const std::vector<std::string>& bodies = Bodies();
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& b : bodies) {
            const nlohmann::ordered_json d = nlohmann::ordered_json::parse(b, nullptr, false);
            if (!d.is_object()) continue;
            auto t = d.find("recv_type");
            if (t == d.end() || !t->is_number_integer() || t->get<int>() != 1) continue;
            // The content's text written quoted and escaped by the tree's
            // own writer, as RapidJSON's writer writes it above.
            auto c = d.find("content");
            const std::string receipt =
                "[{\"msg_id\":" + (c != d.end() && c->is_string() ? c->dump() : "\"\"") + "}]";
            n += receipt.size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReceiptBodies_RefSameWork)->Unit(benchmark::kMillisecond);

}  // namespace
