// Arbitrary bytes as the body of a column answer (function 4651) handed to
// the quote hub's parser with every column of its table: the "retstr" text
// delivered to the view must be JSON that RapidJSON reads, with no more
// rows than the body holds. The same bytes go in as a column request, which
// must not fail whatever they hold (the hub has no channel to send on).
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "fuzz/ui/quote/HubAnswers_fuzz.h"

namespace {

const int kColumns[] = {2,  3,   4,   5,   6,   7,   9,   10,  11,  12,  14,   15,   17,   19,
                        20, 23,  24,  25,  26,  35,  36,  37,  38,  39,  46,   52,   83,   85,
                        89, 100, 107, 110, 168, 169, 170, 171, 172, 173, 1001, 1002, 1003, 1004};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    hubfuzz::Scene& scene = hubfuzz::TheScene();
    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = QimObject(scene.view);
    platform::CValue columns = platform::CValue::Array();
    for (int c : kColumns)
        columns.Append(platform::CValue::Integer(c));
    (*pParam)["ColID"] = QimObject(columns);
    scene.view->nCalls = 0;
    scene.core->OnReceiveHq2(hubfuzz::Answer(pData, nSize), pParam);
    scene.loop.RunPending();
    if (scene.view->nCalls != 1) __builtin_trap();
    const std::string text = scene.view->last["retstr"].value().AsText();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("StkInfo") ||
        !doc["StkInfo"].IsArray()) {
        __builtin_trap();
    }
    // A row is at least 68 bytes after the 26-byte head.
    if (doc["StkInfo"].Size() > (nSize > 26 ? (nSize - 26) / 68 : 0)) __builtin_trap();

    const std::string request(reinterpret_cast<const char*>(pData), nSize);
    scene.core->FetchHqInfo2(request, QimObject(scene.view), QimObject());
    if (!scene.core->PendingRequests().empty()) __builtin_trap();
    return 0;
}
