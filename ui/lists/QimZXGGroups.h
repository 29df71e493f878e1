// The own-stock groups as the tables' menus use them: the store's group
// list, the key of a group by its title, the group limit and its text, and
// the creation of a group from a name the user typed (the name checked,
// the store asked, the group bars told with "ADDZXGROUP2"), with the
// new-group dialog the menus run for it.
//
// Threads: main thread only, as the bridge's own-stock calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "ui/lists/QimListHeader.h"

class IConfigServices;

namespace qimlist {

// The user groups a new-group dialog allows (the default group not
// counted), and the alert that says so.
inline constexpr int kMaxUserGroups = 8;
std::string GroupLimitText();
// The title of the default group.
inline constexpr const char* kDefaultGroupTitle = "自选股";

// The store's groups ({"GroupName", "Name"} each); an empty array without
// the bridge's own-stock calls or for an answer that is no array.
platform::CValue AllGroups(IConfigServices* pSdk);
// Whether the process-wide hub holds the security in the group (never for
// an empty code).
bool InGroup(const std::string& code, int32_t nMarket, const std::string& group);
// The key of the group titled so: "zxg" for "自选股", else the first group
// of that "Name"; "" when none is.
std::string GroupKeyOfTitle(IConfigServices* pSdk, const std::string& title);

// The own-stock part of a context menu: "添加到自选股" and the submenu
// "添加到分组" with one item per group ("新建分组" below them while fewer
// than kMaxUserGroups exist), each checked where the security already is.
// The actions get the clicked item; bEnabled off greys every item.
struct ZxgMenuActions {
    std::function<void()> fnAddDefault;
    std::function<void(const tk::CMenuItem*)> fnAddToGroup;
    std::function<void()> fnAddToNewGroup;
    bool bEnabled = true;
};
void AddZxgMenuItems(tk::CMenu& menu, IConfigServices* pSdk, const std::string& code,
                     int32_t nMarket, const ZxgMenuActions& actions);
// Appends pSub to menu under an item titled pszTitle.
void AddSubmenu(tk::CMenu& menu, const char* pszTitle, const tk::TRef<tk::CMenu>& pSub);
// A chart's "指标窗口个数" submenu: "1个窗口" … "6个窗口", the item of index
// nChecked + 1 checked; fnPick gets the clicked item's title.
void AddPaneCountSubmenu(tk::CMenu& menu, int32_t nChecked,
                         std::function<void(const std::string&)> fnPick);
// Adds the security to the group titled so (a group deleted since the menu
// was built has no key: the manager takes the own-stock list then).
void AddToGroupTitled(IConfigServices* pSdk, const std::string& title, const std::string& code,
                      int32_t nMarket, const std::string& name);
// Shows a chart's context menu at the event; false (nothing shown) without
// a menu or a window, for the caller's default handling.
bool PopUpChartMenu(tk::CView* pView, const tk::TRef<tk::CMenu>& menu, const tk::CEvent& e);

enum class ENewGroup { kBlank, kRefused, kCreated };
// Creates the group named as typed (empty or spaces only: kBlank; the store
// refusing it: kRefused); a created group is announced with "ADDZXGROUP2",
// the name as the notification's value.
ENewGroup CreateGroup(IConfigServices* pSdk, const std::string& name);

// A page's sheet: the message, the buttons in order, the answer (the first
// button 1000, the next 1001) and an accessory view (may be null).
using SheetFn =
    std::function<void(const std::string& message, const std::vector<std::string>& buttons,
                       std::function<void(int)> fnDone, tk::CView* pAccessory)>;
// The new-group dialog on the page's sheets: at the group limit the limit
// alert (false); else a name field, kept in *ppField while it is asked, and
// "请输入分组名称" (true). On "确定" the group is created, or a sheet says
// why not; fnCreated gets the name of a created group.
bool AskNewGroup(IConfigServices* pSdk, const SheetFn& fnSheet, tk::TRef<tk::CTextField>* ppField,
                 std::function<void(const std::string&)> fnCreated);

// The sheets of a view that keeps the alert it shows in its member pSheet:
// the member is cleared when that alert ends; a view gone by then, or
// before, sees nothing.
template <class V>
SheetFn ViewSheet(tk::TWeakRef<V> weak, tk::TRef<tk::CAlert> V::*pSheet) {
    return [weak, pSheet](const std::string& message, const std::vector<std::string>& buttons,
                          std::function<void(int)> fnDone, tk::CView* pAccessory) {
        tk::TRef<V> p = weak.Get();
        if (!p) return;
        tk::TRef<tk::CAlert> pAlert = MakeAlert(message, buttons, pAccessory);
        p.get()->*pSheet = pAlert;
        ShowAlert(p.get(), pAlert, [weak, pSheet, pAlert, fnDone = std::move(fnDone)](int nResult) {
            tk::TRef<V> pView = weak.Get();
            if (!pView) return;
            if (pView.get()->*pSheet == pAlert) pView.get()->*pSheet = nullptr;
            if (fnDone) fnDone(nResult);
        });
    };
}

}  // namespace qimlist
