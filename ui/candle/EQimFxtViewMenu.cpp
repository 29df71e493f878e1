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

constexpr int kPaneCountItems = 6;

}  // namespace

void EQimFxtView::ResetMenu() {
    TK_CHECK_MAIN_THREAD();
    const tk::TWeakRef<EQimFxtView> weak(this);
    auto menu = tk::MakeRef<tk::CMenu>("");
    qimlist::ZxgMenuActions actions;
    actions.fnAddDefault = [weak] {
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->addToZXG();
    };
    actions.fnAddToGroup = [weak](const tk::CMenuItem* pItem) {
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->copyZXGToGroup(pItem);
    };
    actions.fnAddToNewGroup = [weak] {
        if (tk::TRef<EQimFxtView> p = weak.Get()) p->copyZXGToNewGroup();
    };
    qimlist::AddZxgMenuItems(*menu, m_appDelegate, m_zqdm, m_nsetcode, actions);

    if (m_bggflag) {
        qimlist::AddPaneCountSubmenu(*menu, m_nftnum, [weak](const std::string& title) {
            if (tk::TRef<EQimFxtView> p = weak.Get()) p->ResetFtNum(title);
        });
    }
    // The old menu's actions hold the view weakly; a window may still show it.
    m_menu = menu;
}

void EQimFxtView::RightMouseDown(const tk::CEvent& e) {
    if (!qimlist::PopUpChartMenu(this, m_menu, e)) tk::CView::RightMouseDown(e);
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
    qimlist::AddToGroupTitled(m_appDelegate, title, m_zqdm, m_nsetcode,
                              currInfo.gpname.value_or(""));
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
