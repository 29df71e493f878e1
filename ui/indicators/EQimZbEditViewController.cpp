/*
 * Shows a formula's parameters as a table of editable rows above a button bar, and on OK hands the
 * changed values to the hub and two INI files. The constructor finds the formula in the engine and
 * works on a copy of the hub's record for it, or on a new record if none fits. The edit texts in
 * m_texts are the shared state: rows are built from them, ReadCells brings typed text back from
 * the live cells, and OnSaveParam turns them into numbers within the limits. The table is one flat
 * list of rows, which the section methods translate into a section and a row within it. A flag in
 * the custom settings selects between two layouts, which differ in cells, heights and the slot
 * that holds the typed value.
 */
#include "ui/indicators/EQimZbEditViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clib/LogFile.h"
#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/Zbxxmx.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

constexpr const char* kColumnId = "Column0";

// strnlen stops at the field size, so a code or name that fills its field without a closing zero
// is still read correctly.
std::string Gb(const char* p, size_t nMax) {
    std::string out;
    platform::DecodeText(std::string_view(p, strnlen(p, nMax)), platform::TextEncoding::kGb18030,
                         &out);
    return out;
}

// Rounds rather than cuts: 2.7 gives "3".
std::string Whole(double f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", f);
    return buf;
}

// The key uses the parameter's index from 0, not its table row: the first parameter is "dele4_0".
// ViewForColumn, ReadCells and ReturnDefault have to agree on it.
std::string Key(int32_t p) {
    return "dele4_" + std::to_string(p);
}

}  // namespace

// Reads the leading number and ignores what follows. In " 12.5abc" it skips the blank and passes
// "12.5" on; "1e5" gives 1 and "0x10" gives 0, since reading stops at the letter. Empty text,
// "abc" or "-." contain no digit at the start and give 0.
int32_t QimZbEditTypedValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const size_t nStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t nDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++nDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++nDigits;
    }
    if (nDigits == 0) return 0;
    // Decimal digits only (no hexadecimal, "inf" or "nan"); huge values are
    // clamped, not converted out of range.
    const double f = std::strtod(text.substr(nStart, i - nStart).c_str(), nullptr);
    return ZbxxmxWhole(f);
}

EQimZbEditViewController::EQimZbEditViewController(const tk::CRect& frame,
                                                   QIMCoreSDKDelegateios* pSdk, int32_t zbindex,
                                                   bool zstflag)
    : tk::CView(frame),
      m_rect(frame),
      m_bzstflag(zstflag),
      m_nzbIndex(zbindex),
      m_SDKDelegate(pSdk) {
    TK_CHECK_MAIN_THREAD();
    if (pSdk != nullptr) {
        m_ColourInfo = pSdk->GetColorInfo();
        m_PosInfo = pSdk->GetPosInfo();
        m_custom = pSdk->GetCustomSetting();
        m_tcalc = pSdk->GetTCalc();
    }
    // This points at the engine's own record, not a copy, and stays null without an engine or a
    // matching formula; the methods below test for that directly or through ParamCount.
    m_pgsinfo = m_tcalc ? m_tcalc->GetFormulaAt(0, zbindex) : nullptr;
    if (pSdk != nullptr && m_pgsinfo != nullptr) {
        // A copy: nothing reaches the hub before OK. A description left by a
        // deleted formula of the same number is not this formula's.
        std::shared_ptr<Zbxxmx> p = pSdk->GetZbmx(zbindex);
        if (p && p->zbName == Gb(m_pgsinfo->acCode, sizeof m_pgsinfo->acCode))
            m_zbmx = std::make_shared<Zbxxmx>(*p);
    }
    if (!m_zbmx && m_pgsinfo != nullptr) {
        m_zbmx = std::make_shared<Zbxxmx>();
        // Despite its name, nzbType receives the formula's number.
        m_zbmx->nzbType = m_pgsinfo->nIndexNo;
        m_zbmx->zbName = Gb(m_pgsinfo->acCode, sizeof m_pgsinfo->acCode);
        // Marks a record without stored values: the edit texts then start from the engine's
        // defaults, and OnSaveParam fills in the limits before it uses them.
        m_bnewzbflag = true;
    }
    // One edit text per parameter, from the current values.
    for (int32_t p = 0; p < ParamCount(); ++p) {
        const float fDefault = m_pgsinfo->aPara[p].nDefault;
        m_texts.push_back(m_bnewzbflag || !m_zbmx ? Whole(fDefault) : Whole(m_zbmx->GetParam(p)));
    }
    // Has to come after m_texts is filled, because the table loaded there builds parameter rows
    // that index it.
    viewDidLoad();
}

