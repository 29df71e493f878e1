#include "ui/config/Zone.h"

#include "ui/config/ConfigValues.h"

int32_t Zone::KindNumber(std::string_view type, std::string_view zoneID) {
    if (type == "zst") return 1;
    if (type == "lzbk") return 2;
    if (type == "hgted") return 3;
    if (type == "xgrl") {
        if (zoneID == "hs_sj_xgrl") return 4;
        if (zoneID == "gg_sj_xgrl") return 5;
        return 0;
    }
    if (type == "ggqq") return zoneID == "qq_gg_ggqqbd" ? 0 : 7;
    if (type == "zszdjs") return 8;
    if (type == "bkzhangsu") return 9;
    return 0;
}

void Zone::ApplyOtherParam(std::string_view text) {
    while (true) {
        const size_t nComma = text.find(',');
        const std::string_view item = text.substr(0, nComma);
        const size_t nColon = item.find(':');
        if (nColon != std::string_view::npos) {
            const std::string_view key = item.substr(0, nColon);
            std::string_view value = item.substr(nColon + 1);
            value = value.substr(0, value.find(':'));
            if (key == "style") m_style = qimcfg::TextInt32(value);
            if (key == "UseDividerLine") m_busedivideline = qimcfg::TextInt32(value);
        }
        if (nComma == std::string_view::npos) break;
        text.remove_prefix(nComma + 1);
    }
}
