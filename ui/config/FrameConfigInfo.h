// FrameConfigInfo: the process-wide interface configuration read from
// "syscfg/UIConfig.xml" of the home folder: the frame items (main-window
// tabs) with their page trees, the left-side items, the tool groups and
// menus, the pages opened by ID on demand and the skins with the one to start
// with. It answers look-ups by ID and by run tag, replaces the frame item
// "HQ" or "Trade" from a file of its own, and keeps the per-tab values of
// "user/tabPersistent.plist" across starts.
//
// Loading: the file is read whole; a missing, empty or non-UTF-8 file, and
// one that does not parse, leave every list empty and ninitskin 0. Items nest
// as deep as the XML layer parses (its depth limit stays on), so a file
// nested deeper than that parses to nothing instead of recursing without
// bound.
//
// Look-ups compare texts exactly and take the first match in pre-order
// (file order); a miss answers none. Lists and fciDict are held by reference
// (a getter hands out the same list the object walks); they must not change
// while they are walked.
//
// Threads: the shared instance is made and loaded on the main thread (the
// loading checks the thread); once made, sharedInstance may be called from
// any thread. Everything else runs on the main thread.
//
// clang-format off
// Selector                                Method
// sharedInstance, initialize, ReLoad      sharedInstance, initialize, ReLoad
// loadxml, loadtabPersistents             loadxml, loadtabPersistents
// GetItemFromXMLNode:xmlNode:             GetItemFromXMLNode
// addFrameChildItem:xmlNode:              addFrameChildItem
// GetChildItem:itemID:                    GetChildItem
// GetChildItem:RunTag:                    GetChildItemRunTag
// GetFrameItem:, GetOpenItem:             GetFrameItem, GetOpenItem
// GetToolItem:, GetFrameClildItem:        GetToolItem, GetFrameClildItem
// GetUIItem:, GetTradeItem:               GetUIItem, GetTradeItem
// IsOpenTradeItem:, GetOpenTradeItem:     IsOpenTradeItem, GetOpenTradeItem
// GetFrameItemByRunTag: (and the Open,    GetFrameItemByRunTag, ...
//   Tool and Trade forms)
// IsSettingController:                    IsSettingController
// GetRunParamsAllKeys:, ...AllValues:     GetRunParamsAllKeys, GetRunParamsAllValues
// ReloadHQConfig:, ReloadTradeConfig:     ReloadHQConfig, ReloadTradeConfig
// getTabPersistents:                      getTabPersistents
// setTabPersistents:itemID:               setTabPersistents
// flushPersistents                        flushPersistents
// setTabPersistents: (the field's setter) setTabPersistentsDict
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "ui/config/QimItemInfo.h"
#include "ui/util/QimColorCfg.h"

namespace platform {
class CXmlNode;
}

using FrameControllerDict = std::shared_ptr<std::unordered_map<std::string, FrameControllerRef>>;
using FrameControllerList = std::shared_ptr<std::vector<FrameControllerRef>>;
using QimColorCfgList = std::shared_ptr<std::vector<QimColorCfg>>;

class FrameConfigInfo {
public:
    // The key under which the shell keeps the recently viewed securities.
    static constexpr const char* kHistoryStockKey = "QIM_HISTORY_STOCK";

    // An empty configuration (empty lists); initialize loads it.
    FrameConfigInfo() = default;
    FrameConfigInfo(const FrameConfigInfo&) = delete;
    FrameConfigInfo& operator=(const FrameConfigInfo&) = delete;

    // The one instance, made and loaded by the first call.
    static FrameConfigInfo& sharedInstance();
    // Test support: drops the instance, so that the next sharedInstance
    // loads afresh. References to the old instance become invalid.
    static void ResetSharedInstance();

    // ReLoad.
    void initialize();
    // New empty lists, ninitskin 0, then loadxml and loadtabPersistents. The
    // left-side items, hometitle and firstTabItemID stay until the file
    // replaces them.
    void ReLoad();
    void loadxml();
    // Loads UIConfig.xml's text (what loadxml does once it has read the file).
    void LoadXmlText(std::string_view text);
    void loadtabPersistents();

    // A new item of the full attribute set with the parent and its child tree.
    QimItemRef GetItemFromXMLNode(const QimItemRef& parent,
                                  const platform::CXmlNode& element) const;
    // Appends an item per direct Item child of the element, each with its tree.
    void addFrameChildItem(const QimItemRef& item, const platform::CXmlNode& element) const;

