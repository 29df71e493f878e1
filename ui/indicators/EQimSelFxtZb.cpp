#include "ui/indicators/EQimSelFxtZb.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/indicators/EQimWebGsDetailController.h"
#include "ui/indicators/EQimZbEditViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

constexpr int32_t kSegWidth = 89;
constexpr int32_t kSegFont = 14;
constexpr double kNewCellHeight = 30;
constexpr uint32_t kDrawOverPrice1 = 1;
constexpr uint32_t kDrawOverPrice2 = 512;

// The kind titles, indexed by kind + 1.
constexpr const char* const kKindTitles[17] = {
    "常用指标", "大势型", "超买超卖型", "趋势型", "能量型",   "成交量型",
    "均线型",   "图表型", "路径型",     "停损型", "交易型",   "神系",
    "龙系",     "鬼系",   "其它系",     "特色型", "用户指标",
};

std::string RecordCode(const tag_INDEXINFO& f) {
    std::string out;
    platform::DecodeText(std::string_view(f.acCode, strnlen(f.acCode, kFmlCodeBytes)),
                         platform::TextEncoding::kGb18030, &out);
    return out;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t nStart = 0;
    for (;;) {
        const size_t nComma = text.find(',', nStart);
        parts.push_back(text.substr(nStart, nComma - nStart));
        if (nComma == std::string::npos) break;
        nStart = nComma + 1;
    }
    return parts;
}

}  // namespace

EQimSelFxtZb::EQimSelFxtZb(const tk::CRect& frame, int32_t nCurindex, QIMCoreSDKDelegateios* pSdk,
                           QimSelFxtZbDelegate* pFxtDelegate, bool bMainzbflag,
                           const std::string& breedlb)
    : tk::CView(frame), m_SDKDelegate(pSdk) {
    TK_CHECK_MAIN_THREAD();
    const double W = frame.size.width;
    const double H = frame.size.height;
    // 1. The hub's objects and the starting state.
    if (pSdk != nullptr) {
        m_ColourInfo = pSdk->GetColorInfo();
        m_PosInfo = pSdk->GetPosInfo();
        m_custom = pSdk->GetCustomSetting();
    }
    m_nzbindex = nCurindex < 1 ? 0 : nCurindex - 1;
    m_delegate = pFxtDelegate;
    m_bmainzbflag = bMainzbflag;
    // 2, 3. Background, breed label and the common list.
    if (m_ColourInfo && m_ColourInfo->GGHQ4_BackColor())
        SetBackgroundColor(*m_ColourInfo->GGHQ4_BackColor());
    m_strbreedlb = breedlb;
    ReadCommonList();
    // 4. The tab bar.
    const double fBar = m_PosInfo ? m_PosInfo->GGBAR_Height() : 0;
    m_zbseg = tk::MakeRef<EFxtSegment>(tk::CRect(0, 0, W, fBar), false,
                                       std::vector<std::string>{"指标选项", "指标编辑", "选指入常"},
                                       pSdk ? pSdk->GetFxtColorData() : nullptr, 0, 1, false, false,
                                       pSdk);
    m_zbseg->m_delegate = static_cast<CheckViewDelegate*>(this);
    m_zbseg->SetSegWidth(kSegWidth);
    m_zbseg->bfillresetflag = true;
    m_zbseg->SetFontSize(kSegFont);
    AddSubview(m_zbseg.get());
    // 5, 6. The scroll view with the table.
    const tk::CRect listFrame(0, fBar + 5, W, H - fBar - 5);
    m_scrollview = SkinScrollView::initWithFrame2(listFrame, "SCGrid");
    m_scrollview->SetFrame(listFrame);
    m_table = tk::MakeRef<tk::CTableView>(listFrame);
    m_table->SetHeaderView(nullptr);
    if (m_ColourInfo && m_ColourInfo->GGHQ4_BackColor())
        m_table->SetBackgroundColor(*m_ColourInfo->GGHQ4_BackColor());
    m_table->SetGridColor(tk::CColor::Clear());
    m_table->SetAllowsEmptySelection(true);
    m_table->SetAllowsColumnResizing(false);
    m_table->SetRowHeight(21);
    m_table->SetAction([this](tk::CControl*) { singleClick(); });
    auto pColumn = tk::MakeRef<tk::CTableColumn>(kColumn, static_cast<int>(W));
    pColumn->SetTitle("");
    pColumn->SetResizingMask(tk::kColumnNoResizing);
    m_table->AddTableColumn(pColumn.get());
    m_table->SetDataSource(this);
    m_table->SetDelegate(this);
    m_scrollview->SetDocumentView(m_table.get());
    AddSubview(m_scrollview.get());
    // 7. The strip, below the visible area until the first layout.
    const double fStrip = m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0;
    m_newzbview = tk::MakeRef<QimSelFxtZbView2>(tk::CRect(0, H + 100, W, fStrip), pSdk);
    m_newzbview->setM_delegate(this);
    AddSubview(m_newzbview.get());
    // 8. Tab 0.
    m_zbseg->SelSegment(0);
    m_nsegindex = 0;
    ReloadTable();
}

