// The page-script bridge's own work, with no session between:
//
// - UIConfigCall: a page's "qimGetUIConfigInfo" call handed to urlCall (the
//   address split, its arguments decoded and parsed, the page's origin
//   checked, the item looked up, the answer written as JSON and as the
//   answer script, which the web view without engine keeps); against a
//   loop that splits the same address, finds "ItemID" in the decoded
//   arguments, looks up the same item and formats the same script with
//   snprintf, with a second reference that also makes the origin check's
//   two canonical paths.
// - WebAnswer: GetWebAnsAsString over a trading answer of 500 rows by 20
//   fields; against the IX data set reader (IXCommon) and RapidJSON's
//   writer making the same array.
//
// Each reference's text is checked equal to ours once before it is timed.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ScratchHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/TextConv.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/util/IXFixtures.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

constexpr int kAnswerRows = 500;
constexpr int kAnswerFields = 20;
constexpr int32_t kFunction = 1122;
constexpr const char* kPage = "webApp/app/t/page.html";

class Sdk : public FakeSdkDelegate {
public:
    FrameConfigInfo* fci() override { return &config; }
    FrameConfigInfo config;
};

// The main loop, a scratch home with an own page shown in a web view
// without engine, and the bridge over the interface configuration; once per
// run.
struct Scene {
    Scene() {
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        UseBenchScratchHome();
        QimUtil::SetUseDocumentPath(1);
        const std::string page = QimUtil::GetHomePath() + kPage;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(page).parent_path(), ec);
        std::ofstream(page) << "<p>own</p>";
        sdk.config.LoadXmlText(
            "<Root><UI><Nav><Frame FirstItem=\"ZXCOMBO\">"
            "<Item ID=\"ZXCOMBO\" Title=\"资讯\" Type=\"LocalURL\" RunTag=\"zx/index.html\" "
            "RunParam=\"p=1\" PreIf=\"login\"/>"
            "</Frame></Nav></UI></Root>");
        view = tk::MakeRef<QimWebView>();
        view->LoadUrl("file://" + page + "?color=black");
        bridge = tk::MakeRef<QimWebViewHelp>(&sdk);
        bridge->webview = view.get();
    }

    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    Sdk sdk;
    tk::TRef<QimWebView> view;
    tk::TRef<QimWebViewHelp> bridge;
};

Scene& TheScene() {
    static Scene* s_pScene = new Scene;  // lives for the run
    return *s_pScene;
}

// The call as the news page makes it: arguments percent-encoded.
const std::string kCallUrl =
    "qim-frame:WebCall;;f1;;qimGetUIConfigInfo;;%7B%22ItemID%22%3A%22ZXCOMBO%22%7D;;cb";

// --- UIConfigCall -------------------------------------------------------------

