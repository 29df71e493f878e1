// Arbitrary bytes as the body of a ranking (4652) and a recently viewed
// (4651) answer, as the lists feed them to the bridge's parser: the ranking
// rows are the parsed securities (or the previous page after an answer
// without any), the recently viewed rows stay the list's, and every cell of
// the first rows is written.
#include <cstdint>

#include "fuzz/ui/lists/ListsFuzzScene.h"

namespace {

constexpr size_t kCellRows = 32;

platform::CValue Saved() {
    platform::CValue saved = platform::CValue::Array();
    for (const auto& [code, market] :
         {std::pair<const char*, int>{"600000", 1}, {"000001", 0}, {"00700", 31}}) {
        platform::CValue entry = platform::CValue::Dictionary();
        entry.Set("ZQCODE", platform::CValue::Text(code));
        entry.Set("ZQSETCODE", platform::CValue::Integer(market));
        saved.Append(entry);
    }
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::Scene& scene = listsfuzz::TheScene();

    auto ranking = listsfuzz::MakeSource("HQ_RANK");
    ranking->setTotalNum(2);
    listsfuzz::Deliver(*ranking, 4652, 4652, pData, nSize);
    if (ranking->m_btailflag()
            ? ranking->array().size() != 2
            : ranking->array().size() != static_cast<size_t>(ranking->totalNum()))
        __builtin_trap();
    listsfuzz::CheckCells(*ranking, kCellRows);

    scene.shell->frame.setTabPersistents("QIM_HISTORY_STOCK", Saved());
    auto history = listsfuzz::MakeSource("QIM_HISTORY_STOCK");
    history->FetchInfo([] {});
    listsfuzz::Deliver(*history, 4651, nSize % 2 == 0 ? 4651 : 14651, pData, nSize);
    if (history->array().size() != 3) __builtin_trap();
    listsfuzz::CheckCells(*history, kCellRows);
    return 0;
}
