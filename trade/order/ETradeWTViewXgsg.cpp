// The IPO subscription sub-form: the captions of the four variants (the
// public offerings with a right-hand column), the value fields of the
// issue, BRKA's risk text, and the checks and confirmation before the
// subscription goes out as an ordinary order.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeKinds.h"

using namespace order_view;

namespace {

// Captions with an index below this stand in the left column; the rest start again at row 1 on the
// right. The common list has eight entries, so what a public offering appends lands on the right.
constexpr int kLeftRows = 8;

constexpr const char* kBrkaRiskText =
    "风险提示:\n1.\u00a0新股、新债存在上市后跌破发行价的风险，请特别关注。\n2. "
    "新股、新债中签后将于T+2日(T日申购)使用账户可用资金自动冻结申购款（若已开通“中签资金预冻结”"
    "功能，则将于T+1日使用账户可用资金自动冻结申购款）。";

// Flags 2 to 5 count as offerings. The panel's layout, the placing of its labels and the source of
// the price all turn on this test, so a new flag value changes all three together.
bool IsOffering(int32_t nFlag) {
    return nFlag >= 2 && nFlag <= 5;
}

}  // namespace

void ETradeWTView::GenXgsgView() {
    XGSGView = MakeSubFormPanel();
    tk::CView* pPanel = XGSGView.get();
    const double h = m_fxjhkViewHeight;
    const double W = GetWtWidth();
    const double L = leftBlankWidth;
    const double V = viewRect.size.width;
    const int32_t f = m_nzqsgflag;
    std::vector<const char*> captions = {"股东代码:", "新股代码:", "申购价格:", "申购下限:",
                                         "申购上限:", "可用资金:", "最大可申:", "申购数量:"};
    if (f == 1) {
        // Index 6 is "最大可申:". Without it seven captions remain, and "申购数量:" moves up to row 7 and
        // takes the tag kCaptionTag + 6.
        captions.erase(captions.begin() + 6);
    } else if (IsOffering(f)) {
        captions.insert(captions.end(), {"价格下限:", "价格上限:", "发行状态:"});
        if (f == 2 || f == 4) {
            captions.push_back("发行日期:");
        } else {
            captions.insert(captions.end(), {"开始日期:", "终止日期:"});
        }
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        const int n = static_cast<int>(i);
        const bool bRight = n >= kLeftRows;
        // Rows count from 1 in both columns: index 7 gives row 8 on the left, index 8 gives row 1
        // on the right and index 12 gives row 5.
        const int k = bRight ? n - kLeftRows + 1 : n + 1;
        MakePanelCaption(pPanel, captions[i],
                         tk::CRect(bRight ? L + V / 2 : L, RowY(h, k), kCaptionWidth, kRowHeight),
                         kCaptionTag + n);
    }

    const tk::CRect row3(kFieldX, RowY(h, 3), W, kRowHeight);
    sgjgLabel = MakePanelValue(pPanel, row3, kValueFont);
    sgjgLabel->SetStringValue("0");
    // These labels are all made on row 3 for now; PlaceXgsgRows later spreads them down the right
    // column. Only sgjgLabel of the other variants stays on row 3, beside "申购价格:".
    if (IsOffering(f)) {
        sgjgsxLabel = MakePanelValue(pPanel, row3, kValueFont);
        fxztLabel = MakePanelValue(pPanel, row3, kValueFont);
        if (f == 2 || f == 4) {
            fxrqLabel = MakePanelValue(pPanel, row3, kValueFont);
        } else {
            ksrqLabel = MakePanelValue(pPanel, row3, kValueFont);
            zzrqLabel = MakePanelValue(pPanel, row3, kValueFont);
        }
    }
    sgxxLabel = MakePanelValue(pPanel, tk::CRect(kFieldX, ValueY(h, 4), W, kValueHeight));
    sgsxLabel = MakePanelValue(pPanel, tk::CRect(kFieldX, ValueY(h, 5), W, kValueHeight));

    // The variant with flag 1 has one row less, so its button sits 26 points higher.
    const double fButtonTop = f == 1 ? 190 : 216;
    MakePanelButton(pPanel, "申  购",
                    tk::CRect(140, h - fButtonTop - kButtonHeight, kButtonWidth, kButtonHeight),
                    9992);
    if (Qsjc() == "BRKA") {
        constexpr double kTipHeight = 130;
        MakeRedTip(pPanel, tk::CRect(5 + V / 2, h - 142 - kTipHeight, V / 2 - 10, kTipHeight),
                   kBrkaRiskText);
    }
}

void ETradeWTView::PlaceXgsgRows(double w, double h) {
    (void)w;
    // Outside the offerings sgjgLabel is already beside its caption, so nothing has to move.
    if (!IsOffering(m_nzqsgflag)) return;
    // The new share's price bounds, state and dates stand in the right-hand
    // column beside their captions.
    const double x = viewRect.size.width / 2 + kFieldX;
    int k = 1;
    // The order must match the captions GenXgsgView appends. A null label takes no row: with flag
    // 2, fxrqLabel gets row 4; with flag 3, ksrqLabel gets row 4 and zzrqLabel row 5.
    for (tk::CTextField* p : {sgjgLabel.get(), sgjgsxLabel.get(), fxztLabel.get(), fxrqLabel.get(),
                              ksrqLabel.get(), zzrqLabel.get()}) {
        if (p == nullptr) continue;
        p->SetFrame(tk::CRect(x, RowY(h, k++), p->Frame().size.width, kRowHeight));
    }
}

// Checks code, price, quantity and sendable quantity in turn, stopping at the first refusal so
// that one alert shows at a time. Passing them all only raises the confirmation; nothing is sent
// from here.
void ETradeWTView::xgsgdoBuySell() {
    const std::string code = gpcodeText ? gpcodeText->StringValue() : std::string();
    if (code.empty()) {
        ShowAlert("请输入股票代码", 1);
        return;
    }
    const bool bOffering = IsOffering(m_nzqsgflag);
    const std::string typed = gppriceText ? gppriceText->StringValue() : std::string();
    if (bOffering) {
        if (typed.empty()) {
            ShowAlert("请输入委托价格!", 2);
            return;
        }
        const std::optional<double> price = WtReadTypedPrice(typed);
        // At least two decimals are used, so an m_xsflag of 0 gives 2 and 3 stays 3. The price is
        // then judged in whole units of that precision: 12.34 at two decimals is 1234 units.
        const int32_t nDecimals = std::max(m_xsflag, 2);
        if (!price || WtPriceUnits(*price, nDecimals) <= 0 ||
            WtComparePrices(*price, kMaxTypedPrice, nDecimals) > 0) {
            ShowAlert("请输入有效的交易价格!", 2);
            return;
        }
    }
    const std::string quantity = gpnumText ? gpnumText->StringValue() : std::string();
    if (WtLeadingInt(quantity) < 1) {
        ShowAlert("请输入申购数量", 1);
        return;
    }
    if (!SentQuantity()) {
        ShowAlert("委托数量超出范围!", 3);
        return;
    }
    // An offering shows the price the user typed, the other variants the one in sgjgLabel.
    const std::string price = bOffering ? typed : (sgjgLabel ? sgjgLabel->StringValue() : "");
    ShowAlert("请确认以下信息:\r\r操作类别:   新股申购\r股票代码:   " + code + " " + m_strzqmc +
                  "\r申购价格:   " + price + " 元\r申购数量:   " + quantity + " 股\r",
              0, "交易确认", "确定", "取消");
}