// The table and the button bar point back to this view. If something else still holds a reference
// to them, they outlive it, so those pointers are cleared first.
EQimZbEditViewController::~EQimZbEditViewController() {
    pdeledicts.clear();
    if (m_tableView) {
        m_tableView->SetDataSource(nullptr);
        m_tableView->SetDelegate(nullptr);
    }
    if (m_buttonBar) m_buttonBar->m_delegate = nullptr;
}

// Returns 0 without a formula, which is why loops bounded by it may use m_pgsinfo without a null
// test. The upper limit keeps them inside aPara.
int32_t EQimZbEditViewController::ParamCount() const {
    return m_pgsinfo ? std::min<int32_t>(m_pgsinfo->nParaNum, kMaxParams) : 0;
}

// Read afresh at each call by the row counts, heights, cells and value slots. If the flag changes
// while the table is shown, the rows have to be reloaded before these agree again.
bool EQimZbEditViewController::IsAlternative() const {
    return m_custom && m_custom->bbrkfflag() != 0;
}

void EQimZbEditViewController::viewDidLoad() {
    SetBackgroundColor(tk::CColor::Clear());
    if (m_pgsinfo != nullptr && m_pgsinfo->acCode[0] != '\0' && m_SDKDelegate != nullptr) {
        platform::CValue msg = platform::CValue::Dictionary();
        msg.Set("MSGTYPE", platform::CValue::Text("SetBehaviorAnalysisData"));
        msg.Set("PARAM0", platform::CValue::Text("ZBPARAMEDIT"));
        msg.Set("PARAM1", platform::CValue::Text("ZBPARAMEDIT"));
        msg.Set("PARAM4", platform::CValue::Text("PageChange"));
        msg.Set("PARAM5", platform::CValue::Text(Gb(m_pgsinfo->acCode, sizeof m_pgsinfo->acCode)));
        msg.Set("PARAM6", platform::CValue::Text(""));
        m_SDKDelegate->SetParms(msg);
    }
    const ColourInfo::Colour back =
        m_ColourInfo ? m_ColourInfo->ZBSET_BackColor() : ColourInfo::Colour();
    m_tableView = tk::MakeRef<tk::CTableView>(tk::CRect());
    m_tableView->SetHeaderView(nullptr);
    // The colour is optional; without one the table keeps its own background, and so does the
    // button bar below.
    if (back) m_tableView->SetBackgroundColor(*back);
    m_tableView->SetAllowsEmptySelection(true);
    m_tableView->SetAllowsColumnResizing(false);
    auto pColumn = tk::MakeRef<tk::CTableColumn>(kColumnId, static_cast<int>(kColumnWidth));
    pColumn->SetTitle("");
    pColumn->SetResizingMask(tk::kColumnNoResizing);
    m_tableView->AddTableColumn(pColumn.get());
    m_tableView->SetDataSource(this);
    m_tableView->SetDelegate(this);
    m_scrollView = SkinScrollView::initWithFrame2(tk::CRect(), "SCGrid");
    m_scrollView->SetDocumentView(m_tableView.get());
    AddSubview(m_scrollView.get());
    m_buttonBar = tk::MakeRef<QimZbEditCell6>(m_SDKDelegate);
    m_buttonBar->m_delegate = this;
    if (back) m_buttonBar->SetBackgroundColor(*back);
    AddSubview(m_buttonBar.get());
    // LayOut tests only m_scrollView but also uses the table and the bar, so it can run only once
    // all three exist. It must also precede the reload, because cells take their width from the
    // table and one row height depends on the scroll view.
    LayOut();
    m_tableView->ReloadData();
}

