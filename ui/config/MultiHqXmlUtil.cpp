/*
 * Reads column layouts for quote lists from two XML files and answers look-ups by layout ID with
 * captions, column IDs or pixel widths. The constructor parses both files into lists; each look-up
 * picks a list, finds the layout and passes it to a shared helper. The look-ups that take a
 * service object ask it for the row setting, which decides between the lists, except where the
 * caller or the method fixes the choice. Widths come from one of two rules, both built on the main
 * screen's width. An unknown ID gives a null layout and so an empty result.
 */
#include "ui/config/MultiHqXmlUtil.h"

#include <algorithm>
#include <limits>

#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "platform/ui/WindowHost.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/XmlPath.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;

namespace {

constexpr char kFirstFile[] = "config/domaincol.xml";
constexpr char kSecondFile[] = "config/domaincol2.xml";
// Columns the _1 and _2 look-ups leave out.
constexpr int64_t kNameColumn = 1;
constexpr int64_t kLeftOutColumn = 1011;
// Rule A's first column; rule B's room for the scroll bar and its widening
// of the first column.
constexpr int64_t kRuleAFirstWidth = 120;
constexpr double kRuleBScreenMargin = 32.0;
constexpr int64_t kRuleBFirstExtra = 20;

int64_t Clamp32(int64_t n) {
    return std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
}

// The main screen's width less the margin, truncated.
int64_t ScreenWidth(double fMargin) {
    return qimcfg::Saturated32(
        qimcfg::SaturatedInteger(tk::MainScreenFrame().size.width - fMargin));
}

// A layout without an array reads as one with no columns. The reference points into the layout,
// which must outlive its use.
const multiHqInfo::ColumnArray& Columns(const multiHqInfo& layout) {
    static const multiHqInfo::ColumnArray kNone;
    return layout.hqmxArray() ? *layout.hqmxArray() : kNone;
}

// A design width as the width rules read it: within 32 bits (the files give
// no more; a setter might).
int64_t DesignWidth(const multiHqmxPtr& p) {
    return p ? Clamp32(p->width()) : 0;
}

// A null column is not left out; it yields an empty caption and the ID 0, so both lists keep the
// same positions.
bool LeftOut(const multiHqmxPtr& p) {
    return p && (p->colID() == kNameColumn || p->colID() == kLeftOutColumn);
}

enum class Order { kAll, kFiltered, kFilteredReversed };

// Captions and IDs both walk through here, which keeps their order and length equal. For the
// column IDs 1, 5, 1011, 7, kFiltered visits 5, 7 and kFilteredReversed visits 7, 5, while kAll
// visits all four.
template <class F>
void ForColumns(const multiHqInfoPtr& layout, Order order, F&& f) {
    if (!layout) return;
    const multiHqInfo::ColumnArray& columns = Columns(*layout);
    if (order == Order::kFilteredReversed) {
        for (auto it = columns.rbegin(); it != columns.rend(); ++it)
            if (!LeftOut(*it)) f(*it);
        return;
    }
    for (const multiHqmxPtr& p : columns)
        if (order == Order::kAll || !LeftOut(p)) f(p);
}

std::vector<std::string> Captions(const multiHqInfoPtr& layout, Order order) {
    std::vector<std::string> captions;
    ForColumns(layout, order, [&captions](const multiHqmxPtr& p) {
        captions.push_back(p && p->name() ? *p->name() : std::string());
    });
    return captions;
}

std::vector<int32_t> ColumnIds(const multiHqInfoPtr& layout, Order order) {
    std::vector<int32_t> ids;
    ForColumns(layout, order, [&ids](const multiHqmxPtr& p) {
        // The cast through unsigned keeps the low 32 bits, unlike the widths, which are clamped.
        ids.push_back(p ? static_cast<int32_t>(static_cast<uint32_t>(p->colID())) : 0);
    });
    return ids;
}

// The three widths of a three-column split, each kept within 32 bits.
std::vector<int32_t> ThreeColumnSplit(int64_t nFirstShown, int64_t nRest, int64_t nLast) {
    return {static_cast<int32_t>(Clamp32(nFirstShown)), static_cast<int32_t>(Clamp32(nRest)),
            static_cast<int32_t>(Clamp32(nLast))};
}

// The proportional rule shared by A and B: the first column nFirstShown,
// the others their design width times nAvail / S (as they are when S is
// 0); with scrollflag every design width.
std::vector<int32_t> Proportional(const multiHqInfo& layout, int64_t nFirstShown, int64_t nAvail) {
    const multiHqInfo::ColumnArray& columns = Columns(layout);
    std::vector<int32_t> widths;
    widths.reserve(columns.size());
    int64_t nSum = 0;
    // Starts at 1 because the first column has its own width and takes no share of nAvail.
    for (size_t i = 1; i < columns.size(); ++i)
        nSum += DesignWidth(columns[i]);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int64_t nDesign = DesignWidth(columns[i]);
        int64_t nWidth;
        // Tested before the first-column case, so a scrolling layout keeps its first design width
        // too and nFirstShown is ignored.
        if (layout.scrollflag()) {
            nWidth = nDesign;
        } else if (i == 0) {
            nWidth = nFirstShown;
        } else {
            // |nDesign| <= 2^31 and |nAvail| < 2^33: the product fits.
            nWidth = nSum != 0 ? nDesign * nAvail / nSum : nDesign;
        }
        widths.push_back(static_cast<int32_t>(Clamp32(nWidth)));
    }
    return widths;
}

