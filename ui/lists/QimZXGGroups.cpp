/*
 * Builds the own-stock entries of context menus and runs the dialog that creates a group.
 * AllGroups is the common source: the menu builder, the title lookup and the limit check each ask
 * the store through it again, so they work on the list as it is at that moment. Menus show titles
 * while the store works with keys, so a clicked title passes through GroupKeyOfTitle before
 * AddToGroupTitled hands the add to QimZXGManager. A new group goes from AskNewGroup's sheet to
 * CreateGroup, which asks the store and then posts the notification.
 */
#include "ui/lists/QimZXGGroups.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/IZxgBridge.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

namespace qimlist {

namespace {

// Any other answer, 1001 for the cancel button included, ends the new-group dialog with nothing
// created.
constexpr int kOkResult = 1000;
constexpr double kFieldWidth = 200;
constexpr double kFieldHeight = 24;
constexpr const char* kOk = "确定";
constexpr const char* kCancel = "取消";

}  // namespace

std::string GroupLimitText() {
    // In UTF-8 the text takes 35 bytes for the limit of 8, so it fits with its end byte; snprintf
    // would cut a longer one.
    char sz[64];
    std::snprintf(sz, sizeof(sz), "目前只支持%i组自定义分组!", kMaxUserGroups);
    return sz;
}

CValue AllGroups(IConfigServices* pSdk) {
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    // An empty array lets callers loop over Count() without a null check. It also reads as zero
    // groups, so AskNewGroup still shows its dialog and CreateGroup then answers kRefused.
    if (pBridge == nullptr) return CValue::Array();
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
    CValue groups = pBridge->OperateZXG(req);
    return groups.IsArray() ? groups : CValue::Array();
}

bool InGroup(const std::string& code, int32_t nMarket, const std::string& group) {
    if (code.empty()) return false;
    // The process-wide hub, as the own-stock helper reaches it.
    auto* pCore = dynamic_cast<QimCore*>(IConfigServices::Hub());
    // A hub that is absent or of another type gives a null cast, which counts as not in the group.
    return pCore != nullptr && pCore->IsRealInZxgWithGroup(code, nMarket, group) != 0;
}

void AddSubmenu(tk::CMenu& menu, const char* pszTitle, const tk::TRef<tk::CMenu>& pSub) {
    auto pHolder = tk::MakeRef<tk::CMenuItem>(pszTitle);
    pHolder->SetSubmenu(pSub.get());
    menu.AddItem(pHolder.get());
}

void AddZxgMenuItems(tk::CMenu& menu, IConfigServices* pSdk, const std::string& code,
                     int32_t nMarket, const ZxgMenuActions& actions) {
    tk::CMenuItem* pDefault =
        menu.AddItem("添加到自选股", [fn = actions.fnAddDefault](tk::CMenuItem*) {
            if (fn) fn();
        });
    pDefault->SetEnabled(actions.bEnabled);
    if (InGroup(code, nMarket, QimZXGManager::kDefaultGroup)) pDefault->SetState(tk::kStateOn);

    // The marks read each group's key; the items show its title.
    const platform::CValue groups = AllGroups(pSdk);
    auto pGroups = tk::MakeRef<tk::CMenu>("添加到分组");
    for (size_t i = 0; i < groups.Count(); ++i) {
        const platform::CValue& group = groups.At(i);
        tk::CMenuItem* pItem = pGroups->AddItem(
            group.Get("Name").AsText(), [fn = actions.fnAddToGroup](tk::CMenuItem* pClicked) {
                if (fn) fn(pClicked);
            });
        pItem->SetEnabled(actions.bEnabled);
        if (InGroup(code, nMarket, group.Get("GroupName").AsText())) pItem->SetState(tk::kStateOn);
    }
    // With 8 groups neither the separator nor the item is added; with none the item stands alone,
    // without a separator above it.
    if (groups.Count() < static_cast<size_t>(kMaxUserGroups)) {
        if (groups.Count() > 0) pGroups->AddSeparator();
        pGroups->AddItem("新建分组", [fn = actions.fnAddToNewGroup](tk::CMenuItem*) {
            if (fn) fn();
        });
    }
    AddSubmenu(menu, "添加到分组", pGroups);
}

void AddPaneCountSubmenu(tk::CMenu& menu, int32_t nChecked,
                         std::function<void(const std::string&)> fnPick) {
    constexpr int kPaneCountItems = 6;
    auto pPanes = tk::MakeRef<tk::CMenu>("指标窗口个数");
    for (int nTag = 1; nTag <= kPaneCountItems; ++nTag) {
        tk::CMenuItem* pItem = pPanes->AddItem(
            std::to_string(nTag) + "个窗口",
            [fnPick](tk::CMenuItem* pClicked) {
                if (fnPick) fnPick(pClicked->Title());
            },
            nTag);
        // Tags start at 1 and nChecked at 0, so nChecked 2 checks "3个窗口"; a value outside 0 to 5
        // checks nothing.
        if (nTag - 1 == nChecked) pItem->SetState(tk::kStateOn);
    }
    AddSubmenu(menu, "指标窗口个数", pPanes);
}

void AddToGroupTitled(IConfigServices* pSdk, const std::string& title, const std::string& code,
                      int32_t nMarket, const std::string& name) {
    // The group's key, not its title: the store keeps the two apart, and a
    // title passed as the key would name a group that does not exist.
    QimZXGManager::AddZXG(pSdk, code, nMarket, name, GroupKeyOfTitle(pSdk, title));
}

bool PopUpChartMenu(tk::CView* pView, const tk::TRef<tk::CMenu>& menu, const tk::CEvent& e) {
    if (!menu || pView == nullptr || pView->Window() == nullptr) return false;
    // Held for the pop-up: an action may rebuild the view's menu.
    tk::TRef<tk::CMenu> keep = menu;
    tk::CMenu::PopUpContextMenu(keep.get(), e, pView);
    return true;
}

std::string GroupKeyOfTitle(IConfigServices* pSdk, const std::string& title) {
    // Tested before the store's list, so a user group that carries the same title is not reached
    // by it.
    if (title == kDefaultGroupTitle) return QimZXGManager::kDefaultGroup;
    const CValue groups = AllGroups(pSdk);
    for (size_t i = 0; i < groups.Count(); ++i) {
        if (groups.At(i).Get("Name").AsText() == title)
            return groups.At(i).Get("GroupName").AsText();
    }
    return {};
}

ENewGroup CreateGroup(IConfigServices* pSdk, const std::string& name) {
    // all_of is true for an empty range, so an empty name is blank too. Only the ASCII space
    // counts; a name made of tabs goes on to the store.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; }))
        return ENewGroup::kBlank;
    IZxgBridge* pBridge = IZxgBridge::Of(pSdk);
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("CreateGroup"));
    req.Set("GroupName", CValue::Text(name));
    if (pBridge == nullptr || !pBridge->OperateZXG(req).AsBool()) return ENewGroup::kRefused;
    // The name travels as the notification's value (an object is compared
    // by identity only).
    tk::CNotificationCenter::Default().Post("ADDZXGROUP2", nullptr, CValue::Text(name));
    return ENewGroup::kCreated;
}