void EQimZbEditViewController::SetFrame(const tk::CRect& frame) {
    // HeightOfRow uses m_rect in the standard layout, so it has to follow the view's frame.
    m_rect = frame;
    tk::CView::SetFrame(frame);
    LayOut();
}

// The bar gets kBarHeight and the list the rest. In a view lower than the bar, the list shrinks to
// 0 and the bar takes the height there is.
void EQimZbEditViewController::LayOut() {
    if (!m_scrollView) return;
    const double W = Frame().size.width, H = Frame().size.height;
    const double fList = std::max(0.0, H - kBarHeight);
    m_scrollView->SetFrame(tk::CRect(0, 0, W, fList));
    m_tableView->SetFrame(tk::CRect(0, 0, W, fList));
    m_buttonBar->SetFrame(tk::CRect(0, fList, W, H - fList));
}

// --- Sections ------------------------------------------------------------------------

int32_t EQimZbEditViewController::numberOfRowsInSection(int32_t nSection) const {
    switch (nSection) {
        case 0:
            return 2;
        case 1:
            return ParamCount() + 1;
        case 2:
            return IsAlternative() ? 2 : 1;
        default:
            return 0;
    }
}

// Each section adds its title row. With 4 parameters in the standard layout, sections 0 to 2 take
// 3, 6 and 2 rows, 11 in all: the titles are rows 0, 3 and 9, and the parameters rows 5 to 8.
int EQimZbEditViewController::NumberOfRows(tk::CTableView*) {
    int32_t n = 0;
    for (int32_t s = 0; s < GetSectionNum(); ++s)
        n += 1 + numberOfRowsInSection(s);
    m_nrownum = n;
    return n;
}

// Adds up the section sizes until the row falls below the running end. With sizes 3, 6 and 2, row
// 5 is not below 3 but is below 9, so it lies in section 1. A row past the end gives -1.
int32_t EQimZbEditViewController::GetSectionFromRow(int32_t nRow) const {
    int32_t nStart = 0;
    for (int32_t s = 0; s < GetSectionNum(); ++s) {
        nStart += 1 + numberOfRowsInSection(s);
        if (nRow < nStart) return s;
    }
    return -1;
}

// Gives -1 for the section's title row and counts from 0 after it. With 3 rows in section 0, row 5
// of the table is 5 - 3 - 1 = 1 in section 1, which is the first parameter after the heading.
int32_t EQimZbEditViewController::GetRowIndex(int32_t nRow, int32_t nSection) const {
    int32_t nStart = 0;
    for (int32_t s = 0; s < nSection; ++s)
        nStart += 1 + numberOfRowsInSection(s);
    return nRow - nStart - 1;
}

// Answers only for title rows: in the same example row 3 gives 1, while row 4, the heading, gives
// -1.
int32_t EQimZbEditViewController::GetSectionIndex(int32_t nRow) const {
    const int32_t s = GetSectionFromRow(nRow);
    return s >= 0 && GetRowIndex(nRow, s) == -1 ? s : -1;
}

double EQimZbEditViewController::HeightOfRow(tk::CTableView*, int nRow) {
    const double H = m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0;
    const int32_t s = GetSectionFromRow(nRow);
    const int32_t r = GetRowIndex(nRow, s);
    // The title of section 0 is hidden in both layouts; the other titles have the normal label
    // height.
    if (r < 0) return s == 0 ? kHidden : H;
    const int32_t n = m_pgsinfo ? m_pgsinfo->nParaNum : 0;
    if (!IsAlternative()) {
        // The help row takes the height left over, but at least one label. With H 20, a view
        // height of 500 and 4 parameters it is 500 - 100 - 4 - 100 - 5 = 291.
        if (s == 2 && r == 0)
            return std::max(H, m_rect.size.height - 5 * H - 4 - std::min(n + 1, 17) * H - 5);
        return H;
    }
    // This layout hides the name rows and the parameter heading by height only. They still count
    // as rows, so the row arithmetic is the same for both layouts.
    if (s == 0 || (s == 1 && r == 0)) return kHidden;
    // Here the help text is the second row of section 2, and the space is measured from the scroll
    // view: 400 high, with H 20 and 4 parameters, gives 400 - 80 - 4 - 80 - 5 = 231.
    if (s == 2 && r == 1) {
        const double fScroll = m_scrollView ? m_scrollView->Frame().size.height : 0;
        return std::max(H, fScroll - 4 * H - 4 - std::min(n, kMaxParams) * H - 5);
    }
    return H;
}

