#include "ui/config/ColourInfo.h"

#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include "ui/config/ColourNodeReader.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using platform::CXmlNode;
using platform::ValueKind;

namespace {

using ColourId = ColourInfo::ColourId;

struct FileRow {
    std::string_view group;
    std::string_view key;
    ColourId nId;
};

struct ListRow {
    std::string_view key;
    ColourId nId;
};

constexpr FileRow kFileRows[] = {
#define QIM_XML_COLOUR(Group, Name) \
    {#Group, #Group "_" #Name, ColourInfo::kColour_##Group##_##Name},
#define QIM_SHARED_COLOUR(Group, Name, Property) \
    {#Group, #Group "_" #Name, ColourInfo::kColour_##Property},
#define QIM_LIST_COLOUR(Property, Setter, Key)
#include "ui/config/ColourInfoTable.def"
#undef QIM_XML_COLOUR
#undef QIM_SHARED_COLOUR
#undef QIM_LIST_COLOUR
};

constexpr ListRow kListRows[] = {
#define QIM_XML_COLOUR(Group, Name)
#define QIM_SHARED_COLOUR(Group, Name, Property) {#Property, ColourInfo::kColour_##Property},
#define QIM_LIST_COLOUR(Property, Setter, Key) {Key, ColourInfo::kColour_##Property},
#include "ui/config/ColourInfoTable.def"
#undef QIM_XML_COLOUR
#undef QIM_SHARED_COLOUR
#undef QIM_LIST_COLOUR
};

constexpr std::string_view kPropertyNames[] = {
#define QIM_XML_COLOUR(Group, Name) #Group "_" #Name,
#define QIM_SHARED_COLOUR(Group, Name, Property) #Property,
#define QIM_LIST_COLOUR(Property, Setter, Key) #Property,
#include "ui/config/ColourInfoTable.def"
#undef QIM_XML_COLOUR
#undef QIM_SHARED_COLOUR
#undef QIM_LIST_COLOUR
};

static_assert(std::size(kPropertyNames) == ColourInfo::kColourCount);
static_assert(std::size(kFileRows) + std::size(kListRows) == ColourInfo::kColourCount + 1,
              "one colour is filled by both sources");

constexpr std::string_view kDefaultGroup = "Default";
constexpr std::string_view kReverseKey = "breverse_redgreen";

// Keys answered by GetUpDownColor with their own colour once they have one.
constexpr ColourId kOwnUpDownKeys[] = {
    ColourInfo::kColour_ZXGrid_PriceColor,    ColourInfo::kColour_ZXZS_UpDownColor,
    ColourInfo::kColour_SCZS_UpDownColor,     ColourInfo::kColour_ZXGrid_UpDownColor,
    ColourInfo::kColour_SCGrid_PriceColor,    ColourInfo::kColour_SCGrid_UpDownColor,
    ColourInfo::kColour_SCGrid_VolumeColor,   ColourInfo::kColour_SCQQHead_UpDownColor,
    ColourInfo::kColour_GGKPanKou_PriceColor, ColourInfo::kColour_GGHQ22_UpDownColor,
    ColourInfo::kColour_GGHQ1_UpDownColor,    ColourInfo::kColour_SCGrid_VolumeRatioColor,
};

using KeyMap = std::unordered_map<std::string_view, size_t>;

// Key -> row position; a repeated key would be a fault of the table.
template <typename Row, size_t N>
KeyMap MakeKeyMap(const Row (&rows)[N]) {
    KeyMap map;
    map.reserve(N);
    for (size_t i = 0; i < N; ++i)
        map.emplace(rows[i].key, i);
    return map;
}

const KeyMap& FileKeys() {
    static const KeyMap map = MakeKeyMap(kFileRows);
    return map;
}

const KeyMap& ListKeys() {
    static const KeyMap map = MakeKeyMap(kListRows);
    return map;
}

const std::unordered_map<std::string_view, ColourId>& PropertyIds() {
    static const std::unordered_map<std::string_view, ColourId> map = [] {
        std::unordered_map<std::string_view, ColourId> ids;
        for (size_t i = 0; i < std::size(kPropertyNames); ++i)
            ids.emplace(kPropertyNames[i], static_cast<ColourId>(i));
        return ids;
    }();
    return map;
}

// The groups of the colour file in the order they are read: the table's
// order, Default first.
const std::vector<std::string>& FileGroups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> list;
        for (const FileRow& row : kFileRows)
            if (list.empty() || list.back() != row.group) list.emplace_back(row.group);
        return list;
    }();
    return groups;
}

// The number of characters of a UTF-8 text (continuation bytes not
// counted), as the colour texts are measured.
size_t CharacterCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A colour text of the scheme list: "RRRGGGBBB", "RRRGGGBBBAAA" (alpha in
// hundredths), "" the clear colour, any other length opaque black. Non-digits
// end the number; components are not clipped.
tk::CColor ListColour(std::string_view text) {
    if (text.empty()) return tk::CColor::Clear();
    const size_t nChars = CharacterCount(text);
    const int64_t v = nChars == 9 || nChars == 12 ? qimcfg::TextInteger(text) : 0;
    int64_t nRed = 0, nGreen = 0, nBlue = 0;
    double fAlpha = 1.0;
    if (nChars == 9) {
        nRed = v / 1000000;
        nGreen = (v % 1000000) / 1000;
        nBlue = v % 1000;
    } else if (nChars == 12) {
        nRed = v / 1000000000;
        nGreen = (v % 1000000000) / 1000000;
        nBlue = (v % 1000000) / 1000;
        fAlpha = static_cast<double>(v % 1000) / 100.0;
    }
    return tk::CColor::Rgb(static_cast<double>(nRed) / 255.0, static_cast<double>(nGreen) / 255.0,
                           static_cast<double>(nBlue) / 255.0, fAlpha);
}

}  // namespace

ColourInfo::ColourInfo() {
    m_unsetKeys.reserve(10);
    fillScehme("colourInfo");
    FillColorSet("white");
}

std::string ColourInfo::ResourceFile(const std::string& name) {
    return QimUtil::GetResourcePath() + name + ".dict";
}

void ColourInfo::fillScehme(const std::string& name) {
    const std::optional<CValue> root =
        qimcfg::ReadPlistFile(ResourceFile(name), ValueKind::kDictionary);
    if (root) fillSchemeList(*root);
}

void ColourInfo::fillSchemeList(const CValue& root) {
    // Nothing to apply changes nothing: swapping red and green again here
    // would show the reversed scheme's colours unreversed.
    const CValue* pArray = root.Find("colorInfo");
    if (pArray == nullptr || !pArray->IsArray() || pArray->Count() == 0) return;
    const CValue& first = pArray->At(0);
    if (!first.IsDictionary()) return;
    fillColorInfo(first);
}

void ColourInfo::fillColorInfo(const CValue& dictionary) {
    const size_t nCount = dictionary.IsDictionary() ? dictionary.Count() : 0;
    for (size_t i = 0; i < nCount; ++i) {
        const std::string_view key = dictionary.KeyAt(i);
        const CValue& value = dictionary.ValueAt(i);
        if (key == kReverseKey) {
            m_nReverseRedGreen = qimcfg::EntryInteger(value);
            continue;
        }
        if (value.Kind() != ValueKind::kText) continue;
        addColorWithKey(key, ListColour(value.AsText()));
    }
    // The list holds the normal colours; a reversed scheme shows them swapped.
    if (m_nReverseRedGreen == 1) reverse_redgreen();
}

void ColourInfo::FillColorSet(const std::string& folderName) {
    const std::string path = QimUtil::GetHomePath() + "skin/" + folderName + "/color_set.xml";
    const std::optional<std::string> text = qimcfg::ReadFileText(path);
    FillColorSetText(text ? std::string_view(*text) : std::string_view());
}

void ColourInfo::FillColorSetText(std::string_view utf8Text) {
    m_defaultColours.clear();
    m_unsetKeys.clear();
    m_unsetIndex.clear();
    const std::unique_ptr<platform::CXmlDocument> document =
        utf8Text.empty() ? nullptr : platform::CXmlDocument::Parse(utf8Text);
    if (!document) return;
    const CXmlNode root = document->RootElement();
    if (root.IsNull()) return;
    for (const std::string& group : FileGroups())
        GetNodeColor(group, root);
}

void ColourInfo::AddUnset(std::string key) {
    m_unsetIndex.insert(key);
    m_unsetKeys.push_back(std::move(key));
}

// The scheme table's side of the shared group reader: an all-zero node with
// opacity "0" gives no colour, -1 in a component gives the clear colour, and
// a node inherits the colour the Default group gave.
class ColourInfoNodeTarget final : public qimcfg::IColourNodeTarget {
public:
    explicit ColourInfoNodeTarget(ColourInfo& info) : m_info(info) {}