EQimSelFxtZb::~EQimSelFxtZb() {
    if (m_table) {
        m_table->SetDataSource(nullptr);
        m_table->SetDelegate(nullptr);
        m_table->SetAction(nullptr);
    }
    if (m_zbseg) {
        m_zbseg->m_delegate = nullptr;
        m_zbseg->PreRemove();
    }
    if (m_newzbview) m_newzbview->setM_delegate(nullptr);
    if (m_gsEditor) m_gsEditor->DropFxtDelegate();
}

CMainCalcInterface* EQimSelFxtZb::Engine() const {
    return m_SDKDelegate ? m_SDKDelegate->GetTCalc() : nullptr;
}

// --- The owners' calls ---------------------------------------------------------------------

void EQimSelFxtZb::ReadCommonList() {
    m_cyzbarr.clear();
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return;
    // Both main panes draw over prices and share the candlestick one's list.
    const std::optional<std::string> text = m_bmainzbflag ? pZbxx->GetFxtZtCyZb(m_strbreedlb)
                                            : m_bzstflag  ? pZbxx->GetZstFtCyZb(m_strbreedlb)
                                                          : pZbxx->GetFxtFtCyZb(m_strbreedlb);
    if (text) m_cyzbarr = SplitList(*text);
}

void EQimSelFxtZb::ReloadList() {
    ReadCommonList();
    RebuildList();
}

void EQimSelFxtZb::Reset(bool bMainzbflag, bool bZstflag) {
    m_bzstflag = bZstflag;
    m_bmainzbflag = bMainzbflag;
    ReadCommonList();
    m_nsegindex = 0;
    m_zbseg->SelSegment(0);
    ReloadTable();
}

void EQimSelFxtZb::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    LayOut();
}

void EQimSelFxtZb::LayOut() {
    const double W = Frame().size.width;
    const double H = Frame().size.height;
    const double fBar = m_PosInfo ? m_PosInfo->GGBAR_Height() : 0;
    const double fStrip = m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0;
    m_zbseg->SetSegWidth(static_cast<int32_t>(W / m_nsegnum));
    m_zbseg->SetFrame(tk::CRect(0, 0, W, fBar));
    if (m_nsegindex == QimSelFxtZbViewCell::kTabEditing) {
        m_scrollview->SetFrame(tk::CRect(0, fBar, W, H - fBar - fStrip));
        m_newzbview->SetFrame(tk::CRect(0, H - fStrip, W, fStrip));
        m_newzbview->SetAlphaValue(1);
    } else {
        m_scrollview->SetFrame(tk::CRect(0, fBar, W, H - fBar));
        m_newzbview->SetFrame(tk::CRect());
        m_newzbview->SetAlphaValue(0);
    }
    if (!m_table->TableColumns().empty())
        m_table->TableColumns().front()->SetWidth(static_cast<int>(W));
}

void EQimSelFxtZb::setM_delegate(QimSelFxtZbDelegate* p) {
    m_delegate = p;
    for (auto& [nRow, pCell] : m_rowdict)
        pCell->setM_fxtdelegate(p);
}

void EQimSelFxtZb::changescheme() {
    m_zbseg->changeScheme();
    m_scrollview->changescheme();
    if (m_ColourInfo && m_ColourInfo->GGHQ4_BackColor())
        m_table->SetBackgroundColor(*m_ColourInfo->GGHQ4_BackColor());
    ReloadTable();
}

