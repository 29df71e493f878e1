/*
 * Loads a scheme's chart colours into one record by table look-up. EQimColorTable.def is expanded
 * into maps from node names and colour keys to pointers to members, so the loaders need no code
 * per field. LoadColorCfg runs the colorset.xml pass and then the color_set.xml pass over the same
 * m_colorcfg. The second pass reads the Default group, records those fields as text, and then
 * reads the other groups, which reach back through EQimNodeTarget for inherited components and
 * unset keys.
 */
#include "ui/config/EQimGetData.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "ui/config/ColourNodeReader.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CXmlNode;

namespace {

using Ref = _EQIMCOLORREF;
using RefMember = Ref tagEQIMCLRCFG::*;
using IntMember = int32_t tagEQIMCLRCFG::*;
using FloatMember = float tagEQIMCLRCFG::*;
using ArrayMember = std::array<Ref, 6> tagEQIMCLRCFG::*;

// One colour field: a plain reference or an element of an array.
struct RefSlot {
    RefMember pField = nullptr;
    ArrayMember pArray = nullptr;
    size_t nIndex = 0;

    // An element slot relies on nIndex being below the array size, which the loop in ChartTables
    // keeps. ArrayMember fixes that size at 6, so a table row with another Count would not
    // compile. The empty slot of a number action must not come here.
    Ref& In(tagEQIMCLRCFG& cfg) const {
        return pField != nullptr ? cfg.*pField : (cfg.*pArray)[nIndex];
    }
};

// What a node of the chart colour file sets.
struct NodeAction {
    enum Kind { kColour, kInt, kFloat, kTint, kTint7 } nKind = kColour;
    RefSlot slot;
    IntMember pInt = nullptr;
    FloatMember pFloat = nullptr;
};

// A node name leads to one action, while a colour key may lead to several fields that all take its
// colour.
struct Tables {
    std::unordered_map<std::string, NodeAction> nodes;
    std::unordered_map<std::string, std::vector<RefSlot>> keys;
    // The Default fields in record order, recorded after the Default group.
    std::vector<std::pair<std::string, RefMember>> defaults;
};

// Stands for a component with no record. It differs from -1, which is a real stored value for a
// clear colour and can be inherited.
constexpr int32_t kNotRecorded = -998;
constexpr std::string_view kHqTextKey = "Default_HqTextColor";
constexpr const char* kFileGroups[] = {"GGK", "GGKLandscapeMode", "XSKX_K1", "CMFB"};

void AddNode(Tables& t, std::string name, NodeAction action) {
    if (!name.empty()) t.nodes.emplace(std::move(name), action);  // first row wins
}

void AddKey(Tables& t, std::string key, RefSlot slot) {
    if (!key.empty()) t.keys[std::move(key)].push_back(slot);
}

// Built on the first call and shared by every EQimGetData, which works because pointers to members
// name a field, not an object.
const Tables& ChartTables() {
    static const Tables tables = [] {
        Tables t;
#define QIM_CHART_INT(Field, Node) \
    AddNode(t, Node, NodeAction{NodeAction::kInt, {}, &tagEQIMCLRCFG::Field, nullptr});
#define QIM_CHART_FLOAT(Field, Node) \
    AddNode(t, Node, NodeAction{NodeAction::kFloat, {}, nullptr, &tagEQIMCLRCFG::Field});
#define QIM_CHART_FLAG(Field)
// The field's own name, turned to text, decides whether it is a default. That name, not the file's
// key, becomes the recorded key, so renaming a Default_ field changes what InheritDefault can
// find.
#define QIM_CHART_COLOUR(Field, Node, Key)                                      \
    AddNode(t, Node, NodeAction{NodeAction::kColour, {&tagEQIMCLRCFG::Field}}); \
    AddKey(t, Key, RefSlot{&tagEQIMCLRCFG::Field});                             \
    if (std::string_view(#Field).starts_with("Default_"))                       \
        t.defaults.emplace_back(#Field, &tagEQIMCLRCFG::Field);
// Names count from 1 and elements from 0: with a Node of X, element 0 is filled by X1 and element
// 5 by X6.
#define QIM_CHART_COLOURS(Field, Count, Node, Key)                                       \
    for (size_t i = 0; i < Count; ++i) {                                                 \
        const RefSlot slot{nullptr, &tagEQIMCLRCFG::Field, i};                           \
        AddNode(t, Node + std::to_string(i + 1), NodeAction{NodeAction::kColour, slot}); \
        AddKey(t, Key + std::to_string(i + 1), slot);                                    \
    }
#define QIM_CHART_TINT(Field, Node, Node7)                                    \
    AddNode(t, Node, NodeAction{NodeAction::kTint, {&tagEQIMCLRCFG::Field}}); \
    AddNode(t, Node7, NodeAction{NodeAction::kTint7, {&tagEQIMCLRCFG::Field}});
#include "ui/config/EQimColorTable.def"
#undef QIM_CHART_INT
#undef QIM_CHART_FLOAT
#undef QIM_CHART_FLAG
#undef QIM_CHART_COLOUR
#undef QIM_CHART_COLOURS
#undef QIM_CHART_TINT
        return t;
    }();
    return tables;
}

std::string Format(const char* pszFormat, double fValue) {
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, fValue);
    return sz;
}

}  // namespace

// The chart data's side of the shared group reader: every node with a
// component is a colour, -1 stays in the reference, and inheritance takes
// the components recorded for the Default key.
class EQimNodeTarget final : public qimcfg::IColourNodeTarget {
public:
    explicit EQimNodeTarget(EQimGetData& data) : m_data(data) {}

    void AddNodeColour(const std::string& key, const qimcfg::NodeColour& node) override {
        m_data.addColorWithKey2(key, Ref{node.nRed, node.nGreen, node.nBlue, node.fAlpha});
    }
    // Takes the components from the text store, not from the record, so colours set after
    // RecordDefaults do not alter what is inherited. While the Default group is read the store is
    // still empty and the answer is false.
    bool InheritDefault(const std::string& key, const std::string& defaultKey) override {
        const Ref inherited{m_data.GetColorValue_r(defaultKey), m_data.GetColorValue_g(defaultKey),
                            m_data.GetColorValue_b(defaultKey), m_data.GetColorValue_a(defaultKey)};
        // -998 converts to float exactly, so the equality test on alpha holds. One absent
        // component is enough to refuse.
        if (inherited.red == kNotRecorded || inherited.green == kNotRecorded ||
            inherited.blue == kNotRecorded || inherited.alpha == static_cast<float>(kNotRecorded))
            return false;
        m_data.addColorWithKey2(key, inherited);
        return true;
    }
    bool IsUnset(std::string_view key) const override { return m_data.IsUnset(key); }
    void AddUnset(std::string key) override { m_data.AddUnset(std::move(key)); }

private:
    EQimGetData& m_data;
};

EQimGetData::EQimGetData() : EQimGetData(0, "white") {}

// The folder name is loaded as given even when it has no style of its own: "blue" gets style 0 but
// reads the blue section and folder.
EQimGetData EQimGetData::initWithScheme(const std::string& folderName) {
    return EQimGetData(folderName == "black" ? 1 : folderName == "red" ? 2 : 0, folderName);
}

EQimGetData EQimGetData::initWithBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue) {
    const int32_t nStyle = StyleOfBackColor(nRed, nGreen, nBlue);
    return EQimGetData(nStyle, SchemeOfStyle(nStyle));
}

EQimGetData::EQimGetData(int32_t nStyle, const std::string& folderName) : m_nStyle(nStyle) {
    m_unsetKeys.reserve(10);
    LoadColorCfg(folderName);
    // Recorded after the first load, which therefore takes the older tint.
    m_fiosversion = qimcfg::kPlatformVersion;
}

int32_t EQimGetData::StyleOfBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue) {
    // Pure red comes first because 255 would otherwise count as bright. So 255,0,0 gives 2,
    // 254,0,0 gives 0, 99,99,99 gives 1 and 100,0,0 gives 0.
    if (nRed == 255 && nGreen == 0 && nBlue == 0) return 2;
    if (nRed > 99 || nGreen > 99 || nBlue > 99) return 0;
    return 1;
}

