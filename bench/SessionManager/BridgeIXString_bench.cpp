// The text table of a data set (5,000 rows of 30 fields, values of 8 to 12
// characters, some GBK) against RapidJSON's Writer emitting the same rows
// as arrays of strings from the same data set.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "platform/TextConv.h"
#include "tests/data/ix/IXCommonFixtures.h"

using qim::bridge::SessionMgrBridge;

namespace {

constexpr int kRows = 5000;
constexpr int kFields = 30;
constexpr WORD kStruct = 99;
constexpr WORD kFirstField = 100;

struct DataSet {
    DataSet() {
        std::vector<IXFieldInfo> infos(kFields);
        std::vector<WORD> ids(kFields);
        for (int f = 0; f < kFields; ++f) {
            IXFieldInfo& info = infos[f];
            info = IXFieldInfo{};
            info.m_wFieldID = static_cast<WORD>(kFirstField + f);
            info.m_cDataType = QIM_DT_STRING;
            std::snprintf(info.m_szCaption, sizeof(info.m_szCaption), "Field%d", f);
            ids[f] = info.m_wFieldID;
        }
        dict.RegisterFieldInfos(infos.data(), kFields, false);
        dict.RegisterStruct(kStruct, ids.data(), kFields, false);
        text = HeaderLine(2338, "99");
        text += "0||" + std::to_string(kRows) + "|||\r\n";
        for (int f = 0; f < kFields; ++f)
            text += std::to_string(kFirstField + f) + "|";
        text += "\r\n";
        for (int r = 0; r < kRows; ++r) {
            for (int f = 0; f < kFields; ++f) {
                // Every fifth value GBK ("平安" and a number), the others ASCII.
                text += f % 5 == 0 ? "\xc6\xbd\xb0\xb2" : "v";
                text += std::to_string(f % 5 == 0 ? r * 31 + f : 100000 + r * 37 + f);
                text += '|';
            }
            text += "\r\n";
        }
        ix.CreateStructToNodeRead(kStruct, text.data(), static_cast<DWORD>(text.size()));
        ix.InitFieldInfosFromDict();
    }
    CIXDict dict{1, 1};
    std::string text;
    CIXCommon ix{&dict};
};

DataSet& Data() {
    static DataSet* s_pData = new DataSet;
    return *s_pData;
}

void BM_IXString_Ours(benchmark::State& state) {
    DataSet& d = Data();
    size_t nBytes = 0;
    for (auto _ : state) {
        std::string table = SessionMgrBridge::GetIXString(&d.ix);
        nBytes = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["bytes"] = static_cast<double>(nBytes);
}
BENCHMARK(BM_IXString_Ours)->Unit(benchmark::kMillisecond);

// Anchor: the same walk of the data set and GB18030 decoding, written by
// RapidJSON as one array of string arrays.
void BM_IXString_RefRapidJson(benchmark::State& state) {
    DataSet& d = Data();
    std::vector<char> buffer(65535);
    size_t nBytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        writer.StartArray();
        std::string value;
        for (bool bRow = d.ix.MoveToLine(1); bRow; bRow = d.ix.MoveNext()) {
            writer.StartArray();
            for (WORD w = 0; w < kFields; ++w) {
                const char* psz = d.ix.GetItemValueByExtIndex(w, buffer.data(), 65535, false);
                value.clear();
                // The same decoding as the table: ASCII as it stands.
                if (psz != nullptr) {
                    const std::string_view bytes(psz);
                    bool bAscii = true;
                    for (unsigned char c : bytes)
                        bAscii = bAscii && c < 0x80;
                    if (bAscii) {
                        value.assign(bytes);
                    } else {
                        platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &value);
                    }
                }
                writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
            }
            writer.EndArray();
        }
        writer.EndArray();
        nBytes = out.GetSize();
        benchmark::DoNotOptimize(out.GetString());
    }
    state.counters["bytes"] = static_cast<double>(nBytes);
}
BENCHMARK(BM_IXString_RefRapidJson)->Unit(benchmark::kMillisecond);

}  // namespace
