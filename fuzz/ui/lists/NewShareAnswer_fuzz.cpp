// Arbitrary bytes as a new-share answer (function 4658): only the records
// wholly in the body are read, none for a count below 1, every text is
// valid UTF-8 and no longer than its field allows, and the data source
// keeps one row of 11 texts per record read.
#include <cstdint>

#include "fuzz/ui/lists/ListsFuzzScene.h"
#include "platform/TextConv.h"
#include "ui/lists/QimListAnswers.h"
#include "ui/quote/QimBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::TheScene();
    const std::span<const uint8_t> body(pData, nSize);
    const std::vector<QimNewShareRow> rows = QimReadNewShares(body);
    const int32_t nCount = QimReadI16(body, 0);
    const size_t nFit = nSize >= kNewShareHead ? (nSize - kNewShareHead) / kNewShareRecordSize : 0;
    const size_t nExpected = nCount < 1 ? 0 : std::min(static_cast<size_t>(nCount), nFit);
    if (rows.size() != nExpected) __builtin_trap();
    for (const QimNewShareRow& row : rows) {
        for (const std::string& text : row) {
            if (!platform::IsValidUtf8(text)) __builtin_trap();
        }
        // 11 bytes of GB18030 are at most 11 characters of 4 UTF-8 bytes.
        if (row[1].size() > 44 || row[2].size() > 44) __builtin_trap();
    }

    auto source = listsfuzz::MakeSource("QIM_XGSG_STOCK");
    listsfuzz::Deliver(*source, 4658, 4658, pData, nSize);
    if (source->array().size() != rows.size()) __builtin_trap();
    for (const platform::CValue& row : source->array()) {
        if (row.Count() != kNewShareTexts) __builtin_trap();
    }
    return 0;
}