// --- Tabs ----------------------------------------------------------------------------------

void EQimSelFxtZb::OnClick(int32_t nTag, int32_t nIndex) {
    (void)nTag;
    if (nIndex == m_nsegindex) return;
    const int32_t nOld = m_nsegindex;
    m_nsegindex = nIndex;
    m_newzbview->SetAlphaValue(nIndex == QimSelFxtZbViewCell::kTabEditing ? 1 : 0);
    if (nIndex == QimSelFxtZbViewCell::kTabEditing || nOld == QimSelFxtZbViewCell::kTabEditing)
        LayOut();
    ReloadTable();
}

// --- The list ------------------------------------------------------------------------------

int32_t EQimSelFxtZb::SectionKind(int32_t nSection) const {
    if (m_nsegindex == QimSelFxtZbViewCell::kTabEditing) return kUserKind;
    if (nSection == 0) return kCommonKind;
    if (nSection == 1) return kUserKind;
    return nSection - 2;
}

int32_t EQimSelFxtZb::GetSectionNum() const {
    return m_nsegindex == QimSelFxtZbViewCell::kTabEditing ? 1 : kBuiltinKinds + 2;
}

void EQimSelFxtZb::RebuildList() {
    const int32_t nSections = GetSectionNum();
    m_sections.assign(static_cast<size_t>(nSections), {});
    m_rows.clear();
    CMainCalcInterface* pEngine = Engine();
    const bool bSkipCommon = m_nsegindex != QimSelFxtZbViewCell::kTabEditing;
    const std::unordered_set<std::string> common(m_cyzbarr.begin(), m_cyzbarr.end());
    for (int32_t s = 0; s < nSections; ++s) {
        std::vector<QimZbEntry>& entries = m_sections[static_cast<size_t>(s)];
        const int32_t nKind = SectionKind(s);
        if (pEngine == nullptr) {
        } else if (nKind == kCommonKind) {
            // Only names the engine knows: the rows and their cells agree.
            for (const std::string& name : m_cyzbarr) {
                std::string gb;
                if (name.empty() ||
                    !platform::EncodeText(name, platform::TextEncoding::kGb18030, &gb))
                    continue;
                if (const tag_INDEXINFO* f = pEngine->FindFormula(0, gb.c_str()))
                    entries.push_back({name, f->nIndexNo});
            }
        } else {
            const int nCount = pEngine->GetKindCount(0, nKind);
            for (int n = 0; n < nCount; ++n) {
                const tag_INDEXINFO* f = pEngine->GetKindFormula(0, nKind, n);
                if (f == nullptr) continue;
                const uint32_t nMode = static_cast<uint32_t>(f->nDrawMode);
                const bool bOverPrice = nMode == kDrawOverPrice1 || nMode == kDrawOverPrice2;
                if (bOverPrice != m_bmainzbflag) continue;
                std::string name = RecordCode(*f);
                if (bSkipCommon && common.count(name) != 0) continue;
                entries.push_back({std::move(name), f->nIndexNo});
            }
        }
        m_rows.push_back({s, -1});
        const int32_t nContent = numberOfRowsInSection(s);
        for (int32_t k = 0; k < nContent; ++k)
            m_rows.push_back({s, k});
    }
}

void EQimSelFxtZb::ReloadTable() {
    RebuildList();
    m_rowdict.clear();
    if (m_table) m_table->ReloadData();
}

int32_t EQimSelFxtZb::numberOfRowsInSection(int32_t nSection) const {
    if (nSection < 0 || static_cast<size_t>(nSection) >= m_sections.size()) return 0;
    const size_t n = m_sections[static_cast<size_t>(nSection)].size();
    return static_cast<int32_t>((n + kPerRow - 1) / kPerRow);
}

int32_t EQimSelFxtZb::GetSectionIndex(int32_t nRow) const {
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size()) return -1;
    const Row& r = m_rows[static_cast<size_t>(nRow)];
    return r.nContent < 0 ? r.nSection : -1;
}

int32_t EQimSelFxtZb::GetSectionFromRow(int32_t nRow) const {
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size()) return 0;
    return m_rows[static_cast<size_t>(nRow)].nSection;
}

