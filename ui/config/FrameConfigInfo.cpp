/*
 * Turns UIConfig.xml into a shared frame configuration and answers look-ups in it. ReLoad makes
 * empty lists, then LoadXmlText walks the document by paths and fills them: flat
 * FrameControllerInfo records for the tabs, item trees for frames, tools and open pages, and flat
 * lists for menus, markets and skins. The look-up methods search those trees depth first by ID or
 * run tag. ReloadHQConfig and ReloadTradeConfig swap one frame tree for that of another file. The
 * tab persistents are a separate dictionary, kept in memory until flushPersistents writes it.
 */
#include "ui/config/FrameConfigInfo.h"

#include <sys/stat.h>

#include <array>

#include "base/clib/FolderTree.h"
#include "base/sys/ThreadSafety.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/config/ConfigValues.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

using platform::CValue;
using platform::CXmlDocument;
using platform::CXmlNode;
using platform::ValueKind;

namespace {

// Guards the pointer only. The reference that sharedInstance gives is used after the lock is
// released, and the object's loading and look-up methods expect the main thread instead.
CMutex g_frameConfigLock;
std::unique_ptr<FrameConfigInfo> g_pFrameConfig GUARDED_BY(g_frameConfigLock);

std::string Attr(const CXmlNode& element, const char* pszName) {
    return GetAttributeStringValue(element, pszName);
}

// The direct Item children of the element ("./Item").
std::vector<CXmlNode> ItemChildren(const CXmlNode& element) {
    std::vector<CXmlNode> items;
    for (const CXmlNode& child : element.Children()) {
        if (child.Name() == "Item") items.push_back(child);
    }
    return items;
}

bool BeginsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The result is a new list and never null. A caller that wants none for an absent attribute must
// test the text first, as the full set does for Zones.
QimTextList SplitList(const std::string& text) {
    return std::make_shared<std::vector<std::string>>(SplitAtCommas(text));
}

// The attribute sets of the element kinds.
enum class AttrSet { kFull, kFullLessFeature, kHead, kMenu, kHomeTitle, kMarket };

// Copies the attributes of the chosen set; fields outside the set keep the values of a new item.
// The first three sets share one branch and part at FeatureID and at the early return for the head
// set.
void FillItem(QimItemInfo* pItem, const CXmlNode& element, AttrSet set) {
    switch (set) {
        case AttrSet::kFull:
        case AttrSet::kFullLessFeature:
        case AttrSet::kHead:
            pItem->setTemplateName(Attr(element, "Template"));
            pItem->setItemID(Attr(element, "ID"));
            pItem->setDylibname(Attr(element, "Dylib"));
            pItem->setImage(Attr(element, "Image"));
            pItem->setTitle(Attr(element, "Title"));
            pItem->setSubtitle(Attr(element, "subTitle"));
            pItem->setType(Attr(element, "Type"));
            pItem->setRunTag(Attr(element, "RunTag"));
            if (set == AttrSet::kFull) pItem->setMenuFeatureID(Attr(element, "FeatureID"));
            pItem->setTool(Attr(element, "Tool"));
            if (set == AttrSet::kHead) return;
            pItem->setToolbarUnit(SplitList(pItem->tool()));
            pItem->setTipInfo(Attr(element, "TipInfo"));
            pItem->setPreIf(Attr(element, "PreIf"));
            pItem->setPreParam(Attr(element, "RunParam"));
            {
                // Here an absent or empty Zones gives no list at all, unlike the market set below.
                const std::string zones = Attr(element, "Zones");
                pItem->setZones(zones.empty() ? nullptr : SplitList(zones));
            }
            pItem->setColorDomain(Attr(element, "ColorDomain"));
            pItem->setSizeDomain(Attr(element, "SizeDomain"));
            pItem->setImageRight(Attr(element, "ImageRight"));
            pItem->setIshide(Attr(element, "HideFlag") == "1" ? 1 : 0);
            return;
        case AttrSet::kMenu:
            pItem->setItemID(Attr(element, "ID"));
            pItem->setImage(Attr(element, "Image"));
            pItem->setTitle(Attr(element, "Title"));
            pItem->setType(Attr(element, "Type"));
            pItem->setRunTag(Attr(element, "RunTag"));
            pItem->setPreIf(Attr(element, "PreIf"));
            return;
        case AttrSet::kHomeTitle:
            pItem->setItemID(Attr(element, "ID"));
            pItem->setTitle(Attr(element, "Title"));
            pItem->setType(Attr(element, "Type"));
            pItem->setTemplateName(Attr(element, "Template"));
            pItem->setDylibname(Attr(element, "Dylib"));
            return;
        case AttrSet::kMarket:
            pItem->setItemID(Attr(element, "ID"));
            pItem->setTitle(Attr(element, "Title"));
            // Market entries always get a list, one empty zone when absent.
            pItem->setZones(SplitList(Attr(element, "Zones")));
            pItem->setIshide(Attr(element, "HideFlag") == "1" ? 1 : 0);
            pItem->setRunTag(Attr(element, "RunTag"));
            pItem->setMenuFeatureID(Attr(element, "FeatureID"));
            return;
    }
}

FrameControllerRef MakeFrameController(const CXmlNode& element) {
    auto pInfo = std::make_shared<FrameControllerInfo>();
    pInfo->setItemID(Attr(element, "ID"));
    pInfo->setImage(Attr(element, "Image"));
    pInfo->setTitle(Attr(element, "Title"));
    pInfo->setSubtitle(Attr(element, "subTitle"));
    pInfo->setType(Attr(element, "Type"));
    pInfo->setRunTag(Attr(element, "RunTag"));
    pInfo->setMenuFeatureID(Attr(element, "FeatureID"));
    pInfo->setToolDes(SplitList(Attr(element, "Tool")));
    return pInfo;
}

// The file's text when it can be read, is valid UTF-8 and is not empty.
std::optional<std::string> ReadConfigText(const std::string& path) {
    // An empty path comes from the path methods when there is no home folder, and counts as no
    // file.
    if (path.empty()) return std::nullopt;
    std::optional<std::string> text = qimcfg::ReadFileText(path);
    if (!text || text->empty() || !platform::IsValidUtf8(*text)) return std::nullopt;
    return text;
}

// The "key:value" pieces of a run-parameter text that split into exactly two.
template <typename Take>
std::vector<std::string> RunParamParts(const std::string& runParam, Take take) {
    // From "a:1;b;c:2:3;d:4" the piece b has no colon and c:2:3 has two, so both are dropped and
    // a:1 and d:4 remain: keys a and d, values 1 and 4. Both callers use this filter, so their
    // lists match index by index. Repeated keys are kept, and so is an empty key or value.
    std::vector<std::string> parts;
    if (runParam.empty()) return parts;
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = runParam.find(';', nStart);
        const std::string_view piece = std::string_view(runParam).substr(
            nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        const size_t nColon = piece.find(':');
        if (nColon != std::string_view::npos &&
            piece.find(':', nColon + 1) == std::string_view::npos) {
            parts.emplace_back(take(piece.substr(0, nColon), piece.substr(nColon + 1)));
        }
        if (nEnd == std::string::npos) return parts;
        // After a trailing semicolon nStart equals the size, which substr allows; the last piece
        // is then empty and skipped.
        nStart = nEnd + 1;
    }
}

}  // namespace

