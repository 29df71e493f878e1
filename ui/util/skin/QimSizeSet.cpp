/*
 * Loads layout metrics, scale factors and font families from the home folder's configuration and
 * answers sizes and fonts from them. Loading parses each attribute's texts into numbers and flags
 * once; Find then serves the look-ups, with the default item as fallback. GetFont, GetSize and
 * GetImgSize differ in the factor set they hand to GetFValue. The font methods try a configured
 * family through FamilyFont first where they support one, and otherwise end at the system font.
 * Reloading replaces the maps, so no pointer from Find may be kept across it.
 */
#include "ui/util/skin/QimSizeSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"
#include "ui/util/skin/SkinText.h"

namespace {

// Indexed by EValue, so the order must match that enum. The names serve both as the XML attributes
// to read and as the JSON keys to write.
constexpr const char* kValueNames[] = {"Ivalue",  "Ivalue0", "Ivalue1", "Ivalue2",
                                       "Ivalue3", "Ivalue4", "Ivalue5", "Bold"};

float FloatOf(const std::optional<std::string>& text) {
    return text ? static_cast<float>(skin::LeadingNumber(*text)) : 0.0f;
}

// A text is true when, after blanks, one sign and leading zeros, it starts
// with Y, y, T, t or a digit 1 to 9.
bool TruthOf(const std::optional<std::string>& text) {
    if (!text) return false;
    size_t i = 0;
    while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i])))
        ++i;
    // Just one sign is skipped, so "+01" is true but "--1" is false. After the zeros the next
    // character decides: "0.5" stops at the point and is false.
    if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-')) ++i;
    while (i < text->size() && (*text)[i] == '0')
        ++i;
    if (i == text->size()) return false;
    const char c = (*text)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// A size of 0 (no metric) is the toolkit's default size.
double FontSize(double fSize) {
    return fSize != 0 ? fSize : tk::CFontDesc().size;
}

// The five factors of the element at the path ("em0" ... "em4"); kept as
// they were when the element is missing.
void ReadRate(const platform::CXmlNode& root, const char* pszPath,
              const std::array<double*, 5>& ems) {
    // Only the first matching element counts. Within it a missing attribute reads as "" and sets
    // its factor to 0, unlike a missing element, which changes nothing. The cast to float affects
    // later truncation: "0.7" is held as about 0.69999999, so a metric of 10 becomes 6, where a
    // double factor would give 7.
    std::vector<platform::CXmlNode> nodes = root.NodesForXPath(pszPath);
    if (nodes.empty()) return;
    for (size_t i = 0; i < ems.size(); ++i) {
        *ems[i] = static_cast<float>(
            skin::LeadingNumber(GetAttributeStringValue(nodes.front(), "em" + std::to_string(i))));
    }
}

}  // namespace

QimSizeSet& QimSizeSet::sharedInstance() {
    static platform::TSharedSlot<QimSizeSet> s_slot;
    return s_slot.Get([] { return std::make_unique<QimSizeSet>(); });
}

QimSizeSet::QimSizeSet() {
    initXML(false);
    initFontFamilyXML();
}

// The flag selects the size file; the family file is the same for both layouts.
void QimSizeSet::ReLoad(bool bLarge) {
    initXML(bLarge);
    initFontFamilyXML();
}