std::vector<int32_t> RuleA(const multiHqInfoPtr& layout) {
    if (!layout) return {};
    const multiHqInfo::ColumnArray& columns = Columns(*layout);
    const size_t n = columns.size();
    if (n == 0) return {};
    const int64_t nW = ScreenWidth(0.0);
    // A fourth column of design width 0 counts as hidden, so the layout is split as three. This
    // branch does not look at scrollflag.
    if (n == 3 || (n == 4 && DesignWidth(columns[3]) == 0)) {
        const int64_t nH = (nW - kRuleAFirstWidth) / 2;
        // The three widths add up to exactly nW. With nW 375, nH is 127 and the split is 120, 122
        // and 133.
        std::vector<int32_t> widths =
            ThreeColumnSplit(kRuleAFirstWidth, nH - 5, nW - nH - (kRuleAFirstWidth - 5));
        // Keeps one width per column, so indexes still match the caption and ID lists.
        if (n == 4) widths.push_back(0);
        return widths;
    }
    return Proportional(*layout, kRuleAFirstWidth, nW - DesignWidth(columns[0]));
}

std::vector<int32_t> RuleB(const multiHqInfoPtr& layout, bool bFlag) {
    if (!layout) return {};
    const multiHqInfo::ColumnArray& columns = Columns(*layout);
    const size_t n = columns.size();
    if (n == 0) return {};
    const int64_t nW = ScreenWidth(kRuleBScreenMargin);
    const int64_t nW1 = DesignWidth(columns[0]);
    // With bFlag a fourth column is hidden even when the file gives it a width.
    if (n == 3 || (n == 4 && (DesignWidth(columns[3]) == 0 || bFlag))) {
        const int64_t nH = (nW - nW1) / 2;
        // The widths add up to nW plus the 20 of widening. With nW 343 and nW1 100, nH is 121 and
        // the split is 120, 116 and 127, together 363.
        std::vector<int32_t> widths =
            ThreeColumnSplit(nW1 + kRuleBFirstExtra, nH - 5, (nW - nW1) - nH + 5);
        if (n == 4) widths.push_back(0);
        return widths;
    }
    return Proportional(*layout, nW1 + kRuleBFirstExtra, nW - nW1);
}

// No home folder and an unreadable file both give an empty list, so later look-ups simply find
// nothing.
MultiHqXmlUtil::LayoutList ReadLayoutFile(const char* pszName,
                                          MultiHqXmlUtil::LayoutRules rules = {}) {
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return {};
    const std::optional<std::string> text = qimcfg::ReadFileText(home + pszName);
    if (!text) return {};
    return MultiHqXmlUtil::ParseLayouts(*text, rules);
}

}  // namespace