// The object is stored only once initialize has returned. Loading therefore runs under the lock
// while g_pFrameConfig is still null, so nothing reached from initialize may call sharedInstance.
FrameConfigInfo& FrameConfigInfo::sharedInstance() {
    CMutexLock lock(g_frameConfigLock);
    if (!g_pFrameConfig) {
        auto pInfo = std::make_unique<FrameConfigInfo>();
        pInfo->initialize();
        g_pFrameConfig = std::move(pInfo);
    }
    return *g_pFrameConfig;
}

// Destroys the object, so references taken from sharedInstance earlier must not be used
// afterwards. The next sharedInstance call makes and loads a new one.
void FrameConfigInfo::ResetSharedInstance() {
    CMutexLock lock(g_frameConfigLock);
    g_pFrameConfig.reset();
}

void FrameConfigInfo::initialize() {
    TK_CHECK_MAIN_THREAD();
    ReLoad();
}

// New lists are made instead of clearing the old ones, so whoever still holds an old list keeps
// its contents. This must come before loadxml, which appends through these pointers.
// m_firstTabItemID, m_hometitle and the m_grzx items are not reset here; they change when the file
// gives them.
void FrameConfigInfo::ReLoad() {
    TK_CHECK_MAIN_THREAD();
    m_fciDict = std::make_shared<std::unordered_map<std::string, FrameControllerRef>>();
    m_tabinfoArray = std::make_shared<std::vector<FrameControllerRef>>();
    m_marketArray = NewItemList();
    m_frameItems = NewItemList();
    m_openItems = NewItemList();
    m_stockTools = NewItemList();
    m_creditTool = NewItemList();
    m_ggMoreTool = NewItemList();
    m_xxMoreTool = NewItemList();
    m_zxMoreTool = NewItemList();
    m_twMoreTool = NewItemList();
    m_webMoreTool = NewItemList();
    m_toolItems = NewItemList();
    m_skinCfgArray = std::make_shared<std::vector<QimColorCfg>>();
    m_ninitskin = 0;
    m_bSettingInGrzxCenter = 0;
    loadxml();
    loadtabPersistents();
}