void BM_UIConfigCall_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.bridge->urlCall(kCallUrl);
        if (scene.view->RecordedScripts().size() != 1) {
            state.SkipWithError("the call was not answered");
            break;
        }
        benchmark::DoNotOptimize(scene.view->RecordedScripts().front().data());
        scene.view->ClearRecordedScripts();
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The plain path: split, decode, find the item id, look up, snprintf. The
// item's texts need no escaping (the reference writes them as they are).
bool PlainAnswer(const std::string& url, const FrameConfigInfo& config, bool bCheckOrigin,
                 const std::string& pageFile, const std::string& folder, std::string* pOut) {
    const char* parts[5];
    size_t lengths[5];
    size_t nAt = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t nEnd = i < 4 ? url.find(";;", nAt) : url.size();
        if (nEnd == std::string::npos) return false;
        parts[i] = url.data() + nAt;
        lengths[i] = nEnd - nAt;
        nAt = nEnd + 2;
    }
    char szArgs[256];
    size_t nArgs = 0;
    for (size_t i = 0; i < lengths[3] && nArgs + 1 < sizeof(szArgs); ++i) {
        const char c = parts[3][i];
        if (c == '%' && i + 2 < lengths[3] && HexDigit(parts[3][i + 1]) >= 0 &&
            HexDigit(parts[3][i + 2]) >= 0) {
            szArgs[nArgs++] =
                static_cast<char>(HexDigit(parts[3][i + 1]) * 16 + HexDigit(parts[3][i + 2]));
            i += 2;
        } else {
            szArgs[nArgs++] = c;
        }
    }
    szArgs[nArgs] = '\0';
    if (bCheckOrigin) {
        char szRoot[PATH_MAX], szPage[PATH_MAX];
        if (realpath(folder.c_str(), szRoot) == nullptr ||
            realpath(pageFile.c_str(), szPage) == nullptr ||
            std::strncmp(szPage, szRoot, std::strlen(szRoot)) != 0)
            return false;
    }
    const char* pId = std::strstr(szArgs, "\"ItemID\":\"");
    if (pId == nullptr) return false;
    pId += 10;
    const char* pEnd = std::strchr(pId, '"');
    if (pEnd == nullptr) return false;
    const QimItemRef item = config.GetUIItem(std::string(pId, pEnd));
    if (!item) return false;
    char sz[512];
    const int n = std::snprintf(
        sz, sizeof(sz),
        "%.*s(\"%.*s\",\"%.*s\",\"0\",'{\"ID\":\"%s\",\"Title\":\"%s\",\"Type\":\"%s\","
        "\"RunTag\":\"%s\",\"RunParam\":\"%s\",\"PreIf\":\"%s\"}')",
        static_cast<int>(lengths[4]), parts[4], static_cast<int>(lengths[1]), parts[1],
        static_cast<int>(lengths[2]), parts[2], item->itemID().c_str(), item->title().c_str(),
        item->type().c_str(), item->runTag().c_str(), item->preParam().c_str(),
        item->preIf().c_str());
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(sz)) return false;
    pOut->assign(sz, static_cast<size_t>(n));
    return true;
}

void PlainCalls(benchmark::State& state, bool bCheckOrigin) {
    Scene& scene = TheScene();
    const std::string home = QimUtil::GetHomePath();
    const std::string pageFile = home + kPage;
    const std::string folder = home + "webApp/app";
    std::vector<std::string> scripts;
    std::string script;
    scene.bridge->urlCall(kCallUrl);
    const std::string ours =
        scene.view->RecordedScripts().empty() ? "" : scene.view->RecordedScripts().front();
    scene.view->ClearRecordedScripts();
    if (!PlainAnswer(kCallUrl, scene.sdk.config, bCheckOrigin, pageFile, folder, &script) ||
        script != ours) {
        state.SkipWithError("the reference's script differs from the bridge's");
        return;
    }
    for (auto _ : state) {
        PlainAnswer(kCallUrl, scene.sdk.config, bCheckOrigin, pageFile, folder, &script);
        scripts.push_back(script);
        benchmark::DoNotOptimize(scripts.front().data());
        scripts.clear();
    }
}

void BM_UIConfigCall_Ref(benchmark::State& state) {
    PlainCalls(state, false);
}

void BM_UIConfigCall_RefChecked(benchmark::State& state) {
    PlainCalls(state, true);
}

// --- WebAnswer ----------------------------------------------------------------

std::string Gbk(const std::string& utf8) {
    std::string out;
    platform::EncodeText(utf8, platform::TextEncoding::kGb18030, &out);
    return out;
}

// A holdings-like answer: codes, names in Chinese, amounts and prices.
const platform::CValue& TradingAnswer() {
    static const platform::CValue s_answer = [] {
        static std::vector<std::string> s_captions;
        AnswerPlan plan;
        for (int f = 0; f < kAnswerFields; ++f)
            s_captions.push_back(Gbk("字段" + std::to_string(f)));
        for (int f = 0; f < kAnswerFields; ++f)
            plan.fields.push_back(
                {static_cast<WORD>(120 + f), nullptr, s_captions[static_cast<size_t>(f)].c_str()});
        for (int r = 0; r < kAnswerRows; ++r) {
            std::vector<std::string> row;
            for (int f = 0; f < kAnswerFields; ++f) {
                switch (f % 4) {
                    case 0:
                        row.push_back(std::to_string(600000 + r));
                        break;
                    case 1:
                        row.push_back(Gbk("证券" + std::to_string(r)));
                        break;
                    case 2:
                        row.push_back(std::to_string(r * 100 + f));
                        break;
                    default:
                        row.push_back(std::to_string(r) + "." + std::to_string(f % 100));
                        break;
                }
            }
            plan.rows.push_back(std::move(row));
        }
        return MobixAnswer(plan).value_or(platform::CValue::Dictionary());
    }();
    return s_answer;
}

