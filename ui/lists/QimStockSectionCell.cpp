#include "ui/lists/QimStockSectionCell.h"

#include <optional>

#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/XmlPath.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

namespace {

constexpr char kZoneFile[] = "config/hqzoneinfo2.xml";

}  // namespace

QimStockSectionCellPtr QimStockSectionCell::getStockSectionByZone(std::string_view zoneID,
                                                                  EBlockType nBlockType) {
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return nullptr;
    const std::optional<std::string> text = qimcfg::ReadFileText(home + kZoneFile);
    if (!text) return nullptr;
    return ParseZone(*text, zoneID, nBlockType);
}

QimStockSectionCellPtr QimStockSectionCell::ParseZone(std::string_view text,
                                                      std::string_view zoneID,
                                                      EBlockType nBlockType) {
    if (text.empty()) return nullptr;
    const std::unique_ptr<platform::CXmlDocument> doc = platform::CXmlDocument::Parse(text);
    if (!doc) return nullptr;
    for (const platform::CXmlNode& node :
         qimcfg::ElementsAtPath(doc->RootElement(), {"ProfileOfSystem", "Zone"})) {
        std::string id;
        if (!node.GetAttribute("ID", &id) || id != zoneID) continue;
        auto zone = std::make_shared<QimStockSectionCell>();
        zone->setName(GetAttributeStringValue(node, "ColType"));
        zone->setDomain(GetAttributeStringValue(node, "Domain"));
        zone->setSubcode(GetAttributeStringValue(node, "SubCode"));
        zone->setHostType(GetAttributeStringValue(node, "HostType"));
        zone->setSortColID(GetAttributeStringValue(node, "SortColID"));
        zone->setSortType(GetAttributeStringValue(node, "SortType"));
        zone->setShowNum(GetAttributeStringValue(node, "shownum"));
        if (nBlockType == EBlockType::kRead)
            zone->setBlockType(GetAttributeStringValue(node, "blocktype"));
        return zone;
    }
    return nullptr;
}