    // By ID: the item's descendants in pre-order (the item itself excluded).
    static QimItemRef GetChildItem(const QimItemRef& item, const std::string& itemID);
    static QimItemRef GetChildItemRunTag(const QimItemRef& item, const std::string& runTag);
    // Each entry of the list, then its descendants, in order.
    QimItemRef GetFrameItem(const std::string& itemID) const;
    QimItemRef GetOpenItem(const std::string& itemID) const;
    QimItemRef GetToolItem(const std::string& itemID) const;
    // The descendants of the frame items only.
    QimItemRef GetFrameClildItem(const std::string& itemID) const;
    // GetFrameItem, then GetOpenItem, then GetToolItem.
    QimItemRef GetUIItem(const std::string& itemID) const;
    // Searches only the first frame item whose ID begins with "Trade".
    QimItemRef GetTradeItem(const std::string& itemID) const;
    // The open items whose ID begins with "Trade.", in order.
    bool IsOpenTradeItem(const std::string& itemID) const;
    QimItemRef GetOpenTradeItem(const std::string& itemID) const;
    QimItemRef GetFrameItemByRunTag(const std::string& runTag) const;
    QimItemRef GetOpenItemByRunTag(const std::string& runTag) const;
    QimItemRef GetToolItemByRunTag(const std::string& runTag) const;
    // Frame items, then tool items, then open items.
    QimItemRef GetTradeItemByRunTag(const std::string& runTag) const;

    // Whether the ID names one of the settings pages.
    static bool IsSettingController(const std::string& itemID);
    // The keys (values) of the run parameters' valid "key:value" pairs.
    static std::vector<std::string> GetRunParamsAllKeys(const std::string& runParam);
    static std::vector<std::string> GetRunParamsAllValues(const std::string& runParam);

    // Replace the first frame item "HQ" ("Trade") in place by the first
    // "/HQ/Item" ("/Trade/Item") of "syscfg/UIConfigHQ.xml" (n 0 or 1),
    // "syscfg/UIConfigHQ<n>.xml" or "syscfg/qs<n>/UIConfigTrade.xml"; false
    // when the file gives no item or there is no such frame item.
    bool ReloadHQConfig(uint64_t nVariant);
    bool ReloadTradeConfig(uint64_t nBroker);

    // The value under the key; null when there is none (or no dictionary).
    platform::CValue getTabPersistents(const std::string& key) const;
    // Stores the value (held by reference) when the key is not empty and the
    // value is a list or dictionary with at least one element; makes the
    // dictionary when there is none.
    void setTabPersistents(const std::string& key, const platform::CValue& value);
    // Writes the dictionary whole and atomically; nothing without one. True
    // when written (callers may ignore it: a failed write keeps the memory).
    bool flushPersistents() const;

    // The files, below the home folder ("" when no data folder is known).
    static std::string UIConfigPath();
    static std::string TabPersistentPath();

