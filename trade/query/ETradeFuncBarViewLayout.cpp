// The trade function bar's two layout passes and its dates: setMyShowType
// places the show-type controls from the left edge and writes the default
// dates once, resetbarView places the refresh button, the cancel controls
// and the page label behind them.
#include <initializer_list>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/query/ETradeFuncBarView.h"

namespace {

constexpr double kLeftEdge = 5;

bool In(int32_t n, std::initializer_list<int32_t> set) {
    for (int32_t v : set)
        if (v == n) return true;
    return false;
}

void Place(tk::CView* p, double x, double y, double w, double h) {
    // A null control is skipped, so callers can place whatever the show type may lack; only the
    // frame changes here, not the hidden state.
    if (p != nullptr) p->SetFrame(tk::CRect(x, y, w, h));
}

// The texts of the show type's label buttons: refresh, next, previous and
// first ("" where the show type has no such button).
struct ButtonTexts {
    const char* pszNext;
    const char* pszPrevious;
    const char* pszFirst;
};

// The switch on the show type comes before the cancel texts, so a show type listed here keeps its
// own words even when bCancel is set. An empty string tells setMyShowType to leave that button's
// text alone.
ButtonTexts TextsOf(int32_t showType, bool bCancel) {
    switch (showType) {
        case 146:
            return {"修改成本价", "", ""};
        case 151:
            return {"保存优先级调整", "全部清空", "顺序优先级设置"};
        case 178:
            return {"上海市场", "深圳市场", "股转市场"};
        case 185:
            return {"展期", "全选中", "全不选"};
        case 193:
        case 229:
            return {"展期申请", "全选中", "全不选"};
        case 195:
            return {"确定", "", ""};
        case 232:
            return {"一键申购", "全选中", "全不选"};
        default:
            break;
    }
    if (bCancel) return {"", "全选中", "全不选"};
    return {"", "", ""};
}

// The first set reads as a query in either mode, the second only in history mode: 60 gives "查询"
// when the owner shows a date range and "刷新" when it does not.
bool IsQueryText(int32_t showType, bool bLscx) {
    if (In(showType, {120, 57,  137, 173, 222, 223, 225, 58,  103, 104, 136, 164,
                      172, 176, 192, 206, 207, 216, 61,  143, 193, 229, 232}))
        return true;
    return In(showType, {60, 108, 122, 142, 144, 236}) && bLscx;
}

}  // namespace

// Only the first pass runs here. The refresh button, cancel controls and page label keep their old
// frames until resetbarView is called, which updateWidth does by itself.
void ETradeFuncBarView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    m_viewRect = frame;
    setMyShowType();
}

void ETradeFuncBarView::UpdateHeight(float fHeight) {
    // Only the kept rectangle changes, not the view's own frame; both layout passes measure from
    // viewRect.
    m_viewRect.size.height = fHeight;
    setMyShowType();
}

void ETradeFuncBarView::updateWidth(float fWidth) {
    // An unchanged width ends here, which saves two layout passes and, on 143, another attempt at
    // the bank list request.
    if (m_viewRect.size.width == static_cast<double>(fWidth)) return;
    m_viewRect.size.width = fWidth;
    setMyShowType();
    resetbarView();
}

// Measures at the bar's font size without any padding. Callers usually add 10 for the frame and
// move on by 20: a text 24 wide gets a frame of 34 and the next control starts 44 further right.
double ETradeFuncBarView::TextWidth(const std::string& text) const {
    const tk::CTextStyle style = getAttributes("Arial", m_fFontSize, tk::CColor::Black(), 2);
    return tk::TextMeasurer().MeasureText(text, style.font, 0).width;
}

// The result counts back from today for most queries, but WriteDefaultDates also uses it forwards,
// as the end date of 185 and of 193/229. For BRKE it gives 7 on 222 and 225 and 8 elsewhere.
int32_t ETradeFuncBarView::LookBackDays() const {
    const std::string qsjc = Qsjc();
    if (qsjc == "BRKA") return m_nHostType == 1 ? 20 : 10;
    if (qsjc == "BRKH" || qsjc == "BRKI" || qsjc == "BRKD") return 31;
    if (qsjc == "BRKE") return In(showType, {222, 225}) ? 7 : 8;
    return 7;
}