// Without a home folder the path is empty, not relative, so ReadConfigText treats it as no file.
std::string FrameConfigInfo::UIConfigPath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + "syscfg/UIConfig.xml";
}

std::string FrameConfigInfo::TabPersistentPath() {
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + "user/tabPersistent.plist";
}

void FrameConfigInfo::loadxml() {
    TK_CHECK_MAIN_THREAD();
    const std::optional<std::string> text = ReadConfigText(UIConfigPath());
    if (text) LoadXmlText(*text);
}

// Appends to the lists and merges into m_fciDict, so it needs the lists ReLoad makes, and a second
// call without ReLoad would add the entries again. The text is checked here as well because it
// need not come from ReadConfigText.
void FrameConfigInfo::LoadXmlText(std::string_view text) {
    TK_CHECK_MAIN_THREAD();
    if (text.empty() || !platform::IsValidUtf8(text)) return;
    // A document that does not parse (too deep among the reasons) gives no
    // elements at all.
    const std::unique_ptr<CXmlDocument> pDoc = CXmlDocument::Parse(text);
    if (!pDoc) return;
    const CXmlNode root = pDoc->RootElement();

    const std::vector<CXmlNode> frameElements = root.NodesForXPath("/Root/UI/Nav/Frame/Item");
    for (const CXmlNode& element : frameElements) {
        FrameControllerRef pInfo = MakeFrameController(element);
        const std::string itemID = pInfo->itemID();
        // A tab without an ID gets no record, though its item tree is still added to m_frameItems
        // below. With a repeated ID the dictionary keeps the last record and the tab array keeps
        // both.
        if (!itemID.empty()) {
            (*m_fciDict)[itemID] = pInfo;
            m_tabinfoArray->push_back(pInfo);
        }
        // Under HQ only the entries of its SC child are taken, as markets, and this step enters
        // none of its children in m_fciDict. Every other tab registers its direct children there,
        // one level deep; these do not join the tab array.
        if (itemID == "HQ") {
            for (const CXmlNode& child : ItemChildren(element)) {
                if (Attr(child, "ID") != "SC") continue;
                for (const CXmlNode& market : ItemChildren(child)) {
                    QimItemRef pMarket = QimItemInfo::Make();
                    FillItem(pMarket.get(), market, AttrSet::kMarket);
                    m_marketArray->push_back(std::move(pMarket));
                }
            }
        } else {
            for (const CXmlNode& child : ItemChildren(element)) {
                FrameControllerRef pChild = MakeFrameController(child);
                if (!pChild->itemID().empty()) (*m_fciDict)[pChild->itemID()] = pChild;
            }
        }
    }

    const std::vector<CXmlNode> frames = root.NodesForXPath("/Root/UI/Nav/Frame");
    if (!frames.empty()) m_firstTabItemID = Attr(frames.front(), "FirstItem");

    for (const CXmlNode& element : frameElements)
        m_frameItems->push_back(GetItemFromXMLNode(nullptr, element));

    // Builds an item of the full-less-feature set with its child tree.
    auto lessFeature = [this](const CXmlNode& element) {
        QimItemRef pItem = QimItemInfo::Make();
        // The smaller set applies to this item alone: addFrameChildItem reads its descendants with
        // the full set, FeatureID included. The item gets no parent.
        FillItem(pItem.get(), element, AttrSet::kFullLessFeature);
        addFrameChildItem(pItem, element);
        return pItem;
    };

    for (const CXmlNode& element : root.NodesForXPath("/Root/UI/Nav/LeftSide/Item")) {
        const std::string itemID = Attr(element, "ID");
        if (itemID == "GrzxCenter") {
            m_grzxGroupInfoArray = lessFeature(element);
            // GrzxBottom may sit inside GrzxCenter or beside it, and only the nested one sets
            // m_bSettingInGrzxCenter. When GrzxCenter has none, this stores null, and a GrzxBottom
            // that follows as a sibling fills the member.
            m_grzxBottomParentItem = GetChildItem(m_grzxGroupInfoArray, "GrzxBottom");
            if (m_grzxBottomParentItem) m_bSettingInGrzxCenter = 1;
        } else if (itemID == "GrzxHead") {
            m_grzxHeadParentItem = QimItemInfo::Make();
            FillItem(m_grzxHeadParentItem.get(), element, AttrSet::kHead);
        } else if (itemID == "GrzxBottom") {
            m_grzxBottomParentItem = lessFeature(element);
        }
    }

    const std::array<std::pair<const char*, QimItemList*>, 5> menus = {{
        {"GGMore", &m_ggMoreTool},
        {"XXMore", &m_xxMoreTool},
        {"ZXMore", &m_zxMoreTool},
        {"TWMore", &m_twMoreTool},
        {"WebMore", &m_webMoreTool},
    }};
    for (const CXmlNode& element : root.NodesForXPath("/Root/UI/Tool/Item")) {
        const std::string itemID = Attr(element, "ID");
        if (itemID == "StockTool" || itemID == "CreditTool") {
            QimItemList& list = itemID == "StockTool" ? m_stockTools : m_creditTool;
            for (const CXmlNode& child : ItemChildren(element))
                list->push_back(lessFeature(child));
        } else if (itemID == "HomeTitle") {
            m_hometitle = QimItemInfo::Make();
            FillItem(m_hometitle.get(), element, AttrSet::kHomeTitle);
        } else {
            for (const auto& [pszID, pList] : menus) {
                if (itemID != pszID) continue;
                for (const CXmlNode& child : ItemChildren(element)) {
                    QimItemRef pItem = QimItemInfo::Make();
                    // Menu entries are flat; Item elements nested inside them are kept only in the
                    // m_toolItems tree.
                    FillItem(pItem.get(), child, AttrSet::kMenu);
                    (*pList)->push_back(std::move(pItem));
                }
            }
        }
        // Runs for every tool element, whichever branch took it, so that GetToolItem can find it.
        // The children of StockTool and CreditTool therefore exist twice, as separate objects; a
        // change to one does not show in the other.
        m_toolItems->push_back(GetItemFromXMLNode(nullptr, element));
    }

    for (const CXmlNode& element : root.NodesForXPath("/Root/UI/SecViewDef/Item"))
        m_openItems->push_back(lessFeature(element));

    const std::vector<CXmlNode> skins = root.NodesForXPath("/Root/UI/Skin");
    const std::string initSkin = skins.empty() ? std::string() : Attr(skins.front(), "initSkin");
    for (const CXmlNode& element : root.NodesForXPath("/Root/UI/Skin/Item")) {
        QimColorCfg cfg;
        cfg.setFolderName(Attr(element, "ID"));
        cfg.setName(Attr(element, "Title"));
        cfg.setWebColor(Attr(element, "webcolor"));
        cfg.setQimCoreScheme(GetAttrbuteIntValue(element, "qimcore"));
        m_skinCfgArray->push_back(cfg);
        // The entry has just been added, so its index is the size minus 1: a match on the third
        // Item gives 2. A later Item with the same ID wins, and without a match the 0 from ReLoad
        // stays.
        if (!initSkin.empty() && initSkin == cfg.folderName())
            m_ninitskin = m_skinCfgArray->size() - 1;
    }
}