// Both files are read up front because the choice between them is made at each look-up, not at
// load time.
MultiHqXmlUtil::MultiHqXmlUtil() {
    loadMutihqInfoXml();
    loadMutihqInfoXml2();
}

MultiHqXmlUtil::LayoutList MultiHqXmlUtil::ParseLayouts(const std::string& text,
                                                        LayoutRules rules) {
    LayoutList list;
    if (!platform::IsValidUtf8(text)) return list;
    const std::unique_ptr<platform::CXmlDocument> doc = platform::CXmlDocument::Parse(text);
    if (!doc) return list;
    // The fixed path takes only NodesCol elements under Nodes; the XPath form takes them at any
    // depth.
    const std::vector<platform::CXmlNode> layouts =
        rules.bRootLayoutsOnly ? qimcfg::ElementsAtPath(doc->RootElement(), {"Nodes", "NodesCol"})
                               : doc->RootElement().NodesForXPath("//NodesCol");
    for (const platform::CXmlNode& element : layouts) {
        auto layout = std::make_shared<multiHqInfo>();
        layout->setNodeName(GetAttributeStringValue(element, "ID"));
        layout->setSortColID(GetAttrbuteIntValue(element, "SortColID"));
        layout->setScrollflag(GetAttrbuteBoolValue(element, "Scrollflag") != 0);
        // The mask is read in 64 bits and keeps its low 32 (the attribute
        // reader saturates at the 32-bit limits instead).
        const int64_t nMask = qimcfg::TextInteger(GetAttributeStringValue(element, "Mask"));
        // 4294967295 keeps all 32 bits set, where saturation would give 2147483647; 4294967297
        // wraps to 1.
        layout->setUlMask(static_cast<uint32_t>(static_cast<uint64_t>(nMask)));
        for (const platform::CXmlNode& node : element.Children()) {
            // Without bEveryChildAColumn, children of other names are skipped and take up no
            // column position.
            if (!rules.bEveryChildAColumn && node.Name() != "Node") continue;
            auto column = std::make_shared<multiHqmx>();
            column->setName(GetAttributeStringValue(node, "Name"));
            column->setWidth(GetAttrbuteIntValue(node, "Width"));
            column->setColID(GetAttrbuteIntValue(node, "ColID"));
            // Relies on a newly made multiHqInfo already having its column array.
            layout->hqmxArray()->push_back(std::move(column));
        }
        list.push_back(std::move(layout));
    }
    return list;
}

// Reads and parses the file again on each call and leaves the two kept lists alone, so its rules
// may differ from theirs.
multiHqInfoPtr MultiHqXmlUtil::ReadLayout2(const std::string& id, LayoutRules rules) {
    return Find(ReadLayoutFile(kSecondFile, rules), id);
}

// The result is false on every path and says nothing about success. A reload replaces the whole
// list, also with an empty one when reading fails.
bool MultiHqXmlUtil::loadMutihqInfoXml() {
    TK_CHECK_MAIN_THREAD({});
    m_multiHqXmlArray = ReadLayoutFile(kFirstFile);
    return false;
}

bool MultiHqXmlUtil::loadMutihqInfoXml2() {
    TK_CHECK_MAIN_THREAD({});
    m_multiHqXmlArray2 = ReadLayoutFile(kSecondFile);
    return false;
}

// Only a dictionary answer whose "ZXGRows" is 4 gives false. A null service object, no answer or a
// missing entry, which counts as 0, all give true and so select the first file.
bool MultiHqXmlUtil::Is3colflag(IConfigServices* sdk) {
    if (sdk == nullptr) return true;
    CValue message = CValue::Dictionary();
    message.Set("MSGTYPE", CValue::Text("getZXGRows"));
    const std::optional<CValue> answer = sdk->GetParms(message);
    if (!answer) return true;
    const CValue* pRows = answer->IsDictionary() ? answer->Find("ZXGRows") : nullptr;
    return (pRows != nullptr ? qimcfg::EntryInteger(*pRows) : 0) != 4;
}

