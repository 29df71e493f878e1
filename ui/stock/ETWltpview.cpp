/*
 * Builds a popup from a two-row table, a link above a text, with one or two buttons placed near
 * its bottom edge. The setters for link and text only store strings; the labels are filled when
 * the table asks for its rows, so a change shows after reloadData. Buttons are built at once by
 * SetButtonInfo. A button press or a close without one ends in the same delegate call, and
 * m_bclickflag keeps the close that follows a press from being reported as well.
 */
#include "ui/stock/ETWltpview.h"

#include <algorithm>
#include <string>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimWebAddress.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

constexpr double kTopBlank = 40;
constexpr double kBottomBlank = 49;
constexpr double kLinkTop = 5;
constexpr double kLinkHeight = 35;
constexpr double kContentTop = 1;
// The label is 5 points lower than its row, which loses only 50. A 400-point popup has a table
// height of 311, a 256-point label and a 261-point content row.
constexpr double kContentLess = 35 + 20;
constexpr double kLinkRowHeight = 37;
constexpr double kContentRowLess = 35 + 15;
constexpr double kContentFont = 14;
constexpr double kButtonFont = 14;
constexpr double kLinkMargin = 20;
constexpr double kButtonTopFromBottom = 54;
constexpr double kButtonGap = 20;
constexpr double kNarrowButton = 100;
constexpr double kWideAbove = 95;
constexpr double kWideExtra = 10;
constexpr const char* kLinkFace = "Arial";
const tk::CColor kBlue{0, 0, 1, 1};
const tk::CColor kText{0, 0, 0, 1};

// "<br>" as a line break, the rest as it stands.
std::string Breaks(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // The comparison covers at most the characters left, so a cut-off tag at the end is copied
        // as text. Case and spelling must match exactly; other forms of the tag stay visible.
        if (s.compare(i, 4, "<br>") == 0) {
            out += '\n';
            i += 4;
        } else {
            out += s[i++];
        }
    }
    return out;
}

}  // namespace

void CWltpLabel::SetText(tk::CStyledText text, bool bUnderline) {
    m_text = std::move(text);
    m_bUnderline = bUnderline;
    SetNeedsDisplay();
}

void CWltpLabel::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    // Also protects the underline code below, which takes the font and colour of the first run.
    if (m_text.IsEmpty()) return;
    const tk::CRect b = Bounds();
    ctx.DrawStyledText(m_text, b, nAlign, tk::kBreakWordWrap);
    if (!m_bUnderline) return;
    const tk::CTextRun& run = m_text.Runs().front();
    const tk::CSize s = tk::TextMeasurer().MeasureLine(m_text.Text(), run.font);
    // The line is no longer than the label, even if the text measures wider. For a centred text of
    // 200 in a label of 300 it starts at 50, under the first letter.
    const double w = std::min(s.width, b.size.width);
    const double x = nAlign == tk::kAlignCenter ? (b.size.width - w) / 2 : 0;
    // A stroke of width 1 lies half on each side of its path; half a point up keeps it whole
    // within the text's height.
    const double y = std::min(s.height, b.size.height) - 0.5;
    ctx.SetStrokeColor(run.color);
    ctx.SetLineWidth(1);
    ctx.BeginPath();
    ctx.MoveTo(x, y);
    ctx.LineTo(x + w, y);
    ctx.StrokePath();
}

