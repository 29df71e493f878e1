// Arbitrary text as the zone file and as the column-layout file, read by
// the lists' rules: the zone of an ID taken from the text's first attribute
// value (and a fixed one), and the columns of every layout the lists'
// reading finds. Nothing may crash; a zone found carries the ID's values
// only; the columns keep the layout's order and count.
#include <cstdint>
#include <string>

#include "fuzz/ui/lists/ListsFuzzScene.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/lists/QimStockSectionCell.h"

namespace {

// The first quoted value of the text, as an ID a zone may carry.
std::string FirstQuoted(const std::string& text) {
    const size_t nOpen = text.find('"');
    if (nOpen == std::string::npos) return "HQ";
    const size_t nClose = text.find('"', nOpen + 1);
    if (nClose == std::string::npos) return "HQ";
    return text.substr(nOpen + 1, nClose - nOpen - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 16)) return 0;
    listsfuzz::TheScene();
    const std::string text(reinterpret_cast<const char*>(pData), nSize);

    for (const std::string& id : {FirstQuoted(text), std::string("HQ")}) {
        for (auto n :
             {QimStockSectionCell::EBlockType::kSkip, QimStockSectionCell::EBlockType::kRead}) {
            const QimStockSectionCellPtr zone = QimStockSectionCell::ParseZone(text, id, n);
            if (zone && n == QimStockSectionCell::EBlockType::kSkip && !zone->blockType().empty())
                __builtin_trap();
            if (zone && !zone->title().empty()) __builtin_trap();
        }
    }

    MultiHqXmlUtil::LayoutRules rules;
    rules.bRootLayoutsOnly = true;
    rules.bEveryChildAColumn = true;
    for (const multiHqInfoPtr& layout : MultiHqXmlUtil::ParseLayouts(text, rules)) {
        for (float fVersion : {10.15f, qimcfg::kPlatformVersion}) {
            const std::vector<ZXGColumn> columns =
                QimMultiStockDataSource::ColumnsOfLayout(*layout, fVersion);
            if (columns.size() != layout->hqmxArray()->size()) __builtin_trap();
        }
    }
    return 0;
}
