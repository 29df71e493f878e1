#include "ui/lists/QimZXGTableMenu.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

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

QimZXGTableMenu::QimZXGTableMenu(QIMCoreSDKDelegate* pAppDelegate, Parts parts)
    : m_pAppDelegate(pAppDelegate), m_parts(std::move(parts)) {}

QimZXGTableMenu::~QimZXGTableMenu() {
    // The actions name this object; a window may still hold the menu.
    if (m_pMenu) m_pMenu->RemoveAllItems();
}

platform::CValue QimZXGTableMenu::AllGroups() const {
    IZxgBridge* pBridge = IZxgBridge::Of(m_pAppDelegate);
    if (pBridge == nullptr) return platform::CValue::Array();
    platform::CValue groups = pBridge->OperateZXG(Request("GetAllGroup"));
    return groups.IsArray() ? groups : platform::CValue::Array();
}

bool QimZXGTableMenu::InGroup(const std::string& code, int32_t nMarket,
                              const std::string& group) const {
    if (code.empty()) return false;
    // The process-wide hub, as the own-stock helper reaches it.
    auto* pCore = dynamic_cast<QimCore*>(IConfigServices::Hub());
    return pCore != nullptr && pCore->IsRealInZxgWithGroup(code, nMarket, group) != 0;
}

bool QimZXGTableMenu::IsAddable() const {
    QimMultiStockDataSource* pSource = m_parts.source ? m_parts.source() : nullptr;
    return pSource == nullptr || pSource->nStockType() != QimMultiStockDataSource::kKindNewShares;
}

tk::CMenu* QimZXGTableMenu::Rebuild(const std::string& code, int32_t nMarket) {
    if (!m_pMenu) m_pMenu = tk::MakeRef<tk::CMenu>();
    m_pMenu->RemoveAllItems();
    m_code = code;
    m_nMarket = nMarket;
    // New-share rows hold texts, not the keys an add needs.
    const bool bAddable = IsAddable();
    platform::TWeakPtr<QimZXGTableMenu> weak(this);
    tk::CMenuItem* pDefault = m_pMenu->AddItem(kAddDefault, [weak](tk::CMenuItem*) {
        if (QimZXGTableMenu* p = weak.Get()) p->addToZXG();
    });
    pDefault->SetEnabled(bAddable);
    if (InGroup(code, nMarket, QimZXGManager::kDefaultGroup)) pDefault->SetState(tk::kStateOn);

    const platform::CValue groups = AllGroups();
    auto pSub = tk::MakeRef<tk::CMenu>(kAddToGroup);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const platform::CValue& group = groups.At(i);
        tk::CMenuItem* pItem =
            pSub->AddItem(group.Get("Name").AsText(), [weak](tk::CMenuItem* pClicked) {
                if (QimZXGTableMenu* p = weak.Get()) p->copyZXGToGroup(pClicked);
            });
        pItem->SetEnabled(bAddable);
        if (InGroup(code, nMarket, group.Get("GroupName").AsText())) pItem->SetState(tk::kStateOn);
    }
    if (groups.Count() < static_cast<size_t>(kMaxGroups)) {
        if (groups.Count() > 0) pSub->AddSeparator();
        pSub->AddItem(kNewGroup, [weak](tk::CMenuItem*) {
            if (QimZXGTableMenu* p = weak.Get()) p->copyZXGToNewGroup();
        });
    }
    auto pHolder = tk::MakeRef<tk::CMenuItem>(kAddToGroup);
    pHolder->SetSubmenu(pSub.get());
    m_pMenu->AddItem(pHolder.get());
    if (NSRightClickSelTableView* pTable = m_parts.table ? m_parts.table() : nullptr)
        pTable->SetMenu(m_pMenu.get());
    return m_pMenu.get();
}

void QimZXGTableMenu::addToZXG() {
    ReportUserActivity();
    if (m_parts.table) m_parts.table()->OnMouseDown(false);
    copySelectedZXGToGroup(kDefaultListTitle);
}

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
    // The security the menu was opened on, not the row selected now: the
    // list refreshes while the menu or the sheet is open, and the security
    // may have moved or left the page.
    if (!m_code.empty()) {
        QimZXGManager::AddZXG(m_pAppDelegate, m_code, m_nMarket, std::string(), group);
        return;
    }
    for (int nRow : pTable->SelectedRowIndexes().Indexes()) {
        if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size()) continue;
        const platform::CValue& row = pSource->array()[static_cast<size_t>(nRow)];
        QimZXGManager::AddZXG(m_pAppDelegate, row.Get(qimmsg::kZqCode).AsText(),
                              qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode)),
                              row.Get(qimmsg::kZqName).AsText(), group);
    }
}

void QimZXGTableMenu::ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                                std::function<void(int)> fnDone, tk::CView* pAccessory) {
    m_pAlert = tk::MakeRef<tk::CAlert>();
    m_pAlert->SetMessageText(message);
    for (const std::string& title : buttons)
        m_pAlert->AddButton(title);
    if (pAccessory != nullptr) {
        m_pAlert->SetAccessoryView(pAccessory);
        m_pAlert->SetInitialFirstResponder(pAccessory);
    }
    tk::TRef<tk::CAlert> pAlert = m_pAlert;
    platform::TWeakPtr<QimZXGTableMenu> weak(this);
    auto done = [weak, pAlert, fnDone = std::move(fnDone)](int nResult) {
        QimZXGTableMenu* pMenu = weak.Get();
        if (pMenu == nullptr) return;
        if (pMenu->m_pAlert == pAlert) pMenu->m_pAlert = nullptr;
        if (fnDone) fnDone(nResult);
    };
    tk::CView* pView = m_parts.view ? m_parts.view() : nullptr;
    tk::CWindow* pWindow = pView != nullptr ? pView->Window() : nullptr;
    if (pWindow != nullptr) {
        pAlert->BeginSheetModalForWindow(pWindow, std::move(done));
    } else {
        done(pAlert->RunModal());
    }
}

bool QimZXGTableMenu::AddNewGroup() {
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

void QimZXGTableMenu::OnNewGroupName(int nResult) {
    const std::string name = m_pGroupField ? m_pGroupField->StringValue() : std::string();
    if (nResult != kOkResult) return;
    if (name.empty() || OnlySpaces(name)) {
        ShowSheet("输入不合规范，添加分组失败!", {kOk}, nullptr);
        return;
    }
    IZxgBridge* pBridge = IZxgBridge::Of(m_pAppDelegate);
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
