// Arbitrary bytes as the answers of the bridge's session calls: the first
// byte chooses a trading or named-service answer (the rest as its data, or
// as its error text with the second byte as the code), an XML block answer
// or a quote-channel delivery. The answer arrays must be JSON arrays of the
// status row, the two lists and the rows; the scripts the page gets must
// call the callback with strings that cannot end early.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "SessionManager/bridge/BridgeText.h"
#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/TextConv.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

struct AnswerScene {
    platform::CFakeClock clock;
    tk::CRunLoop* pLoop = nullptr;
    tk::TRef<QimWebView> view;
    tk::TRef<QimWebViewHelp> bridge;
};

AnswerScene& TheAnswerScene() {
    static AnswerScene* s_pScene = [] {
        new platform::CSharedObjects();
        hubfuzz::UseScratchHome("web-answers");
        auto* p = new AnswerScene();
        p->pLoop = new tk::CRunLoop(&p->clock);
        tk::CRunLoop::SetMain(p->pLoop);
        platform::SetMainThread(new tk::CRunLoopMainThread());
        p->view = tk::MakeRef<QimWebView>();
        p->bridge = tk::MakeRef<QimWebViewHelp>();
        p->bridge->webview = p->view.get();
        return p;
    }();
    return *s_pScene;
}

void CheckArray(const std::string& text) {
    if (!platform::IsValidUtf8(text)) __builtin_trap();
    // The project's JSON reader refuses texts with several replacement
    // characters (what stray bytes of an answer become); those are only
    // checked for their UTF-8.
    if (text.find("\xEF\xBF\xBD") != std::string::npos) return;
    const platform::CValue v = qim::bridge::JsonTextToValue(text);
    if (!v.IsArray() || v.Count() < 3 || v.At(0).Count() != 5 || !v.At(1).IsArray() ||
        v.At(1).Count() != v.At(2).Count())
        __builtin_trap();
    if (v.At(0).At(2).AsText() != std::to_string(v.Count() - 3)) __builtin_trap();
}

// The script's arguments hold no raw line end, line separator or "</".
void CheckScript(std::string_view s) {
    if (s.substr(0, 3) != "cb(" || s.back() != ')') __builtin_trap();
    for (std::string_view bad : {"\n", "\r", "</", "\xE2\x80\xA8", "\xE2\x80\xA9"})
        if (s.find(bad) != std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2 || nSize > (1 << 16)) return 0;
    AnswerScene& scene = TheAnswerScene();
    const std::string rest(reinterpret_cast<const char*>(pData) + 2, nSize - 2);
    const int64_t nCode =
        static_cast<int8_t>(pData[1]) % 4 == 0 ? 0 : static_cast<int8_t>(pData[1]);
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(nCode));
    answer.Set("ERR_INFO", platform::CValue::Text(rest));
    answer.Set("KEY_DATA", platform::CValue::Text(rest));
    DSWebParam param;
    param.callBackFun = "cb";
    param.formId = pData[1] & 1 ? "f_UrlEncode" : "f";
    webinfo info;
    info.strcallbackfunc = "cb";
    info.strfmid = param.formId;
    info.nfuncid = 1122;
    switch (pData[0] % 6) {
        case 0:
            CheckArray(QimWebViewHelp::GetWebAnsAsString(answer, 1122));
            scene.bridge->OnReceiveTradeData(answer, info);
            break;
        case 1:
            CheckArray(QimWebViewHelp::GetQQWebAnsAsString(answer));
            scene.bridge->OnReceiveTradeQQData(answer, info);
            break;
        case 2:
            answer.Set("KEY_DATA", platform::CValue::Bytes(rest));
            scene.bridge->OnHQXmlBlockRecive(answer, param);
            break;
        case 3:
            scene.bridge->OnReceiveWebTQLData(answer, param);
            break;
        case 4: {
            platform::CValue entry = platform::CValue::Dictionary();
            entry.Set("index", platform::CValue::Integer(pData[1]));
            entry.Set("PARAM", param.ToValue());
            scene.bridge->m_lsdatearr.Set("index_" + std::to_string(pData[1]), entry);
            HqResultData result;
            result.resultStat = 1;
            result.resultData = rest;
            result.receiveLen = static_cast<int32_t>(rest.size());
            scene.bridge->OnReceiveData(4632, 19803 + pData[1], result);
            break;
        }
        default: {
            platform::CValue counts = qim::bridge::JsonTextToValue(rest);
            answer.Set("KEY_DATA", counts);
            scene.bridge->OnReceiveWebGetXGNum(answer, param);
            break;
        }
    }
    for (const std::string& s : scene.view->RecordedScripts())
        CheckScript(s);
    scene.view->ClearRecordedScripts();
    return 0;
}
