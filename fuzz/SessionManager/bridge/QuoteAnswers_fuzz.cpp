// Quote servers' answers through the bridge's decoders, one target per
// group of structured quote requests (QIM_QUOTE_FUZZ_GROUP):
//   1 the JSON tick request's answer      5 deep warnings, key lines
//   2 combined quotes and lists            6 tips, seats, market changes
//   3 tick lists, quote information        7 minutes, bars, XML blocks
//   4 new shares, symbol search, queues    8 search, trading days, hot list,
//   9 cached bytes handed to the combined    option list
//     quote parser the way the interface hands them (a dictionary of its
//     own with "ERR_CODE" 0 and the bytes under "KEY_DATA")
// Every read is bounded by the answer's bytes.
//
// Input: the first byte picks the decoder of the group (and, for deep
// warnings, the layout and the decimals), the rest is the answer.
#include <cstdint>
#include <memory>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"

#ifndef QIM_QUOTE_FUZZ_GROUP
#error "QIM_QUOTE_FUZZ_GROUP names the group of decoders"
#endif

using namespace qim::bridge;

namespace {

using Decoder = CValue (*)(std::string_view);

void Run(uint8_t nPick, const std::string& bytes) {
    static const Decoder kGroups[][5] = {
        {},
        {},
        {&DecodeCombHQAnswer},
        {&DecodeTickInfoAnswer, &DecodeHQInfoAnswer},
        {&DecodeXGSG2Answer, &DecodeXGNumAnswer, &DecodeSymbolAnswer, &DecodeTMGPXAnswer,
         &DecodeTMGTKAnswer},
        {&DecodeKeyLineAnswer},
        {&DecodeTipAnswer, &DecodeSeatAnswer, &DecodeMarketChangeAnswer},
        {&DecodeZSTAnswer, &DecodeFXTAnswer, &DecodeXmlBlockAnswer},
        {&DecodeQQSearchAnswer, &DecodeCalcDateAnswer, &DecodeHotAnswer, &DecodeOptionListAnswer},
    };
    constexpr int kGroup = QIM_QUOTE_FUZZ_GROUP;
    if constexpr (kGroup == 1) {
        Tick2AnswerJson(bytes);
    } else if constexpr (kGroup == 5) {
        if (nPick & 0x80) {
            DecodeKeyLineAnswer(bytes);
        } else {
            // Decimals from -2 to 5 and both layouts.
            DecodeDeepWarnAnswer(bytes, (nPick & 1) != 0, static_cast<int>((nPick >> 1) & 7) - 2);
        }
    } else if constexpr (kGroup == 9) {
        static const std::shared_ptr<SessionMgrBridge> s_bridge =
            std::make_shared<SessionMgrBridge>();
        CValue dict = CValue::Dictionary();
        dict.Set("ERR_CODE", CValue::Integer(0));
        dict.Set("KEY_DATA", CValue::Bytes(bytes));
        s_bridge->OnCombHQRecive(&dict, nullptr);
    } else {
        size_t n = 0;
        while (n < 5 && kGroups[kGroup][n] != nullptr)
            ++n;
        kGroups[kGroup][nPick % n](bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    qim::mobile::XLogSetLevel(-1);
    Run(pData[0], std::string(reinterpret_cast<const char*>(pData + 1), nSize - 1));
    return 0;
}
