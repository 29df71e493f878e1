// The automatic synchronisation timer's rescan of the cloud sync state: a
// "datacache.json" of 300 items (blocks, own stocks, indicators) read and
// walked member by member, each item's counters, times and names read and
// the upload rules applied (every change here is too young to go up, so
// the walk itself is measured), against RapidJSON parsing the same file and
// walking the same members with the same reads and comparisons. A second
// anchor does the same with nlohmann's ordered tree: as the service's tree
// must, it keeps member order and gives every value and text a block of
// its own, which outlives the text and can be changed in place (RapidJSON
// puts a document in one arena, released only as a whole).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"
#include "bench/support/ScratchHome.h"

using namespace qim::mobile;

namespace {

constexpr int kItems = 300;

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (FILE* fp = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), fp)) > 0)
            text.append(buffer, n);
        std::fclose(fp);
    }
    return text;
}

// The state as the service saves it (pretty-printed), every change made
// in the future so that no item is old enough to be uploaded.
std::string StateFile() {
    static const std::string path = [] {
        const std::string file = std::string(BenchScratchHome()) + "datacache.json";
        const std::string future =
            std::to_string(static_cast<long long>(std::time(nullptr)) + 1000000);
        rapidjson::Document doc(rapidjson::kObjectType);
        auto& a = doc.GetAllocator();
        rapidjson::Value status(rapidjson::kObjectType);
        for (int i = 0; i < kItems; ++i) {
            char szTitle[32];
            const int nType = i == 0 ? 1 : (i % 10 == 0 ? 0 : 3);
            std::snprintf(szTitle, sizeof(szTitle), nType == 1 ? "zxg" : "G%04d", i);
            const std::string key = std::string(szTitle) + "_" + std::to_string(nType);
            const std::string file = nType == 0 ? std::string("ZBSJXXXXXX") + szTitle + ".blk"
                                                : std::string(szTitle) + ".blk";
            rapidjson::Value item(rapidjson::kObjectType);
            item.AddMember("Change", 1, a);
            item.AddMember("Sync", 0, a);
            item.AddMember("file", rapidjson::Value(file.c_str(), a), a);
            item.AddMember("ExceedMax", 0, a);
            item.AddMember("LastChangeTime", rapidjson::Value(future.c_str(), a), a);
            item.AddMember("SyncFailTimes", i % 7 == 0 ? 3 : 0, a);
            item.AddMember("DataID",
                           rapidjson::Value(("c" + std::to_string(100000 + i)).c_str(), a), a);
            item.AddMember("serverver", rapidjson::Value(std::to_string(i % 9 + 1).c_str(), a), a);
            item.AddMember("LastSyncMD5", rapidjson::Value("0123456789abcdef0123456789abcdef", a),
                           a);
            status.AddMember(rapidjson::Value(key.c_str(), a), item, a);
        }
        rapidjson::Value pri(rapidjson::kObjectType);
        pri.AddMember("Sync", 0, a);
        pri.AddMember("Change", 1, a);
        pri.AddMember("LastSyncTime", rapidjson::Value(future.c_str(), a), a);
        pri.AddMember("Status", status, a);
        doc.AddMember("PriChange", pri, a);
        rapidjson::Value pub(rapidjson::kObjectType);
        pub.AddMember("FistRun", 1, a);
        doc.AddMember("Public", pub, a);
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        if (FILE* fp = std::fopen(file.c_str(), "wb")) {
            std::fwrite(out.GetString(), 1, out.GetSize(), fp);
            std::fclose(fp);
        }
        return file;
    }();
    return path;
}

void BM_CloudRescan_Ours(benchmark::State& state) {
    XLogSetLevel(-1);
    const std::string path = StateFile();
    CCloudSvc service(nullptr, nullptr);
    for (auto _ : state) {
        const std::string text = ReadWhole(path);
        benchmark::DoNotOptimize(service.RescanStateText(text.c_str()));
    }
}

int MemberInt(const rapidjson::Value& item, const char* pszKey) {
    auto it = item.FindMember(pszKey);
    if (it == item.MemberEnd()) return 0;
    if (it->value.IsInt()) return it->value.GetInt();
    if (it->value.IsString())
        return static_cast<int>(std::strtol(it->value.GetString(), nullptr, 10));
    return 0;
}