const char* EQimGetData::SchemeOfStyle(int32_t nStyle) {
    return nStyle == 2 ? "red" : nStyle == 0 ? "white" : "black";
}

void EQimGetData::ReinitWithBackColor(int32_t nRed, int32_t nGreen, int32_t nBlue) {
    m_nStyle = StyleOfBackColor(nRed, nGreen, nBlue);
    LoadColorCfg(SchemeOfStyle(m_nStyle));
}

void EQimGetData::LoadColorCfg(const std::string& folderName) {
    LoadColorCfg1(folderName);
    LoadColorCfg2(folderName);
}

// GetHomePath must end in a separator, since the name is joined directly. An unreadable file
// leaves the record as it was.
void EQimGetData::LoadColorCfg1(const std::string& folderName) {
    const std::optional<std::string> text =
        qimcfg::ReadFileText(QimUtil::GetHomePath() + "config/colorset.xml");
    if (text) LoadColorCfg1Text(*text, folderName);
}

void EQimGetData::LoadColorCfg1Text(std::string_view utf8Text, const std::string& folderName) {
    const std::unique_ptr<platform::CXmlDocument> document =
        utf8Text.empty() ? nullptr : platform::CXmlDocument::Parse(utf8Text);
    if (!document) return;
    const CXmlNode root = document->RootElement();
    if (root.IsNull()) return;
    CXmlNode section;
    for (const CXmlNode& nodes : root.NodesForXPath("//colors/Nodes")) {
        if (nodes.IsElement() && GetAttributeStringValue(nodes, "style") == folderName) {
            section = nodes;
            break;
        }
    }
    if (section.IsNull()) return;

    const Tables& tables = ChartTables();
    const bool bNewerTint = m_fiosversion >= 7.0;
    for (const CXmlNode& node : section.NodesForXPath("./Node")) {
        if (!node.IsElement()) continue;
        const auto it = tables.nodes.find(GetAttributeStringValue(node, "name"));
        if (it == tables.nodes.end()) continue;
        const NodeAction& action = it->second;
        const Ref colour{GetAttrbuteIntValue(node, "R"), GetAttrbuteIntValue(node, "G"),
                         GetAttrbuteIntValue(node, "B"), 1.0f};
        switch (action.nKind) {
            case NodeAction::kColour:
                action.slot.In(m_colorcfg) = colour;
                break;
            case NodeAction::kInt:
                m_colorcfg.*action.pInt = GetAttrbuteIntValue(node, "value");
                break;
            case NodeAction::kFloat:
                m_colorcfg.*action.pFloat = static_cast<float>(GetAttrbuteIntValue(node, "value"));
                break;
            // One of the two tint kinds applies in a load, so the order of their nodes in the file
            // does not matter.
            case NodeAction::kTint:
                if (!bNewerTint) action.slot.In(m_colorcfg) = colour;
                break;
            case NodeAction::kTint7:
                if (bNewerTint) action.slot.In(m_colorcfg) = colour;
                break;
        }
    }
}