    void AddNodeColour(const std::string& key, const qimcfg::NodeColour& node) override {
        const tk::CColor colour =
            node.nRed == -1 || node.nGreen == -1 || node.nBlue == -1
                ? tk::CColor::Clear()
                : tk::CColor::Rgb255(node.nRed, node.nGreen, node.nBlue, node.fAlpha);
        if (key == "GGBAR_UnderlineColor")
            m_info.m_fGGBARUnderlineAlpha = node.fAlpha;
        else if (key == "GGKTab_UnderlineColor")
            m_info.m_fGGKTabUnderlineAlpha = node.fAlpha;
        else if (key == "GGHQ4_UnderlineColor")
            m_info.m_fGGHQ4UnderlineAlpha = node.fAlpha;
        else if (key == "GGBARSEC_UnderlineColor")
            m_info.m_fGGBARSECUnderlineAlpha = 0;
        m_info.addColorWithKey2(key, colour);
    }
    bool InheritDefault(const std::string& key, const std::string& defaultKey) override {
        const auto inherited = m_info.m_defaultColours.find(defaultKey);
        if (inherited == m_info.m_defaultColours.end()) return false;
        m_info.addColorWithKey2(key, inherited->second);
        return true;
    }
    bool IsUnset(std::string_view key) const override { return m_info.IsUnset(key); }
    void AddUnset(std::string key) override { m_info.AddUnset(std::move(key)); }

private:
    ColourInfo& m_info;
};

void ColourInfo::GetNodeColor(const std::string& group, const CXmlNode& root) {
    ColourInfoNodeTarget target(*this);
    qimcfg::ReadColourGroup(group, root, qimcfg::ColourNodeRules{.bAllZeroMeansNone = true},
                            target);
}

bool ColourInfo::addColorWithKey(std::string_view key, const tk::CColor& colour) {
    const KeyMap& keys = ListKeys();
    const auto it = keys.find(key);
    if (it == keys.end()) return false;
    m_colours[kListRows[it->second].nId] = colour;
    return true;
}

void ColourInfo::addColorWithKey2(std::string_view key, const tk::CColor& colour) {
    const KeyMap& keys = FileKeys();
    const auto it = keys.find(key);
    if (it == keys.end()) return;
    const FileRow& row = kFileRows[it->second];
    m_colours[row.nId] = colour;
    if (row.group == kDefaultGroup) m_defaultColours[std::string(key)] = colour;
}

bool ColourInfo::IsUnset(std::string_view key) const {
    return m_unsetIndex.find(key) != m_unsetIndex.end();
}

bool ColourInfo::IsConfigColor(std::string_view key) const {
    return !IsUnset(key);
}

void ColourInfo::setM_pdictarr(std::vector<std::string> keys) {
    m_unsetKeys = std::move(keys);
    m_unsetIndex = std::set<std::string, std::less<>>(m_unsetKeys.begin(), m_unsetKeys.end());
}

ColourInfo::Colour ColourInfo::GetUpDownColor(std::string_view key, int32_t nFlag) const {
    if (!IsUnset(key)) {
        const auto it = PropertyIds().find(key);
        if (it != PropertyIds().end()) {
            for (ColourId nOwn : kOwnUpDownKeys)
                if (nOwn == it->second && m_colours[nOwn]) return m_colours[nOwn];
        }
    }
    const bool bReversed = m_nReverseRedGreen != 0;
    switch (nFlag) {
        case 0:
            return bReversed ? Default_Down() : Default_Up();
        case 1:
            return bReversed ? Default_Up() : Default_Down();
        case 2:
            if (key == "ZXGrid_UpDownColor") return Default_Levelback();
            if (key == "GGHQ1_PriceColor" || key == "GGHQ1_UpDownColor") return GGHQ1_Level();
            return Default_Level();
        case 3:
            return bReversed ? Default_Up() : GGHQ1_Down();
        default:
            return Default_Level();
    }
}

void ColourInfo::reverse_redgreen() {
    std::swap(m_colours[kColour_Ggbaseinfo_textColor_hyup],
              m_colours[kColour_Ggbaseinfo_textColor_hydown]);
    std::swap(m_colours[kColour_Ggbaseinfo_backColor_up],
              m_colours[kColour_Ggbaseinfo_backColor_down]);
    std::swap(m_colours[kColour_Ggbaseinfo_textColor_up],
              m_colours[kColour_Ggbaseinfo_textColor_down]);
    const Colour up = m_colours[kColour_hq_up_Color];
    const Colour down = m_colours[kColour_hq_down_Color];
    m_colours[kColour_hq_up_Color] = down;
    m_colours[kColour_SC_BklzgZfColor] = down;
    m_colours[kColour_hq_down_Color] = up;
    m_colours[kColour_hq_down_Color2] = up;
}

std::string_view ColourInfo::PropertyName(ColourId nId) {
    return nId < kColourCount ? kPropertyNames[nId] : std::string_view();
}

std::optional<ColourInfo::ColourId> ColourInfo::FindProperty(std::string_view name) {
    const auto it = PropertyIds().find(name);
    if (it == PropertyIds().end()) return std::nullopt;
    return it->second;
}
