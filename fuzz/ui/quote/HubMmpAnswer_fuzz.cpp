// Arbitrary bytes as the body of a bid/ask answer (function 4650) handed to
// the quote hub's parser, then delivered to a view: the levels must lie
// within the body and the texts must be whole UTF-8.
#include <cstdint>

#include "fuzz/ui/quote/HubAnswers_fuzz.h"
#include "platform/TextConv.h"
#include "ui/quote/MmpInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    hubfuzz::Scene& scene = hubfuzz::TheScene();
    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = QimObject(scene.view);
    (*pParam)["ZQCODE"] = QimObject(platform::CValue::Text("600000"));
    scene.view->nCalls = 0;
    scene.core->OnHQMmpRecive1(hubfuzz::Answer(pData, nSize), pParam);
    scene.loop.RunPending();
    if (scene.view->nCalls != 1) __builtin_trap();
    const QimObjectDict& r = scene.view->last;
    auto it = r.find("MMP");
    if (nSize > 0) {
        if (it == r.end() || it->second.As<MmpInfoList>() == nullptr) __builtin_trap();
        if (it->second.As<MmpInfoList>()->levels.size() * MmpInfo::kWireSize > nSize)
            __builtin_trap();
        for (const char* pszKey : {"ZQNAME", "ZQCODE", "CLOSE", "TOP"}) {
            auto text = r.find(pszKey);
            if (text == r.end() || !platform::IsValidUtf8(text->second.value().AsText()))
                __builtin_trap();
        }
    } else if (it != r.end()) {
        __builtin_trap();
    }
    return 0;
}