void ETradeFuncBarView::setMyShowType() {
    TK_CHECK_MAIN_THREAD();
    const double H = m_viewRect.size.height;
    // The blocks below advance this limit as they place controls, so it has to start from the left
    // edge in each pass; otherwise every resize would push the controls further right.
    m_fLeftLimit = static_cast<float>(kLeftEdge);

    // Texts of the show type.
    if (!m_bbotflag && refreshButton && !In(showType, {187, 188}))
        refreshButton->setText(IsQueryText(showType, IsLscx()) ? "查询" : "刷新");
    // Texts are set before anything is placed, because several frames are computed from the
    // measured width of the button's text.
    const ButtonTexts texts = TextsOf(showType, IsHasCdBut());
    if (!m_bbotflag) {
        if (nextPageButton && texts.pszNext[0] != '\0') nextPageButton->setText(texts.pszNext);
        if (prePageButton && texts.pszPrevious[0] != '\0')
            prePageButton->setText(texts.pszPrevious);
        if (firstPageButton && texts.pszFirst[0] != '\0') firstPageButton->setText(texts.pszFirst);
    }
    // The quota line keeps a text the quota answer gave until the next one.
    if (showType == 232 && m_strsgedinfo.empty()) {
        m_strsgedinfo = "我的额度   沪A(股) 0     深A(股) 0     科创板(股) 0";
        m_strsgtipinfo =
            "沪深交易所规定:"
            "投资者连续12个月内累计3次中签但未足额缴款，之后6个月内不能参与新股申购。";
    }

    PlaceShowTypeControls(H);

    // The defaults are written until a pass finds a start picker; after that the user's dates
    // survive later layouts. A bar with no pickers comes through here in every pass and so gets
    // the current day in saveDate again.
    if (m_bfirstdateflag) WriteDefaultDates();
    if (sDate) m_bfirstdateflag = false;
}

void ETradeFuncBarView::PlaceDateBlock(double H) {
    // Without both pickers the limit stays where it is and the refresh button moves up to the left
    // edge. With them the block takes 370: a limit of 5 becomes 375.
    if (!sDate || !eDate) return;
    double L = m_fLeftLimit;
    Place(sDateLabel, L, 2, 70, H - 8);
    L += 70;
    Place(sDate, L, 2, 105, H - 4);
    L += 115;
    Place(eDateLabel, L, 2, 70, H - 8);
    L += 70;
    Place(eDate, L, 2, 105, H - 4);
    L += 115;
    m_fLeftLimit = static_cast<float>(L);
}

void ETradeFuncBarView::PlaceBzBlock(double H) {
    if (!bzComboBox) return;
    double L = m_fLeftLimit;
    Place(zjlsBzLabel, L, 2, 70, H - 8);
    L += 70;
    // The combo box starts 2 below the bar's bottom edge and is 2 higher than the bar, so its top
    // still meets the bar's top edge.
    Place(bzComboBox, L, -2, 105, H + 2);
    L += 115;
    m_fLeftLimit = static_cast<float>(L);
}

void ETradeFuncBarView::PlaceBankBlock(double H) {
    if (!bankComboBox) return;
    // When no bank is to be chosen the combo box gets an empty frame, takes no width and causes no
    // request.
    if (!IsSelYhflag()) {
        Place(bankComboBox, 0, 0, 0, 0);
        return;
    }
    Place(bankComboBox, m_fLeftLimit, 0, 200, H);
    m_fLeftLimit += 210;
    // Until a successful answer has come, each layout pass tries the request, and QueryYhxx itself
    // turns down a second one while the first is out. Afterwards a bank already selected is kept,
    // and the first of the list is taken only when there is none.
    if (m_bQueryYhFlag) {
        if (!m_pYhmx) SelectFirstBank();
    } else {
        QueryYhxx();
    }
}