tk::TRef<tk::CView> EQimZbEditViewController::TitleRow(const std::string& title) const {
    const double W = m_tableView ? m_tableView->Frame().size.width : kColumnWidth;
    const double H = m_PosInfo ? m_PosInfo->SCLABEL_Height() : 0;
    const double e = m_PosInfo ? m_PosInfo->SCLABEL_Edge() : 0;
    auto pRow = tk::MakeRef<tk::CView>(tk::CRect(0, 0, W, H));
    if (m_ColourInfo && m_ColourInfo->ZBSET_TitleBackColor())
        pRow->SetBackgroundColor(*m_ColourInfo->ZBSET_TitleBackColor());
    // The label starts at the edge margin and is narrower by the same amount, so it ends at the
    // row's right border.
    auto pLabel = tk::MakeRef<NSLabel>(tk::CRect(e, 0, W - e, H));
    pLabel->setBackgroundColor(tk::CColor::Clear());
    if (m_ColourInfo) pLabel->setTextColor(m_ColourInfo->ZBSET_TitleTxtColor());
    pLabel->setAlignment(0);
    if (m_PosInfo)
        pLabel->setFont(QimNSFont::qimFontOfSize(m_PosInfo->SCLABEL_Font(),
                                                 m_PosInfo->SCLABEL_FontBold() != 0));
    pLabel->setText(title);
    pRow->AddSubview(pLabel.get());
    return pRow;
}

