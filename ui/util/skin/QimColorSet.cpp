/*
 * Turns each skin's colour file into two parallel structures: the colours, for look-up, and the
 * raw texts they came from, for the JSON output. The constructor runs initXML once per skin of the
 * list, and each run appends one entry to both vectors, so an entry's position is its scheme
 * number. The GetColor family goes through Find, which adds the fallback to the default item,
 * while ColorExist searches the item alone. Overloads without a scheme number ask QimUtil for the
 * current one at every call.
 */
#include "ui/util/skin/QimColorSet.h"

#include <memory>

#include "platform/SharedObjects.h"

#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"
#include "ui/util/skin/SkinText.h"

namespace {

constexpr double kChannelMax = 255.0;

tk::CColor White() {
    return tk::CColor::White(1);
}

}  // namespace

QimColorSet& QimColorSet::sharedInstance() {
    static platform::TSharedSlot<QimColorSet> s_slot;
    return s_slot.Get([] { return std::make_unique<QimColorSet>(); });
}

// The list order decides the scheme numbers, so the folders must be read in sequence and none may
// be skipped.
QimColorSet::QimColorSet() {
    for (const QimColorCfg& cfg : QimUtil::GetAllSkinCfg())
        initXML(cfg.folderName());
}

void QimColorSet::initXML(const std::string& folderName) {
    ItemColors colours;
    ItemTexts texts;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseUtf8XmlFile(QimUtil::GetHomePath() + "skin/" + folderName + "/color_set.xml");
    std::vector<platform::CXmlNode> roots;
    if (pDoc) roots = pDoc->RootElement().NodesForXPath("/Nodes");
    if (!roots.empty()) {
        for (const platform::CXmlNode& itemNode : roots.front().Children()) {
            const std::string item = itemNode.Name();
            if (item.empty()) continue;
            // A later item of the same name replaces the earlier one whole.
            AttrColors& attrColours = colours[item] = AttrColors();
            // Both maps get the item even if none of its children is usable. An empty item still
            // counts as existing, so Find can go on to the default item for it.
            auto& attrTexts = texts[item] = {};
            for (const platform::CXmlNode& node : itemNode.Children()) {
                CColorTexts t{
                    GetAttributeStringValue(node, "R"), GetAttributeStringValue(node, "G"),
                    GetAttributeStringValue(node, "B"), GetAttributeStringValue(node, "Opacity")};
                const std::string name = GetAttributeStringValue(node, "name");
                // An empty channel text counts as missing and drops the whole attribute, whereas a
                // text such as "abc" passes and reads as 0.
                if (name.empty() || t.R.empty() || t.G.empty() || t.B.empty()) continue;
                if (t.Opacity.empty()) t.Opacity.assign(1, '1');  // GCC 12 misreads a literal here
                // Channels run from 0 to 255 in the file and are scaled to 0 to 1; the opacity is
                // taken unscaled. R="255" G="51" B="0" without Opacity becomes 1.0, 0.2, 0.0 with
                // opacity 1.
                attrColours[name] = tk::CColor::Rgb(
                    skin::LeadingNumber(t.R) / kChannelMax, skin::LeadingNumber(t.G) / kChannelMax,
                    skin::LeadingNumber(t.B) / kChannelMax,
                    static_cast<float>(skin::LeadingNumber(t.Opacity)));
                // Moving the texts has to wait until the colour has been computed from them. A
                // repeated attribute name overwrites the earlier one in both maps.
                attrTexts[name] = std::move(t);
            }
        }
    }
    // Reached after a failed load too; returning early would shift the numbers of all later skins.
    m_ColorDict.push_back(std::move(colours));
    m_ColorOriDict.push_back(std::move(texts));
}

// The default item stands in for a missing attribute, not for a missing item: an unknown item
// gives null at once. The pointer refers into m_ColorDict, and the callers here copy the colour
// out straight away.
const tk::CColor* QimColorSet::Find(const std::string& item, const std::string& attr,
                                    uint64_t nScheme) const {
    if (nScheme >= m_ColorDict.size()) return nullptr;
    const ItemColors& entry = m_ColorDict[nScheme];
    auto itItem = entry.find(item);
    if (itItem == entry.end()) return nullptr;
    auto itAttr = itItem->second.find(attr);
    if (itAttr != itItem->second.end()) return &itAttr->second;
    auto itDefault = entry.find(skin::kDefaultItem);
    if (itDefault == entry.end()) return nullptr;
    itAttr = itDefault->second.find(attr);
    return itAttr != itDefault->second.end() ? &itAttr->second : nullptr;
}

tk::CColor QimColorSet::GetColor(const std::string& item, const std::string& attr) const {
    return GetColor(item, attr, QimUtil::GetSkinScheme());
}

std::optional<tk::CColor> QimColorSet::GetColor2(const std::string& item,
                                                 const std::string& attr) const {
    const tk::CColor* pColour = Find(item, attr, QimUtil::GetSkinScheme());
    return pColour != nullptr ? std::optional<tk::CColor>(*pColour) : std::nullopt;
}

tk::CColor QimColorSet::GetColor(const std::string& item, const std::string& attr,
                                 uint64_t nScheme) const {
    const tk::CColor* pColour = Find(item, attr, nScheme);
    return pColour != nullptr ? *pColour : White();
}

bool QimColorSet::ColorExist(const std::string& item, const std::string& attr) const {
    return ColorExist(item, attr, QimUtil::GetSkinScheme());
}

// Can be false where GetColor2 still delivers a colour, namely one taken from the default item.
bool QimColorSet::ColorExist(const std::string& item, const std::string& attr,
                             uint64_t nScheme) const {
    if (nScheme >= m_ColorDict.size()) return false;
    auto itItem = m_ColorDict[nScheme].find(item);
    return itItem != m_ColorDict[nScheme].end() && itItem->second.count(attr) != 0;
}

std::string QimColorSet::getColorJsonString() const {
    const uint64_t nScheme = QimUtil::GetSkinScheme();
    if (nScheme >= m_ColorOriDict.size()) return std::string();
    // A skin whose file did not load has an empty entry and yields "{}", unlike a scheme number
    // out of range.
    std::string out = "{";
    bool bFirstItem = true;
    for (const auto& [item, attrs] : m_ColorOriDict[nScheme]) {
        if (!bFirstItem) out += ',';
        bFirstItem = false;
        skin::AppendJsonString(out, item);
        out += ":{";
        bool bFirstAttr = true;
        for (const auto& [attr, t] : attrs) {
            if (!bFirstAttr) out += ',';
            bFirstAttr = false;
            skin::AppendJsonString(out, attr);
            out += ':';
            const std::pair<const char*, const std::string*> members[] = {
                {"R", &t.R}, {"G", &t.G}, {"B", &t.B}, {"Opacity", &t.Opacity}};
            // The first member is preceded by the opening brace, the others by a comma, so no
            // separate first-member flag is needed.
            char cSep = '{';
            for (const auto& [pszKey, pText] : members) {
                out += cSep;
                cSep = ',';
                out += '"';
                out += pszKey;
                out += "\":";
                skin::AppendJsonString(out, *pText);
            }
            out += '}';
        }
        out += '}';
    }
    out += '}';
    return out;
}