std::string EQimSelFxtZb::GetZbType(int32_t nKind) {
    if (nKind < -1 || nKind > kUserKind) return {};
    return kKindTitles[nKind + 1];
}

std::string EQimSelFxtZb::GetSectionTitle(int32_t nSection) const {
    if (numberOfRowsInSection(nSection) == 0) return {};
    return GetZbType(SectionKind(nSection));
}

const std::vector<QimZbEntry>& EQimSelFxtZb::SectionEntries(int32_t nSection) const {
    static const std::vector<QimZbEntry> s_none;
    if (nSection < 0 || static_cast<size_t>(nSection) >= m_sections.size()) return s_none;
    return m_sections[static_cast<size_t>(nSection)];
}

std::vector<QimZbEntry> EQimSelFxtZb::RowEntries(int32_t nRow) const {
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_rows.size()) return {};
    const Row& r = m_rows[static_cast<size_t>(nRow)];
    if (r.nContent < 0) return {};
    const std::vector<QimZbEntry>& all = SectionEntries(r.nSection);
    const size_t nFirst = static_cast<size_t>(r.nContent) * kPerRow;
    const size_t nEnd = std::min(all.size(), nFirst + kPerRow);
    return std::vector<QimZbEntry>(all.begin() + static_cast<long>(nFirst),
                                   all.begin() + static_cast<long>(nEnd));
}

QimSelFxtZbViewCell* EQimSelFxtZb::CellOfRow(int32_t nRow) const {
    auto it = m_rowdict.find(nRow);
    return it == m_rowdict.end() ? nullptr : it->second.get();
}

// --- The table -----------------------------------------------------------------------------

int EQimSelFxtZb::NumberOfRows(tk::CTableView*) {
    return static_cast<int>(m_rows.size());
}

double EQimSelFxtZb::HeightOfRow(tk::CTableView*, int nRow) {
    const int32_t nSection = GetSectionIndex(nRow);
    if (nSection >= 0) {
        if (numberOfRowsInSection(nSection) == 0) return kEmptyHeader;
        return m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0;
    }
    return (m_PosInfo ? m_PosInfo->GGBAR_Height() : 0) - 2;
}

tk::TRef<tk::CTableRowView> EQimSelFxtZb::RowViewForRow(tk::CTableView*, int nRow) {
    auto pRow = tk::MakeRef<TableRow>();
    pRow->nrowindex = nRow;
    if (m_ColourInfo)
        pRow->m_backcolor = GetSectionIndex(nRow) >= 0 ? m_ColourInfo->GGHQ4_TitleBackColor()
                                                       : m_ColourInfo->GGHQ4_BackColor();
    return pRow;
}

tk::TRef<tk::CView> EQimSelFxtZb::ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                                int nRow) {
    const int32_t nHeader = GetSectionIndex(nRow);
    const bool bHeader = nHeader >= 0;
    const std::string column = pColumn ? pColumn->Identifier() : std::string(kColumn);
    const std::string id = bHeader ? column + "_header" : column;
    const double fWidth = pTable ? pTable->Frame().size.width : Frame().size.width;
    tk::TRef<QimSelFxtZbViewCell> pCell;
    if (pTable) {
        tk::TRef<tk::CView> pReused = pTable->MakeViewWithIdentifier(id);
        pCell = dynamic_cast<QimSelFxtZbViewCell*>(pReused.get());
    }
    if (pCell) {
        pCell->cleanscreen();
    } else if (bHeader) {
        pCell = QimSelFxtZbViewCell::initWithFrame3(tk::CRect(0, 0, fWidth, kNewCellHeight), id,
                                                    m_SDKDelegate, m_delegate);
    } else {
        pCell = tk::MakeRef<QimSelFxtZbViewCell>(tk::CRect(0, 0, fWidth, kNewCellHeight),
                                                 m_SDKDelegate, m_delegate, false);
        pCell->SetIdentifier(id);
    }
    pCell->setM_fxtdelegate(m_delegate);
    m_rowdict[nRow] = pCell;
    pCell->SetFrame(tk::CRect(0, 0, m_table->Frame().size.width, HeightOfRow(pTable, nRow)));
    if (bHeader) {
        pCell->SetInfo(GetSectionTitle(nHeader), 0, 0);
        const bool bHintTab = m_nsegindex != QimSelFxtZbViewCell::kTabEditing;
        if (!m_bmainzbflag && bHintTab && nHeader == 0)
            pCell->SetInfo(numberOfRowsInSection(0) > 0 ? kHint : "", 1, 1);
        return pCell;
    }
    const int32_t nSection = GetSectionFromRow(nRow);
    const std::vector<QimZbEntry> entries = RowEntries(nRow);
    for (size_t i = 0; i < entries.size(); ++i)
        pCell->SetInfo(entries[i].name, static_cast<int32_t>(i), entries[i].nFormula);
    pCell->SetCurZbIndex(m_nzbindex);
    pCell->setM_delegate(this);
    pCell->SetImageInfo(m_nsegindex, nSection);
    return pCell;
}