QimItemRef FrameConfigInfo::GetItemFromXMLNode(const QimItemRef& parent,
                                               const CXmlNode& element) const {
    TK_CHECK_MAIN_THREAD({});
    QimItemRef pItem = QimItemInfo::Make();
    FillItem(pItem.get(), element, AttrSet::kFull);
    pItem->setParentItem(parent);
    addFrameChildItem(pItem, element);
    return pItem;
}

void FrameConfigInfo::addFrameChildItem(const QimItemRef& item, const CXmlNode& element) const {
    TK_CHECK_MAIN_THREAD();
    // The depth is the parsed document's, which the XML layer bounds.
    for (const CXmlNode& child : ItemChildren(element)) {
        QimItemRef pChild = QimItemInfo::Make();
        // The child is filled and given its subtree before it joins the list, since push_back
        // moves the reference away. The parent item must already have a child list, as it is used
        // untested.
        FillItem(pChild.get(), child, AttrSet::kFull);
        pChild->setParentItem(item);
        addFrameChildItem(pChild, child);
        item->childItems()->push_back(std::move(pChild));
    }
}

namespace {

// The look-ups walk plain pointers and copy the item once, at the hit.
QimItemRef Found(const QimItemRef* pItem) {
    return pItem != nullptr ? *pItem : nullptr;
}

}  // namespace

