// The chart view's context menu: adding the shown security to the own-stock
// list or a group (check marks where it already is), a new group made from
// a typed name, the single-stock page's window count and the jump from a
// docked chart. The groups, the limit and the creation are the own-stock
// helpers' (QimZXGGroups), the adding QimZXGManager's; the menu is rebuilt
// whole on a change of security or of the groups.
#include <string>

#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimActivity.h"

namespace {

constexpr const char* kToGg = "跳转到个股";

}  // namespace

void EQimZstView::ResetMenu() {
    const tk::TWeakRef<EQimZstView> weak(this);
    auto menu = tk::MakeRef<tk::CMenu>("");
    qimlist::ZxgMenuActions actions;
    actions.fnAddDefault = [weak] {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->addToZXG();
    };
    actions.fnAddToGroup = [weak](const tk::CMenuItem* pItem) {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->copyZXGToGroup(pItem);
    };
    actions.fnAddToNewGroup = [weak] {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->copyZXGToNewGroup();
    };
    qimlist::AddZxgMenuItems(*menu, m_appDelegate, m_zqdm, m_nsetcode, actions);

    if (m_bggflag) {
        qimlist::AddPaneCountSubmenu(*menu, m_custom ? m_custom->nftnum_ggzst() : -1,
                                     [weak](const std::string& title) {
                                         if (tk::TRef<EQimZstView> p = weak.Get())
                                             p->ResetFtNum(title);
                                     });
    }
    if (m_bzstdbkflag) {
        menu->AddItem(kToGg, [weak](tk::CMenuItem*) {
            if (tk::TRef<EQimZstView> p = weak.Get()) p->SwitchToGg();
        });
    }
    // The old menu's actions hold the view weakly; a window may still show it.
    m_menu = menu;
}

void EQimZstView::RightMouseDown(const tk::CEvent& e) {
    if (!qimlist::PopUpChartMenu(this, m_menu, e)) tk::CView::RightMouseDown(e);
}

void EQimZstView::addToZXG() {
    QimReportUserActivity();
    copySelectedZXGToGroup(qimlist::kDefaultGroupTitle);
}

void EQimZstView::copyZXGToGroup(const tk::CMenuItem* pItem) {
    QimReportUserActivity();
    if (pItem != nullptr) copySelectedZXGToGroup(pItem->Title());
}

void EQimZstView::copyZXGToNewGroup() {
    QimReportUserActivity();
    AddNewGroup();
}

void EQimZstView::copySelectedZXGToGroup(const std::string& title) {
    const std::string name = currInfo ? currInfo->gpname.value_or("") : std::string();
    qimlist::AddToGroupTitled(m_appDelegate, title, m_zqdm, m_nsetcode, name);
}

bool EQimZstView::AddNewGroup() {
    const tk::TWeakRef<EQimZstView> weak(this);
    const qimlist::SheetFn sheet = qimlist::ViewSheet(weak, &EQimZstView::m_alertsheet);
    // The security added is the one shown when "确定" is pressed.
    return qimlist::AskNewGroup(m_appDelegate, sheet, &m_groupfield,
                                [weak](const std::string& name) {
                                    if (tk::TRef<EQimZstView> p = weak.Get())
                                        p->copySelectedZXGToGroup(name);
                                });
}

void EQimZstView::OnAddGroup(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}

void EQimZstView::OnDelGroup(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}

void EQimZstView::OnZxgChange(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}
