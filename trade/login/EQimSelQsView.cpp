#include "trade/login/EQimSelQsView.h"

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/MainThread.h"
#include "platform/ui/Window.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

constexpr char kRowIdentifier[] = "qsselrow";
constexpr char kColumnIdentifier[] = "Column0";
constexpr double kColumnWidth = 495;
constexpr double kTitleHeight = 20;
constexpr long kAlignLeft = 0;
constexpr long kAlignCentre = 2;
constexpr unsigned long kTruncateMiddle = 5;

std::string SelQsText(const char* psz) {
    return QimUtil::F(std::string(psz)).value_or("");
}

tk::CColor Or(const std::optional<tk::CColor>& c, const tk::CColor& fallback) {
    return c.value_or(fallback);
}

tk::CFontDesc FontOf(float fSize, float fBold, double fDefault) {
    return {"", fSize > 0 ? fSize : fDefault, fBold != 0};
}

}  // namespace

EQimSelQsView::EQimSelQsView(const tk::CRect& frame, Services services)
    : tk::CView(frame), m_services(std::move(services)), m_rect(frame) {}

EQimSelQsView::~EQimSelQsView() {
    if (m_pTable) {
        m_pTable->SetDataSource(nullptr);
        m_pTable->SetDelegate(nullptr);
    }
}

void EQimSelQsView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    m_rect = frame;
    Layout();
}

std::string EQimSelQsView::RowText(const JYQSInfo& qs) {
    const char* pszSuffix = "";
    switch (qs.njyflag) {
        case 0:
            pszSuffix = "(模拟交易)";
            break;
        case 1:
            pszSuffix = "(普通交易)";
            break;
        case 2:
            pszSuffix = "(融资融券)";
            break;
        case 3:
            pszSuffix = "(普通交易、融资融券)";
            break;
        default:
            break;
    }
    return qs.qstag + SelQsText(pszSuffix);
}

void EQimSelQsView::viewDidLoad() {
    TK_CHECK_MAIN_THREAD();
    if (m_pTable) return;
    const ColourInfo* pColours = m_services.colours.get();
    const PositionInfo* pPos = m_services.pos.get();
    const tk::CColor back =
        Or(pColours ? pColours->ZBSET_BackColor() : std::nullopt, tk::CColor::White(1));
    const tk::CColor titleBack =
        Or(pColours ? pColours->GGHQ4_TitleBackColor() : std::nullopt, tk::CColor::White(0.9));
    const tk::CColor titleText =
        Or(pColours ? pColours->GGHQ4_IndexTextColor() : std::nullopt, tk::CColor::Black());
    SetBackgroundColor(back);

    m_tip = tk::MakeRef<NSLabel>();
    m_tip->setText(SelQsText("请在下方列表里选择券商:"));
    m_tip->setBackgroundColor(titleBack);
    m_tip->setTextColor(titleText);
    m_tip->setAlignment(kAlignLeft);
    m_tip->setLineBreakMode(kTruncateMiddle);
    m_tip->setFont(FontOf(pPos ? pPos->GGBAR_Font() : 0, pPos ? pPos->GGBAR_FontBold() : 0, 12));
    AddSubview(m_tip.get());

    m_pTable = tk::MakeRef<tk::CTableView>();
    m_pTable->SetAllowsMultipleSelection(false);
    m_pTable->SetAllowsEmptySelection(false);
    m_pTable->SetAllowsColumnResizing(true);
    m_pTable->SetHeaderView(nullptr);
    m_pTable->SetGridStyleMask({});
    m_pTable->SetGridColor(tk::CColor::Clear());
    m_pTable->SetBackgroundColor(back);
    const double fHeight = QimSizeSet::sharedInstance().GetSize("SCGrid", "Height");
    if (fHeight > 0) m_fRowHeight = fHeight;
    m_pTable->SetRowHeight(m_fRowHeight);
    auto pColumn = tk::MakeRef<tk::CTableColumn>(kColumnIdentifier, kColumnWidth);
    pColumn->SetMinWidth(kColumnWidth);
    pColumn->SetMaxWidth(kColumnWidth);
    pColumn->SetTitle("");
    m_pTable->AddTableColumn(pColumn.get());
    m_pTable->SetDataSource(this);
    m_pTable->SetDelegate(this);
    tk::TWeakRef<EQimSelQsView> self(this);
    m_pTable->SetDoubleAction([self](tk::CControl*) {
        if (tk::TRef<EQimSelQsView> p = self.Get()) p->doubleClickRow();
    });

    m_pScroll = tk::MakeRef<SkinScrollView>(tk::CRect(), "SCGrid");
    m_pScroll->SetDocumentView(m_pTable.get());
    AddSubview(m_pScroll.get());

    auto button = [&](const char* psz, void (EQimSelQsView::*fn)()) {
        tk::TRef<NSLabel> p = tk::MakeRef<NSLabel>();
        p->setText(SelQsText(psz));
        p->setAlignment(kAlignCentre);
        p->setBackgroundColor(titleBack);
        p->setTextColor(titleText);
        p->setFont(
            FontOf(pPos ? pPos->SCLABEL_Font() : 0, pPos ? pPos->SCLABEL_FontBold() : 0, 12));
        p->setUserInteractionEnabled(true);
        p->initWithTarget(this, [self, fn](tk::CView*) {
            if (tk::TRef<EQimSelQsView> pView = self.Get()) (pView.get()->*fn)();
        });
        AddSubview(p.get());
        return p;
    };
    m_pOk = button("确 定", &EQimSelQsView::OnClickOk);
    m_pCancel = button("取 消", &EQimSelQsView::OnClickCancel);
    Layout();
}

