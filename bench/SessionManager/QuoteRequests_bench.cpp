// The structured quote requests' records, each case beside its anchor:
//
// - decoding answers into values (4652 with 80 rows of 20 columns, 4654
//   with 800 bars, 4653 with 240 minutes, 4655 with 2,000 ticks) against
//   RapidJSON's Document::Parse of the same values written as JSON;
// - building the 4651 request for 80 securities and 20 columns against a
//   direct loop filling the same record with memcpy from native structs,
//   and against the same record built from the same request held as
//   nlohmann's ordered tree (as "SameWork"): the request a page hands over
//   is a dictionary, each security's fields found by name and checked for
//   their kind, and the wanted columns' names turned into mask bits.
//
// The answers are written from the record tables by tests/peers/common.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SessionManager/bridge/QuoteRequests.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/QuoteTableAnswers.h"

using namespace qim::bridge;

namespace {

constexpr int kListRows = 80;
// This must equal the number of entries in kNames and stay below 32, since shifting a 32-bit one
// by 32 is undefined. For 20 the mask is 0xFFFFF.
constexpr int kColumns = 20;
// The JSON writers repeat 800, 240 and 2,000 as literal text in their count fields, so a change to
// kBars, kMinutes or kTicks has to be made there too.
constexpr int kBars = 800;
constexpr int kMinutes = 240;
constexpr int kTicks = 2000;

// The first 20 columns of mask 1: bits 0 to 19.
constexpr uint32_t kMask20 = (1u << kColumns) - 1;

// Row numbers start at 10 so that the suffix has two digits and the codes run from 600010 to
// 600089, six characters each. Values step in eighths, which a float holds exactly: row 3, column
// 5 is 10 + 8/8 = 11.
std::string ListAnswer() {
    std::vector<peer::CombRow> rows(kListRows);
    for (int r = 0; r < kListRows; ++r) {
        rows[r].nMarket = static_cast<int16_t>(r % 2);
        rows[r].code = "6000" + std::to_string(10 + r);
        rows[r].name = "NAME" + std::to_string(r);
        for (int c = 0; c < kColumns; ++c)
            rows[r].values.push_back(peer::FloatBits(10.0f + static_cast<float>(r + c) / 8));
    }
    return peer::CombAnswer(kMask20, 0, kListRows, rows);
}

// The first inner array holds the column names, and the 80 after it hold 23 cells each: market,
// code, name and the 20 values. Three decimals are enough to print eighths without loss.
std::string ListJson() {
    std::string json = "[[\"ZQSETCODE\",\"ZQCODE\",\"ZQNAME\"";
    for (int c = 0; c < kColumns; ++c)
        json += ",\"C" + std::to_string(c) + "\"";
    json += "]";
    char sz[64];
    for (int r = 0; r < kListRows; ++r) {
        json += ",[" + std::to_string(r % 2) + ",\"6000" + std::to_string(10 + r) + "\",\"NAME" +
                std::to_string(r) + "\"";
        for (int c = 0; c < kColumns; ++c) {
            std::snprintf(sz, sizeof(sz), ",%.3f", 10.0 + (r + c) / 8.0);
            json += sz;
        }
        json += "]";
    }
    return json + "]";
}

// The record is a 33-byte head followed by 36 bytes for each bar, 28,833 bytes for 800 bars. The
// head carries the market at 0, the code at 2, the line type at 24 and the bar count at 27.
std::string BarAnswer() {
    peer::RecordWriter w(33 + 36 * kBars);
    w.Int16(0, 1);
    w.Bytes(2, "600000");
    w.Int16(24, 4);
    w.Int16(27, kBars);
    for (int i = 0; i < kBars; ++i) {
        const size_t n = 33 + 36 * static_cast<size_t>(i);
        // The date is just a running number and leaves the calendar after the first month: bar 31
        // gets 20200132.
        w.U32(n, 20200101 + static_cast<uint32_t>(i));
        // The five floats lie at n + 8 to n + 24 and share one price, which repeats after 50 bars.
        // Bar 53 gets 10 + 3/4 = 10.75.
        for (int f = 0; f < 5; ++f)
            w.Float(n + 8 + 4 * f, 10.0f + static_cast<float>(i % 50) / 4);
        w.U32(n + 28, 100000 + static_cast<uint32_t>(i));
        w.Float(n + 32, 10.5f);
    }
    return w.Data();
}

// Prices follow the same formula as in BarAnswer(), so both forms carry equal numbers, and two
// decimals print quarters exactly. A change to the values in one function belongs in the other.
std::string BarJson() {
    std::string json =
        "{\"setcode\":1,\"code\":\"600000\",\"linetype\":4,\"num\":800,"
        "\"startxh\":0,\"list\":[";
    char sz[256];
    for (int i = 0; i < kBars; ++i) {
        const double p = 10.0 + (i % 50) / 4.0;
        std::snprintf(sz, sizeof(sz),
                      "%s{\"ymd\":%d,\"second\":0,\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                      "\"close\":%.2f,\"amount\":%.2f,\"volume\":%d,\"settle\":10.5}",
                      i == 0 ? "" : ",", 20200101 + i, p, p, p, p, p, 100000 + i);
        json += sz;
    }
    return json + "]}";
}

// A 35-byte head is followed by 18 bytes for each minute, 4,355 bytes in total. Within an entry
// the minute is at 0, the price at 2, a second price at 6 and the volume at 10.
std::string MinuteAnswer() {
    peer::RecordWriter w(35 + 18 * kMinutes);
    w.Int16(0, 1);
    w.Bytes(2, "600000");
    w.Float(29, 10.0f);
    w.Int16(33, kMinutes);
    for (int i = 0; i < kMinutes; ++i) {
        const size_t n = 35 + 18 * static_cast<size_t>(i);
        w.Int16(n, static_cast<int16_t>(i));
        w.Float(n + 2, 10.0f + static_cast<float>(i % 20) / 16);
        w.Float(n + 6, 10.2f);
        w.U32(n + 10, 5000 + static_cast<uint32_t>(i));
    }
    return w.Data();
}

std::string MinuteJson() {
    std::string json =
        "{\"setcode\":1,\"code\":\"600000\",\"ldate\":0,\"fClose\":10.0,"
        "\"num\":240,\"list\":[";
    char sz[128];
    for (int i = 0; i < kMinutes; ++i) {
        // Sixteenths need four decimals: minute 25 has 10 + 5/16, printed as 10.3125.
        std::snprintf(sz, sizeof(sz), "%s{\"M\":%d,\"N\":%.4f,\"A\":10.2,\"NV\":%d}",
                      i == 0 ? "" : ",", i, 10.0 + (i % 20) / 16.0, 5000 + i);
        json += sz;
    }
    return json + "]}";
}

// A 39-byte head with the count at 29 is followed by 18 bytes for each tick, 36,039 bytes in
// total. An entry has its time at 0, price at 4, volume at 8 and direction flag at 16.
std::string TickAnswer() {
    peer::RecordWriter w(39 + 18 * kTicks);
    w.Int16(0, 1);
    w.Bytes(2, "600000");
    w.Int16(29, kTicks);
    for (int i = 0; i < kTicks; ++i) {
        const size_t n = 39 + 18 * static_cast<size_t>(i);
        w.U32(n, 93000 + static_cast<uint32_t>(i));
        w.Float(n + 4, 10.0f + static_cast<float>(i % 40) / 100);
        w.U32(n + 8, 100 + static_cast<uint32_t>(i % 300));
        w.Int16(n + 16, static_cast<int16_t>(i % 2));
    }
    return w.Data();
}

std::string TickJson() {
    std::string json =
        "{\"setcode\":1,\"code\":\"600000\",\"ldate\":0,\"num\":2000,"
        "\"attachinfo\":0,\"startxh\":0,\"totalnum\":2000,\"array\":[";
    char sz[160];
    for (int i = 0; i < kTicks; ++i) {
        // snprintf cuts an entry that does not fit, which would leave broken JSON, so sz has to
        // grow along with any field added here.
        std::snprintf(sz, sizeof(sz),
                      "%s{\"second\":%d,\"now\":%.2f,\"nowVol\":%d,\"volInStock_dif\":0,"
                      "\"inOutFlag\":%d,\"hkttFlag\":0,\"hkInOutFlag\":0}",
                      i == 0 ? "" : ",", 93000 + i, 10.0 + (i % 40) / 100.0, 100 + i % 300, i % 2);
        json += sz;
    }
    return json + "]}";
}

// The caller's answer is a temporary that lives until this call returns, so the bytes stay valid
// for the whole loop and building them is not timed. Destroying the decoded value happens inside
// the loop and is.
void RunDecode(benchmark::State& state, const std::string& bytes,
               CValue (*pfnDecode)(std::string_view)) {
    for (auto _ : state) {
        CValue v = pfnDecode(bytes);
        benchmark::DoNotOptimize(v);
    }
}

void RunParse(benchmark::State& state, const std::string& json) {
    for (auto _ : state) {
        // A new document for each pass puts its allocation and release into the time, as with the
        // value in RunDecode().
        rapidjson::Document doc;
        // This form of Parse leaves its input unchanged, so the same text can be parsed again. The
        // text must be well formed, because parsing stops at the first error and the time would
        // then cover only a part of it.
        doc.Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
}

void BM_DecodeList_Ours(benchmark::State& state) {
    RunDecode(state, ListAnswer(), &DecodeCombHQAnswer);
}
void BM_DecodeList_RefRapidJson(benchmark::State& state) {
    RunParse(state, ListJson());
}
void BM_DecodeBars_Ours(benchmark::State& state) {
    RunDecode(state, BarAnswer(), &DecodeFXTAnswer);
}
void BM_DecodeBars_RefRapidJson(benchmark::State& state) {
    RunParse(state, BarJson());
}
void BM_DecodeMinutes_Ours(benchmark::State& state) {
    RunDecode(state, MinuteAnswer(), &DecodeZSTAnswer);
}
void BM_DecodeMinutes_RefRapidJson(benchmark::State& state) {
    RunParse(state, MinuteJson());
}
void BM_DecodeTicks_Ours(benchmark::State& state) {
    RunDecode(state, TickAnswer(), &DecodeTickInfoAnswer);
}
void BM_DecodeTicks_RefRapidJson(benchmark::State& state) {
    RunParse(state, TickJson());
}

// The 20 columns of mask 1 by name, in bit order.
const char* const kNames[] = {
    "CLOSE", "OPEN",          "MAX",  "MIN",   "NOW",  "VOL", "LB",  "AMOUNT", "INSIDE", "OUTSIDE",
    "ZGB",   "ACTIVECAPITAL", "MGSY", "MGJZC", "LEAD", "ZSZ", "SYL", "BUYP1",  "SELLP1", "HqDate"};

// 80 securities and the 20 columns of mask 1 by name.
CValue CombRequest() {
    CValue dict = CValue::Dictionary();
    CValue secu = CValue::Array();
    for (int i = 0; i < static_cast<int>(kMaxCombSecurities); ++i) {
        CValue one = CValue::Dictionary();
        one.Set("ZQSETCODE", CValue::Integer(i % 2));
        one.Set("ZQCODE", CValue::Text("6000" + std::to_string(10 + i)));
        secu.Append(one);
    }
    dict.Set("Secu", secu);
    CValue want = CValue::Array();
    for (const char* psz : kNames)
        want.Append(CValue::Text(psz));
    dict.Set("WantCol", want);
    return dict;
}

void BM_BuildComb_Ours(benchmark::State& state) {
    // The dictionary is made before the loop, so the timing covers reading it and building the
    // record.
    const CValue dict = CombRequest();
    for (auto _ : state) {
        std::optional<std::string> rec = BuildCombHQRequest(dict);
        benchmark::DoNotOptimize(rec);
    }
}

// The same record from the same values, already in native form.
void BM_BuildComb_RefMemcpy(benchmark::State& state) {
    struct Secu {
        int16_t nMarket;
        std::string code;
    };
    std::vector<Secu> secu;
    for (int i = 0; i < static_cast<int>(kMaxCombSecurities); ++i)
        secu.push_back({static_cast<int16_t>(i % 2), "6000" + std::to_string(10 + i)});
    for (auto _ : state) {
        // Each pass starts from a zeroed record of 24 bytes plus 24 for each security, 1,944 for
        // 80. The copies below rely on those zeros for head bytes 10 to 21 and for the rest of
        // each code field.
        std::string rec(24 + 24 * secu.size(), '\0');
        char* p = rec.data();
        const uint16_t nFunc = kQuoteCombHQ, nCount = static_cast<uint16_t>(secu.size());
        const uint32_t nMask = kMask20, nMask2 = 0;
        // The head has the function number at 0, the two masks at 2 and 6 and the count at 22.
        // memcpy is needed because the masks are not at offsets aligned for 32-bit access.
        std::memcpy(p, &nFunc, 2);
        std::memcpy(p + 2, &nMask, 4);
        std::memcpy(p + 6, &nMask2, 4);
        std::memcpy(p + 22, &nCount, 2);
        for (size_t i = 0; i < secu.size(); ++i) {
            // Entry 1 has its market at 48 and its code at 50. A code may take 22 bytes before it
            // reaches the next entry, and the six-character codes made above leave 16 of them
            // zero.
            std::memcpy(p + 24 + 24 * i, &secu[i].nMarket, 2);
            std::memcpy(p + 26 + 24 * i, secu[i].code.data(), secu[i].code.size());
        }
        benchmark::DoNotOptimize(rec);
    }
}

// The same request as a tree of nlohmann's, the record built from it:
// each security's market and code found by name, their kinds checked, the
// columns' names looked up in a table made once.
void BM_BuildComb_RefSameWork(benchmark::State& state) {
    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    nlohmann::ordered_json& secu = dict["Secu"] = nlohmann::ordered_json::array();
    // nlohmann turns a braced list into an object when each element is a pair that begins with
    // text, so each security becomes an object with two members.
    for (int i = 0; i < static_cast<int>(kMaxCombSecurities); ++i)
        secu.push_back({{"ZQSETCODE", i % 2}, {"ZQCODE", "6000" + std::to_string(10 + i)}});
    // An ordered_json object keeps its members in a vector, so adding this one can move "Secu" and
    // leave the reference secu dangling. The securities must therefore be filled in before this
    // line.
    nlohmann::ordered_json& want = dict["WantCol"] = nlohmann::ordered_json::array();
    for (const char* psz : kNames)
        want.push_back(psz);
    // The keys are views of the string literals in kNames, which last as long as the program, so
    // the static table can hold them without copies. A name's position is its bit: "NOW" is at 4
    // and gives 16.
    static const std::unordered_map<std::string_view, uint32_t> s_bits = [] {
        std::unordered_map<std::string_view, uint32_t> bits;
        for (uint32_t i = 0; i < std::size(kNames); ++i)
            bits.emplace(kNames[i], 1u << i);
        return bits;
    }();
    for (auto _ : state) {
        const nlohmann::ordered_json& request = dict;
        auto list = request.find("Secu");
        // A missing or wrongly typed list ends the pass before the iterator is used.
        if (list == request.end() || !list->is_array()) continue;
        uint32_t nMask = 0;
        // Without a "WantCol" array the mask stays 0, and entries that are not text or not in the
        // table add no bit. The 20 names here give 0xFFFFF, the same as kMask20.
        if (auto cols = request.find("WantCol"); cols != request.end() && cols->is_array()) {
            for (const auto& col : *cols) {
                // get_ref throws when the kind does not match, so the test has to come first. It
                // returns a reference, which avoids copying the name.
                if (!col.is_string()) continue;
                auto bit = s_bits.find(col.get_ref<const std::string&>());
                if (bit != s_bits.end()) nMask |= bit->second;
            }
        }
        std::string rec(24 + 24 * list->size(), '\0');
        char* p = rec.data();
        const uint16_t nFunc = kQuoteCombHQ, nCount = static_cast<uint16_t>(list->size());
        const uint32_t nMask2 = 0;
        std::memcpy(p, &nFunc, 2);
        std::memcpy(p + 2, &nMask, 4);
        std::memcpy(p + 6, &nMask2, 4);
        std::memcpy(p + 22, &nCount, 2);
        size_t i = 0;
        for (const auto& one : *list) {
            auto market = one.find("ZQSETCODE");
            // A market that is missing or not an integer is written as 0.
            const int16_t nMarket = market != one.end() && market->is_number_integer()
                                        ? static_cast<int16_t>(market->get<int>())
                                        : 0;
            std::memcpy(p + 24 + 24 * i, &nMarket, 2);
            auto code = one.find("ZQCODE");
            if (code != one.end() && code->is_string()) {
                const std::string& text = code->get_ref<const std::string&>();
                // The cut at 22 bytes keeps a long code inside its 24-byte entry, after the two
                // bytes of the market.
                std::memcpy(p + 26 + 24 * i, text.data(), std::min<size_t>(text.size(), 22));
            }
            // The index moves on even when a security has no usable code, so the entries keep the
            // list's order and agree with nCount.
            ++i;
        }
        benchmark::DoNotOptimize(rec);
    }
}

}  // namespace

// Each repetition runs the whole function again, including the building of its input, and the
// library adds mean, median and standard deviation over the three.
BENCHMARK(BM_DecodeList_Ours)->Repetitions(3);
BENCHMARK(BM_DecodeList_RefRapidJson)->Repetitions(3);
BENCHMARK(BM_DecodeBars_Ours)->Repetitions(3);
BENCHMARK(BM_DecodeBars_RefRapidJson)->Repetitions(3);
BENCHMARK(BM_DecodeMinutes_Ours)->Repetitions(3);
BENCHMARK(BM_DecodeMinutes_RefRapidJson)->Repetitions(3);
BENCHMARK(BM_DecodeTicks_Ours)->Repetitions(3);
BENCHMARK(BM_DecodeTicks_RefRapidJson)->Repetitions(3);
BENCHMARK(BM_BuildComb_Ours)->Repetitions(3);
BENCHMARK(BM_BuildComb_RefMemcpy)->Repetitions(3);
BENCHMARK(BM_BuildComb_RefSameWork)->Repetitions(3);