// Searches depth first: a child is compared, then its whole subtree, then the next child. With
// children B, which holds C, and then another C, the one inside B is found. The item itself is not
// compared. The result points into the child list, so it holds only until that list changes; Found
// turns it into an owned reference.
template <FrameConfigInfo::Key key>
const QimItemRef* FrameConfigInfo::FindBelow(const QimItemInfo& item, const std::string& text) {
    const QimItemList& children = item.childItems();
    if (!children) return nullptr;
    for (const QimItemRef& child : *children) {
        if (!child) continue;
        const std::string& value = key == Key::kItemID ? child->itemID() : child->runTag();
        if (value == text) return &child;
        if (const QimItemRef* pFound = FindBelow<key>(*child, text)) return pFound;
    }
    return nullptr;
}

// With bCompareEntries false the entries themselves are passed over but their subtrees are
// searched, which is how GetFrameClildItem skips the tabs.
template <FrameConfigInfo::Key key>
const QimItemRef* FrameConfigInfo::FindInList(const QimItemList& list, const std::string& text,
                                              bool bCompareEntries) {
    if (!list) return nullptr;
    for (const QimItemRef& entry : *list) {
        if (!entry) continue;
        const std::string& value = key == Key::kItemID ? entry->itemID() : entry->runTag();
        if (bCompareEntries && value == text) return &entry;
        if (const QimItemRef* pFound = FindBelow<key>(*entry, text)) return pFound;
    }
    return nullptr;
}

QimItemRef FrameConfigInfo::GetChildItem(const QimItemRef& item, const std::string& itemID) {
    return item ? Found(FindBelow<Key::kItemID>(*item, itemID)) : nullptr;
}

QimItemRef FrameConfigInfo::GetChildItemRunTag(const QimItemRef& item, const std::string& runTag) {
    return item ? Found(FindBelow<Key::kRunTag>(*item, runTag)) : nullptr;
}

QimItemRef FrameConfigInfo::GetFrameItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kItemID>(m_frameItems, itemID, true));
}

QimItemRef FrameConfigInfo::GetOpenItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kItemID>(m_openItems, itemID, true));
}

QimItemRef FrameConfigInfo::GetToolItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kItemID>(m_toolItems, itemID, true));
}

QimItemRef FrameConfigInfo::GetFrameClildItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kItemID>(m_frameItems, itemID, false));
}