void EQimSelFxtZb::singleClick() {
    const int nRow = m_table->ClickedRow();
    QimSelFxtZbViewCell* pCell = CellOfRow(nRow);
    if (pCell == nullptr) return;
    const tk::CWindow* pWindow = m_table->Window();
    const tk::CPoint pt = pWindow ? pWindow->MouseLocationOutsideOfEventStream() : tk::CPoint();
    ClickRow(nRow, pCell->ConvertPointFromView(pt, nullptr));
}

void EQimSelFxtZb::ClickRow(int nRow, tk::CPoint ptInCell) {
    if (GetSectionIndex(nRow) >= 0) return;
    // The cell may go while it acts (the container closes the window).
    tk::TRef<QimSelFxtZbViewCell> pCell(CellOfRow(nRow));
    if (pCell) pCell->OnClick(ptInCell);
}

// --- The panel's actions -------------------------------------------------------------------

void EQimSelFxtZb::Reload(bool bNewFormula) {
    ReloadTable();
    if (!bNewFormula && m_delegate) m_delegate->DoAfterChangeFxtZbParam();
}

void EQimSelFxtZb::OnClickNewGs() {
    m_editorSeam.push_back("OnClickNewGs");
    OpenFormulaEditor(-1, "新建公式");
}

void EQimSelFxtZb::OnModifyGs(int32_t nFormula) {
    m_editorSeam.push_back("OnModifyGs " + std::to_string(nFormula));
    OpenFormulaEditor(nFormula, "修改公式");
}

void EQimSelFxtZb::OpenFormulaEditor(int32_t nFormula, const char* pszTitle) {
    const tk::CRect rWindow = Window() ? Window()->ContentRect() : Frame();
    auto pEditor = tk::MakeRef<EQimWebGsDetailController>(
        tk::CRect((rWindow.Width() - 400) / 2, 0, 400, rWindow.Height()), m_SDKDelegate, nFormula,
        true, m_bmainzbflag);
    pEditor->setM_fxtdelegate(this);
    pEditor->LoadHtml(EQimWebGsDetailController::OverviewAddress());
    QimWindowController2* pRunner = QimWindowController2::sharedInstance();
    pRunner->SetWindowTitle(pszTitle);
    pRunner->RunFeModal(pEditor.get());
    m_gsEditor = pEditor;
}

void EQimSelFxtZb::OnClickGsParam(int32_t nFormula) {
    // Only for a formula the engine holds: the editor works on its record.
    CMainCalcInterface* pEngine = Engine();
    if (pEngine == nullptr || pEngine->GetFormulaAt(0, nFormula) == nullptr) return;
    QimWindowController2* pRunner = QimWindowController2::sharedInstance();
    const tk::CWindow* pWindow = Window();
    const double fWidth = pWindow ? pWindow->ContentRect().size.width : Frame().size.width;
    const double fHeight = pWindow ? pWindow->ContentRect().size.height : Frame().size.height;
    auto pEditor = tk::MakeRef<EQimZbEditViewController>(
        tk::CRect((fWidth - 400) / 2, 0, 405, fHeight), m_SDKDelegate, nFormula, false);
    pEditor->setM_delegate(m_delegate);
    pEditor->setRunner(pRunner);
    m_editor = pEditor;
    pRunner->SetWindowTitle("参数设置");
    pRunner->RunFeModal(pEditor.get());
}

