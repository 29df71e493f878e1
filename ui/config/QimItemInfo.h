// The records of the interface configuration: QimItemInfo (one page
// description with its run parameters and child items, forming a tree),
// FrameControllerInfo (a flat frame entry) and GrzxCellInfo (one cell of the
// left-side list). Filling them from the file is FrameConfigInfo's work.
//
// Ownership: items are shared (QimItemRef). An item owns its childItems list
// and through it its children; parentItem is a non-owning back-reference
// (none once the parent is gone). Texts are copied on set. The lists zones,
// childItems and toolbarUnit are held by reference: the setter stores the
// list it is given and an addition through either holder is seen by both.
// A null zones list is "no list at all", distinct from an empty list. A new
// record has empty texts, ishide false, empty childItems and toolbarUnit
// lists (toolDes likewise) and no zones list.
//
// Threads: main thread only, as every object of the configuration.
//
// A getter is named after its field, a setter "set" plus the field
// (itemID / setItemID:, ishide / setIshide:, Tool / setTool:).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"

class QimItemInfo;
using QimItemRef = std::shared_ptr<QimItemInfo>;
using QimItemList = std::shared_ptr<std::vector<QimItemRef>>;
using QimTextList = std::shared_ptr<std::vector<std::string>>;

// New empty lists to hand to the setters.
QimItemList NewItemList();
QimTextList NewTextList();
// The text split at every ","; adjacent commas give an empty piece, the empty
// text one empty piece.
std::vector<std::string> SplitAtCommas(const std::string& text);

class QimItemInfo {
public:
    static QimItemRef Make() { return std::make_shared<QimItemInfo>(); }

    // True only for a HideFlag of exactly "1".
    uint8_t ishide() const {
        TK_CHECK_MAIN_THREAD({});
        return m_bIshide;
    }
    void setIshide(uint8_t bHide) {
        TK_CHECK_MAIN_THREAD();
        m_bIshide = bHide;
    }
    const std::string& templateName() const {
        TK_CHECK_MAIN_THREAD(m_templateName);
        return m_templateName;
    }
    void setTemplateName(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_templateName = text;
    }
    const std::string& itemID() const {
        TK_CHECK_MAIN_THREAD(m_itemID);
        return m_itemID;
    }
    void setItemID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_itemID = text;
    }
    const std::string& image() const {
        TK_CHECK_MAIN_THREAD(m_image);
        return m_image;
    }
    void setImage(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_image = text;
    }
    const std::string& title() const {
        TK_CHECK_MAIN_THREAD(m_title);
        return m_title;
    }
    void setTitle(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_title = text;
    }
    const std::string& subtitle() const {
        TK_CHECK_MAIN_THREAD(m_subtitle);
        return m_subtitle;
    }
    void setSubtitle(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_subtitle = text;
    }
    const std::string& type() const {
        TK_CHECK_MAIN_THREAD(m_type);
        return m_type;
    }
    void setType(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_type = text;
    }
    const std::string& runTag() const {
        TK_CHECK_MAIN_THREAD(m_runTag);
        return m_runTag;
    }
    void setRunTag(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_runTag = text;
    }
    const std::string& tool() const {
        TK_CHECK_MAIN_THREAD(m_tool);
        return m_tool;
    }
    void setTool(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_tool = text;
    }
    const std::string& tipInfo() const {
        TK_CHECK_MAIN_THREAD(m_tipInfo);
        return m_tipInfo;
    }
    void setTipInfo(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_tipInfo = text;
    }
    const std::string& preIf() const {
        TK_CHECK_MAIN_THREAD(m_preIf);
        return m_preIf;
    }
    void setPreIf(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_preIf = text;
    }
    // The run parameters, "key:value" pairs joined by ";".
    const std::string& preParam() const {
        TK_CHECK_MAIN_THREAD(m_preParam);
        return m_preParam;
    }
    void setPreParam(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_preParam = text;
    }
    // Null: no list at all.
    const QimTextList& zones() const {
        TK_CHECK_MAIN_THREAD(m_zones);
        return m_zones;
    }
    void setZones(QimTextList list) {
        TK_CHECK_MAIN_THREAD();
        m_zones = std::move(list);
    }
    const std::string& colorDomain() const {
        TK_CHECK_MAIN_THREAD(m_colorDomain);
        return m_colorDomain;
    }
    void setColorDomain(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_colorDomain = text;
    }
    const std::string& sizeDomain() const {
        TK_CHECK_MAIN_THREAD(m_sizeDomain);
        return m_sizeDomain;
    }
    void setSizeDomain(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_sizeDomain = text;
    }
    const std::string& imageRight() const {
        TK_CHECK_MAIN_THREAD(m_imageRight);
        return m_imageRight;
    }
    void setImageRight(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_imageRight = text;
    }
    // None for an item of a top-level list (or once its parent is gone).
    QimItemRef parentItem() const {
        TK_CHECK_MAIN_THREAD({});
        return m_parentItem.lock();
    }
    void setParentItem(const QimItemRef& parent) {
        TK_CHECK_MAIN_THREAD();
        m_parentItem = parent;
    }
    const QimItemList& childItems() const {
        TK_CHECK_MAIN_THREAD(m_childItems);
        return m_childItems;
    }
    void setChildItems(QimItemList list) {
        TK_CHECK_MAIN_THREAD();
        m_childItems = std::move(list);
    }
    const QimTextList& toolbarUnit() const {
        TK_CHECK_MAIN_THREAD(m_toolbarUnit);
        return m_toolbarUnit;
    }
    void setToolbarUnit(QimTextList list) {
        TK_CHECK_MAIN_THREAD();
        m_toolbarUnit = std::move(list);
    }
    // Address-encoding mode of a web page item built in memory.
    const std::string& strencode() const {
        TK_CHECK_MAIN_THREAD(m_strencode);
        return m_strencode;
    }
    void setStrencode(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_strencode = text;
    }
    const std::string& dylibname() const {
        TK_CHECK_MAIN_THREAD(m_dylibname);
        return m_dylibname;
    }
    void setDylibname(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_dylibname = text;
    }
    const std::string& menuFeatureID() const {
        TK_CHECK_MAIN_THREAD(m_menuFeatureID);
        return m_menuFeatureID;
    }
    void setMenuFeatureID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_menuFeatureID = text;
    }