void BM_WebAnswer_Ours(benchmark::State& state) {
    TheScene();
    const platform::CValue& answer = TradingAnswer();
    for (auto _ : state) {
        std::string text = QimWebViewHelp::GetWebAnsAsString(answer, kFunction);
        benchmark::DoNotOptimize(text.data());
    }
}

using JsonWriter =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                      rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

// A value's line breaks as the pages show them, as the bridge does.
void WriteValue(JsonWriter& w, std::string value) {
    if (value.find_first_of("\r\n") != std::string::npos) {
        ReplaceAll(value, "\r\n", "<br>");
        ReplaceAll(value, "\r", "<br>");
        ReplaceAll(value, "\n", "<br>");
    }
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

std::string PlainAnswerArray(const platform::CValue& answer, int32_t nFuncID) {
    constexpr auto eGbk = platform::TextEncoding::kGb18030;
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", answer.Get("KEY_DATA").AsText());
    const int64_t nCode = ix.GetReturnNo();
    // Everything after the status row first: the row count goes into it.
    rapidjson::StringBuffer body;
    JsonWriter w(body);
    w.StartArray();
    const int64_t nFields = ix.GetFieldNum();
    std::vector<platform::CValue> infos;
    std::vector<std::string> ids;
    w.StartArray();
    for (int64_t i = 0; i < nFields; ++i) {
        std::optional<platform::CValue> info = ix.GetFieldInfoAt(i, eGbk);
        if (!info || info->Count() == 0) continue;
        ids.push_back("F" + std::to_string(info->Get("FieldID").AsInteger()));
        infos.push_back(std::move(*info));
        WriteValue(w, ids.back());
    }
    w.EndArray();
    w.StartArray();
    for (size_t n = 0; n < infos.size(); ++n) {
        const platform::CValue& info = infos[n];
        w.StartArray();
        WriteValue(w, std::to_string(nFuncID));
        WriteValue(w, ids[n]);
        WriteValue(w, info.Get("FieldName").AsText());
        WriteValue(w, std::to_string(info.Get("DataType").AsInteger()));
        WriteValue(w, "");
        WriteValue(w, "0");
        WriteValue(w, std::to_string(info.Get("Showflag").AsInteger()));
        WriteValue(w, "");
        w.EndArray();
    }
    w.EndArray();
    int64_t nRows = 0;
    const int64_t nTotal = ix.GetTotalReturn();
    for (int64_t r = 0; r < nTotal && (r == 0 ? ix.MoveToFirst() : ix.MoveNext()) != 0; ++r) {
        w.StartArray();
        for (int64_t i = 0; i < nFields; ++i)
            WriteValue(w, ix.GetItemValue3_st(i, 0, eGbk).value_or(""));
        w.EndArray();
        ++nRows;
    }
    w.EndArray();
    const std::string error = ix.GetErrInfo(eGbk).value_or("");
    rapidjson::StringBuffer head;
    JsonWriter h(head);
    h.StartArray();
    WriteValue(h, std::to_string(nCode));
    WriteValue(h, nRows > 0 ? "" : error);
    WriteValue(h, std::to_string(nRows));
    WriteValue(h, "");
    WriteValue(h, nRows > 0 ? error : "");
    h.EndArray();
    std::string out;
    out.reserve(head.GetSize() + body.GetSize() + 2);
    out += '[';
    out.append(head.GetString(), head.GetSize());
    out += ',';
    // The body's own brackets are dropped: its lists join the outer array.
    out.append(body.GetString() + 1, body.GetSize() - 1);
    return out;
}

void BM_WebAnswer_Ref(benchmark::State& state) {
    TheScene();
    const platform::CValue& answer = TradingAnswer();
    const std::string ours = QimWebViewHelp::GetWebAnsAsString(answer, kFunction);
    if (ours.size() < 1000 || PlainAnswerArray(answer, kFunction) != ours) {
        state.SkipWithError("the reference's array differs from the bridge's");
        return;
    }
    for (auto _ : state) {
        std::string text = PlainAnswerArray(answer, kFunction);
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

BENCHMARK(BM_UIConfigCall_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIConfigCall_Ref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIConfigCall_RefChecked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebAnswer_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebAnswer_Ref)->Unit(benchmark::kMillisecond);