std::string MemberText(const rapidjson::Value& item, const char* pszKey) {
    auto it = item.FindMember(pszKey);
    return it != item.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// The upload rules on one item, as the service applies them: whether it
// counts towards the tick's uploads; bPending set when it has a change
// not yet synchronised.
template <class IntOf, class TextOf>
bool CountsForUpload(std::string key, IntOf&& intOf, TextOf&& textOf, long long tNow,
                     bool& bPending) {
    const size_t first = key.find_first_not_of(" \t\r\n");
    const size_t last = key.find_last_not_of(" \t\r\n");
    key = first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
    if (key.size() < 2) return false;
    const std::string title = key.substr(0, key.size() - 2);
    const int nType = key.back() - '0';
    const int nChange = intOf("Change");
    const int nSync = intOf("Sync");
    const int nFails = intOf("SyncFailTimes");
    const int nDelFlag = intOf("DelFlag");
    const std::string file = textOf("file");
    const std::string id = textOf("DataID");
    benchmark::DoNotOptimize(file);
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(title);
    if (nChange == 1 && nSync == 0) bPending = true;
    if (nChange != 1 || nSync != 0 || nFails > 2 || nDelFlag != 0) return false;
    const long long tChange = std::strtoll(textOf("LastChangeTime").c_str(), nullptr, 10);
    return tNow - tChange > 2 && nType >= 0 && nType <= 5;
}

void BM_CloudRescan_Ref(benchmark::State& state) {
    const std::string path = StateFile();
    const long long tNow = static_cast<long long>(std::time(nullptr));
    for (auto _ : state) {
        const std::string text = ReadWhole(path);
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        int nCounted = 0;
        bool bPending = false;
        const rapidjson::Value& root = doc;  // const iterators compare unambiguously
        auto pri = root.FindMember("PriChange");
        if (!root.IsObject() || pri == root.MemberEnd() || !pri->value.IsObject()) continue;
        auto status = pri->value.FindMember("Status");
        if (status == pri->value.MemberEnd() || !status->value.IsObject()) continue;
        for (auto m = status->value.MemberBegin(); m != status->value.MemberEnd() && nCounted < 11;
             ++m) {
            if (!m->value.IsObject()) continue;
            const rapidjson::Value& item = m->value;
            if (CountsForUpload(
                    m->name.GetString(), [&](const char* psz) { return MemberInt(item, psz); },
                    [&](const char* psz) { return MemberText(item, psz); }, tNow, bPending))
                ++nCounted;
        }
        benchmark::DoNotOptimize(bPending);
        benchmark::DoNotOptimize(nCounted);
    }
}

int TreeInt(const nlohmann::ordered_json& item, const char* pszKey) {
    auto it = item.find(pszKey);
    if (it == item.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string())
        return static_cast<int>(
            std::strtol(it->get_ref<const std::string&>().c_str(), nullptr, 10));
    return 0;
}

std::string TreeText(const nlohmann::ordered_json& item, const char* pszKey) {
    auto it = item.find(pszKey);
    return it != item.end() && it->is_string() ? it->get<std::string>() : "";
}

void BM_CloudRescan_RefSameWork(benchmark::State& state) {
    const std::string path = StateFile();
    const long long tNow = static_cast<long long>(std::time(nullptr));
    for (auto _ : state) {
        const std::string text = ReadWhole(path);
        const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
        int nCounted = 0;
        bool bPending = false;
        if (!doc.is_object()) continue;
        auto pri = doc.find("PriChange");
        if (pri == doc.end() || !pri->is_object()) continue;
        auto status = pri->find("Status");
        if (status == pri->end() || !status->is_object()) continue;
        for (auto m = status->begin(); m != status->end() && nCounted < 11; ++m) {
            if (!m->is_object()) continue;
            const nlohmann::ordered_json& item = *m;
            if (CountsForUpload(
                    m.key(), [&](const char* psz) { return TreeInt(item, psz); },
                    [&](const char* psz) { return TreeText(item, psz); }, tNow, bPending))
                ++nCounted;
        }
        benchmark::DoNotOptimize(bPending);
        benchmark::DoNotOptimize(nCounted);
    }
}

}  // namespace

BENCHMARK(BM_CloudRescan_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloudRescan_Ref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloudRescan_RefSameWork)->Unit(benchmark::kMicrosecond);