QimItemRef FrameConfigInfo::GetUIItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    // The first list that has the ID decides: frames, then open items, then tools.
    // GetTradeItemByRunTag asks tools before open items, so the order matters when a value occurs
    // in both.
    const QimItemRef* pItem = FindInList<Key::kItemID>(m_frameItems, itemID, true);
    if (pItem == nullptr) pItem = FindInList<Key::kItemID>(m_openItems, itemID, true);
    if (pItem == nullptr) pItem = FindInList<Key::kItemID>(m_toolItems, itemID, true);
    return Found(pItem);
}

QimItemRef FrameConfigInfo::GetTradeItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_frameItems) return nullptr;
    for (const QimItemRef& entry : *m_frameItems) {
        // Only the first trade tab is searched, whatever it holds.
        if (entry && BeginsWith(entry->itemID(), "Trade")) return GetChildItem(entry, itemID);
    }
    return nullptr;
}

QimItemRef FrameConfigInfo::GetOpenTradeItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_openItems) return nullptr;
    for (const QimItemRef& entry : *m_openItems) {
        // The dot matters: "Trade.A" is searched and "Trade" is not. Unlike in GetTradeItem, a
        // miss goes on to the next entry.
        if (!entry || !BeginsWith(entry->itemID(), "Trade.")) continue;
        if (QimItemRef pFound = GetChildItem(entry, itemID)) return pFound;
    }
    return nullptr;
}

bool FrameConfigInfo::IsOpenTradeItem(const std::string& itemID) const {
    TK_CHECK_MAIN_THREAD({});
    return GetOpenTradeItem(itemID) != nullptr;
}

QimItemRef FrameConfigInfo::GetFrameItemByRunTag(const std::string& runTag) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kRunTag>(m_frameItems, runTag, true));
}

QimItemRef FrameConfigInfo::GetOpenItemByRunTag(const std::string& runTag) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kRunTag>(m_openItems, runTag, true));
}

QimItemRef FrameConfigInfo::GetToolItemByRunTag(const std::string& runTag) const {
    TK_CHECK_MAIN_THREAD({});
    return Found(FindInList<Key::kRunTag>(m_toolItems, runTag, true));
}

QimItemRef FrameConfigInfo::GetTradeItemByRunTag(const std::string& runTag) const {
    TK_CHECK_MAIN_THREAD({});
    if (QimItemRef pItem = GetFrameItemByRunTag(runTag)) return pItem;
    if (QimItemRef pItem = GetToolItemByRunTag(runTag)) return pItem;
    return GetOpenItemByRunTag(runTag);
}

bool FrameConfigInfo::IsSettingController(const std::string& itemID) {
    static const char* const kSettingPages[] = {
        "GRZL", "GRZL2", "ZHGL", "XXZX",    "XXZX_NEW", "DYHTX", "WDSC", "ZXKF",
        "WDTG", "SJSZ",  "BBXX", "BBXXNEW", "ZDYS",     "YYSZ",  "WLSZ", "PFSZ",
        "KXSZ", "DGSZ",  "FXMS", "ZTZB",    "FXTQK",    "WLZT",  "ZZSZ", "FXTZQ",
        "SSGG", "YHFK",  "TGZX", "ZXLS",    "ZSXS",     "PMCL",  "GJXX",
    };
    for (const char* pszPage : kSettingPages) {
        if (itemID == pszPage) return true;
    }
    return false;
}

std::vector<std::string> FrameConfigInfo::GetRunParamsAllKeys(const std::string& runParam) {
    return RunParamParts(runParam, [](std::string_view key, std::string_view) { return key; });
}

std::vector<std::string> FrameConfigInfo::GetRunParamsAllValues(const std::string& runParam) {
    return RunParamParts(runParam, [](std::string_view, std::string_view value) { return value; });
}

// Gives null when the file cannot be read or parsed or has no element at the path;
// ReplaceFrameItem takes that null as a failure. Only the first match is used.
QimItemRef FrameConfigInfo::ItemFromFile(const std::string& path, const char* pszRootPath) const {
    const std::optional<std::string> text = ReadConfigText(path);
    if (!text) return nullptr;
    const std::unique_ptr<CXmlDocument> pDoc = CXmlDocument::Parse(*text);
    if (!pDoc) return nullptr;
    const std::vector<CXmlNode> items = pDoc->RootElement().NodesForXPath(pszRootPath);
    if (items.empty()) return nullptr;
    return GetItemFromXMLNode(nullptr, items.front());
}