    // --- Fields ----------------------------------------------------------------
    uint8_t bSettingInGrzxCenter() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bSettingInGrzxCenter;
    }
    void setBSettingInGrzxCenter(uint8_t bValue) {
        TK_CHECK_MAIN_THREAD();
        m_bSettingInGrzxCenter = bValue;
    }
    const FrameControllerDict& fciDict() const {
        TK_CHECK_MAIN_THREAD(m_fciDict);
        return m_fciDict;
    }
    void setFciDict(FrameControllerDict dict) {
        TK_CHECK_MAIN_THREAD();
        m_fciDict = std::move(dict);
    }
    const FrameControllerList& tabinfoArray() const {
        TK_CHECK_MAIN_THREAD(m_tabinfoArray);
        return m_tabinfoArray;
    }
    void setTabinfoArray(FrameControllerList list) {
        TK_CHECK_MAIN_THREAD();
        m_tabinfoArray = std::move(list);
    }
    const QimItemRef& grzxGroupInfoArray() const {
        TK_CHECK_MAIN_THREAD(m_grzxGroupInfoArray);
        return m_grzxGroupInfoArray;
    }
    void setGrzxGroupInfoArray(QimItemRef item) {
        TK_CHECK_MAIN_THREAD();
        m_grzxGroupInfoArray = std::move(item);
    }
    const QimItemList& marketArray() const {
        TK_CHECK_MAIN_THREAD(m_marketArray);
        return m_marketArray;
    }
    void setMarketArray(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_marketArray = std::move(list);
    }
    const QimItemList& frameItems() const {
        TK_CHECK_MAIN_THREAD(m_frameItems);
        return m_frameItems;
    }
    void setFrameItems(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_frameItems = std::move(list);
    }
    const QimItemList& openItems() const {
        TK_CHECK_MAIN_THREAD(m_openItems);
        return m_openItems;
    }
    void setOpenItems(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_openItems = std::move(list);
    }
    // Null: none (the file could not be read as a dictionary).
    const platform::CValue& tabPersistents() const {
        TK_CHECK_MAIN_THREAD(m_tabPersistents);
        return m_tabPersistents;
    }
    void setTabPersistentsDict(platform::CValue dict) {
        TK_CHECK_MAIN_THREAD();
        m_tabPersistents = std::move(dict);
    }
    const QimItemList& stockTools() const {
        TK_CHECK_MAIN_THREAD(m_stockTools);
        return m_stockTools;
    }
    void setStockTools(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_stockTools = std::move(list);
    }
    const QimItemList& creditTool() const {
        TK_CHECK_MAIN_THREAD(m_creditTool);
        return m_creditTool;
    }
    void setCreditTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_creditTool = std::move(list);
    }
    const QimItemList& ggMoreTool() const {
        TK_CHECK_MAIN_THREAD(m_ggMoreTool);
        return m_ggMoreTool;
    }
    void setGgMoreTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_ggMoreTool = std::move(list);
    }
    const QimItemList& xxMoreTool() const {
        TK_CHECK_MAIN_THREAD(m_xxMoreTool);
        return m_xxMoreTool;
    }
    void setXxMoreTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_xxMoreTool = std::move(list);
    }
    const QimItemList& zxMoreTool() const {
        TK_CHECK_MAIN_THREAD(m_zxMoreTool);
        return m_zxMoreTool;
    }
    void setZxMoreTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_zxMoreTool = std::move(list);
    }
    const QimItemList& twMoreTool() const {
        TK_CHECK_MAIN_THREAD(m_twMoreTool);
        return m_twMoreTool;
    }
    void setTwMoreTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_twMoreTool = std::move(list);
    }
    const QimItemList& toolItems() const {
        TK_CHECK_MAIN_THREAD(m_toolItems);
        return m_toolItems;
    }
    void setToolItems(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_toolItems = std::move(list);
    }
    const QimItemList& webMoreTool() const {
        TK_CHECK_MAIN_THREAD(m_webMoreTool);
        return m_webMoreTool;
    }
    void setWebMoreTool(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_webMoreTool = std::move(list);
    }
    const QimItemRef& grzxBottomParentItem() const {
        TK_CHECK_MAIN_THREAD(m_grzxBottomParentItem);
        return m_grzxBottomParentItem;
    }
    void setGrzxBottomParentItem(QimItemRef item) {
        TK_CHECK_MAIN_THREAD();
        m_grzxBottomParentItem = std::move(item);
    }
    const QimItemRef& hometitle() const {
        TK_CHECK_MAIN_THREAD(m_hometitle);
        return m_hometitle;
    }
    void setHometitle(QimItemRef item) {
        TK_CHECK_MAIN_THREAD();
        m_hometitle = std::move(item);
    }
    const QimItemRef& grzxHeadParentItem() const {
        TK_CHECK_MAIN_THREAD(m_grzxHeadParentItem);
        return m_grzxHeadParentItem;
    }
    void setGrzxHeadParentItem(QimItemRef item) {
        TK_CHECK_MAIN_THREAD();
        m_grzxHeadParentItem = std::move(item);
    }
    const QimColorCfgList& skinCfgArray() const {
        TK_CHECK_MAIN_THREAD(m_skinCfgArray);
        return m_skinCfgArray;
    }
    void setSkinCfgArray(QimColorCfgList list) {
        TK_CHECK_MAIN_THREAD();
        m_skinCfgArray = std::move(list);
    }
    uint64_t ninitskin() const {
        TK_CHECK_MAIN_THREAD({});
        return m_ninitskin;
    }
    void setNinitskin(uint64_t nIndex) {
        TK_CHECK_MAIN_THREAD();
        m_ninitskin = nIndex;
    }
    const std::string& firstTabItemID() const {
        TK_CHECK_MAIN_THREAD(m_firstTabItemID);
        return m_firstTabItemID;
    }
    void setFirstTabItemID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_firstTabItemID = text;
    }

private:
    // Which text a look-up compares.
    enum class Key { kItemID, kRunTag };

    template <Key key>
    static const QimItemRef* FindInList(const QimItemList& list, const std::string& text,
                                        bool bCompareEntries);
    template <Key key>
    static const QimItemRef* FindBelow(const QimItemInfo& item, const std::string& text);
    // The first Item of the replacement file's root path; null when none.
    QimItemRef ItemFromFile(const std::string& path, const char* pszRootPath) const;
    bool ReplaceFrameItem(const std::string& itemID, const QimItemRef& item);

    uint8_t m_bSettingInGrzxCenter = 0;
    FrameControllerDict m_fciDict =
        std::make_shared<std::unordered_map<std::string, FrameControllerRef>>();
    FrameControllerList m_tabinfoArray = std::make_shared<std::vector<FrameControllerRef>>();
    QimItemRef m_grzxGroupInfoArray;
    QimItemList m_marketArray = NewItemList();
    QimItemList m_frameItems = NewItemList();
    QimItemList m_openItems = NewItemList();
    platform::CValue m_tabPersistents;  // a dictionary, or null for none
    QimItemList m_stockTools = NewItemList();
    QimItemList m_creditTool = NewItemList();
    QimItemList m_ggMoreTool = NewItemList();
    QimItemList m_xxMoreTool = NewItemList();
    QimItemList m_zxMoreTool = NewItemList();
    QimItemList m_twMoreTool = NewItemList();
    QimItemList m_toolItems = NewItemList();
    QimItemList m_webMoreTool = NewItemList();
    QimItemRef m_grzxBottomParentItem;
    QimItemRef m_hometitle;
    QimItemRef m_grzxHeadParentItem;
    QimColorCfgList m_skinCfgArray = std::make_shared<std::vector<QimColorCfg>>();
    uint64_t m_ninitskin = 0;
    std::string m_firstTabItemID;
};
