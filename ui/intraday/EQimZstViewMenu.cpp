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

constexpr const char* kAddDefault = "添加到自选股";
constexpr const char* kAddToGroup = "添加到分组";
constexpr const char* kNewGroup = "新建分组";
constexpr const char* kPaneCount = "指标窗口个数";
constexpr const char* kToGg = "跳转到个股";
constexpr int kPaneCountItems = 6;

void AddSubmenu(tk::CMenu& menu, const char* pszTitle, const tk::TRef<tk::CMenu>& pSub) {
    auto pHolder = tk::MakeRef<tk::CMenuItem>(pszTitle);
    pHolder->SetSubmenu(pSub.get());
    menu.AddItem(pHolder.get());
}

}  // namespace

void EQimZstView::ResetMenu() {
    const tk::TWeakRef<EQimZstView> weak(this);
    auto act = [weak](void (EQimZstView::*pAction)(const tk::CMenuItem*)) {
        return [weak, pAction](tk::CMenuItem* pItem) {
            if (tk::TRef<EQimZstView> p = weak.Get()) (p.get()->*pAction)(pItem);
        };
    };
    auto menu = tk::MakeRef<tk::CMenu>("");
    tk::CMenuItem* pDefault = menu->AddItem(kAddDefault, [weak](tk::CMenuItem*) {
        if (tk::TRef<EQimZstView> p = weak.Get()) p->addToZXG();
    });
    if (qimlist::InGroup(m_zqdm, m_nsetcode, QimZXGManager::kDefaultGroup))
        pDefault->SetState(tk::kStateOn);

    const platform::CValue groups = qimlist::AllGroups(m_appDelegate);
    auto pGroups = tk::MakeRef<tk::CMenu>(kAddToGroup);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const platform::CValue& group = groups.At(i);
        tk::CMenuItem* pItem =
            pGroups->AddItem(group.Get("Name").AsText(), act(&EQimZstView::copyZXGToGroup));
        if (qimlist::InGroup(m_zqdm, m_nsetcode, group.Get("GroupName").AsText()))
            pItem->SetState(tk::kStateOn);
    }
    if (groups.Count() < static_cast<size_t>(qimlist::kMaxUserGroups)) {
        if (groups.Count() > 0) pGroups->AddSeparator();
        pGroups->AddItem(kNewGroup, [weak](tk::CMenuItem*) {
            if (tk::TRef<EQimZstView> p = weak.Get()) p->copyZXGToNewGroup();
        });
    }
    AddSubmenu(*menu, kAddToGroup, pGroups);

    if (m_bggflag) {
        const int32_t nChecked = m_custom ? m_custom->nftnum_ggzst() : -1;
        auto pPanes = tk::MakeRef<tk::CMenu>(kPaneCount);
        for (int nTag = 1; nTag <= kPaneCountItems; ++nTag) {
            tk::CMenuItem* pItem = pPanes->AddItem(
                std::to_string(nTag) + "个窗口",
                [weak](tk::CMenuItem* pItem) {
                    if (tk::TRef<EQimZstView> p = weak.Get()) p->ResetFtNum(pItem->Title());
                },
                nTag);
            if (nTag - 1 == nChecked) pItem->SetState(tk::kStateOn);
        }
        AddSubmenu(*menu, kPaneCount, pPanes);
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
    if (m_menu && Window() != nullptr) {
        tk::TRef<tk::CMenu> keep = m_menu;
        tk::CMenu::PopUpContextMenu(keep.get(), e, this);
        return;
    }
    tk::CView::RightMouseDown(e);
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
    // A group deleted since the menu was built has no key: the manager
    // takes the own-stock list then.
    const std::string group = qimlist::GroupKeyOfTitle(m_appDelegate, title);
    const std::string name = currInfo ? currInfo->gpname.value_or("") : std::string();
    QimZXGManager::AddZXG(m_appDelegate, m_zqdm, m_nsetcode, name, group);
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