multiHqInfoPtr MultiHqXmlUtil::Find(const LayoutList& list, const Id& id) {
    // Without this test, a missing ID would compare equal to a layout that has no node name. When
    // IDs repeat, the first layout in the list wins.
    if (!id) return nullptr;
    for (const multiHqInfoPtr& p : list)
        if (p && p->nodeName() == id) return p;
    return nullptr;
}

// Asks the service object on every call, so captions, IDs and widths fetched separately match only
// while the row setting stays the same.
const MultiHqXmlUtil::LayoutList& MultiHqXmlUtil::ListOf(IConfigServices* sdk) const {
    return Is3colflag(sdk) ? m_multiHqXmlArray : m_multiHqXmlArray2;
}

multiHqInfoPtr MultiHqXmlUtil::getMultiHQInfoWithID(const Id& id) const {
    TK_CHECK_MAIN_THREAD({});
    return Find(m_multiHqXmlArray, id);
}
multiHqInfoPtr MultiHqXmlUtil::getMultiHQInfoWithID2(const Id& id, IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return Find(ListOf(sdk), id);
}

std::vector<std::string> MultiHqXmlUtil::getColArrayWithID(const Id& id) const {
    TK_CHECK_MAIN_THREAD({});
    return Captions(Find(m_multiHqXmlArray, id), Order::kAll);
}
std::vector<std::string> MultiHqXmlUtil::getColArrayWithID2(const Id& id,
                                                            IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return Captions(Find(ListOf(sdk), id), Order::kAll);
}
std::vector<std::string> MultiHqXmlUtil::getColArrayWithID2_1(const Id& id,
                                                              IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return Captions(Find(ListOf(sdk), id), Order::kFiltered);
}
std::vector<std::string> MultiHqXmlUtil::getColArrayWithID2_2(const Id& id,
                                                              IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return Captions(Find(ListOf(sdk), id), Order::kFilteredReversed);
}

std::vector<int32_t> MultiHqXmlUtil::getColSortIDArrayWithID(const Id& id) const {
    TK_CHECK_MAIN_THREAD({});
    return ColumnIds(Find(m_multiHqXmlArray, id), Order::kAll);
}
std::vector<int32_t> MultiHqXmlUtil::getColSortIDArrayWithID2(const Id& id,
                                                              IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return ColumnIds(Find(ListOf(sdk), id), Order::kAll);
}
std::vector<int32_t> MultiHqXmlUtil::getColSortIDArrayWithID2_1(const Id& id,
                                                                IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return ColumnIds(Find(ListOf(sdk), id), Order::kFiltered);
}
std::vector<int32_t> MultiHqXmlUtil::getColSortIDArrayWithID2_2(const Id& id,
                                                                IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    return ColumnIds(Find(ListOf(sdk), id), Order::kFilteredReversed);
}

// The one look-up that uses rule A. Widths cover every column, so they line up with the unfiltered
// lists, not with the _1 and _2 ones.
std::vector<int32_t> MultiHqXmlUtil::getColWidthArrayWithID(const Id& id) const {
    TK_CHECK_MAIN_THREAD({});
    return RuleA(Find(m_multiHqXmlArray, id));
}
// The service object is not used. The flag both picks the list and, through rule B, hides a fourth
// column of the first file.
std::vector<int32_t> MultiHqXmlUtil::getColWidthArrayWithID3(const Id& id, IConfigServices*,
                                                             bool col3flag) const {
    TK_CHECK_MAIN_THREAD({});
    return RuleB(Find(col3flag ? m_multiHqXmlArray : m_multiHqXmlArray2, id), col3flag);
}
std::vector<int32_t> MultiHqXmlUtil::getColWidthArrayWithID2(const Id& id,
                                                             IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    // The row setting is asked for once and passed on, so the list and the width rule follow the
    // same answer.
    return getColWidthArrayWithID3(id, sdk, Is3colflag(sdk));
}
std::vector<int32_t> MultiHqXmlUtil::getColWidthArrayWithID4(const Id& id,
                                                             IConfigServices* sdk) const {
    TK_CHECK_MAIN_THREAD({});
    // Fixed to the first file with the fourth column hidden, whatever the row setting is.
    return getColWidthArrayWithID3(id, sdk, true);
}
