// Arbitrary bytes as a block ranking answer (function 4657): the reader
// gives no more blocks than begin in the body, and the data source's rows
// are no more than those, each with a name, a code and a leading stock; the
// count it keeps is the answer's. Every cell of the rows is written.
#include <cstdint>

#include "fuzz/ui/lists/ListsFuzzScene.h"
#include "ui/lists/QimListAnswers.h"
#include "ui/quote/QimBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::TheScene();
    const std::span<const uint8_t> body(pData, nSize);
    const std::optional<QimBlockRanking> ranking = QimReadBlockRanking(body);
    const size_t nBegun =
        nSize > kBlockRankingHead
            ? (nSize - kBlockRankingHead + 2 * kBlockRecordSize - 1) / (2 * kBlockRecordSize)
            : 0;
    if (ranking && ranking->blocks.size() > nBegun) __builtin_trap();

    auto source = listsfuzz::MakeSource("QimBKZS");
    listsfuzz::Deliver(*source, 4657, 4657, pData, nSize);
    if (ranking) {
        if (source->totalNum() != ranking->nCount) __builtin_trap();
        if (source->array().size() > ranking->blocks.size()) __builtin_trap();
        for (const platform::CValue& row : source->array()) {
            if (row.Get("ZQNAME").AsText().empty() || row.Get("ZQCODE").AsText().empty() ||
                row.Get("LINGZHANGGU").AsText().empty())
                __builtin_trap();
        }
    } else if (!source->array().empty()) {
        __builtin_trap();
    }
    listsfuzz::CheckCells(*source, 64);
    return 0;
}