void QimSizeSet::initXML(bool bLarge) {
    // Cleared before the file is tried, so after a failed load the size getters return 0 and fonts
    // get the default size.
    m_IValueDict.clear();
    std::unique_ptr<platform::CXmlDocument> pDoc = ParseUtf8XmlFile(
        QimUtil::GetHomePath() + (bLarge ? "syscfg/size_set_big.xml" : "syscfg/size_set.xml"));
    if (!pDoc) return;
    const platform::CXmlNode root = pDoc->RootElement();
    std::vector<platform::CXmlNode> nodes = root.NodesForXPath("/Root/Nodes");
    // Without this element there are no metrics, but the factors below are still read.
    if (!nodes.empty()) {
        for (const platform::CXmlNode& itemNode : nodes.front().Children()) {
            const std::string item = itemNode.Name();
            if (item.empty()) continue;
            // A later item of the same name replaces the earlier one whole.
            ItemValues& values = m_IValueDict[item] = ItemValues();
            for (const platform::CXmlNode& node : itemNode.Children()) {
                const std::string name = GetAttributeStringValue(node, "name");
                if (name.empty()) continue;
                AttrValues attr;
                for (int i = 0; i < kValueCount; ++i) {
                    std::string text = GetAttributeStringValue(node, kValueNames[i]);
                    // An empty text stays unset, exactly like an absent attribute. This keeps
                    // Ivalue3="" from overriding Ivalue and leaves it out of the JSON.
                    if (!text.empty()) attr.texts[i] = std::move(text);
                }
                attr.fIvalue = FloatOf(attr.texts[kIvalue]);
                attr.fIvalue3 = FloatOf(attr.texts[kIvalue3]);
                attr.fIvalue5 = FloatOf(attr.texts[kIvalue5]);
                // Presence is kept apart from the number because Ivalue3="0" is a given value:
                // GetFValue then returns 0 and does not turn to Ivalue.
                attr.bHasIvalue3 = attr.texts[kIvalue3].has_value();
                attr.bBold = TruthOf(attr.texts[kBold]);
                values[name] = std::move(attr);
            }
        }
    }
    ReadRate(root, "/Root/Rate/IOS/Font", {&font_em0, &font_em1, &font_em2, &font_em3, &font_em4});
    ReadRate(root, "/Root/Rate/IOS/Size", {&size_em0, &size_em1, &size_em2, &size_em3, &size_em4});
    ReadRate(root, "/Root/Rate/IOS/ImgSize",
             {&imgsize_em0, &imgsize_em1, &imgsize_em2, &imgsize_em3, &imgsize_em4});
}

void QimSizeSet::initFontFamilyXML() {
    // Collected aside and moved in at the end, even when the file did not load; the old families
    // are then gone and fonts fall back to the system font. For a repeated name the last entry
    // wins.
    std::unordered_map<std::string, std::string> families;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseUtf8XmlFile(QimUtil::GetHomePath() + "syscfg/fontfamily.xml");
    if (pDoc) {
        for (const platform::CXmlNode& node : pDoc->RootElement().NodesForXPath("/Root/Node")) {
            std::string name = GetAttributeStringValue(node, "name");
            std::string family = GetAttributeStringValue(node, "family");
            if (!name.empty() && !family.empty()) families[name] = std::move(family);
        }
    }
    m_FontFamilyDict = std::move(families);
}

// An item that is not in the file gives null even if the default item has the attribute. The
// pointer stays good until the metrics are next loaded.
const QimSizeSet::AttrValues* QimSizeSet::Find(const std::string& item,
                                               const std::string& attr) const {
    auto itItem = m_IValueDict.find(item);
    if (itItem == m_IValueDict.end()) return nullptr;
    auto itAttr = itItem->second.find(attr);
    if (itAttr != itItem->second.end()) return &itAttr->second;
    auto itDefault = m_IValueDict.find(skin::kDefaultItem);
    if (itDefault == m_IValueDict.end()) return nullptr;
    itAttr = itDefault->second.find(attr);
    return itAttr != itDefault->second.end() ? &itAttr->second : nullptr;
}

double QimSizeSet::GetFValue(const std::string& item, const std::string& attr, double /*em0*/,
                             double /*em1*/, double /*em2*/, double em3) const {
    const AttrValues* pValues = Find(item, attr);
    if (pValues == nullptr) return 0;
    const AttrValues& v = *pValues;
    // With Ivalue3 "15" and em3 1.25 the product 18.75 is cut to 18. Without Ivalue3 the factor
    // plays no part: Ivalue "44.9" gives 44.
    return std::trunc(v.bHasIvalue3 ? v.fIvalue3 * em3 : v.fIvalue);
}

double QimSizeSet::GetFont(const std::string& item, const std::string& attr) const {
    return GetFValue(item, attr, font_em0, font_em1, font_em2, font_em3);
}

double QimSizeSet::GetSize(const std::string& item, const std::string& attr) const {
    return GetFValue(item, attr, size_em0, size_em1, size_em2, size_em3);
}

double QimSizeSet::GetImgSize(const std::string& item, const std::string& attr) const {
    return GetFValue(item, attr, imgsize_em0, imgsize_em1, imgsize_em2, imgsize_em3);
}

double QimSizeSet::GetSizeByHeight(const std::string& item, const std::string& attr) const {
    const AttrValues* pValues = Find(item, attr);
    // Neither scaled nor cut to a whole number, unlike the results of GetFValue.
    return pValues != nullptr ? pValues->fIvalue5 : 0;
}

