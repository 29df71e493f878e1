// Arbitrary answers and pushes through a kept security the way the
// maintenance service hands them over: each answer after its length rule
// (the combined quote into the keep path), quote records and queue records
// as they come, then the minute completion and the tick tails of arbitrary
// requests. Whatever the bytes, nothing is read or written outside the kept
// arrays.
//
// Input: a sequence of chunks, each a kind byte, a 16-bit length and that
// many bytes: 0 combined quote, 1 minutes, 2 ticks, 3 bars, 4 field-mask
// answer, 5 quote record (4680), 6 queue record, 7 a tick request for the
// tail, 8 the minute completion.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 18) return 0;
    XLogSetLevel(-1);
    CMaintainData* pStock = new CMaintainData(nullptr, nullptr, "600000", 1);
    pStock->AddRef();
    std::vector<BYTE> req(48, 0);
    req[0] = 0xFF;  // every field of a field-mask request
    req[2] = req[3] = req[4] = req[5] = 0xFF;
    size_t nAt = 0;
    while (nAt + 3 <= nSize) {
        const int nKind = pData[nAt] % 9;
        const size_t nLen = pData[nAt + 1] | (static_cast<size_t>(pData[nAt + 2]) << 8);
        nAt += 3;
        if (nLen > nSize - nAt) break;
        // An exact copy: anything read past the chunk is outside the buffer.
        std::vector<BYTE> chunk(pData + nAt, pData + nAt + nLen);
        nAt += nLen;
        const BYTE* p = chunk.empty() ? nullptr : chunk.data();
        const int n = static_cast<int>(chunk.size());
        switch (nKind) {
            case 0:
                if (CheckAnsLen(nullptr, kHQFuncCombHQ, nullptr, 0, p, n) && p[0] == 1)
                    pStock->GetNewHq(req.data(), p + kHQCombInfo, p + kHQCombHeadSize, p,
                                     CombHQLength(p), kHQFuncCombHQ);
                break;
            case 1:
                if (CheckAnsLen(nullptr, kHQFuncMinute, nullptr, 0, p, n))
                    pStock->SetZST(req.data(), p, n);
                break;
            case 2:
                if (CheckAnsLen(nullptr, kHQFuncTicks, nullptr, 0, p, n))
                    pStock->SetTick(req.data(), p, n);
                break;
            case 3:
                if (CheckAnsLen(nullptr, kHQFuncBars, nullptr, 0, p, n))
                    pStock->SetFXT(req.data(), p, n);
                break;
            case 4:
                if (CheckAnsLen(nullptr, kHQFuncMaskHQ, nullptr, 0, p, n))
                    pStock->SetCombHQData(req.data(), static_cast<int>(req.size()), p, n);
                break;
            case 5:
                pStock->OnPushData(p, n, kHQFuncRefresh);
                break;
            case 6:
                pStock->SetQueue(p, n);
                break;
            case 7: {
                TClibArray<BYTE> tail;
                pStock->GetTick(p, n, tail);
                break;
            }
            default:
                pStock->FillMinutes(true);
                break;
        }
    }
    TClibArray<BYTE> out;
    pStock->GetHQInfo(out);
    pStock->GetZST(out);
    pStock->GetTick(out.GetData(), 0);
    pStock->Release();
    return 0;
}
