// The trade function bar's information lines and its one request: the funds
// summary per currency (146) with every broker's line, the contract-extension
// lines (193/229), the subscription quota lines (232) and the bank list of
// 143.
//
// Money is printed from doubles through JyMoneyText (two places, three where
// a line's format asks for them). No request or answer text is logged.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/LogFile.h"
#include "platform/ui/Font.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/JyMoneyText.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/query/ETradeFuncBarView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kRowHeight = ETradeFuncBarView::kBarHeight;
constexpr double kZqInfoHeight = 175;   // the second extension text
constexpr double kMeasureWidth = 5000;  // a funds line measured on one line
// Amounts up to this size count as no value in IsBzHasValue, so rounding residue does not bring up
// a currency line.
constexpr double kValueEpsilon = 1e-5F;
constexpr double kPageFontSize = 18;
// The system version the settings carry on this platform (past every
// version rule of the measurer).
constexpr float kOsVersion = 11.0F;

// The amounts a funds line can ask for. kJzc, kZfz and kKybzj are read from st_zjgfinfoex, the
// others from st_zjgfinfo; ValueOf does the mapping, so a new entry needs a case there.
enum class EValue {
    kYe,
    kKeyong,
    kKqzj,
    kZtzj,
    kZsz,
    kFdyk,
    kDrfdyk,
    kZzc,
    kRqmcsyzj,
    kJzc,
    kZfz,
    kKybzj
};

// One funds line format: the first row that matches the currency, the host
// type and the broker applies; its "%.2f"/"%.3f" take the values in order.
struct ZjgfFormat {
    int32_t nCurrency;
    // False does not exclude host type 1: its dollar and Hong Kong dollar lines come from the same
    // rows as those of other host types.
    bool bCredit;           // only for host type 1
    const char* pszBroker;  // null: any broker
    const char* pszFormat;
    // One entry per placeholder of pszFormat, in the same order. If there are fewer, Fill copies
    // the remaining placeholders into the line as plain text.
    std::vector<EValue> values;
};