void EQimSelQsView::Layout() {
    if (!m_pTable) return;
    const double w = m_rect.size.width;
    const double h = m_rect.size.height;
    const double fLabel = m_services.pos && m_services.pos->SCLABEL_Height() > 0
                              ? m_services.pos->SCLABEL_Height()
                              : 26;
    m_tip->SetFrame(tk::CRect(0, 0, w, kTitleHeight));
    const double fTop = kTitleHeight + 2;
    m_pScroll->SetFrame(tk::CRect(0, fTop, w, std::max(0.0, h - (fLabel + 10) - fTop)));
    const double fButtonTop = h - 7 - (fLabel - 2);
    m_pOk->SetFrame(tk::CRect(160, fButtonTop, 80, fLabel - 2));
    m_pCancel->SetFrame(tk::CRect(260, fButtonTop, 80, fLabel - 2));
}

void EQimSelQsView::ReloadQs() {
    TK_CHECK_MAIN_THREAD();
    if (m_pTable) m_pTable->ReloadData();
}

int EQimSelQsView::NumberOfRows(tk::CTableView*) {
    return m_services.pCore != nullptr ? static_cast<int>(m_services.pCore->GetAllQsNum()) : 0;
}

double EQimSelQsView::HeightOfRow(tk::CTableView*, int) {
    return m_fRowHeight;
}

tk::TRef<tk::CView> EQimSelQsView::ViewForColumn(tk::CTableView* pTable, tk::CTableColumn*,
                                                 int nRow) {
    tk::TRef<NSLabelEx> pCell;
    if (tk::TRef<tk::CView> pOld = pTable->MakeViewWithIdentifier(kRowIdentifier))
        pCell = tk::TRef<NSLabelEx>(dynamic_cast<NSLabelEx*>(pOld.get()));
    const ColourInfo* pColours = m_services.colours.get();
    const tk::CColor nameColour =
        Or(pColours ? pColours->ZBSET_NameTxtColor() : std::nullopt, tk::CColor::Black());
    if (!pCell) {
        pCell = tk::MakeRef<NSLabelEx>();
        pCell->SetIdentifier(kRowIdentifier);
        pCell->setBackgroundColor(tk::CColor::Clear());
        pCell->setAlignment(kAlignLeft);
        const PositionInfo* pPos = m_services.pos.get();
        pCell->setFont(
            FontOf(pPos ? pPos->GGHQ3_FontNum() : 0, pPos ? pPos->GGHQ3_FontNumBold() : 0, 13));
    }
    JYQSInfoPtr qs = m_services.pCore != nullptr && nRow >= 0
                         ? m_services.pCore->GetQSInfo2(static_cast<uint64_t>(nRow))
                         : nullptr;
    if (!qs) return pCell;
    const bool bCurrent =
        m_services.custom && qs->qsid == static_cast<uint64_t>(m_services.custom->m_ncurqsid());
    pCell->setTextColor(bCurrent ? tk::CColor::Rgb(1, 0, 0) : nameColour);
    pCell->setText(RowText(*qs));
    return pCell;
}

tk::TRef<tk::CTableRowView> EQimSelQsView::RowViewForRow(tk::CTableView*, int nRow) {
    auto pRow = tk::MakeRef<TableRow>();
    const QimColorSet& colours = QimColorSet::sharedInstance();
    pRow->nrowindex = nRow;
    pRow->m_gridcolor = colours.GetColor("SCGrid", "DivideColor");
    pRow->m_selcolor = colours.GetColor("SCGrid", "BackColor_Sel");
    pRow->m_backcolor = colours.GetColor("SCGrid", "BackColor");
    pRow->m_headgridcolor = colours.GetColor("SCGridHead", "DownLineColor");
    return pRow;
}

void EQimSelQsView::OnClickOk() {
    TK_CHECK_MAIN_THREAD();
    if (!m_pTable || m_services.pCore == nullptr) return;
    const int nRow = m_pTable->SelectedRow();
    JYQSInfoPtr qs =
        nRow >= 0 ? m_services.pCore->GetQSInfo2(static_cast<uint64_t>(nRow)) : nullptr;
    if (!qs) return;
    if (m_services.custom && qs->qsid == static_cast<uint64_t>(m_services.custom->m_ncurqsid())) {
        OnClickCancel();
        return;
    }
    if (m_services.custom) {
        m_services.custom->setM_ncurqsid(static_cast<int32_t>(qs->qsid));
        m_services.custom->setM_qsjc(qs->qsjc);
        m_services.custom->flush();
    }
    if (m_services.pBridge != nullptr)
        m_services.pBridge->SetMultiQsInfo(qs->qstag, static_cast<int>(qs->qsid));
    EndSheet(1);
}

void EQimSelQsView::OnClickCancel() {
    EndSheet(0);
}

void EQimSelQsView::doubleClickRow() {
    OnClickOk();
}

void EQimSelQsView::EndSheet(int nCode) {
    tk::CWindow* pWindow = Window();
    if (pWindow == nullptr) return;
    if (tk::CWindow* pHost = pWindow->ParentWindow()) pHost->EndSheet(pWindow, nCode);
}
