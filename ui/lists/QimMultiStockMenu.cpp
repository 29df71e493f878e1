// The quote table page's own-stock menu (QimZXGTableMenu), rebuilt for the
// right-clicked or mouse-selected row.
#include "ui/lists/QimMultiStockViewController.h"

// Created on first use and then kept, so the menu actions work on the same object that menuWithRow
// last rebuilt.
QimZXGTableMenu& QimMultiStockViewController::ZxgMenu() {
    if (!m_pZxgMenu) m_pZxgMenu = QimZXGTableMenu::ForPage(this);
    return *m_pZxgMenu;
}

tk::CMenu* QimMultiStockViewController::menuWithRow(int64_t nRow) {
    // The key stays at its defaults for a row outside the list, such as -1, or without a data
    // source; the menu is rebuilt all the same.
    CRowKey key;
    if (m_pItems && nRow >= 0 && static_cast<size_t>(nRow) < m_pItems->array().size())
        key = KeyOfRow(static_cast<size_t>(nRow));
    return ZxgMenu().Rebuild(key.code, key.nMarket);
}

void QimMultiStockViewController::addToZXG() {
    ZxgMenu().addToZXG();
}

void QimMultiStockViewController::copyZXGToGroup(const tk::CMenuItem* pItem) {
    ZxgMenu().copyZXGToGroup(pItem);
}

void QimMultiStockViewController::copyZXGToNewGroup() {
    ZxgMenu().copyZXGToNewGroup();
}

void QimMultiStockViewController::copySelectedZXGToGroup(const std::string& title) {
    ZxgMenu().copySelectedZXGToGroup(title);
}

bool QimMultiStockViewController::AddNewGroup() {
    return ZxgMenu().AddNewGroup();
}

// Reads the member instead of calling ZxgMenu, so asking for the alert creates no menu; null until
// one exists.
tk::CAlert* QimMultiStockViewController::alertSheet() const {
    return m_pZxgMenu ? m_pZxgMenu->alertSheet() : nullptr;
}

tk::CTextField* QimMultiStockViewController::newGroupField() const {
    return m_pZxgMenu ? m_pZxgMenu->newGroupField() : nullptr;
}
