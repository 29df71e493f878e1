// The quote table page's own-stock menu: "添加到自选股" and "添加到分组" with
// one item per user group and "新建分组" while fewer than kMaxGroups exist,
// check marks where the right-clicked security already is, rebuilt for
// every right click, mouse selection and group change. The group list and
// the group creation go to the bridge's own-stock operations; the adding to
// QimZXGManager. New-share rows carry no security keys, so their add items
// are disabled.
#include <algorithm>
#include <cstdio>

#include "ui/config/ConfigValues.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

constexpr int kMaxGroups = 8;
constexpr int kOkResult = 1000;
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 24;
constexpr const char* kDefaultListTitle = "自选股";
constexpr const char* kAddDefault = "添加到自选股";
constexpr const char* kAddToGroup = "添加到分组";
constexpr const char* kNewGroup = "新建分组";
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";

platform::CValue Request(const char* pszType) {
    platform::CValue req = platform::CValue::Dictionary();
    req.Set(qimmsg::kMsgType, platform::CValue::Text(pszType));
    return req;
}

bool OnlySpaces(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

platform::CValue QimMultiStockViewController::AllGroups() const {
    IZxgBridge* pBridge = IZxgBridge::Of(m_appDelegate);
    if (pBridge == nullptr) return platform::CValue::Array();
    platform::CValue groups = pBridge->OperateZXG(Request("GetAllGroup"));
    return groups.IsArray() ? groups : platform::CValue::Array();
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
    m_menuRow = platform::CValue();
    if (m_pItems && nRow >= 0 && static_cast<size_t>(nRow) < m_pItems->array().size()) {
        key = KeyOfRow(static_cast<size_t>(nRow));
        m_menuRow = m_pItems->array()[static_cast<size_t>(nRow)];
    }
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
    std::string group;
    if (title == kDefaultListTitle) {
        group = QimZXGManager::kDefaultGroup;
    } else {
        const platform::CValue groups = AllGroups();
        for (size_t i = 0; i < groups.Count(); ++i) {
            if (groups.At(i).Get("Name").AsText() == title) {
                group = groups.At(i).Get("GroupName").AsText();
                break;
            }
        }
    }
    auto add = [&](const platform::CValue& row) {
        QimZXGManager::AddZXG(m_appDelegate, row.Get(qimmsg::kZqCode).AsText(),
                              qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode)),
                              row.Get(qimmsg::kZqName).AsText(), group);
    };
    // The security the menu was opened on, not the row selected now: the
    // list refreshes while the menu or the sheet is open, and the security
    // may have left the page.
    if (m_menuRow.IsDictionary()) {
        add(m_menuRow);
        return;
    }
    for (int nRow : tableView()->SelectedRowIndexes().Indexes()) {
        if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size()) continue;
        add(pSource->array()[static_cast<size_t>(nRow)]);
    }
}

void QimMultiStockViewController::ShowSheet(const std::string& message,
                                            const std::vector<std::string>& buttons,
                                            std::function<void(int)> fnDone,
                                            tk::CView* pAccessory) {
    m_pAlert = tk::MakeRef<tk::CAlert>();
    m_pAlert->SetMessageText(message);
    for (const std::string& title : buttons)
        m_pAlert->AddButton(title);
    if (pAccessory != nullptr) {
        m_pAlert->SetAccessoryView(pAccessory);
        m_pAlert->SetInitialFirstResponder(pAccessory);
    }
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    tk::TWeakRef<QimMultiStockViewController> weak(this);
    auto done = [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
        tk::TRef<QimMultiStockViewController> pPage = weak.Get();
        if (!pPage) return;
        if (pPage->m_pAlert == pAlert) pPage->m_pAlert = nullptr;
        if (fnDone) fnDone(nResult);
    };
    tk::CWindow* pWindow = IsViewLoaded() ? View()->Window() : nullptr;
    if (pWindow != nullptr) {
        pAlert->BeginSheetModalForWindow(pWindow, std::move(done));
    } else {
        done(pAlert->RunModal());
    }
}

bool QimMultiStockViewController::AddNewGroup() {
    if (AllGroups().Count() >= static_cast<size_t>(kMaxGroups)) {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "目前只支持%i组自定义分组!", kMaxGroups);
        ShowSheet(sz, {kOk}, nullptr);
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
    if (name.empty() || OnlySpaces(name)) {
        ShowSheet("输入不合规范，添加分组失败!", {kOk}, nullptr);
        return;
    }
    IZxgBridge* pBridge = IZxgBridge::Of(m_appDelegate);
    platform::CValue req = Request("CreateGroup");
    req.Set("GroupName", platform::CValue::Text(name));
    if (pBridge == nullptr || !pBridge->OperateZXG(req).AsBool()) {
        ShowSheet("添加失败，已有相同组名或拼音首字母相同!", {kOk}, nullptr);
        return;
    }
    // The new name travels as the notification's value (an object is compared
    // by identity only).
    tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, platform::CValue::Text(name));
    copySelectedZXGToGroup(name);
}
