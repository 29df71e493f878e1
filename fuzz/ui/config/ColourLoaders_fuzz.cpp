// The scheme colour table's two loaders over arbitrary bytes: as a colour
// file, and as a scheme list (its first "colorInfo" dictionary, and the
// bytes' dictionary applied directly), then the lookups that read what they
// left.
#include <stdlib.h>

#include <cstdint>
#include <string_view>

#include "platform/desktop/PropertyList.h"
#include "ui/config/ColourInfo.h"

namespace {

// A table made once with no files to read, copied for every input.
const ColourInfo& EmptyTable() {
    static const ColourInfo table = [] {
        setenv("QIM_RESOURCE_DIR", "/nonexistent-qim-fuzz/resources/", 1);
        setenv("XDG_DATA_HOME", "/nonexistent-qim-fuzz/data", 1);
        return ColourInfo();
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ColourInfo info = EmptyTable();
    info.FillColorSetText(bytes);
    platform::CValue list;
    if (platform::ReadPropertyList(bytes, &list)) {
        info.fillSchemeList(list);
        info.fillColorInfo(list);
    }
    for (int32_t nFlag = -1; nFlag <= 4; ++nFlag) {
        (void)info.GetUpDownColor("SCGrid_PriceColor", nFlag);
        (void)info.GetUpDownColor("ZXGrid_UpDownColor", nFlag);
    }
    info.reverse_redgreen();
    (void)info.IsConfigColor("Default_Up");
    return 0;
}