// Puts the new tree in the slot of the old one, so the tab order stays. A null item leaves the old
// tree in place. The new item's own ID must equal itemID for a later replacement to find it.
// m_fciDict, the tab array and the market list keep what LoadXmlText stored.
bool FrameConfigInfo::ReplaceFrameItem(const std::string& itemID, const QimItemRef& item) {
    if (!item || !m_frameItems) return false;
    for (QimItemRef& entry : *m_frameItems) {
        if (entry && entry->itemID() == itemID) {
            entry = item;
            return true;
        }
    }
    return false;
}

// Variants 0 and 1 share the unnumbered file and 2 reads UIConfigHQ2.xml. The test uses all 64
// bits but the name takes the low 32 as signed: 4294967298, which is 2^32 + 2, also reads
// UIConfigHQ2.xml, and 4294967295 gives -1.
bool FrameConfigInfo::ReloadHQConfig(uint64_t nVariant) {
    TK_CHECK_MAIN_THREAD({});
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return false;
    // The file's number is the variant as a 32-bit decimal.
    const std::string path =
        nVariant <= 1
            ? home + "syscfg/UIConfigHQ.xml"
            : home + "syscfg/UIConfigHQ" +
                  std::to_string(static_cast<int32_t>(static_cast<uint32_t>(nVariant))) + ".xml";
    return ReplaceFrameItem("HQ", ItemFromFile(path, "/HQ/Item"));
}

// There is no unnumbered file here: 0 reads syscfg/qs0/UIConfigTrade.xml.
bool FrameConfigInfo::ReloadTradeConfig(uint64_t nBroker) {
    TK_CHECK_MAIN_THREAD({});
    const std::string home = QimUtil::GetHomePath();
    if (home.empty()) return false;
    const std::string path = home + "syscfg/qs" +
                             std::to_string(static_cast<int32_t>(static_cast<uint32_t>(nBroker))) +
                             "/UIConfigTrade.xml";
    return ReplaceFrameItem("Trade", ItemFromFile(path, "/Trade/Item"));
}

// Keeps two cases apart. With no file the dictionary starts empty and may be flushed. A file that
// is there but gives no dictionary leaves a null value, and flushPersistents then refuses to write
// over it until setTabPersistents has made a new dictionary.
void FrameConfigInfo::loadtabPersistents() {
    TK_CHECK_MAIN_THREAD();
    const std::string path = TabPersistentPath();
    struct stat info;
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        std::optional<CValue> dict = qimcfg::ReadPlistFile(path, ValueKind::kDictionary);
        m_tabPersistents = dict ? std::move(*dict) : CValue();
    } else {
        m_tabPersistents = CValue::Dictionary();
    }
}

CValue FrameConfigInfo::getTabPersistents(const std::string& key) const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_tabPersistents.IsDictionary()) return CValue();
    const CValue* pValue = m_tabPersistents.Find(key);
    return pValue != nullptr ? *pValue : CValue();
}

void FrameConfigInfo::setTabPersistents(const std::string& key, const CValue& value) {
    TK_CHECK_MAIN_THREAD();
    // Comes before the tests on key and value, so a call that stores nothing still leaves a
    // dictionary behind.
    if (!m_tabPersistents.IsDictionary()) m_tabPersistents = CValue::Dictionary();
    if (key.empty()) return;
    // Only a filled array or dictionary is stored. An empty one does not remove the key; the
    // earlier value stays.
    if (!(value.IsArray() || value.IsDictionary()) || value.Count() == 0) return;
    m_tabPersistents.Set(key, value);
}

bool FrameConfigInfo::flushPersistents() const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_tabPersistents.IsDictionary()) return false;
    const std::string path = TabPersistentPath();
    if (path.empty()) return false;
    // Cuts the file name off, so that the user folder is made before the write. The path ends in
    // user/tabPersistent.plist, so rfind does find a slash.
    clibCreateDirectories(path.substr(0, path.rfind('/')).c_str());
    return qimcfg::WritePlistFile(path, m_tabPersistents);
}
