/*
 * Builds the right-click menu that adds a security to an own-stock group, and carries out what is
 * clicked in it. Rebuild stores the code and market, refills the menu and puts it on the table; a
 * click comes back through a weak pointer to the matching handler. The handlers lead to
 * copySelectedZXGToGroup, the new-group one by way of a sheet. There the stored code and market
 * decide what is added, and the table's selected rows count when the code is empty.
 */
#include "ui/lists/QimZXGTableMenu.h"

#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/WidgetHooks.h"

QimZXGTableMenu::QimZXGTableMenu(QIMCoreSDKDelegate* pAppDelegate, Parts parts)
    : m_pAppDelegate(pAppDelegate), m_parts(std::move(parts)) {}

QimZXGTableMenu::~QimZXGTableMenu() {
    // The actions name this object; a window may still hold the menu.
    if (m_pMenu) m_pMenu->RemoveAllItems();
}

// With no source the answer is true, so the items are enabled; copySelectedZXGToGroup looks for
// the source itself before it adds.
bool QimZXGTableMenu::IsAddable() const {
    QimMultiStockDataSource* pSource = m_parts.source ? m_parts.source() : nullptr;
    return pSource == nullptr || pSource->nStockType() != QimMultiStockDataSource::kKindNewShares;
}

tk::CMenu* QimZXGTableMenu::Rebuild(const std::string& code, int32_t nMarket) {
    // One menu object serves each rebuild, so the old items must go first or they would pile up.
    if (!m_pMenu) m_pMenu = tk::MakeRef<tk::CMenu>();
    m_pMenu->RemoveAllItems();
    m_code = code;
    m_nMarket = nMarket;
    // New-share rows hold texts, not the keys an add needs.
    const bool bAddable = IsAddable();
    platform::TWeakPtr<QimZXGTableMenu> weak(this);
    qimlist::ZxgMenuActions actions;
    actions.fnAddDefault = [weak] {
        if (QimZXGTableMenu* p = weak.Get()) p->addToZXG();
    };
    actions.fnAddToGroup = [weak](const tk::CMenuItem* pClicked) {
        if (QimZXGTableMenu* p = weak.Get()) p->copyZXGToGroup(pClicked);
    };
    actions.fnAddToNewGroup = [weak] {
        if (QimZXGTableMenu* p = weak.Get()) p->copyZXGToNewGroup();
    };
    actions.bEnabled = bAddable;
    qimlist::AddZxgMenuItems(*m_pMenu, m_pAppDelegate, code, nMarket, actions);
    if (NSRightClickSelTableView* pTable = m_parts.table ? m_parts.table() : nullptr)
        pTable->SetMenu(m_pMenu.get());
    return m_pMenu.get();
}

void QimZXGTableMenu::addToZXG() {
    ReportUserActivity();
    if (m_parts.table) m_parts.table()->OnMouseDown(false);
    copySelectedZXGToGroup(qimlist::kDefaultGroupTitle);
}

// The clicked item is known by its title alone; copySelectedZXGToGroup turns that into the group
// key. A null item adds nothing.
void QimZXGTableMenu::copyZXGToGroup(const tk::CMenuItem* pItem) {
    ReportUserActivity();
    if (m_parts.table) m_parts.table()->OnMouseDown(false);
    if (pItem != nullptr) copySelectedZXGToGroup(pItem->Title());
}

void QimZXGTableMenu::copyZXGToNewGroup() {
    ReportUserActivity();
    if (m_parts.table) m_parts.table()->OnMouseDown(false);
    AddNewGroup();
}

void QimZXGTableMenu::copySelectedZXGToGroup(const std::string& title) {
    QimMultiStockDataSource* pSource = m_parts.source ? m_parts.source() : nullptr;
    NSRightClickSelTableView* pTable = m_parts.table ? m_parts.table() : nullptr;
    if (pSource == nullptr || pTable == nullptr || !IsAddable()) return;
    const std::string group = qimlist::GroupKeyOfTitle(m_pAppDelegate, title);
    // The security the menu was opened on, not the row selected now: the
    // list refreshes while the menu or the sheet is open, and the security
    // may have moved or left the page.
    if (!m_code.empty()) {
        // The name goes in empty, since just the code and market were kept.
        QimZXGManager::AddZXG(m_pAppDelegate, m_code, m_nMarket, std::string(), group);
        return;
    }
    for (int nRow : pTable->SelectedRowIndexes().Indexes()) {
        // A selected index may lie past the rows: with 3 rows, index 3 is skipped.
        if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size()) continue;
        const platform::CValue& row = pSource->array()[static_cast<size_t>(nRow)];
        QimZXGManager::AddZXG(m_pAppDelegate, row.Get(qimmsg::kZqCode).AsText(),
                              qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode)),
                              row.Get(qimmsg::kZqName).AsText(), group);
    }
}

void QimZXGTableMenu::ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                                std::function<void(int)> fnDone, tk::CView* pAccessory) {
    m_pAlert = qimlist::MakeAlert(message, buttons, pAccessory);
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    platform::TWeakPtr<QimZXGTableMenu> weak(this);
    qimlist::ShowAlert(m_parts.view ? m_parts.view() : nullptr, pAlert,
                       [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
                           QimZXGTableMenu* pMenu = weak.Get();
                           if (pMenu == nullptr) return;
                           // A newer sheet may have taken the member over, so it is cleared just
                           // for this sheet, and before fnDone, which may itself open the next
                           // one.
                           if (pMenu->m_pAlert == pAlert) pMenu->m_pAlert = nullptr;
                           if (fnDone) fnDone(nResult);
                       });
}

// The callbacks hold a plain this; an answer that comes through ShowSheet is dropped once this
// object is gone.
bool QimZXGTableMenu::AddNewGroup() {
    return qimlist::AskNewGroup(
        m_pAppDelegate,
        [this](const std::string& message, const std::vector<std::string>& buttons,
               std::function<void(int)> fnDone, tk::CView* pAccessory) {
            ShowSheet(message, buttons, std::move(fnDone), pAccessory);
        },
        &m_pGroupField, [this](const std::string& name) { copySelectedZXGToGroup(name); });
}