ETWltpview::ETWltpview(const tk::CRect& frame, double fLeftBlank, double fWidth, const std::string&,
                       QimCore* hub)
    : tk::CView(frame), m_rect(frame) {
    // 1. White, and the table's height.
    SetBackgroundColor(tk::CColor{1, 1, 1, 1});
    // Everything below is sized from this height, which leaves out 40 points at the top and 49 at
    // the bottom. It may be negative for a very low frame, hence the lower limits on label and row
    // height.
    m_ntableheight = frame.Height() - kTopBlank - kBottomBlank;
    // 2. The two labels.
    plinklable = tk::MakeRef<CWltpLabel>(tk::CRect(fLeftBlank, kLinkTop, fWidth, kLinkHeight));
    plinklable->nAlign = tk::kAlignCenter;
    pcontentlabel = tk::MakeRef<CWltpLabel>(
        tk::CRect(fLeftBlank, kContentTop, fWidth, std::max(0.0, m_ntableheight - kContentLess)));
    // 3. The user settings.
    if (hub != nullptr) m_custom = hub->GetCustomSetting();
    // 4. The table.
    myTableView =
        tk::MakeRef<NSRightClickSelTableView>(tk::CRect(0, 0, frame.Width(), frame.Height()));
    myTableView->SetDataSource(this);
    myTableView->SetDelegate(this);
    myTableView->SetAllowsMultipleSelection(false);
    myTableView->SetSelectionHighlightStyle(tk::kHighlightNone);
    myTableView->SetHeaderView(nullptr);
    myTableView->SetBackgroundColor(tk::CColor::Clear());
    while (!myTableView->TableColumns().empty())
        myTableView->RemoveTableColumn(myTableView->TableColumns().front().get());
    auto pColumn = tk::MakeRef<tk::CTableColumn>("Column0", kColumnWidth);
    pColumn->SetMinWidth(kColumnWidth);
    pColumn->SetMaxWidth(kColumnWidth);
    pColumn->SetTitle("");
    myTableView->AddTableColumn(pColumn.get());
    // Rows refuse selection, so a click on the link is caught through the table's action and the
    // clicked row instead.
    myTableView->SetAction([this](tk::CControl*) {
        if (myTableView->ClickedRow() == 0) OnLinkClick();
    });
    // 5. The scroll view over the whole popup.
    m_scrollView = SkinScrollView::initWithFrame2(tk::CRect(), "clear");
    m_scrollView->SetDocumentView(myTableView.get());
    m_scrollView->SetFrame(tk::CRect(0, 0, frame.Width(), frame.Height()));
    m_scrollView->SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    AddSubview(m_scrollView.get());
}

ETWltpview::~ETWltpview() {
    // The table is shared with the scroll view and can outlast this destructor, so its pointers
    // back to the popup are cleared.
    myTableView->SetDataSource(nullptr);
    myTableView->SetDelegate(nullptr);
}

void ETWltpview::SetLinkInfo(const std::string& name, const std::string& addr) {
    m_strlinkname = name;
    m_strlinkaddr = addr;
}

// Short titles share a width of 100; a longer one gets 10 points of padding. A title measuring 95
// gives 100, one measuring 96 gives 106.
double ETWltpview::ButtonWidth(const std::string& title) const {
    const tk::CFontDesc font = tk::SystemFont(kButtonFont);
    // One line, not the 310-point block of the label measure: a long title
    // would otherwise measure narrower than it draws.
    const double w = tk::TextMeasurer().MeasureLine(title, font).width;
    return w > kWideAbove ? w + kWideExtra : kNarrowButton;
}

tk::TRef<QimFlatButton> ETWltpview::MakeButton(const std::string& title, int nTag, double x,
                                               double w) {
    // The button starts 54 points above the bottom and is 22 high, which leaves 32 points below
    // it.
    auto p = tk::MakeRef<QimFlatButton>(
        tk::CRect(x, m_rect.Height() - kButtonTopFromBottom, w, kButtonHeight), title);
    p->SetTag(nTag);
    if (nTag == kConfirmTag)
        p->SetAction([this](tk::CControl*) { OnConfirm(); });
    else
        p->SetAction([this](tk::CControl*) { OnCancel(); });
    AddSubview(p.get());
    return p;
}

void ETWltpview::SetButtonInfo(int32_t nCount, const std::string& name1, const std::string& name2) {
    m_nbutnum = nCount;
    m_butname1 = name1;
    m_butname2 = name2;
    // For any other count the values are stored but the existing buttons stay as they are.
    if (nCount != 1 && nCount != 2) return;
    // Both tags are cleared even for one button, or a change from two to one would leave the old
    // cancel button. The lookup starts afresh after each removal, so no loop runs over the list of
    // subviews while it changes.
    for (int nTag : {kConfirmTag, kCancelTag}) {
        while (tk::CButton* p = ButtonWithTag(nTag))
            p->RemoveFromSuperview();
    }
    const double W = m_rect.Width();
    const double w1 = ButtonWidth(m_butname1);
    if (nCount == 1) {
        MakeButton(m_butname1, kConfirmTag, W / 2 - w1 / 2, w1);
        return;
    }
    // The buttons keep 20 points on either side of the middle. With W = 514 and two widths of 100,
    // they span 137-237 and 277-377.
    MakeButton(m_butname1, kConfirmTag, W / 2 - w1 - kButtonGap, w1);
    MakeButton(m_butname2, kCancelTag, W / 2 + kButtonGap, ButtonWidth(m_butname2));
}