private:
    // The look-ups' texts and the child list first, so that a walk over the
    // tree touches as little of each item as it can.
    std::string m_itemID;
    std::string m_runTag;
    QimItemList m_childItems = NewItemList();
    uint8_t m_bIshide = 0;
    std::string m_templateName;
    std::string m_image;
    std::string m_title;
    std::string m_subtitle;
    std::string m_type;
    std::string m_tool;
    std::string m_tipInfo;
    std::string m_preIf;
    std::string m_preParam;
    QimTextList m_zones;
    std::string m_colorDomain;
    std::string m_sizeDomain;
    std::string m_imageRight;
    // Not owned: items are held by std::shared_ptr, the parent owns its children.
    std::weak_ptr<QimItemInfo> m_parentItem;
    QimTextList m_toolbarUnit = NewTextList();
    std::string m_strencode;
    std::string m_dylibname;
    std::string m_menuFeatureID;
};

class FrameControllerInfo {
public:
    const std::string& itemID() const {
        TK_CHECK_MAIN_THREAD(m_itemID);
        return m_itemID;
    }
    void setItemID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_itemID = text;
    }
    const std::string& image() const {
        TK_CHECK_MAIN_THREAD(m_image);
        return m_image;
    }
    void setImage(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_image = text;
    }
    const std::string& title() const {
        TK_CHECK_MAIN_THREAD(m_title);
        return m_title;
    }
    void setTitle(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_title = text;
    }
    const std::string& subtitle() const {
        TK_CHECK_MAIN_THREAD(m_subtitle);
        return m_subtitle;
    }
    void setSubtitle(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_subtitle = text;
    }
    const std::string& type() const {
        TK_CHECK_MAIN_THREAD(m_type);
        return m_type;
    }
    void setType(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_type = text;
    }
    const std::string& runTag() const {
        TK_CHECK_MAIN_THREAD(m_runTag);
        return m_runTag;
    }
    void setRunTag(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_runTag = text;
    }
    // Tool split at ",".
    const QimTextList& toolDes() const {
        TK_CHECK_MAIN_THREAD(m_toolDes);
        return m_toolDes;
    }
    void setToolDes(QimTextList list) {
        TK_CHECK_MAIN_THREAD();
        m_toolDes = std::move(list);
    }
    const std::string& menuFeatureID() const {
        TK_CHECK_MAIN_THREAD(m_menuFeatureID);
        return m_menuFeatureID;
    }
    void setMenuFeatureID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_menuFeatureID = text;
    }

private:
    std::string m_itemID;
    std::string m_image;
    std::string m_title;
    std::string m_subtitle;
    std::string m_type;
    std::string m_runTag;
    QimTextList m_toolDes = NewTextList();
    std::string m_menuFeatureID;
};
using FrameControllerRef = std::shared_ptr<FrameControllerInfo>;

class GrzxCellInfo {
public:
    const std::string& itemID() const {
        TK_CHECK_MAIN_THREAD(m_itemID);
        return m_itemID;
    }
    void setItemID(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_itemID = text;
    }
    const std::string& image() const {
        TK_CHECK_MAIN_THREAD(m_image);
        return m_image;
    }
    void setImage(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_image = text;
    }
    const std::string& title() const {
        TK_CHECK_MAIN_THREAD(m_title);
        return m_title;
    }
    void setTitle(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_title = text;
    }
    const std::string& type() const {
        TK_CHECK_MAIN_THREAD(m_type);
        return m_type;
    }
    void setType(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_type = text;
    }
    const std::string& preIf() const {
        TK_CHECK_MAIN_THREAD(m_preIf);
        return m_preIf;
    }
    void setPreIf(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_preIf = text;
    }
    const std::string& Tool() const {
        TK_CHECK_MAIN_THREAD(m_Tool);
        return m_Tool;
    }
    void setTool(const std::string& text) {
        TK_CHECK_MAIN_THREAD();
        m_Tool = text;
    }

private:
    std::string m_itemID;
    std::string m_image;
    std::string m_title;
    std::string m_type;
    std::string m_preIf;
    std::string m_Tool;
};