// On return m_fLeftLimit is the place where resetbarView puts the refresh button. The Place…Block
// helpers move it themselves; the other branches work on the local L and have to write it back.
void ETradeFuncBarView::PlaceShowTypeControls(double H) {
    double L = m_fLeftLimit;
    if (In(showType, {57,  120, 137, 173, 222, 223, 225, 58, 103, 104, 136,
                      164, 172, 176, 192, 206, 207, 216, 61, 193, 229})) {
        PlaceDateBlock(H);
    } else if (In(showType, {60, 108, 122, 142, 144, 236})) {
        if (IsLscx()) {
            PlaceDateBlock(H);
            PlaceBzBlock(H);
        }
    } else if (showType == 143) {
        // Each block starts where the one before ended, so the order is the order on screen: with
        // all controls present the limit goes from 5 to 215, 585 and 770.
        PlaceBankBlock(H);
        PlaceDateBlock(H);
        PlaceBzBlock(H);
    } else if (showType == 151) {
        Place(nextPageButton, L, 2, 105, H - 4);
        L += 115;
        Place(prePageButton, L, 2, 95, H - 4);
        L += 105;
        Place(firstPageButton, L, 2, 105, H - 4);
        L += 115;
        m_fLeftLimit = static_cast<float>(L);
    } else if (showType == 178) {
        for (NSLabel* p : {nextPageButton.get(), prePageButton.get(), firstPageButton.get()}) {
            Place(p, L, 2, 95, H - 4);
            L += 105;
        }
        m_fLeftLimit = static_cast<float>(L);
    } else if (showType == 185 && !m_bbotflag) {
        Place(nextPageButton, L, 2, 40, H - 4);
        L += 50;
        Place(prePageButton, L, 2, 55, H - 4);
        L += 65;
        Place(firstPageButton, L, 2, 55, H - 4);
        L += 65;
        m_fLeftLimit = static_cast<float>(L);
        // The refresh button of resetbarView fills the gap at L.
        double c = L + 50;
        Place(zqz_ckbut, c, 2, 70, H - 4);
        c += 80;
        Place(eDate, c, 2, 105, H - 4);
        c += 115;
        double w = TextWidth(zqtiplab->text());
        Place(zqtiplab, c, 0, w + 10, H);
        c += w + 20;
        Place(zqbzCombo, c, 0, 170, H);
        c += 180;
        w = TextWidth(zqtslabl->text());
        Place(zqtslabl, c, 0, w + 10, H);
        c += w + 15;
        Place(zqtsTextCtrl, c, 0, 50, H);
        c += 55;
        Place(zqtslabeldw, c, 0, 20, H);
        c += 30;
        w = TextWidth(szzdzqbz_but->text());
        Place(szzdzqbz_but, c, 2, w + 10, H - 4);
    } else if (In(showType, {187, 188})) {
        if (zjlsBzLabel) {
            const double w = TextWidth(zjlsBzLabel->text());
            Place(zjlsBzLabel, L, 0, w + 10, H);
            L += w + 20;
        }
        // Both bars of 187/188 come through this branch. The bottom bar sets its buttons side by
        // side, each as wide as its text, and a missing one leaves no hole.
        if (m_bbotflag) {
            for (NSLabel* p : {refreshButton.get(), nextPageButton.get(), prePageButton.get()}) {
                if (p == nullptr) continue;
                const double w = TextWidth(p->text());
                Place(p, L, 2, w + 10, H - 4);
                L += w + 20;
            }
            if (zqtiplab) Place(zqtiplab, L, 0, TextWidth(zqtiplab->text()) + 10, H);
        } else if (zqtiplab) {
            // The 70 leaves room for the top bar's button, which resetbarView places at L.
            Place(zqtiplab, L + 70, 0, TextWidth(zqtiplab->text()) + 10, H);
        }
        m_fLeftLimit = static_cast<float>(L);
    } else if (showType == 195) {
        const double w = TextWidth(zqtiplab->text());
        Place(zqtiplab, L, 0, w + 10, H);
        L += w + 20;
        Place(nextPageButton, L, 2, 40, H - 4);
        L += 50;
        m_fLeftLimit = static_cast<float>(L);
    }
}

void ETradeFuncBarView::WriteDefaultDates() {
    const std::string qsjc = Qsjc();
    // N is 7 for a broker without a rule of its own. On 58 that gives today - 8 to today - 1, on
    // 176 today - 7 to today - 1, and on 216 today - 7 to today.
    const int32_t N = LookBackDays();
    const bool bLscx = IsLscx();
    // Start and end as days from today; a side left unset keeps its picker.
    bool bStart = true, bEnd = true;
    int32_t nStart = 0, nEnd = 0;
    if (In(showType, {57, 120, 137, 173, 222, 223, 225})) {
        // BRKD looks back 7 days here although its N is 31; N applies to it in the groups further
        // down.
        nStart = qsjc == "BRKD" ? -7 : -N;
        nEnd = qsjc == "BRKE" && !In(showType, {222, 225}) ? -1 : 0;
    } else if (showType == 164 && bLscx) {
        nStart = -7;
    } else if (showType == 216 || In(showType, {60, 108, 122, 142, 144, 236}) || showType == 61) {
        nStart = -N;
    } else if (showType == 207) {
        nEnd = 7;
    } else if (In(showType, {58, 103, 104, 136, 172, 176, 192, 206})) {
        if (qsjc == "BRKD") {
            nStart = -N;
        } else if (qsjc == "BRKE") {
            nStart = -N;
            nEnd = showType == 206 ? 0 : -1;
        } else {
            nStart = showType == 176 ? -N : -(N + 1);
            nEnd = -1;
        }
    } else if (showType == 143 && bLscx) {
        nStart = qsjc == "BRKB" ? -60 : -7;
    } else if (showType == 185) {
        // Only the end picker is set, N days ahead; the start picker is left as it is.
        bStart = false;
        nEnd = N;
    } else if (In(showType, {193, 229}) && bLscx) {
        nEnd = qsjc == "BRKF" ? 90 : N;
    } else {
        bStart = bEnd = false;
    }
    if (bStart && sDate) sDate->SetDateValue(DayMoment(nStart));
    if (bEnd && eDate) eDate->SetDateValue(DayMoment(nEnd));
    // saveDate is filled by reading the pickers back, not from nStart and nEnd, so a date that a
    // picker's latest date has clamped is stored as shown.
    UpdateDateValue();
}