tk::CButton* ETWltpview::ButtonWithTag(int nTag) const {
    for (const tk::TRef<tk::CView>& p : Subviews())
        if (p->Tag() == nTag)
            if (auto* b = dynamic_cast<tk::CButton*>(p.get())) return b;
    return nullptr;
}

void ETWltpview::OnConfirm() {
    TK_CHECK_MAIN_THREAD();
    // Set before the delegate is called: if the delegate closes the window from inside the
    // callback, OnCloseWindowController already finds the flag and stays silent.
    m_bclickflag = true;
    if (mywltpDelegate != nullptr) mywltpDelegate->OnWltpAction(true, nriskflag);
}

void ETWltpview::OnCancel() {
    TK_CHECK_MAIN_THREAD();
    m_bclickflag = true;
    if (mywltpDelegate != nullptr) mywltpDelegate->OnWltpAction(false, nriskflag);
}

void ETWltpview::OnCloseWindowController() {
    if (m_bclickflag) return;
    // Reported once: a second close notice finds the flag set.
    m_bclickflag = true;
    // Reported as not accepted, with -1 in place of the popup's own flag so the owner can tell a
    // close from a press of cancel.
    if (mywltpDelegate != nullptr) mywltpDelegate->OnWltpAction(false, -1);
}

void ETWltpview::OnLinkClick() {
    // A link lacking its name or its address does nothing when clicked.
    if (m_strlinkname.empty() || m_strlinkaddr.empty()) return;
    // The address comes from a broker's answer: only web addresses go to
    // the browser.
    if (!QimIsWebAddress(m_strlinkaddr)) {
        XLOG(qim::mobile::XLOG_WARN, 0, "risk disclosure link not opened: not a web address");
        return;
    }
    QimOpenWebAddress(m_strlinkaddr);
}

double ETWltpview::LinkFontSize(const std::string& text) const {
    const double fLimit = m_rect.Width() - kLinkMargin;
    double fSize = kLinkFirstSize;
    // Tries 23, 22 and so on down to 9 and stops at the first size that fits. Size 8 is returned
    // without measuring, so a very long name may still be too wide. A popup 514 wide allows 494.
    for (; fSize > kLinkLeastSize; fSize -= 1) {
        const tk::CFontDesc font{kLinkFace, fSize, false};
        // The line as drawn: measured in a block, it would never be wider
        // than the block and the size would never step down.
        if (tk::TextMeasurer().MeasureLine(text, font).width <= fLimit) break;
    }
    return fSize;
}

double ETWltpview::HeightOfRow(tk::CTableView*, int nRow) {
    // A low popup would make the content row's height zero or negative; it is kept at 1 or more.
    return nRow == 0 ? kLinkRowHeight : std::max(1.0, m_ntableheight - kContentRowLess);
}

tk::TRef<tk::CView> ETWltpview::ViewForColumn(tk::CTableView*, tk::CTableColumn*, int nRow) {
    if (nRow == 0) {
        // The same label object serves each reload, so an empty name has to clear the previous
        // link and its underline.
        if (m_strlinkname.empty()) {
            plinklable->SetText(tk::CStyledText(), false);
        } else {
            const tk::CFontDesc font{kLinkFace, LinkFontSize(m_strlinkname), false};
            plinklable->SetText(tk::CStyledText(m_strlinkname, font, kBlue), true);
        }
        return plinklable;
    }
    if (nRow == 1) {
        // The leading line break keeps an empty line between the link and the text.
        pcontentlabel->SetText(
            tk::CStyledText("\n" + Breaks(m_strcontent), tk::SystemFont(kContentFont), kText),
            false);
        return pcontentlabel;
    }
    return nullptr;
}
