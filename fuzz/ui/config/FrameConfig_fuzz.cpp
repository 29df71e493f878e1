// The interface configuration loader over an arbitrary UIConfig.xml text,
// then the look-ups by ID and run tag over what it built.
#include <cstdint>
#include <string>

#include "ui/config/FrameConfigInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FrameConfigInfo info;
    info.LoadXmlText(text);
    for (const char* psz : {"", "HQ", "SC", "Trade", "GrzxBottom", "HQCOMBO"}) {
        info.GetUIItem(psz);
        info.GetFrameClildItem(psz);
        info.GetTradeItem(psz);
        info.IsOpenTradeItem(psz);
        info.GetTradeItemByRunTag(psz);
    }
    for (const QimItemRef& item : *info.frameItems())
        FrameConfigInfo::GetRunParamsAllValues(item->preParam());
    return 0;
}
