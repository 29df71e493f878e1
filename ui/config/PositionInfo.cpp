#include "ui/config/PositionInfo.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/config/ConfigValues.h"
#include "ui/config/XmlPath.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::CXmlDocument;
using platform::CXmlNode;

namespace {

// clang-format off
constexpr PositionMetricInfo kMetrics[] = {
#define QIM_POS_ROW(name, source, kind, initial, bold) \
    {#name, "", "", PositionSource::source, PositionKind::kind, initial, &PositionMetrics::name, bold},
#define QIM_POS_CONTROL(name, Setter, initial) QIM_POS_ROW(name, kControl, kPlain, initial, nullptr)
#define QIM_POS_SCHEME(name) QIM_POS_ROW(name, kPositionScheme, kPlain, 0, nullptr)
#define QIM_POS_SCHEME_LC(name, Setter) QIM_POS_ROW(name, kPositionScheme, kPlain, 0, nullptr)
#define QIM_POS_UNFILLED(name) QIM_POS_ROW(name, kNoFile, kPlain, 0, nullptr)
#define QIM_POS_SIZESET(name, group, node, source, kind, initial, field, bold) \
    {name, group, node, PositionSource::k##source, PositionKind::kind, initial, &PositionMetrics::field, bold},
#define QIM_POS_SIZE(group, node, source, initial) \
    QIM_POS_SIZESET(#group "_" #node, #group, #node, source, kSize, initial, group##_##node, nullptr)
#define QIM_POS_IMAGE(group, node, source, initial) \
    QIM_POS_SIZESET(#group "_" #node, #group, #node, source, kImageSize, initial, group##_##node, nullptr)
#define QIM_POS_FONT(group, node, source) \
    QIM_POS_SIZESET(#group "_" #node, #group, #node, source, kFont, 0, group##_##node, \
                    &PositionMetrics::group##_##node##Bold) \
    QIM_POS_SIZESET(#group "_" #node "Bold", #group, #node "Bold", source, kBoldFlag, 0, \
                    group##_##node##Bold, nullptr)
#include "ui/config/PositionMetrics.inc"
#undef QIM_POS_ROW
#undef QIM_POS_SIZESET
};
// clang-format on

// Size-set groups whose nodes carry a default for other groups.
constexpr std::string_view kPositionInfoDefaultGroup = "Default";
// The node names whose Default value other groups fall back to.
constexpr std::string_view kDefaultedNodes[] = {"Height",     "Space", "Edge", "Font",
                                                "FontHeight", "IconX", "IconY"};

bool HasDefault(std::string_view node) {
    for (std::string_view name : kDefaultedNodes) {
        if (name == node) return true;
    }
    return false;
}

// Texts become metric values by their leading decimal number; values past
// the float range stay at its limits.
float TextMetric(std::string_view text) {
    return qimcfg::SaturatedFloat(qimcfg::TextFloat(text));
}

std::string PrintedValue(float fValue) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(fValue));
    return buffer;
}

// The size-set groups the loader reads, in table order (Default first).
const std::vector<std::string>& LoadedGroups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> result;
        for (const PositionMetricInfo& metric : kMetrics) {
            if (metric.source != PositionSource::kSizeSet) continue;
            if (result.empty() || result.back() != metric.group) result.emplace_back(metric.group);
        }
        return result;
    }();
    return groups;
}

}  // namespace

std::span<const PositionMetricInfo> PositionMetricTable() {
    return kMetrics;
}

const PositionMetricInfo* FindPositionMetric(std::string_view name) {
    static const std::unordered_map<std::string_view, const PositionMetricInfo*> index = [] {
        std::unordered_map<std::string_view, const PositionMetricInfo*> map;
        map.reserve(std::size(kMetrics));
        for (const PositionMetricInfo& metric : kMetrics)
            map.emplace(metric.name, &metric);
        return map;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

tk::CFontDesc PositionFont(float fSize, float fBoldFlag) {
    const bool bBold = qimcfg::SaturatedInteger(fBoldFlag) != 0;
    return bBold ? tk::BoldSystemFont(fSize) : tk::SystemFont(fSize);
}

PositionInfo::PositionInfo() {
    FillPosScheme();
}

void PositionInfo::FillPosScheme() {
    const std::string path = QimUtil::GetHomePath() + "syscfg/posinfo_6p.dict";
    const std::optional<CValue> scheme =
        qimcfg::ReadPlistFile(path, platform::ValueKind::kDictionary);
    if (scheme) {
        const CValue& list = scheme->Get("posinfo");
        if (list.IsArray() && list.Count() > 0) FillPosInfo(list.At(0));
    }
    FillSizeSet("white");
}

void PositionInfo::FillPosInfo(const CValue& dict) {
    if (!dict.IsDictionary()) return;
    for (size_t i = 0; i < dict.Count(); ++i)
        addPosWithKey(dict.KeyAt(i), qimcfg::SaturatedFloat(qimcfg::EntryFloat(dict.ValueAt(i))));
}

bool PositionInfo::addPosWithKey(std::string_view name, float fValue) {
    const PositionMetricInfo* pMetric = FindPositionMetric(name);
    if (pMetric != nullptr && pMetric->source == PositionSource::kPositionScheme)
        m_metrics.*(pMetric->field) = fValue;
    return true;
}

float PositionInfo::RateOf(PositionKind kind) const {
    switch (kind) {
        case PositionKind::kFont:
            return m_metrics.Rate_Font;
        case PositionKind::kImageSize:
            return m_metrics.Rate_ImgSize;
        default:
            return m_metrics.Rate_Size;
    }
}

void PositionInfo::FillSizeSet(const std::string& /*schemeName*/) {
    m_defaults.clear();
    const std::optional<std::string> text =
        qimcfg::ReadFileText(QimUtil::GetHomePath() + "syscfg/size_set.xml");
    if (!text) return;
    const std::unique_ptr<CXmlDocument> pDoc = CXmlDocument::Parse(*text);
    if (!pDoc) return;
    const CXmlNode root = pDoc->RootElement();

    char rateName[32];
    std::snprintf(rateName, sizeof rateName, "em%.0f", static_cast<double>(m_metrics.m_nrateindex));
    const std::pair<const char*, float PositionMetrics::*> rates[] = {
        {"Font", &PositionMetrics::Rate_Font},
        {"Size", &PositionMetrics::Rate_Size},
        {"ImgSize", &PositionMetrics::Rate_ImgSize},
    };
    for (const auto& [kind, field] : rates) {
        const std::vector<CXmlNode> nodes =
            qimcfg::ElementsAtPath(root, {"Root", "Rate", "IOS", kind});
        if (!nodes.empty())
            m_metrics.*field = TextMetric(GetAttributeStringValue(nodes.front(), rateName));
    }

    for (const std::string& group : LoadedGroups())
        GetSizeGroupInfo(group, root);
}

void PositionInfo::GetSizeGroupInfo(const std::string& group, const CXmlNode& root) {
    char overrideName[32];
    std::snprintf(overrideName, sizeof overrideName, "Ivalue%.0f",
                  static_cast<double>(m_metrics.m_nrateindex));
    for (const CXmlNode& node : qimcfg::ElementsAtPath(root, {"Root", "Nodes", group, "Node"})) {
        const std::string nodeName = GetAttributeStringValue(node, "name");
        const std::string override = GetAttributeStringValue(node, overrideName);
        GetSizeValue(group + "_" + nodeName, override, node, group, nodeName);
    }
}

void PositionInfo::GetSizeValue(const std::string& key, const std::string& override,
                                const CXmlNode& node, const std::string& group,
                                const std::string& nodeName) {
    const bool bScaled = GetAttrbuteIntValue(node, "IFem") != 0;
    std::string base = GetAttributeStringValue(node, "Ivalue");
    if (override.empty() && group != kPositionInfoDefaultGroup && base.empty()) {
        const auto it = m_defaults.find(std::string(kPositionInfoDefaultGroup) + "_" + nodeName);
        if (it != m_defaults.end()) base = it->second;
    }

    // Only the groups the loader reads are keys; bold flags are filled
    // through their fonts, never by key.
    const PositionMetricInfo* pMetric = FindPositionMetric(key);
    if (pMetric == nullptr || pMetric->source != PositionSource::kSizeSet ||
        pMetric->kind == PositionKind::kBoldFlag)
        return;

    float fValue;
    if (!override.empty()) {
        fValue = TextMetric(override);
    } else {
        const float fRate = bScaled ? RateOf(pMetric->kind) : 1.0f;
        fValue = TextMetric(base) * fRate;
    }
    m_metrics.*(pMetric->field) = fValue;

    float fBold = 0;
    if (pMetric->bold != nullptr) {
        fBold = TextMetric(GetAttributeStringValue(node, "Bold"));
        m_metrics.*(pMetric->bold) = fBold;
    }

    if (group == kPositionInfoDefaultGroup && HasDefault(nodeName)) {
        m_defaults[key] = PrintedValue(fValue);
        if (pMetric->bold != nullptr) m_defaults[key + "Bold"] = PrintedValue(fBold);
    }
}