bool AskNewGroup(IConfigServices* pSdk, const SheetFn& fnSheet, tk::TRef<tk::CTextField>* ppField,
                 std::function<void(const std::string&)> fnCreated) {
    // At the limit *ppField is left untouched; it is set only when the dialog is really shown.
    if (AllGroups(pSdk).Count() >= static_cast<size_t>(kMaxUserGroups)) {
        fnSheet(GroupLimitText(), {kOk}, nullptr, nullptr);
        return false;
    }
    *ppField = tk::MakeRef<tk::CTextField>(tk::CRect(0, 0, kFieldWidth, kFieldHeight));
    (*ppField)->SetPlaceholderString("请输入中文或者英文");
    // The page's sheet drops the answer of a page that is gone, so the
    // field and the functions are still there when it comes.
    auto answer = [pSdk, fnSheet, ppField, fnCreated = std::move(fnCreated)](int nResult) {
        const std::string name = *ppField ? (*ppField)->StringValue() : std::string();
        if (nResult != kOkResult) return;
        switch (CreateGroup(pSdk, name)) {
            case ENewGroup::kBlank:
                fnSheet("输入不合规范，添加分组失败!", {kOk}, nullptr, nullptr);
                return;
            case ENewGroup::kRefused:
                fnSheet("添加失败，已有相同组名或拼音首字母相同!", {kOk}, nullptr, nullptr);
                return;
            case ENewGroup::kCreated:
                // Runs after CreateGroup has posted "ADDZXGROUP2", so the observers have been told
                // before the caller acts on the new name.
                if (fnCreated) fnCreated(name);
                return;
        }
    };
    fnSheet("请输入分组名称", {kOk, kCancel}, std::move(answer), ppField->get());
    return true;
}

}  // namespace qimlist