// Searches the maps directly instead of using Find, so it can say false for an attribute whose
// font GetBoldFont makes bold through the default item.
bool QimSizeSet::isFontBold(const std::string& item, const std::string& attr) const {
    auto itItem = m_IValueDict.find(item);
    if (itItem == m_IValueDict.end()) return false;
    auto itAttr = itItem->second.find(attr);
    return itAttr != itItem->second.end() && itAttr->second.bBold;
}

tk::CFontDesc QimSizeSet::GetBoldFont(const std::string& item, const std::string& attr) const {
    return GetBoldFonttWithSize(item, attr, GetFont(item, attr));
}

tk::CFontDesc QimSizeSet::GetBoldFonttWithSize(const std::string& item, const std::string& attr,
                                               double fSize) const {
    const AttrValues* pValues = Find(item, attr);
    // An attribute that is not found gives the regular system font.
    const bool bBold = pValues != nullptr && pValues->bBold;
    return bBold ? tk::BoldSystemFont(FontSize(fSize)) : tk::SystemFont(FontSize(fSize));
}

std::optional<tk::CFontDesc> QimSizeSet::FamilyFont(const std::string& item,
                                                    const std::string& attr, double fSize) const {
    // The key is built from the item asked for, even when its metrics come from the default item:
    // "SCGrid" and "Height" look for "SCGrid_Height". This plain key must exist before the bold
    // one is considered.
    const std::string key = item + "_" + attr;
    auto it = m_FontFamilyDict.find(key);
    if (it == m_FontFamilyDict.end()) return std::nullopt;
    std::string family = it->second;
    const AttrValues* pValues = Find(item, attr);
    if (pValues != nullptr && pValues->bBold) {
        auto itBold = m_FontFamilyDict.find(key + "_Bold");
        // A bold attribute without a bold family gives up the configured family altogether, so
        // that the caller falls back to the bold system font rather than showing regular type.
        family = itBold != m_FontFamilyDict.end() ? itBold->second : std::string();
    }
    // The measurer is asked because a configured family may not be installed; the caller then uses
    // its fallback.
    if (family.empty() || !tk::TextMeasurer().HasFontFamily(family)) return std::nullopt;
    return tk::CFontDesc{family, FontSize(fSize), false};
}

// The fallback computes the same size again from the same metrics, so both paths agree on it.
tk::CFontDesc QimSizeSet::GetFont2(const std::string& item, const std::string& attr) const {
    const double fSize = GetFont(item, attr);
    std::optional<tk::CFontDesc> font = FamilyFont(item, attr, fSize);
    return font ? *font : GetBoldFont(item, attr);
}

tk::CFontDesc QimSizeSet::GetFontWithSize(const std::string& item, const std::string& attr,
                                          double fSize) const {
    std::optional<tk::CFontDesc> font = FamilyFont(item, attr, fSize);
    return font ? *font : GetBoldFonttWithSize(item, attr, fSize);
}

std::string QimSizeSet::getSizeJsonString() const {
    // Sorted, so that the text comes out the same on every run.
    std::vector<const std::string*> items;
    for (const auto& entry : m_IValueDict)
        items.push_back(&entry.first);
    // Compares the strings behind the pointers; comparing the pointers themselves would order by
    // address. The pointers stay valid because the map does not change here.
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return *a < *b; });
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        skin::AppendJsonString(out, *items[i]);
        out += ":{";
        const ItemValues& attrs = m_IValueDict.at(*items[i]);
        std::vector<const std::string*> names;
        for (const auto& entry : attrs)
            names.push_back(&entry.first);
        std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return *a < *b; });
        for (size_t j = 0; j < names.size(); ++j) {
            if (j > 0) out += ',';
            skin::AppendJsonString(out, *names[j]);
            out += ":{";
            const AttrValues& v = attrs.at(*names[j]);
            bool bFirst = true;
            for (int k = 0; k < kValueCount; ++k) {
                // Texts that were not given are left out, so an attribute with only Ivalue and
                // Bold gives {"Ivalue":"44","Bold":"1"}.
                if (!v.texts[k]) continue;
                if (!bFirst) out += ',';
                bFirst = false;
                skin::AppendJsonString(out, kValueNames[k]);
                out += ':';
                skin::AppendJsonString(out, *v.texts[k]);
            }
            out += '}';
        }
        out += '}';
    }
    out += '}';
    return out;
}