void EQimGetData::LoadColorCfg2(const std::string& folderName) {
    const std::optional<std::string> text =
        qimcfg::ReadFileText(QimUtil::GetHomePath() + "skin/" + folderName + "/color_set.xml");
    // An unreadable file is passed on as empty text rather than skipped, so that the unset keys
    // and recorded components of the last scheme are still cleared.
    LoadColorCfg2Text(text ? std::string_view(*text) : std::string_view());
}

void EQimGetData::LoadColorCfg2Text(std::string_view utf8Text) {
    // Cleared before parsing, so damaged text cannot leave unset keys or recorded components of an
    // earlier scheme behind. The colours in m_colorcfg are not cleared.
    m_defaultComponents.clear();
    m_unsetKeys.clear();
    m_unsetIndex.clear();
    m_colorcfg.bhqtextcolorflag = 0;
    const std::unique_ptr<platform::CXmlDocument> document =
        utf8Text.empty() ? nullptr : platform::CXmlDocument::Parse(utf8Text);
    const CXmlNode root = document ? document->RootElement() : CXmlNode();
    // This order is needed: the other groups inherit from what RecordDefaults stores, and it
    // stores what the Default group has just set.
    GetNodeColor("Default", root);
    RecordDefaults();
    for (const char* pszGroup : kFileGroups)
        GetNodeColor(pszGroup, root);
}

void EQimGetData::RecordDefaults() {
    for (const auto& [key, pField] : ChartTables().defaults)
        SetColorValue(m_colorcfg.*pField, key);
}

void EQimGetData::GetNodeColor(const std::string& group, const CXmlNode& root) {
    EQimNodeTarget target(*this);
    qimcfg::ReadColourGroup(group, root, qimcfg::ColourNodeRules{.bAllZeroMeansNone = false},
                            target);
}

void EQimGetData::addColorWithKey2(std::string_view key, const _EQIMCOLORREF& colour) {
    const Tables& tables = ChartTables();
    const auto it = tables.keys.find(std::string(key));
    if (it == tables.keys.end()) return;
    for (const RefSlot& slot : it->second)
        slot.In(m_colorcfg) = colour;
    // The flag tells that this colour was given, directly or by inheritance, since
    // LoadColorCfg2Text last reset it.
    if (key == kHqTextKey) m_colorcfg.bhqtextcolorflag = 1;
}

void EQimGetData::SetColorValue(const _EQIMCOLORREF& colour, const std::string& key) {
    m_defaultComponents[key + "_r"] = std::to_string(colour.red);
    m_defaultComponents[key + "_g"] = std::to_string(colour.green);
    m_defaultComponents[key + "_b"] = std::to_string(colour.blue);
    // Alpha keeps one decimal: 0.66 is recorded as 0.7, and a key that inherits it gets 0.7.
    m_defaultComponents[key + "_a"] = Format("%.1f", colour.alpha);
}