// Translates the table row into section s and inner row r, then builds the cell for that place.
// Title rows return early; the other cells get their frame at the end, from the same HeightOfRow
// the table asks.
tk::TRef<tk::CView> EQimZbEditViewController::ViewForColumn(tk::CTableView* pTable,
                                                            tk::CTableColumn*, int nRow) {
    const int32_t s = GetSectionFromRow(nRow);
    const int32_t r = GetRowIndex(nRow, s);
    const bool bAlt = IsAlternative();
    const double W = pTable ? pTable->Frame().size.width : kColumnWidth;
    const tk::CRect rect(0, 0, W, HeightOfRow(pTable, nRow));
    const tag_INDEXINFO* f = m_pgsinfo;
    const std::string code = f ? Gb(f->acCode, sizeof f->acCode) : "";
    const std::string desc = f ? Gb(f->acName, sizeof f->acName) : "";
    const std::string help = f && f->lpszHelp ? Gb(f->lpszHelp, std::strlen(f->lpszHelp)) : "";
    tk::TRef<tk::CView> pView;
    if (r < 0) {
        if (s == 0) {
            pView = tk::MakeRef<tk::CView>(rect);
            pView->SetBackgroundColor(tk::CColor::Clear());
        } else {
            pView = TitleRow(s == 1 ? (bAlt ? "参数设置" : "指标参数") : "指标使用说明");
        }
        return pView;
    }
    if (s == 0) {
        auto p = tk::MakeRef<QimZbEditCell1>(m_SDKDelegate);
        p->SetLabelInfo(bAlt ? "" : (r == 0 ? "公式名称" : "公式描述"));
        p->SetInfo(bAlt ? "" : (r == 0 ? code : desc), 0);
        (r == 0 ? m_gsmcDelegate : m_gsdescDelegate) = p.get();
        pView = p;
    } else if (s == 1 && r == 0) {
        pView = tk::MakeRef<QimZbEditCell3>(m_SDKDelegate, bAlt);
    } else if (s == 1) {
        // Inner row 0 is the heading, so parameter p stands in row p + 1; the number shown in the
        // standard cell is therefore r, counting from 1.
        const int32_t p = r - 1;
        const tag_ParaInfo para = f->aPara[p];
        const std::string name = Gb(para.acParaName, sizeof para.acParaName);
        // A row made again keeps what was typed into the one before.
        ReadCells();
        if (!bAlt) {
            auto c = tk::MakeRef<QimZbEditCell4>(m_SDKDelegate);
            c->SetLabelInfo(std::to_string(r));
            c->SetInfo(name, 0);
            c->SetInfo(Whole(para.nMin), 1);
            c->SetInfo(Whole(para.nMax), 2);
            // Slot 3 is the typed value in this cell, while the other layout's cell has it in slot
            // 2. ReadCells and ReturnDefault choose their slot by the same flag and must change
            // along with these.
            c->SetInfo(m_texts[static_cast<size_t>(p)], 3);
            // Replaces the earlier cell for this parameter, so ReadCells has to run before this;
            // afterwards text typed into the old cell could no longer be reached.
            pdeledicts[Key(p)] = c;
            pView = c;
        } else {
            const tk::CFontDesc font = QimNSFont::qimFontOfSize(16, false);
            const float fVersion = m_custom ? m_custom->fiosversion() : 0.0f;
            // Measures the captions of all parameters, not just this row's, so each row receives
            // the same width. It is passed as text through slot -1: 80.4 plus 5 becomes "85".
            double fMax = 0;
            for (int32_t k = 0; k < ParamCount(); ++k) {
                const tag_ParaInfo q = f->aPara[k];
                const std::string label = Gb(q.acParaName, sizeof q.acParaName) + "当前值";
                fMax = std::max(fMax, QimNSString::sizeWithMyFont(label, &font, fVersion).width);
            }
            auto c = tk::MakeRef<QimZbEditCell7>(m_SDKDelegate);
            c->SetInfo(name + "当前值", 0);
            c->SetInfo(Whole(fMax + 5), -1);
            c->SetInfo("可设置范围" + Whole(para.nMin) + "~" + Whole(para.nMax), 1);
            c->SetInfo(m_texts[static_cast<size_t>(p)], 2);
            pdeledicts[Key(p)] = c;
            pView = c;
        }
    } else if (bAlt && r == 0) {
        auto p = tk::MakeRef<QimZbEditCell8>(m_SDKDelegate);
        p->SetInfo(code + "--" + desc, 0);
        m_zbsysmDelegate = p.get();
        pView = p;
    } else {
        auto p = tk::MakeRef<QimZbEditCell5>(m_SDKDelegate);
        p->SetInfo(help, 0);
        // In the other layout m_zbsysmDelegate belongs to the name row above, so the help cell
        // must not replace it there.
        if (!bAlt) m_zbsysmDelegate = p.get();
        pView = p;
    }
    pView->SetFrame(rect);
    return pView;
}

// --- The buttons ---------------------------------------------------------------------

void EQimZbEditViewController::ReadCells() {
    const int32_t nSlot = IsAlternative() ? 2 : 3;
    for (int32_t p = 0; p < ParamCount(); ++p) {
        auto it = pdeledicts.find(Key(p));
        if (it == pdeledicts.end()) continue;
        if (auto* c = dynamic_cast<QimZBEditDelegate*>(it->second.get()))
            m_texts[static_cast<size_t>(p)] = c->GetInfo(nSlot);
    }
}

// Resets the texts and the cells on show, but stores nothing; the defaults reach the hub only
// through OnSaveParam. The text is set even without a cell, so a row built later shows the default
// too.
void EQimZbEditViewController::ReturnDefault() {
    const int32_t nSlot = IsAlternative() ? 2 : 3;
    for (int32_t p = 0; p < ParamCount(); ++p) {
        m_texts[static_cast<size_t>(p)] = Whole(m_pgsinfo->aPara[p].nDefault);
        auto it = pdeledicts.find(Key(p));
        if (it == pdeledicts.end()) continue;
        if (auto* c = dynamic_cast<QimZBEditDelegate*>(it->second.get()))
            c->SetInfo(m_texts[static_cast<size_t>(p)], nSlot);
    }
}

