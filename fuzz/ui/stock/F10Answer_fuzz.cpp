// Arbitrary bytes as the body of a title-index answer (function 4611) and
// of a chapter-text answer (function 4612), read as the company-information
// view reads them: titles only from records wholly within the body and
// never more than announced, texts within their fields, and a chapter text
// that is valid UTF-8 without the vertical rules it replaces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TextConv.h"
#include "ui/stock/EUF10.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    const std::span<const uint8_t> body(pData, nSize);

    std::vector<F10Title_Unit> titles;
    getF10CFGAsn_ALL(body, &titles);
    const int16_t nCount = nSize >= 2 ? static_cast<int16_t>(pData[0] | pData[1] << 8) : 0;
    if (!titles.empty() && (nCount <= 0 || titles.size() > static_cast<size_t>(nCount) ||
                            2 + titles.size() * EUF10::kTitleRecordSize > nSize))
        __builtin_trap();
    for (const F10Title_Unit& t : titles) {
        // GB18030 takes at most three UTF-8 bytes per field byte.
        if (t.sTitle.value_or("").size() > 3 * 12 || t.sFilePath.value_or("").size() > 3 * 80)
            __builtin_trap();
    }

    const std::string text = getF10TxtAsnEx(body, "000001", 0);
    if (!text.empty()) {
        if (!platform::IsValidUtf8(text)) __builtin_trap();
        for (const char* bar : {"│", "｜", "┼", "┌", "┘"})
            if (text.find(bar) != std::string::npos) __builtin_trap();
        if (nSize < 12 || text.size() > 2 * (nSize - 12)) __builtin_trap();
    }
    return 0;
}
