// A JSON configuration of 50 KB shaped like the state file (a "BestHost"
// array, "VeravSet"/"HostSet" and "Upgrade" members), ours against RapidJSON
// holding the same document:
// - write-back: one integer changed and the whole file replaced, both sides
//   through the same temporary file, fsync and rename (CAtomicFile);
// - typed reads: 10,000 integer and text reads of keys two levels deep.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "base/clib/AtomicFile.h"

using namespace qim::mobile;

namespace {

// The target is 51,200 bytes. Document() stops adding host records once the text reaches 51,000,
// so the finished text ends a little below the target.
constexpr size_t kDocumentBytes = 50 << 10;
constexpr int kReads = 10000;

// The text is built on the first call and kept for the program's life, so both sides work from
// identical bytes. In each benchmark that first call comes before the timed loop.
const std::string& Document() {
    static const std::string s_text = [] {
        std::string text = "{\"Public\":{\"LogLevel\":2,\"Region\":\"SH\",\"NetType\":1},";
        text +=
            "\"Upgrade\":{\"Version\":\"3.2.1\",\"Size\":1048576,\"Url\":\"/pkg/full.zip\","
            "\"Force\":0,\"Md5\":\"0123456789abcdef0123456789abcdef\"},";
        text += "\"VeravSet\":{\"HostSet\":{";
        char record[256];
        for (int i = 0; i < 20; ++i) {
            std::snprintf(record, sizeof(record),
                          "%s\"%d\":{\"HostID\":\"host%02d\",\"Balance\":%d}", i ? "," : "",
                          100 + i, i, i % 2);
            text += record;
        }
        text += "}},\"BestHost\":[";
        // The 200 bytes held back leave room for one last record of about 100 bytes and for the
        // closing brackets.
        for (int i = 0; text.size() < kDocumentBytes - 200; ++i) {
            std::snprintf(record, sizeof(record),
                          "%s{\"ClusterID\":%d,\"HostID\":\"host%03d\",\"IP\":\"10.%d.%d.%d\","
                          "\"Port\":%d,\"Time\":%d,\"Delay\":%d}",
                          i ? "," : "", 100 + i % 7, i, i % 250, (i * 7) % 250, (i * 13) % 250,
                          7700 + i % 100, 1700000000 + i, 20 + i % 300);
            text += record;
        }
        text += "]}";
        return text;
    }();
    return s_text;
}

// A scratch folder with the document as "datacache.json".
class Scratch {
public:
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
    // m_folder must be set, with its slash, before Path() is used.
    Scratch() {
        char szTemplate[] = "/tmp/qim-bench-cfg-XXXXXX";
        m_folder = std::string(mkdtemp(szTemplate)) + "/";
        FILE* fp = std::fopen(Path().c_str(), "wb");
        std::fwrite(Document().data(), 1, Document().size(), fp);
        std::fclose(fp);
    }
    // rmdir removes only an empty folder, so the file has to go first.
    ~Scratch() {
        unlink(Path().c_str());
        rmdir(m_folder.c_str());
    }
    std::string Path() const { return m_folder + "datacache.json"; }

private:
    std::string m_folder;
};

// The keys read: (section, key, is a number).
const std::vector<std::pair<std::pair<const char*, const char*>, bool>>& Keys() {
    // With eight keys, 10,000 reads touch each one 1,250 times, half numbers and half texts. The
    // flag must match the type stored in Document(), because the reference calls GetInt or
    // GetString on the strength of it alone.
    static const std::vector<std::pair<std::pair<const char*, const char*>, bool>> s_keys = {
        {{"Public", "LogLevel"}, true}, {{"Public", "Region"}, false},
        {{"Public", "NetType"}, true},  {{"Upgrade", "Version"}, false},
        {{"Upgrade", "Size"}, true},    {{"Upgrade", "Url"}, false},
        {{"Upgrade", "Force"}, true},   {{"Upgrade", "Md5"}, false},
    };
    return s_keys;
}

void BM_WriteBack_Ours(benchmark::State& state) {
    Scratch scratch;
    // Declared after scratch, cfg is destroyed before the folder is removed.
    CCfgJson cfg(CfgType_Json, scratch.Path().c_str(), false, false);
    int n = 0;
    for (auto _ : state) {
        // The counter gives each pass a value different from the one stored before it, so there is
        // a real change to write. A result other than 0 counts as failure.
        if (cfg.SetInt("Upgrade", "Size", ++n, -1, TRUE) != 0) state.SkipWithError("write failed");
    }
}

void BM_WriteBack_Ref(benchmark::State& state) {
    Scratch scratch;
    rapidjson::Document doc;
    // Parsing stays outside the loop, so the reference is timed for the change, the serialising
    // and the file replacement.
    doc.Parse(Document().c_str());
    int n = 0;
    for (auto _ : state) {
        doc["Upgrade"]["Size"].SetInt(++n);
        // A StringBuffer appends, so a buffer kept across passes would hold the earlier documents
        // as well. A new one starts empty.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        CAtomicFile file;
        // The three steps depend on this order, and the first that fails stops the rest. Mode 0600
        // gives the owner alone read and write access.
        if (!file.Create(scratch.Path().c_str(), 0600) ||
            !file.Write(buffer.GetString(), buffer.GetSize()) || !file.Commit())
            state.SkipWithError("write failed");
    }
}

void BM_TypedReads_Ours(benchmark::State& state) {
    Scratch scratch;
    CCfgJson cfg(CfgType_Json, scratch.Path().c_str(), false, true);
    // The longest text read is the 32-character Md5, which fits with its terminator.
    char sz[64];
    long nSum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            const auto& key = Keys()[static_cast<size_t>(i) % Keys().size()];
            if (key.second) {
                nSum += cfg.GetInt(key.first.first, key.first.second, -1, FALSE);
            } else {
                // Adding the first character makes the sum depend on the text that was read: "SH"
                // adds 83, the code of S.
                nSum +=
                    cfg.GetString(key.first.first, key.first.second, sz, sizeof(sz), -1, FALSE)[0];
            }
        }
    }
    // Without a use of the sum the compiler could drop reads whose results go nowhere.
    benchmark::DoNotOptimize(nSum);
}

void BM_TypedReads_Ref(benchmark::State& state) {
    rapidjson::Document doc;
    doc.Parse(Document().c_str());
    const rapidjson::Value& root = doc;  // const iterators compare unambiguously
    long nSum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            const auto& key = Keys()[static_cast<size_t>(i) % Keys().size()];
            // FindMember compares names one after the other and gives MemberEnd() when none
            // matches, so the end test must come before the iterator is used. The object test is
            // needed because FindMember may be called on objects only.
            auto section = root.FindMember(key.first.first);
            if (section == root.MemberEnd() || !section->value.IsObject()) continue;
            auto value = section->value.FindMember(key.first.second);
            if (value == section->value.MemberEnd()) continue;
            if (key.second) {
                nSum += value->value.GetInt();
            } else {
                nSum += value->value.GetString()[0];
            }
        }
    }
    benchmark::DoNotOptimize(nSum);
}

}  // namespace

// Write-back is measured in real time because waiting for the disk in fsync uses almost no
// processor time. The typed reads keep the default processor time.
BENCHMARK(BM_WriteBack_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WriteBack_Ref)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TypedReads_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedReads_Ref)->Unit(benchmark::kMicrosecond);
