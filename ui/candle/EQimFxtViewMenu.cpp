// The chart view's context menu: adding the shown security to the own-stock
// list or a group (check marks where it already is), a new group made from
// a typed name and the single-stock page's window count; the page-level
// queries the key handling and the chip view ask. The groups, the limit
// and the creation are the own-stock helpers' (QimZXGGroups), the adding
// QimZXGManager's.
#include <string>

#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimZXGGroups.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

constexpr const char* kAddDefault = "添加到自选股";
constexpr const char* kAddToGroup = "添加到分组";
constexpr const char* kNewGroup = "新建分组";
constexpr const char* kPaneCountMenu = "指标窗口个数";
constexpr int kPaneCountItems = 6;

void AddSubmenu(tk::CMenu& menu, const char* pszTitle, const tk::TRef<tk::CMenu>& pSub) {
    auto pHolder = tk::MakeRef<tk::CMenuItem>(pszTitle);
    pHolder->SetSubmenu(pSub.get());
    menu.AddItem(pHolder.get());
}

}  // namespace

void EQimFxtView::ResetMenu() {
    TK_CHECK_MAIN_THREAD();
    const tk::TWeakRef<EQimFxtView> weak(this);
    auto menu = tk::MakeRef<tk::CMenu>("");
    tk::CMenuItem* pDefault = menu->AddItem(kAddDefault, [weak](tk::CMenuItem*) {
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->addToZXG();
    });
    if (qimlist::InGroup(m_zqdm, m_nsetcode, QimZXGManager::kDefaultGroup))
        pDefault->SetState(tk::kStateOn);

    // The marks read each group's key; the items show its title.
    const platform::CValue groups = qimlist::AllGroups(m_appDelegate);
    auto pGroups = tk::MakeRef<tk::CMenu>(kAddToGroup);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const platform::CValue& group = groups.At(i);
        tk::CMenuItem* pItem =
            pGroups->AddItem(group.Get("Name").AsText(), [weak](tk::CMenuItem* pItem) {
                if (tk::TRef<EQimFxtView> p = weak.Get()) p->copyZXGToGroup(pItem);
            });
        if (qimlist::InGroup(m_zqdm, m_nsetcode, group.Get("GroupName").AsText()))
            pItem->SetState(tk::kStateOn);
    }
    if (groups.Count() < static_cast<size_t>(qimlist::kMaxUserGroups)) {
        if (groups.Count() > 0) pGroups->AddSeparator();
        pGroups->AddItem(kNewGroup, [weak](tk::CMenuItem*) {
            if (tk::TRef<EQimFxtView> p = weak.Get()) p->copyZXGToNewGroup();
        });
    }
    AddSubmenu(*menu, kAddToGroup, pGroups);

    if (m_bggflag) {
        auto pPanes = tk::MakeRef<tk::CMenu>(kPaneCountMenu);
        for (int nTag = 1; nTag <= kPaneCountItems; ++nTag) {
            tk::CMenuItem* pItem = pPanes->AddItem(
                std::to_string(nTag) + "个窗口",
                [weak](tk::CMenuItem* pItem) {
                    if (tk::TRef<EQimFxtView> p = weak.Get()) p->ResetFtNum(pItem->Title());
                },
                nTag);
            if (nTag - 1 == m_nftnum) pItem->SetState(tk::kStateOn);
        }
        AddSubmenu(*menu, kPaneCountMenu, pPanes);
    }
    // The old menu's actions hold the view weakly; a window may still show it.
    m_menu = menu;
}

void EQimFxtView::RightMouseDown(const tk::CEvent& e) {
    if (m_menu && Window() != nullptr) {
        tk::TRef<tk::CMenu> keep = m_menu;
        tk::CMenu::PopUpContextMenu(keep.get(), e, this);
        return;
    }
    tk::CView::RightMouseDown(e);
}

void EQimFxtView::addToZXG() {
    QimReportUserActivity();
    copySelectedZXGToGroup(qimlist::kDefaultGroupTitle);
}

void EQimFxtView::copyZXGToGroup(const tk::CMenuItem* pItem) {
    QimReportUserActivity();
    if (pItem != nullptr) copySelectedZXGToGroup(pItem->Title());
}

void EQimFxtView::copyZXGToNewGroup() {
    QimReportUserActivity();
    AddNewGroup();
}

void EQimFxtView::copySelectedZXGToGroup(const std::string& title) {
    // The group's key, not its title: the store keeps the two apart, and a
    // title passed as the key would name a group that does not exist. A
    // group deleted since the menu was built has no key: the manager takes
    // the own-stock list then.
    const std::string group = qimlist::GroupKeyOfTitle(m_appDelegate, title);
    const std::string name = currInfo.gpname.value_or("");
    QimZXGManager::AddZXG(m_appDelegate, m_zqdm, m_nsetcode, name, group);
}

bool EQimFxtView::AddNewGroup() {
    const tk::TWeakRef<EQimFxtView> weak(this);
    const qimlist::SheetFn sheet = qimlist::ViewSheet(weak, &EQimFxtView::m_alertsheet);
    // The security added is the one shown when "确定" is pressed.
    return qimlist::AskNewGroup(m_appDelegate, sheet, &m_groupfield,
                                [weak](const std::string& name) {
                                    if (tk::TRef<EQimFxtView> p = weak.Get())
                                        p->copySelectedZXGToGroup(name);
                                });
}

void EQimFxtView::ResetFtNum(const std::string& title) {
    int32_t nCount = 0;
    for (int32_t n = 2; n <= kPaneCountItems; ++n)
        if (title == std::to_string(n) + "个窗口") nCount = n - 1;
    if (m_custom) {
        m_custom->setNftnum_ggfxt(nCount);
        m_custom->flush();
    }
    HideFtFlag(title == "1个窗口");
    ResetMenu();
}

void EQimFxtView::OnAddGroup(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}

void EQimFxtView::OnDelGroup(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}

void EQimFxtView::OnZxgChange(const tk::CNotification& n) {
    (void)n;
    ResetMenu();
}

bool EQimFxtView::IsNowFxtGn() {
    if (!m_bggflag || AlphaValue() != 1.0) return false;
    const tk::CView* pSuper = Superview();
    return pSuper != nullptr && pSuper->AlphaValue() == 1.0;
}

bool EQimFxtView::CloseGgFxtCross() {
    const EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag) return false;
    CloseFxtCrosss();
    return true;
}

bool EQimFxtView::IsCrossShowFlag() const {
    const EQimCrossView* pCross = CrossView();
    return m_bggflag && pCross != nullptr && pCross->showFlag;
}
