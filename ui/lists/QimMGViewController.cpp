/*
 * Chooses the page's single child by the first zone of its item and fills the view with it.
 * ViewDidLoad looks the zone up, creates the block ranking or the quote table, sets its modes and
 * stretches it over the page. Later refreshes and scheme changes go to whichever child exists, so
 * both pointers are tested, and a page without zones has neither. InitWithGGInfos replaces the
 * table's zone once a security is known.
 */
#include "ui/lists/QimMGViewController.h"

#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr const char* kDwkpItem = "HQ_DWKP";

tk::CColor BackColour() {
    return QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor");
}

}  // namespace

QimMGViewController::QimMGViewController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

std::string QimMGViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

QimStockSectionCellPtr QimMGViewController::getStockSectionByZone(const std::string& zoneID) {
    return QimStockSectionCell::getStockSectionByZone(zoneID,
                                                      QimStockSectionCell::EBlockType::kRead);
}

void QimMGViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(BackColour());
    SetView(pView.get());
}

void QimMGViewController::ViewDidLoad() {
    QimMacBaseViewController::ViewDidLoad();
    // Either the item's ID or the flag set on the page turns the multi-window mode on.
    const bool bDwkp = qimitem::Text(m_item, qimitem::kItemID) == kDwkpItem || m_bdwkpflag;
    if (!qimitem::HasZones(m_item)) return;
    const std::string& zone = qimitem::FirstZone(m_item);
    QimStockSectionCellPtr pSection = getStockSectionByZone(zone);
    if (IsBlockZone(pSection)) {
        m_pBlock = tk::MakeRef<QimMultiStockBlockViewController>(m_sdkdelegate, pSection);
        m_pBlock->setM_bdwkpflag(bDwkp);
        m_pBlock->vcdelegate = vcdelegate;
        AddFilling(m_pBlock->View());
        // m_pTable stays null on this path, so a later InitWithGGInfos returns early.
        return;
    }
    m_pTable = tk::MakeRef<QimMultiStockViewController>(m_sdkdelegate, pSection);
    m_pTable->setM_strtitle(qimitem::Text(m_item, qimitem::kTitle));
    m_pTable->setM_bdwkpflag(bDwkp);
    m_pTable->vcdelegate = vcdelegate;
    m_pTable->setM_bzhsortflag(m_bzhsortflag);
    if (m_bzhsortflag) {
        m_pTable->disableScroll();
        m_pTable->setM_bautoselflag(false);
        m_pTable->hideHeader();
    }
    if (zone == kHistoryZone) m_pTable->setM_bzjllflag(true);
    if (zone == kCfgZone) m_pTable->setM_bcfgflag(true);
    // The child's view is asked for only after its modes are set, so they are in place if that
    // call loads the view.
    AddFilling(m_pTable->View());
}

bool QimMGViewController::IsBlockZone(const QimStockSectionCellPtr& zone) {
    // A null zone is no block zone, so an unknown zone ID leads to a quote table built with a null
    // zone.
    return zone && QimMultiStockDataSource::KindOfZoneName(zone->name()) ==
                       QimMultiStockDataSource::kKindBlock;
}

void QimMGViewController::AddFilling(tk::CView* pChild) {
    tk::CView* pView = View();
    pView->AddSubview(pChild);
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        pChild->AddLayoutRule(nEdge, pView, nEdge, 0);
    pView->Layout();
}

void QimMGViewController::RefreshView() {
    if (m_pTable) m_pTable->RefreshView();
    if (m_pBlock) m_pBlock->RefreshView();
}

void QimMGViewController::changeScheme() {
    View()->SetBackgroundColor(BackColour());
    if (m_pTable) m_pTable->changeScheme();
    if (m_pBlock) m_pBlock->changeScheme();
}

void QimMGViewController::InitWithGGInfos(const platform::CValue& arr) {
    if (qimitem::FirstZone(m_item) != kCfgZone || arr.Count() == 0 || !m_pTable) return;
    // Only the first security of the list decides the zone.
    const platform::CValue& first = arr.At(0);
    const std::string code = first.Get(qimmsg::kZqCode).AsText();
    const int32_t nMarket = qimcfg::EntryInt32(first.Get(qimmsg::kZqSetCode));
    auto pSection = std::make_shared<QimStockSectionCell>();
    pSection->setName("QimCfgHs2");
    std::string domain = "-1";
    if (!code.empty()) domain = std::to_string(CustomSetting::GetCfgDomain(code, nMarket));
    pSection->setDomain(domain);
    // Markets 0 and 1 give host type "0", every other market gives "1".
    pSection->setHostType(nMarket == 0 || nMarket == 1 ? "0" : "1");
    pSection->setSortColID("14");
    pSection->setSortType("1");
    pSection->setMask("2147597567");
    pSection->setShowNum("15");
    // The zone is handed over once all its settings are filled in.
    m_pTable->setCellData(pSection);
}