using V = EValue;
// The order of the rows decides. Within a currency the credit row comes first, then the broker
// rows, and the row for any broker last; a broker row added after that one would not be reached. A
// broker without a row, such as BRKI for renminbi and dollars, ends at the general one.
const std::vector<ZjgfFormat> kZjgfFormats = {
    {0,
     true,
     nullptr,
     "人民币: 余额:%.2f  可用:%.2f  证券市值:%.2f  总资产:%.2f  盈亏:%.2f  融券卖出剩余金额:%.2f  "
     "净资产:%.2f  总负债:%.2f  可用保证金:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk, V::kRqmcsyzj, V::kJzc, V::kZfz, V::kKybzj}},
    {0,
     false,
     "BRKB",
     "人民币: 余额:%.2f  可用:%.2f  股票市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {0,
     false,
     "BRKN",
     "人民币: 余额:%.2f  可用:%.2f  参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {0,
     false,
     "BRKH",
     "人民币: 余额:%.2f 可用:%.2f 可取:%.2f 在途:%.2f 参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZtzj, V::kZsz, V::kZzc, V::kFdyk}},
    {0,
     false,
     "BRKD",
     "人民币: 余额:%.2f  可用:%.2f 可取:%.2f 参考市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
    {0,
     false,
     "BRKC",
     "人民币: 余额:%.2f  可用:%.2f  参考市值:%.2f  资产:%.2f  盈亏:%.2f  当日盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk, V::kDrfdyk}},
    {0,
     false,
     nullptr,
     "人民币: 余额:%.2f  可用:%.2f  可取:%.2f  股票市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
    {1,
     false,
     "BRKB",
     "美   元: 余额:%.3f  可用:%.3f  股票市值:%.3f  资产:%.3f  盈亏:%.3f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {1,
     false,
     "BRKN",
     "美   元: 余额:%.3f  可用:%.3f  参考市值:%.3f  资产:%.3f  参考盈亏:%.3f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {1,
     false,
     "BRKH",
     "美   元: 余额:%.2f 可用:%.2f 可取:%.2f 在途:%.2f 参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZtzj, V::kZsz, V::kZzc, V::kFdyk}},
    {1,
     false,
     "BRKD",
     "美   元: 余额:%.3f  可用:%.3f 可取:%.2f 参考市值:%.3f  资产:%.3f  盈亏:%.3f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
    {1,
     false,
     "BRKC",
     "美   元: 余额:%.3f  可用:%.3f  参考市值:%.3f  资产:%.3f  盈亏:%.3f  当日盈亏:%.3f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk, V::kDrfdyk}},
    {1,
     false,
     nullptr,
     "美   元: 余额:%.3f  可用:%.3f  可取:%.3f  股票市值:%.3f  资产:%.3f  盈亏:%.3f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKB",
     "港   币: 余额:%.2f  可用:%.2f  股票市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKN",
     "港   币: 余额:%.2f  可用:%.2f  参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKH",
     "港   币: 余额:%.2f 可用:%.2f 可取:%.2f 在途:%.2f 参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZtzj, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKI",
     "港   币: 余额:%.2f 可用:%.2f 可取:%.2f 在途:%.2f 参考市值:%.2f  资产:%.2f  参考盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZtzj, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKD",
     "港   币: 余额:%.2f  可用:%.2f 可取:%.2f 参考市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
    {2,
     false,
     "BRKC",
     "港   币: 余额:%.2f  可用:%.2f  参考市值:%.2f  资产:%.2f  盈亏:%.2f  当日盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kZsz, V::kZzc, V::kFdyk, V::kDrfdyk}},
    {2,
     false,
     nullptr,
     "港   币: 余额:%.2f  可用:%.2f  可取:%.2f  股票市值:%.2f  资产:%.2f  盈亏:%.2f",
     {V::kYe, V::kKeyong, V::kKqzj, V::kZsz, V::kZzc, V::kFdyk}},
};

// i is the currency index and goes straight into the arrays, so it must already be within 0 to 2;
// FromatZjgf checks this.
double ValueOf(EValue e, const st_zjgfinfo& f, const st_zjgfinfoex& x, size_t i) {
    switch (e) {
        case EValue::kYe:
            return f.ye[i];
        case EValue::kKeyong:
            return f.keyong[i];
        case EValue::kKqzj:
            return f.kqzj[i];
        case EValue::kZtzj:
            return f.ztzj[i];
        case EValue::kZsz:
            return f.zsz[i];
        case EValue::kFdyk:
            return f.fdyk[i];
        case EValue::kDrfdyk:
            return f.drfdyk[i];
        case EValue::kZzc:
            return f.zzc[i];
        case EValue::kRqmcsyzj:
            return f.xy_rqmcsyzj[i];
        case EValue::kJzc:
            return x.xy_jzc[i];
        case EValue::kZfz:
            return x.xy_zfz[i];
        case EValue::kKybzj:
            return x.xy_kybzj[i];
    }
    return 0;
}

// The format with each "%.Nf" replaced by the next value at N places.
std::string Fill(const char* pszFormat, const std::vector<EValue>& values, const st_zjgfinfo& f,
                 const st_zjgfinfoex& x, size_t i) {
    std::string out;
    auto it = values.begin();
    for (const char* p = pszFormat; *p != '\0'; ++p) {
        // The characters are tested from left to right, so a '%' at the end of the format stops at
        // the terminator and nothing behind it is read.
        if (p[0] == '%' && p[1] == '.' && (p[2] == '2' || p[2] == '3') && p[3] == 'f' &&
            it != values.end()) {
            // The digit becomes the number of places, so "%.3f" prints three. Skipping 3 here and
            // 1 in the loop head passes the whole placeholder.
            out += JyMoneyText(ValueOf(*it++, f, x, i), p[2] - '0');
            p += 3;
        } else {
            out += *p;
        }
    }
    return out;
}

tk::CColor Red() {
    return tk::CColor::Rgb(1, 0, 0);
}

tk::CColor NoteColor() {
    return QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
}

}  // namespace

bool ETradeFuncBarView::IsBzHasValue(const st_zjgfinfo& info, int32_t index) const {
    if (index < 0 || index > 2) return false;
    const auto i = static_cast<size_t>(index);
    // Only amounts above zero count: a currency whose four amounts are zero or negative has a
    // value only if its flag is 1.
    for (double v : {info.zzc[i], info.keyong[i], info.ye[i], info.zsz[i]})
        if (v > kValueEpsilon) return true;
    return info.bzflag[i] == 1;
}

std::string ETradeFuncBarView::FromatZjgf(int32_t index) const {
    if (index < 0 || index > 2) return std::string();
    const std::string qsjc = Qsjc();
    // For host type 1 and BRKB, index 0 stops at the credit row while index 1 passes on to BRKB's
    // dollar row. For BRKI, index 2 finds its own row and index 0 the general one.
    for (const ZjgfFormat& row : kZjgfFormats) {
        if (row.nCurrency != index) continue;
        if (row.bCredit && m_nHostType != 1) continue;
        if (row.pszBroker != nullptr && qsjc != row.pszBroker) continue;
        return Fill(row.pszFormat, row.values, m_stzjgf, m_stzjgfex, static_cast<size_t>(index));
    }
    return std::string();
}

// Both the height the owner reserves and the rows placed later come from this list, so the two
// agree as long as funds and width do not change in between. The lines run from top to bottom:
// renminbi, US dollar, Hong Kong dollar.
std::vector<ETradeFuncBarView::ZjgfLine> ETradeFuncBarView::ZjgfLines() {
    std::vector<ZjgfLine> lines = {{rmbInfoLabel.get(), 0, false, 1},
                                   {myInfoLabel.get(), 1, false, 1},
                                   {gbInfoLabel.get(), 2, false, 1}};
    // Host type 1 shows the renminbi line even when all its amounts are zero.
    lines[0].bShow = m_nHostType == 1 || IsBzHasValue(m_stzjgf, 0);
    lines[1].bShow = IsBzHasValue(m_stzjgf, 1);
    lines[2].bShow = IsBzHasValue(m_stzjgf, 2);
    // At least one line is shown, so an account without funds still gets a renminbi line of zeros
    // and 146 does not come out with zero rows.
    if (!lines[0].bShow && !lines[1].bShow && !lines[2].bShow) lines[0].bShow = true;
    const double W = m_viewRect.size.width;
    for (ZjgfLine& line : lines) {
        if (!line.bShow) continue;
        // The label's own font is measured when it has one, since a different font could give the
        // wrong number of rows.
        const tk::CFontDesc font =
            line.pLabel != nullptr && line.pLabel->font() ? *line.pLabel->font() : BarFont();
        const double w =
            QimNSString::sizeWithMyFont3(FromatZjgf(line.nIndex), &font, kOsVersion, kMeasureWidth)
                .width;
        // Two rows are the most a line gets, however long it is. In a bar 800 wide, a text of 798
        // stays on one row and one of 799 takes two.
        line.nRows = w > W - 2 ? 2 : 1;
    }
    return lines;
}

int32_t ETradeFuncBarView::GetZjgfHeightNum() {
    TK_CHECK_MAIN_THREAD(0);
    if (showType != 146) return 0;
    int32_t n = 0;
    // Rows are counted, not lines: a renminbi line of two rows and a Hong Kong dollar line of one
    // give 3, for which the owner makes the bar 100 high.
    for (const ZjgfLine& line : ZjgfLines())
        if (line.bShow) n += line.nRows;
    return n;
}

void ETradeFuncBarView::PlaceRow(tk::CView* p, double x, double y, double w, double h) {
    if (p == nullptr) return;
    // Rows go from the top edge down; a bar lower than its rows cuts them
    // at its bottom edge, and a row wholly below it is not shown.
    if (y + h <= 0) {
        p->SetFrame(tk::CRect());
        p->SetHidden(true);
        return;
    }
    // Shown again explicitly, because an earlier pass with a lower bar may have hidden this
    // control.
    p->SetHidden(false);
    // A row of height 25 at y = -10 becomes one of height 15 at 0.
    if (y < 0) {
        h += y;
        y = 0;
    }
    p->SetFrame(tk::CRect(x, y, w, h));
}

void ETradeFuncBarView::ResetZjgfRows(double W, double H, double L) {
    const std::string text = PageText();
    // The page label of this layout is measured at its own larger size, not with TextWidth.
    const double p = tk::TextMeasurer().MeasureText(text, tk::SystemFont(kPageFontSize), 0).width;
    ShowPageText(text);
    double y = H - kRowHeight;
    for (const ZjgfLine& line : ZjgfLines()) {
        if (line.pLabel == nullptr) continue;
        if (!line.bShow) {
            line.pLabel->SetFrame(tk::CRect());
            // The text is emptied along with the frame, so a currency that no longer has a value
            // leaves no old amounts in its label.
            line.pLabel->setText("");
            continue;
        }
        line.pLabel->setTextColor(NoteColor());
        line.pLabel->setText(FromatZjgf(line.nIndex));
        if (line.nRows == 1) {
            PlaceRow(line.pLabel, 0, y, W, kRowHeight);
        } else {
            // The origin is at the bottom, so a two-row line has to go down one more row before it
            // is placed with double height.
            y -= kRowHeight;
            PlaceRow(line.pLabel, 0, y, W, 2 * kRowHeight);
        }
        y -= kRowHeight;
    }
    PlaceRow(refreshButton, L, y + 2, 40, kRowHeight);
    if (m_bgn_xgcbj) {
        PlaceRow(nextPageButton, L + 50, y + 2, 105, kRowHeight);
        // 165 is the button's offset of 50 plus its width of 105 and a gap of 10; without the
        // button the page label moves up to 50.
        PlaceRow(pageInfoLabel, L + 165, y, p, kRowHeight);
    } else {
        if (nextPageButton) {
            nextPageButton->SetFrame(tk::CRect());
            nextPageButton->SetHidden(true);
        }
        PlaceRow(pageInfoLabel, L + 50, y, p, kRowHeight);
    }
}

void ETradeFuncBarView::ResetZqRows(double W, double H, double L) {
    double y = H - kRowHeight;
    // BRKF has no information lines, so y stays at the top row and the buttons go there. For other
    // brokers the lines take 25 + 175, and a bar needs a height of 225 to show everything.
    if (Qsjc() == "BRKF") {
        for (NSLabel* p : {nextPageButton.get(), prePageButton.get(), firstPageButton.get()}) {
            if (p == nullptr) continue;
            p->SetEnabled(false);
            p->SetHidden(true);
        }
    } else {
        // Without a client both texts are empty, which clears the lines of an earlier login while
        // their rows keep their space.
        const std::string info1 = m_pClient ? m_pClient->m_strxyhyzqinfo1 : std::string();
        const std::string info2 = m_pClient ? m_pClient->m_strxyhyzqinfo2 : std::string();
        if (rmbInfoLabel) {
            rmbInfoLabel->setTextColor(Red());
            rmbInfoLabel->setText(info1);
        }
        PlaceRow(rmbInfoLabel, 0, y, W, kRowHeight);
        y -= kZqInfoHeight;
        if (myInfoLabel) {
            myInfoLabel->setTextColor(Red());
            myInfoLabel->setLineBreakMode(0);
            myInfoLabel->setText(info2);
        }
        PlaceRow(myInfoLabel, 0, y, W, kZqInfoHeight);
        y -= kRowHeight;
    }
    const std::string text = PageText();
    const double p = TextWidth(text);
    PlaceRow(refreshButton, L, y + 2, 40, kRowHeight);
    PlaceRow(nextPageButton, L + 50, y + 2, 95, kRowHeight);
    PlaceRow(prePageButton, L + 155, y + 2, 85, kRowHeight);
    PlaceRow(firstPageButton, L + 250, y + 2, 85, kRowHeight);
    PlaceRow(pageInfoLabel, L + 345, y + 2, p, kRowHeight);
    // PlaceRow has just made these buttons visible again, so for BRKF they have to be hidden once
    // more after placing.
    if (Qsjc() == "BRKF") {
        for (NSLabel* p2 : {nextPageButton.get(), prePageButton.get(), firstPageButton.get()})
            if (p2 != nullptr) p2->SetHidden(true);
    }
    ShowPageText(text);
}

void ETradeFuncBarView::ResetSgRows(double W, double H, double L) {
    if (rmbInfoLabel) {
        rmbInfoLabel->setTextColor(Red());
        // The text comes from the member, which holds either the zeros set by setMyShowType or the
        // last quotas from UpdateSgdInfo.
        rmbInfoLabel->setText(m_strsgedinfo);
    }
    PlaceRow(rmbInfoLabel, 0, H - kRowHeight, W, kRowHeight);
    if (myInfoLabel) {
        myInfoLabel->setLineBreakMode(0);
        myInfoLabel->setTextColor(NoteColor());
        myInfoLabel->setText(m_strsgtipinfo);
    }
    PlaceRow(myInfoLabel, 0, H - 2 * kRowHeight, W, kRowHeight);
    // In a bar 75 high the two lines sit at 50 and 25 and the buttons at 2, the same small lift
    // from the bottom edge as in the other row layouts.
    const double y = H - 73;
    const std::string text = PageText();
    const double p = TextWidth(text);
    PlaceRow(refreshButton, L, y, 40, kRowHeight);
    PlaceRow(nextPageButton, L + 50, y, 95, kRowHeight);
    PlaceRow(prePageButton, L + 155, y, 85, kRowHeight);
    PlaceRow(firstPageButton, L + 250, y, 85, kRowHeight);
    PlaceRow(pageInfoLabel, L + 345, y, p, kRowHeight);
    ShowPageText(text);
}

void ETradeFuncBarView::UpdateSgdInfo() {
    TK_CHECK_MAIN_THREAD();
    // The text is kept in the member as well as in the label, because ResetSgRows writes the label
    // from the member at each layout and setMyShowType fills in zeros only while the member is
    // empty.
    m_strsgedinfo = "我的额度   沪A(股) " + m_saveDate->xgsg_ed_sh + "     深A(股) " +
                    m_saveDate->xgsg_ed_sz + "     科创板(股) " + m_saveDate->xgsg_ed_shkcb;
    if (rmbInfoLabel) rmbInfoLabel->setText(m_strsgedinfo);
}

// --- Bank list ------------------------------------------------------------------------

bool ETradeFuncBarView::QueryYhxx() {
    TK_CHECK_MAIN_THREAD(false);
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (!m_pClient || pCore == nullptr) return false;
    // The bar's client must still be the active one of its host type; after another login has
    // replaced it, no request goes out in the old one's name.
    if (pCore->GetActiveClient(static_cast<uint64_t>(m_nHostType)) != m_pClient) return false;
    if (!m_pClient->m_bconlogflag) return false;
    // One request at a time: layout passes come with every frame change.
    if (m_bYhxxInFlight) return false;
    // A bar without a service object has no hub, so the request ends here with false.
    QimCore* pHub = m_sdkdelegate != nullptr ? QimCore::sharedInstanceios(m_sdkdelegate) : nullptr;
    SessionMgrBridge* pBridge = pHub != nullptr ? pHub->GetSessionMgr() : nullptr;
    if (pBridge == nullptr) return false;
    const auto nSession = static_cast<uint64_t>(m_pClient->sessionid);
    std::unique_ptr<IXCommon> ix = pCore->Create5XCommon(nSession, m_nHostType);
    if (!ix) return false;
    // The field is left out altogether when no menu feature is set, instead of being sent empty.
    if (!menuFeatureID.empty()) ix->SetItemValue2(362, menuFeatureID, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) return false;
    const std::string qsjc = Qsjc();
    // 908 unless the broker says otherwise: BRKR uses 922, and BRKF uses 922 for host type 0 and
    // 908 for the others.
    uint64_t nFunction = 908;
    if (qsjc == "BRKR") nFunction = 922;
    if (qsjc == "BRKF") nFunction = m_nHostType != 0 ? 908 : 922;

    // These entries come back as pOption. OnReceiveData uses the index to recognise the bank list
    // and the session to drop answers that belong to another login.
    platform::CValue param = platform::CValue::Dictionary();
    param.AppendTextEntry("INDEX", std::to_string(kBankListIndex));
    param.AppendTextEntry("SESSIONID", std::to_string(m_pClient->sessionid));
    // The answer can arrive after the bar is gone; a weak reference neither keeps the bar alive
    // until then nor leaves the callback with a dangling pointer.
    tk::TWeakRef<ETradeFuncBarView> weak(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
            if (tk::TRef<ETradeFuncBarView> bar = weak.Get()) bar->OnReceiveData(pAnswer, pOption);
        },
        std::move(param));
    // Set before the call, so that if the answer is delivered from inside it, the mark cleared
    // there is not set again afterwards and later requests are not blocked.
    m_bYhxxInFlight = true;
    m_nYhxxSession = m_pClient->sessionid;
    clibLogFile("function bar: bank list %llu, session %d\n",
                static_cast<unsigned long long>(nFunction), m_pClient->sessionid);
    const long nSent = pBridge->TCJYCall5xHJob(nFunction, *text, m_pClient->sessionid, cb);
    // The request text is overwritten once the call has returned, so its buffer does not go back
    // to the heap with the request still in it.
    std::fill(text->begin(), text->end(), '\0');
    // 0 means that nothing was sent and no answer will clear the mark, so it is taken back here
    // and the next layout pass can try again.
    if (nSent == 0) m_bYhxxInFlight = false;
    return nSent != 0;
}

bool ETradeFuncBarView::getYHXXInfo(const ParseRecv& parser,
                                    std::vector<std::shared_ptr<Yhxxmx>>& list) {
    if (!parser.bsucflag) return false;
    const size_t nRows = parser.sData ? parser.sData->size() : 0;
    // Success is still reported, so the caller stops asking, but the list of an earlier answer is
    // kept.
    if (nRows == 0) return true;
    list.clear();
    for (size_t r = 0; r < nRows; ++r) {
        const auto row = static_cast<int64_t>(r);
        // Each row gets a new object, so the entry m_pYhmx still holds from an earlier list stays
        // valid until SelectFirstBank replaces it.
        auto yh = std::make_shared<Yhxxmx>();
        yh->yhdm = parser.getFieldData(row, 1101);
        yh->yhmc = parser.getFieldData(row, 1102);
        yh->yhzh = parser.getFieldData(row, 1103);
        // An empty or non-numeric field becomes 0, here and for the three flags below.
        yh->nbz = std::atoi(parser.getFieldData(row, 132).c_str());
        yh->zjzh = parser.getFieldData(row, 121);
        yh->nzrmmflag = std::atoi(parser.getFieldData(row, 1120).c_str());
        yh->nzcmmflag = std::atoi(parser.getFieldData(row, 1121).c_str());
        yh->nyemmflag = std::atoi(parser.getFieldData(row, 1123).c_str());
        list.push_back(std::move(yh));
    }
    return true;
}

// Selects and shows the first bank but does not tell the owner. That is left to the caller:
// OnReceiveData reports it, while PlaceBankBlock, in the middle of a layout pass, does not.
void ETradeFuncBarView::SelectFirstBank() {
    if (m_yhxx.empty()) {
        m_pYhmx.reset();
        return;
    }
    m_pYhmx = m_yhxx.front();
    if (bankComboBox)
        bankComboBox->SetStringValue(m_pYhmx->yhdm.value_or("") + "  " +
                                     m_pYhmx->yhmc.value_or(""));
}

void ETradeFuncBarView::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    int64_t nIndex = 0, nSession = 0;
    // An answer whose index is missing, unreadable or not 3 is ignored before any state changes.
    if (!wtanswer::ReadInt(wtanswer::ParamText(pOption, "INDEX"), &nIndex) ||
        nIndex != kBankListIndex)
        return;
    // An answer of a session the bar no longer works on changes nothing.
    if (!wtanswer::ReadInt(wtanswer::ParamText(pOption, "SESSIONID"), &nSession) || !m_pClient ||
        nSession != m_pClient->sessionid)
        return;
    // The mark is cleared before the answer is judged, so a time-out or a refusal also leaves the
    // bar free to ask again.
    if (nSession == m_nYhxxSession) m_bYhxxInFlight = false;
    ParseRecv parsed;
    // A null answer is parsed as an empty value, so the checks below apply to it like to any
    // other.
    parsed.parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    // The parser's time-out, and the centre's as the trading stack reports it.
    if (wtanswer::IsTimeOutAnswer(parsed)) {
        // Holds the bar while the alert is being shown, in case its last other reference is
        // released in the meantime.
        tk::TRef<ETradeFuncBarView> keep(this);
        ShowAlert("查询银行信息失败，错误信息:" + parsed.psErrorNum.value_or("") + "," +
                  parsed.psErrorData.value_or(""));
        return;
    }
    // Any other failure ends without an alert and leaves the list and the selected bank as they
    // were.
    if (!getYHXXInfo(parsed, m_yhxx)) return;
    // Set even when the answer has no rows: a customer without banks is a finished query, and
    // layout must not keep asking.
    m_bQueryYhFlag = true;
    if (m_yhxx.empty()) {
        m_pYhmx.reset();
        return;
    }
    // The selection comes before the report, because the owner reacts to the refresh by building a
    // request with the code of the selected bank. With an empty list nothing is reported.
    SelectFirstBank();
    Report(EBarClickTag::kRefresh);
}
