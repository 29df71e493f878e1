// The quote table page's own-stock menu: "添加到自选股" and "添加到分组" with
// one item per user group and "新建分组" while fewer than kMaxGroups exist,
// check marks where the right-clicked security already is, rebuilt for
// every right click, mouse selection and group change. The group list and
// the group creation go to the bridge's own-stock operations; the adding to
// QimZXGManager. New-share rows carry no security keys, so their add items
// are disabled.
#include <algorithm>

#include "ui/config/ConfigValues.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

constexpr int kMaxGroups = qimlist::kMaxUserGroups;
constexpr int kOkResult = 1000;
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 24;
constexpr const char* kDefaultListTitle = qimlist::kDefaultGroupTitle;
constexpr const char* kAddDefault = "添加到自选股";
constexpr const char* kAddToGroup = "添加到分组";
constexpr const char* kNewGroup = "新建分组";
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";

}  // namespace

platform::CValue QimMultiStockViewController::AllGroups() const {
    return qimlist::AllGroups(m_appDelegate);
}

bool QimMultiStockViewController::InGroup(const CRowKey& key, const std::string& group) const {
    if (key.code.empty()) return false;
    // The process-wide hub, as the own-stock helper reaches it.
    auto* pCore = dynamic_cast<QimCore*>(IConfigServices::Hub());
    return pCore != nullptr && pCore->IsRealInZxgWithGroup(key.code, key.nMarket, group) != 0;
}

tk::CMenu* QimMultiStockViewController::menuWithRow(int64_t nRow) {
    if (!m_pMenu) m_pMenu = tk::MakeRef<tk::CMenu>();
    m_pMenu->RemoveAllItems();
    CRowKey key;
    if (m_pItems && nRow >= 0 && static_cast<size_t>(nRow) < m_pItems->array().size())
        key = KeyOfRow(static_cast<size_t>(nRow));
    // New-share rows hold texts, not the keys an add needs.
    const bool bAddable =
        !m_pItems || m_pItems->nStockType() != QimMultiStockDataSource::kKindNewShares;
    tk::CMenuItem* pDefault = m_pMenu->AddItem(kAddDefault, [this](tk::CMenuItem*) { addToZXG(); });
    pDefault->SetEnabled(bAddable);
    if (InGroup(key, QimZXGManager::kDefaultGroup)) pDefault->SetState(tk::kStateOn);

    const platform::CValue groups = AllGroups();
    auto pSub = tk::MakeRef<tk::CMenu>(kAddToGroup);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const platform::CValue& group = groups.At(i);
        tk::CMenuItem* pItem =
            pSub->AddItem(group.Get("Name").AsText(),
                          [this](tk::CMenuItem* pClicked) { copyZXGToGroup(pClicked); });
        pItem->SetEnabled(bAddable);
        if (InGroup(key, group.Get("GroupName").AsText())) pItem->SetState(tk::kStateOn);
    }
    if (groups.Count() < static_cast<size_t>(kMaxGroups)) {
        if (groups.Count() > 0) pSub->AddSeparator();
        pSub->AddItem(kNewGroup, [this](tk::CMenuItem*) { copyZXGToNewGroup(); });
    }
    auto pHolder = tk::MakeRef<tk::CMenuItem>(kAddToGroup);
    pHolder->SetSubmenu(pSub.get());
    m_pMenu->AddItem(pHolder.get());
    if (m_pTable) m_pTable->SetMenu(m_pMenu.get());
    return m_pMenu.get();
}

void QimMultiStockViewController::addToZXG() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    copySelectedZXGToGroup(kDefaultListTitle);
}

void QimMultiStockViewController::copyZXGToGroup(const tk::CMenuItem* pItem) {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    if (pItem != nullptr) copySelectedZXGToGroup(pItem->Title());
}

void QimMultiStockViewController::copyZXGToNewGroup() {
    ReportUserActivity();
    tableView()->OnMouseDown(false);
    AddNewGroup();
}

void QimMultiStockViewController::copySelectedZXGToGroup(const std::string& title) {
    QimMultiStockDataSource* pSource = multiStockItems();
    if (pSource->nStockType() == QimMultiStockDataSource::kKindNewShares) return;
    const std::string group = qimlist::GroupKeyOfTitle(m_appDelegate, title);
    for (int nRow : tableView()->SelectedRowIndexes().Indexes()) {
        if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size()) continue;
        const platform::CValue& row = pSource->array()[static_cast<size_t>(nRow)];
        QimZXGManager::AddZXG(m_appDelegate, row.Get(qimmsg::kZqCode).AsText(),
                              qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode)),
                              row.Get(qimmsg::kZqName).AsText(), group);
    }
}

void QimMultiStockViewController::ShowSheet(const std::string& message,
                                            const std::vector<std::string>& buttons,
                                            std::function<void(int)> fnDone,
                                            tk::CView* pAccessory) {
    m_pAlert = qimlist::MakeAlert(message, buttons, pAccessory);
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    tk::TWeakRef<QimMultiStockViewController> weak(this);
    qimlist::ShowAlert(IsViewLoaded() ? View() : nullptr, pAlert,
                       [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
                           tk::TRef<QimMultiStockViewController> pPage = weak.Get();
                           if (!pPage) return;
                           if (pPage->m_pAlert == pAlert) pPage->m_pAlert = nullptr;
                           if (fnDone) fnDone(nResult);
                       });
}

bool QimMultiStockViewController::AddNewGroup() {
    if (AllGroups().Count() >= static_cast<size_t>(kMaxGroups)) {
        ShowSheet(qimlist::GroupLimitText(), {kOk}, nullptr);
        return false;
    }
    m_pGroupField = tk::MakeRef<tk::CTextField>(tk::CRect(0, 0, kFieldWidth, kFieldHeight));
    m_pGroupField->SetPlaceholderString("请输入中文或者英文");
    ShowSheet(
        "请输入分组名称", {kOk, kCancel}, [this](int nResult) { OnNewGroupName(nResult); },
        m_pGroupField.get());
    return true;
}

void QimMultiStockViewController::OnNewGroupName(int nResult) {
    const std::string name = m_pGroupField ? m_pGroupField->StringValue() : std::string();
    if (nResult != kOkResult) return;
    switch (qimlist::CreateGroup(m_appDelegate, name)) {
        case qimlist::ENewGroup::kBlank:
            ShowSheet("输入不合规范，添加分组失败!", {kOk}, nullptr);
            return;
        case qimlist::ENewGroup::kRefused:
            ShowSheet("添加失败，已有相同组名或拼音首字母相同!", {kOk}, nullptr);
            return;
        case qimlist::ENewGroup::kCreated:
            copySelectedZXGToGroup(name);
            return;
    }
}
