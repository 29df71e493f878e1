// The level-2 vendor texts and the merges into kept answers. The input's
// first byte picks the road: an answer text ("SetAnsData" form) converted by
// each function against a request cut from the input (a snapshot text that
// is read in one pass must read as the parsed JSON does), a push text
// ("SetPushData" form), or arbitrary kept 4650 and 4651 answers merged with
// a snapshot. Every record is built into exact-size buffers, so a write or
// read past a field shows up under AddressSanitizer.
//
// Input: byte 0 the road; byte 1 the length of the request or of the kept
// combined quote; the rest the text or the answers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "SessionManager/XLog.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"

using namespace qim::mobile;

namespace {

void Walk(const L2Bytes& bytes) {
    volatile BYTE sum = 0;
    for (BYTE b : bytes)
        sum = sum + b;
}

bool SameValues(const L2SnapValues& a, const L2SnapValues& b) {
    return a.nTime == b.nTime && a.fPreClose == b.fPreClose && a.fOpen == b.fOpen &&
           a.fHigh == b.fHigh && a.fLow == b.fLow && a.fLast == b.fLast && a.fVolume == b.fVolume &&
           a.fAmount == b.fAmount && a.fOpenInterest == b.fOpenInterest &&
           a.fAfterHours == b.fAfterHours && a.fAvgBuy == b.fAvgBuy && a.fAvgSell == b.fAvgSell &&
           a.fTotalBuy == b.fTotalBuy && a.fTotalSell == b.fTotalSell &&
           a.buyPrices == b.buyPrices && a.buyVolumes == b.buyVolumes &&
           a.sellPrices == b.sellPrices && a.sellVolumes == b.sellVolumes;
}

// A snapshot text the one-pass reader takes must read as the JSON tree
// reads it.
void CheckFlatReading(const char* pszText) {
    L2SnapValues flat;
    if (!L2ReadFlatSnapText(pszText, &flat)) return;
    const L2SnapValues tree = L2SnapValuesOf(CJsonRef(JsonParseText(pszText, 936, 936)));
    if (!SameValues(flat, tree) || L2SnapshotRecord(flat, 1, "600000", 10, true) !=
                                       L2SnapshotRecord(tree, 1, "600000", 10, true))
        __builtin_trap();
}

void ConvertText(const std::string& text, const L2Bytes& req) {
    CheckFlatReading(text.c_str());
    CJsonRef hRoot(JsonParseText(text.c_str(), 936, 936));
    if (hRoot == nullptr) return;
    CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
    CJsonRef hInfo(JsonGetChild(hRoot, "HQInfo", FALSE));
    const BYTE* pReq = req.empty() ? nullptr : req.data();
    const int nReqLen = static_cast<int>(req.size());
    Walk(L2MinuteAnswer(hData, pReq, nReqLen));
    Walk(L2TickAnswer(hData, pReq, nReqLen));
    Walk(L2QueueRecord(hData, 1, "600000", nullptr));
    Walk(L2QueueRecord(hData, 1, "600000", hInfo != nullptr ? hInfo : hRoot));
    CJsonRef hSnap(JsonGetType(hData) == JT_STRING
                       ? JsonParseText(JsonGetText(hData, TRUE), 936, 936)
                       : nullptr);
    if (JsonGetType(hData) == JT_STRING) CheckFlatReading(JsonGetText(hData, TRUE));
    const int nLevels = req.size() > 26 ? req[26] : 10;
    L2Bytes snap = L2SnapshotRecord(hSnap != nullptr ? hSnap : hRoot, 1, "600000", nLevels, true);
    Walk(snap);
    Walk(L2SnapshotRecord(hSnap, 1, "600000", 10, false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2 || nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    const int nRoad = pData[0] % 2;
    const size_t nSplit = std::min<size_t>(pData[1] * 4, nSize - 2);
    const BYTE* pRest = pData + 2;
    const size_t nRest = nSize - 2;
    if (nRoad == 0) {
        // A text; the request is the input's first bytes.
        const std::string text(reinterpret_cast<const char*>(pRest), nRest);
        ConvertText(text, L2Bytes(pRest, pRest + std::min<size_t>(nSplit, 64)));
        return 0;
    }
    // Kept answers: a combined quote of nSplit bytes, the rest a field-mask
    // answer; the snapshot from a fixed text with ten levels.
    static const char kSnap[] =
        "{\"datetime\":\"093015\",\"lastPrice\":10.8,\"buyPrices\":[1,2,3,4,5,6,7,8,9,10],"
        "\"buyVolumes\":[1,2,3,4,5,6,7,8,9,10],\"sellPrices\":[1,2,3,4,5,6,7,8,9,10],"
        "\"sellVolumes\":[1,2,3,4,5,6,7,8,9,10],\"averageBuyPrice\":1}";
    CJsonRef hSnap(JsonParseText(kSnap, 936, 936));
    const L2Bytes snap = L2SnapshotRecord(hSnap, 1, "600000", 10, true);
    L2Bytes comb(pRest, pRest + nSplit);
    L2Bytes mask(pRest + nSplit, pRest + nRest);
    MergeL2Into4650(comb, snap, hSnap);
    MergeL2Into4651(mask, snap, comb);
    MergeL2Into4651(mask, L2Bytes(pRest, pRest + std::min<size_t>(nRest, 120)), comb);
    MergeL2Into4650(comb, L2Bytes(pRest, pRest + std::min<size_t>(nRest, 300)), nullptr);
    Walk(comb);
    Walk(mask);
    return 0;
}