void EQimSelFxtZb::OnClickFxtZb(int32_t nFormula, int32_t nAction) {
    if (m_nsegindex != QimSelFxtZbViewCell::kTabCommon) return;
    CMainCalcInterface* pEngine = Engine();
    const tag_INDEXINFO* f = pEngine ? pEngine->GetFormulaAt(0, nFormula) : nullptr;
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (f == nullptr || !pZbxx) return;
    const std::string name = RecordCode(*f);
    if (nAction == kActionRemove)
        std::erase(m_cyzbarr, name);
    else
        m_cyzbarr.push_back(name);
    std::string list;
    for (const std::string& s : m_cyzbarr)
        list += (list.empty() ? "" : ",") + s;
    // Stored where ReadCommonList reads it back.
    if (m_bmainzbflag)
        pZbxx->SetFxtZtCyZb(list, m_strbreedlb);
    else if (m_bzstflag)
        pZbxx->SetZstFtCyZb(list, m_strbreedlb);
    else
        pZbxx->SetFxtFtCyZb(list, m_strbreedlb);
    ReloadTable();
}

std::string EQimSelFxtZb::IsDefZbFlag(const std::string& lbname, const std::string& showname,
                                      const std::string& gsname) const {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return "";
    using Getter = std::optional<std::string> (ZbxxInfo::*)(const std::string&) const;
    struct Pane {
        Getter get;
        const char* pane;
    };
    static constexpr Pane kPanes[] = {
        {&ZbxxInfo::GetFxtZtZb_Def, "分析图主图"},   {&ZbxxInfo::GetFxtFt1Zb_Def, "分析图副图1"},
        {&ZbxxInfo::GetFxtFt2Zb_Def, "分析图副图2"}, {&ZbxxInfo::GetZstZtZb_Def, "分时图主图"},
        {&ZbxxInfo::GetZstFt1Zb_Def, "分时图副图1"}, {&ZbxxInfo::GetZstFtZb_Def, "分时图副图2"},
    };
    for (const Pane& pane : kPanes) {
        if (((*pZbxx).*pane.get)(lbname).value_or("") == gsname)
            return gsname + "已经设定为" + showname + pane.pane + "缺省指标了,不能删除";
    }
    return "";
}

bool EQimSelFxtZb::IsDefZbFlag2(const std::string& lbname, const std::string& showname,
                                const std::string& gsname) {
    std::string message = IsDefZbFlag(lbname, showname, gsname);
    if (message.empty()) return true;
    // The panel may be gone when the timer fires.
    tk::TWeakRef<EQimSelFxtZb> weak(this);
    tk::CRunLoop::Main().ScheduleTimer(0.021, false, [weak, message](tk::CTimer&) {
        if (tk::TRef<EQimSelFxtZb> p = weak.Get()) p->OnPopMessage(message);
    });
    return false;
}

void EQimSelFxtZb::OnPopMessage(const std::string& message) {
    tk::TRef<EQimSelFxtZb> keep(this);
    tk::TRef<tk::CAlert> pAlert = tk::CAlert::AlertWithMessage("提示", "确定", "", "", message);
    const int nResult = pAlert->RunModal();
    handleResult(pAlert.get(), nResult, kTagMessage);
}

void EQimSelFxtZb::OnDelYhzb(int32_t nFormula) {
    CMainCalcInterface* pEngine = Engine();
    const tag_INDEXINFO* f = pEngine ? pEngine->GetFormulaAt(0, nFormula) : nullptr;
    if (f == nullptr) return;
    const std::string name = RecordCode(*f);
    static constexpr std::pair<const char*, const char*> kBreeds[] = {
        {"BREED_QH", "期货"},       {"BREED_QQ", "期权"},          {"BREED_HK", "港股个股"},
        {"BREED_IDX", "指数"},      {"BREED_FE", "外汇"},          {"BREED_ZS", "沪深指数"},
        {"BREED_SZSH", "沪深个股"}, {"BREED_DAYLINE", "净值品种"}, {"BREED_OT", "其它"},
    };
    for (const auto& [label, show] : kBreeds) {
        if (!IsDefZbFlag2(label, show, name)) return;
    }
    m_ndelzbindex = nFormula;
    tk::TRef<EQimSelFxtZb> keep(this);
    tk::TRef<tk::CAlert> pAlert =
        tk::CAlert::AlertWithMessage("提示", "确定", "取消", "", "你确定要删除" + name + "指标吗?");
    const int nResult = pAlert->RunModal();
    handleResult(pAlert.get(), nResult, kTagDelete);
}