void EQimZbEditViewController::OnSaveParam() {
    // Closing the window or a delegate's reaction may drop the last outside reference; this one
    // keeps the object alive until the method returns.
    tk::TRef<EQimZbEditViewController> keep(this);
    ReadCells();
    if (m_zbmx && m_pgsinfo) {
        const int32_t k = ParamCount();
        // A new record gets its limits here, before GetMax and GetMin are asked below. The arrays
        // are cleared first because the loop appends, and fractions are cut: 12.7 becomes 12.
        if (m_bnewzbflag) {
            m_zbmx->nDefaultarr.clear();
            m_zbmx->nMaxarr.clear();
            m_zbmx->nMinarr.clear();
            for (int32_t p = 0; p < std::min<int32_t>(m_pgsinfo->nParaNum, kMaxParams); ++p) {
                const tag_ParaInfo para = m_pgsinfo->aPara[p];
                m_zbmx->nDefaultarr.push_back(std::trunc(para.nDefault));
                m_zbmx->nMaxarr.push_back(std::trunc(para.nMax));
                m_zbmx->nMinarr.push_back(std::trunc(para.nMin));
            }
        }
        std::vector<double> values;
        bool bChanged = false;
        for (int32_t p = 0; p < k; ++p) {
            const int32_t nOld = m_zbmx->GetParam(p);
            int32_t v = QimZbEditTypedValue(m_texts[static_cast<size_t>(p)]);
            // With limits 1 and 60, a typed "75" becomes 60, and an empty text, read as 0, becomes
            // 1.
            if (v > m_zbmx->GetMax(p))
                v = m_zbmx->GetMax(p);
            else if (v < m_zbmx->GetMin(p))
                v = m_zbmx->GetMin(p);
            // Compared after limiting, so "75" over a stored 60 with maximum 60 is no change.
            if (v != nOld) bChanged = true;
            values.push_back(v);
        }
        if (bChanged) {
            m_zbmx->nParamarr = values;
            // The hub gets a copy of its own, so it does not share m_zbmx with this view.
            if (m_SDKDelegate) m_SDKDelegate->SetZbmx(std::make_shared<Zbxxmx>(*m_zbmx));
            FlushUserParamToIniFile(*m_zbmx);
        }
    }
    // The delegate is told after the new values are stored, and also when nothing changed. The
    // flag alone picks which one: with it set and no m_zstdelegate, m_delegate is not called
    // instead.
    if (m_bzstflag) {
        if (m_zstdelegate) m_zstdelegate->DoAfterChangeZstZbParam();
    } else if (m_delegate) {
        m_delegate->DoAfterChangeFxtZbParam();
    }
    CloseWindow();
}

// Needs no undo: typed text lives only in the cells and m_texts, and m_zbmx is a copy. No delegate
// is told.
void EQimZbEditViewController::OnCancelGsParam() {
    tk::TRef<EQimZbEditViewController> keep(this);
    CloseWindow();
}

void EQimZbEditViewController::CloseWindow() {
    if (m_pRunner) m_pRunner->CloseWindow();
}

void EQimZbEditViewController::FlushUserParamToIniFile(const Zbxxmx& zbmx) {
    // A section name cannot hold these; the hub's own file keeps the values.
    if (zbmx.zbName.empty() || zbmx.zbName.find_first_of("[]=\r\n") != std::string::npos) {
        clibLogFile("indicator parameters not written to the INI files: unusable name %s\n",
                    zbmx.zbName.c_str());
        return;
    }
    // Each value is followed by a comma, the last one too: 5, 10 and 20 give "5,10,20,".
    std::string value;
    for (double v : zbmx.nParamarr)
        value += std::to_string(ZbxxmxWhole(v)) + ",";
    const std::string home = QimUtil::GetHomePath();
    // Both files get the same line, whichever chart the view was opened for; m_bzstflag plays no
    // part here.
    for (const char* pszFile : {"syscfg/zstZbParam.ini", "syscfg/fxtZbParam.ini"})
        QimQsCfg::sharedInstance().SetValue(home + pszFile, zbmx.zbName, "TOALL", value,
                                            platform::TextEncoding::kUtf8);
}