void ETradeFuncBarView::ResetMaxDate() {
    TK_CHECK_MAIN_THREAD();
    if (!IsLscx() || !HasMaxDateLimit()) return;
    // One clock reading serves both pickers, so they cannot get different days around midnight.
    const auto now = static_cast<double>(tk::CRunLoop::Main().Clock().WallSeconds());
    if (sDate) sDate->SetMaxDate(now);
    if (eDate) eDate->SetMaxDate(now);
}

void ETradeFuncBarView::UpdateSDateValue() {
    // Outside history mode today's date is stored, even if a picker exists and shows another day.
    const bool bPicker = sDate && IsLscx();
    m_saveDate->nStartDate =
        bPicker ? DateOfMoment(sDate->DateValue()) : DateOfMoment(DayMoment(0));
}

void ETradeFuncBarView::UpdateEDateValue() {
    const bool bPicker = eDate && IsLscx();
    m_saveDate->nEndDate = bPicker ? DateOfMoment(eDate->DateValue()) : DateOfMoment(DayMoment(0));
}

void ETradeFuncBarView::UpdateDateValue() {
    UpdateSDateValue();
    UpdateEDateValue();
}

void ETradeFuncBarView::sDateChange() {
    TK_CHECK_MAIN_THREAD();
    UpdateSDateValue();
    ProcessDarkMode();
}

void ETradeFuncBarView::eDateChange() {
    TK_CHECK_MAIN_THREAD();
    UpdateEDateValue();
}

std::string ETradeFuncBarView::PageText() const {
    int32_t n = ntotalline;
    // On 236 four of the counted lines are left out: 10 lines show as 6, and 3 lines show as 0.
    if (showType == 236) n = ntotalline >= 4 ? ntotalline - 4 : 0;
    return "共" + std::to_string(n) + "条";
}

void ETradeFuncBarView::ShowPageText(const std::string& text) {
    if (pageInfoLabel && !m_bQueryFlag) pageInfoLabel->setText(text);
}

// Reads the left limit but does not change it, so it can be repeated freely, though only after
// setMyShowType has set the limit for the current show type and size.
void ETradeFuncBarView::resetbarView() {
    TK_CHECK_MAIN_THREAD();
    if (m_bbotflag) return;
    const double W = m_viewRect.size.width;
    const double H = m_viewRect.size.height;
    const double L = m_fLeftLimit;
    // With no client the count and the funds of the previous login are cleared before any row is
    // built from them.
    if (!m_pClient) {
        ntotalline = 0;
        if (showType == 146) {
            m_stzjgf = st_zjgfinfo{};
            m_stzjgfex = st_zjgfinfoex{};
        }
    }
    if (showType == 146) return ResetZjgfRows(W, H, L);
    if (In(showType, {193, 229})) return ResetZqRows(W, H, L);
    if (showType == 232) return ResetSgRows(W, H, L);

    const double w = refreshButton ? TextWidth(refreshButton->text()) : 0;
    Place(refreshButton, L, 2, w + 10, H - 4);
    // With a limit of 375 and a text 24 wide, the next control starts at 419; the three cancel
    // controls then move the page label on to 599.
    double x = L + w + 20;
    if (IsHasCdBut()) {
        Place(chedanButton, x, 2, 40, H - 4);
        x += 50;
        Place(prePageButton, x, 2, 55, H - 4);
        x += 65;
        Place(firstPageButton, x, 2, 55, H - 4);
        x += 65;
    }
    const std::string text = PageText();
    const double p = TextWidth(text);
    if (In(showType, {185, 187, 188})) {
        // These show types have controls to the right of the limit, so the page label is set
        // against the bar's right edge instead of behind the refresh button.
        Place(pageInfoLabel, W - (p + 10), 2, p + 10, H - 4);
    } else {
        Place(pageInfoLabel, x, 2, p + 10, H - 4);
    }
    // 183 and 228 show no count, though the label's frame is still sized for one.
    ShowPageText(In(showType, {183, 228}) ? std::string() : text);
}
