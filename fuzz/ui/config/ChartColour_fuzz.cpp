// The chart colour data's two readers over arbitrary bytes: as the chart
// colour file (its "white" and "black" sections, with the older and the
// newer segment tint) and as a scheme's colour file, then the lookups that
// read what they left.
#include <stdlib.h>

#include <cstdint>
#include <string_view>

#include "ui/config/EQimGetData.h"

namespace {

// An object made once with no files to read, copied for every input.
const EQimGetData& EmptyData() {
    static const EQimGetData data = [] {
        setenv("XDG_DATA_HOME", "/nonexistent-qim-fuzz/data", 1);
        return EQimGetData();
    }();
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EQimGetData chart = EmptyData();
    chart.setFiosversion(0);
    chart.LoadColorCfg1Text(bytes, "white");
    chart.setFiosversion(11.0);
    chart.LoadColorCfg1Text(bytes, "black");
    chart.LoadColorCfg2Text(bytes);
    for (int32_t nFlag = -1; nFlag <= 5; ++nFlag) {
        (void)chart.GetUpDownColor("GGK_PriceColor", nFlag);
        (void)chart.GetUpDownColor("GGK_UpDownColor", nFlag);
    }
    const tagEQIMCLRCFG cfg = chart.colorcfg();
    (void)EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR);
    (void)EQimGetData::GetNSColor(cfg.FULLFXT_UPDOWNCOLOR);
    chart.reverse_RedGreen();
    return 0;
}