int32_t EQimGetData::GetColorValue_r(const std::string& key) const {
    const auto it = m_defaultComponents.find(key + "_r");
    return it != m_defaultComponents.end() ? qimcfg::TextInt32(it->second) : kNotRecorded;
}

int32_t EQimGetData::GetColorValue_g(const std::string& key) const {
    const auto it = m_defaultComponents.find(key + "_g");
    return it != m_defaultComponents.end() ? qimcfg::TextInt32(it->second) : kNotRecorded;
}

int32_t EQimGetData::GetColorValue_b(const std::string& key) const {
    const auto it = m_defaultComponents.find(key + "_b");
    return it != m_defaultComponents.end() ? qimcfg::TextInt32(it->second) : kNotRecorded;
}

float EQimGetData::GetColorValue_a(const std::string& key) const {
    const auto it = m_defaultComponents.find(key + "_a");
    return it != m_defaultComponents.end() ? qimcfg::SaturatedFloat(qimcfg::TextFloat(it->second))
                                           : static_cast<float>(kNotRecorded);
}

tk::CColor EQimGetData::GetNSColor(const _EQIMCOLORREF& colour) {
    if (colour.red == -1 || colour.green == -1 || colour.blue == -1) return tk::CColor::Clear();
    return tk::CColor::Rgb255(colour.red, colour.green, colour.blue, colour.alpha);
}

tk::CColor EQimGetData::GetNSColor2(uint32_t nPacked) {
    return GetNSColor3(nPacked, 1.0f);
}

tk::CColor EQimGetData::GetNSColor3(uint32_t nPacked, float fAlpha) {
    // The low byte is red: 0x00563412 gives 18, 52, 86. The top byte is ignored here; IsRgbColor
    // is the test for it.
    return tk::CColor::Rgb255(static_cast<int>(nPacked & 0xFF),
                              static_cast<int>((nPacked >> 8) & 0xFF),
                              static_cast<int>((nPacked >> 16) & 0xFF), fAlpha);
}

bool EQimGetData::IsRgbColor(uint32_t nValue) {
    return nValue < 0x1000000u;
}

bool EQimGetData::IsUnset(std::string_view key) const {
    return m_unsetIndex.find(key) != m_unsetIndex.end();
}

// The set serves IsUnset and the vector keeps the order of adding for m_pdictarr. The copy into
// the set must come first, because key is moved from afterwards. A repeated key appears twice in
// the vector but once in the set.
void EQimGetData::AddUnset(std::string key) {
    m_unsetIndex.insert(key);
    m_unsetKeys.push_back(std::move(key));
}

// A key that is not on the unset list has a fixed colour, and nFlag is ignored. Otherwise nFlag
// picks the colour, and 2 falls to the level colour with the unknown flags.
tk::CColor EQimGetData::GetUpDownColor(std::string_view key, int32_t nFlag) const {
    const tagEQIMCLRCFG& c = m_colorcfg;
    if (!IsUnset(key)) {
        if (key == "GGK_UpDownColor") return GetNSColor(c.FULLFXT_UPDOWNCOLOR);
        if (key == "GGK_PriceColor") return GetNSColor(c.FULLFXT_PRICECOLOR);
        return GetNSColor(c.HQ_LEVELCOLOR);
    }
    // An alpha below this counts as not set, so an HQHeri field still at its initial zero falls
    // back to the HQ colour.
    constexpr float kNoAlpha = 0.0001f;
    switch (nFlag) {
        case 0:
            return GetNSColor(c.HQ_KPCOLOR);
        case 1:
            return GetNSColor(c.HQ_KNCOLOR);
        case 3:
            return GetNSColor(c.HQHeri_KPCOLOR.alpha < kNoAlpha ? c.HQ_KPCOLOR : c.HQHeri_KPCOLOR);
        case 4:
            return GetNSColor(c.HQHeri_KNCOLOR.alpha < kNoAlpha ? c.HQ_KNCOLOR : c.HQHeri_KNCOLOR);
        default:
            return GetNSColor(c.HQ_LEVELCOLOR);
    }
}

void EQimGetData::reverse_RedGreen() {
    // Saved first because the next line overwrites it. Two calls restore HQ_KPCOLOR and
    // HQ_KNCOLOR, while HQ_KNCOLOR2 and HQ_KNCOLOR3 end equal to HQ_KNCOLOR.
    const Ref up = m_colorcfg.HQ_KPCOLOR;
    m_colorcfg.HQ_KPCOLOR = m_colorcfg.HQ_KNCOLOR;
    m_colorcfg.HQ_KNCOLOR = up;
    m_colorcfg.HQ_KNCOLOR2 = up;
    m_colorcfg.HQ_KNCOLOR3 = up;
}

std::string EQimGetData::getSysInfo2(uint32_t nSelector) {
    return QimUtil::getSysInfo2(nSelector);
}