platform::CValue EQimSelFxtZb::GetGsDicts(int32_t nFormula) const {
    platform::CValue dict = platform::CValue::Dictionary();
    CMainCalcInterface* pEngine = Engine();
    const tag_INDEXINFO* f = pEngine ? pEngine->GetFormulaAt(0, nFormula) : nullptr;
    if (f == nullptr) return dict;
    std::string desc;
    platform::DecodeText(std::string_view(f->acName, strnlen(f->acName, sizeof f->acName)),
                         platform::TextEncoding::kGb18030, &desc);
    dict.Set("acCode", platform::CValue::Text(RecordCode(*f)));
    dict.Set("acName", platform::CValue::Text(desc));
    dict.Set("nIndexNo", platform::CValue::Integer(nFormula));
    return dict;
}

void EQimSelFxtZb::handleResult(tk::CAlert* pAlert, int nResult, int nTag) {
    (void)pAlert;
    QimReportUserActivity();
    if (nResult != tk::kAlertDefaultReturn || nTag != kTagDelete) return;
    CMainCalcInterface* pEngine = Engine();
    // Numbers 0 and below are never deleted.
    if (m_ndelzbindex > 0 && pEngine != nullptr) {
        platform::CValue dict = GetGsDicts(m_ndelzbindex);
        if (pEngine->DeleteUserFormulaByIndex(0, m_ndelzbindex) != 0) {
            pEngine->SaveFormulaFile();
            platform::CValue notice = platform::CValue::Dictionary();
            notice.Set("MSGTYPE", platform::CValue::Text("DELUSERGS"));
            notice.Set("GSDICTS", std::move(dict));
            if (m_SDKDelegate) m_SDKDelegate->SetParms(notice);
        }
    }
    m_ndelzbindex = -1;
    ReloadTable();
}

// --- The maker -----------------------------------------------------------------------------

namespace {

class CFormulaPanel : public IFormulaPanel, public QimWndDelegate {
public:
    explicit CFormulaPanel(QIMCoreSDKDelegateios* pSdk)
        : m_pPanel(tk::MakeRef<EQimSelFxtZb>(tk::CRect(0, 0, 200, 200), -1, pSdk, nullptr, true,
                                             "ABGG")) {
        m_pPanel->SetAlphaValue(0);
    }
    // The panel's view may outlive its owner in the shared window.
    ~CFormulaPanel() override { m_pPanel->setM_delegate(nullptr); }
    tk::CView* view() override { return m_pPanel.get(); }
    void setAlphaValue(double fAlpha) override { m_pPanel->SetAlphaValue(fAlpha); }
    void ClearSelection() override {
        m_pPanel->setVcdelegate(nullptr);
        m_pPanel->setZbIndex(-1);
    }
    void Reset(int32_t nMainFlag, int32_t nZstFlag) override {
        m_pPanel->Reset(nMainFlag != 0, nZstFlag != 0);
    }
    void changescheme() override { m_pPanel->changescheme(); }
    void setZbIndex(int32_t n) override { m_pPanel->setZbIndex(n); }
    void setM_strbreedlb(const std::string& s) override { m_pPanel->setM_strbreedlb(s); }
    void setVcdelegate(QimVCProtocol* p) override { m_pPanel->setVcdelegate(p); }
    void setM_delegate(QimSelFxtZbDelegate* p) override { m_pPanel->setM_delegate(p); }
    void OnCloseWindowController() override { m_pPanel->OnCloseWindowController(); }

private:
    tk::TRef<EQimSelFxtZb> m_pPanel;
};

}  // namespace

void InstallFormulaPanelMaker() {
    SetFormulaPanelMaker([](IConfigServices* pHub) -> std::unique_ptr<IFormulaPanel> {
        return std::make_unique<CFormulaPanel>(dynamic_cast<QIMCoreSDKDelegateios*>(pHub));
    });
}
