/*
 * Polls one security's after-hours trades while the view shows and turns them into one volume bar
 * per minute. Timer ticks send the request; the answer enters through OnReceiveData, is wrapped as
 * a dictionary, compared with the current code and market and handed to ShowPhzst. That reduces
 * the trades to minute sums, an axis top, a count and a last price, which are what DrawRect works
 * from. Code and market must be set before the first tick, since both the request and the
 * comparison use them.
 */
#include "ui/stock/QimKcbPhZst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

constexpr size_t kZstCodeAt = 4;
// At most 21 bytes are copied from offset 4 on, so byte 25 stays 0 and ends even the longest code.
constexpr size_t kZstCodeBytes = 21;
constexpr size_t kWantedAt = 26;
// In an answer the code follows the two market bytes directly; there is no leading function number
// as in the request.
constexpr size_t kAnswerCodeAt = 2;
constexpr size_t kCodeWidth = 22;
constexpr int kSecondsPerHour = 3600;
constexpr int kLastSecond = 1918;  // c + 59 beyond it ends the summary
constexpr int kFifthMinuteFrom = 300;
constexpr int kFifthMinuteTo = 359;
constexpr int kMinutesPerStep = 3;
constexpr int kGridRows = 5;
constexpr double kAxisFont = 10;
constexpr double kSmallAxisFont = 8;
constexpr double kTitleFont = 13;
constexpr double kThinLine = 0.5;
constexpr double kShortTick = 4;
constexpr double kLongTick = 6;

// Only the second within the hour counts: 15:05:20 gives 320 whether nSecond runs from midnight
// (54320) or from 15:00 (320).
bool InFifthMinute(int64_t nSecond) {
    const int64_t c = nSecond % kSecondsPerHour;
    return c >= kFifthMinuteFrom && c <= kFifthMinuteTo;
}

// pszFormat must hold exactly one %lld conversion, matching the cast of n; a result beyond 63
// characters is cut.
std::string Format(const char* pszFormat, int64_t n) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), pszFormat, static_cast<long long>(n));
    return buf;
}

}  // namespace

const tk::CColor QimKcbPhZst::kBarColour = tk::CColor{1, 1, 0, 1};

QimKcbPhZst::QimKcbPhZst(const tk::CRect& frame, std::shared_ptr<EQimGetData> pGetData,
                         QimCore* hub)
    : tk::CView(frame), eGetData(std::move(pGetData)), m_SDKDelegate(hub), m_rect(frame) {
    // Without a hub the settings and the channel stay null; the methods below test for that, so
    // the view still draws with defaults but sends no request.
    if (hub != nullptr) {
        m_ColourInfo = hub->GetColorInfo();
        m_custom = hub->GetCustomSetting();
        m_posInfo = hub->GetPosInfo();
        if (QIMCoreSDKDelegate* pShell = hub->maccoresdk()) g_pHqComm = pShell->pHqComm();
    }
    // The index given to this receiver goes out with each request in FetchPhzstInfo.
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    m_phzstarr.reserve(10);
}

QimKcbPhZst::~QimKcbPhZst() {
    if (m_timer) m_timer->Invalidate();
    if (m_oneShot) m_oneShot->Invalidate();
    CMutexLock lock(dataCondition);
    m_phzstarr.clear();
}

void QimKcbPhZst::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // DrawRect measures from this copy, so it has to follow the view's frame.
    m_rect = frame;
}

// Clears the summary first, so until an answer arrives the chart shows an empty one-step axis and
// not the bars of an earlier security.
void QimKcbPhZst::viewWilAppear() {
    m_nlastminute = 0;
    m_ntickcount = 0;
    m_flastprice = 0;
    m_nmaxvol = 0;
    m_nphvol.fill(0);
    SetNeedsDisplay();
    ProcessTimerInfo();
}

// Stops the repeating timer only. A one-shot still pending fires once more, and OnTime then
// decides by the alpha value.
void QimKcbPhZst::viewWilDisAppear() {
    if (m_timer) m_timer->Invalidate();
    m_timer.reset();
}

// May be called again while running: each older timer is cancelled before it is replaced, so
// requests do not multiply.
void QimKcbPhZst::ProcessTimerInfo() {
    tk::TWeakRef<QimKcbPhZst> weak(this);
    auto fnTick = [weak](tk::CTimer&) {
        if (tk::TRef<QimKcbPhZst> p = weak.Get()) p->OnTime();
    };
    if (m_oneShot) m_oneShot->Invalidate();
    m_oneShot = tk::CRunLoop::Main().ScheduleTimer(kOneShot, false, fnTick);
    if (m_timer) m_timer->Invalidate();
    // A zero interval would spin the run loop.
    const double fSeconds =
        std::max(1.0, m_custom ? static_cast<double>(m_custom->nHQReflushTime()) : 5.0);
    m_timer = tk::CRunLoop::Main().ScheduleTimer(fSeconds, true, fnTick);
}

// Alpha 0 counts as hidden: the tick then ends the polling instead of fetching, and it takes
// another ProcessTimerInfo, as from viewWilAppear, to resume it.
void QimKcbPhZst::OnTime() {
    if (AlphaValue() != 0) {
        FetchPhzstInfo();
        return;
    }
    viewWilDisAppear();
}

std::string QimKcbPhZst::RequestBody() const {
    // Starting from zeros leaves the unused code bytes and everything after the wanted count at 0.
    std::string body(kRequestSize, '\0');
    HubPutU16(&body, 0, static_cast<uint16_t>(kFunction));
    HubPutU16(&body, 2, static_cast<uint16_t>(m_setcode));
    std::memcpy(body.data() + kZstCodeAt, m_zqdm.data(), std::min(m_zqdm.size(), kZstCodeBytes));
    HubPutU16(&body, kWantedAt, kWanted);
    return body;
}

void QimKcbPhZst::FetchPhzstInfo() {
    if (g_pHqComm == nullptr) return;
    const std::string body = RequestBody();
    g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex), kFunction);
}

// Builds the same dictionary form that OnPhZstReceive takes, with error code 0, from an answer of
// this function whose state is positive.
void QimKcbPhZst::OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0 || nFuncId != kFunction) return;
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    OnPhZstReceive(answer);
}

void QimKcbPhZst::OnPhZstReceive(const platform::CValue& answer) {
    if (AlphaValue() == 0) return;
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0)
        return;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    if (data.empty()) return;
    KcbPhAnswer a = ReadKcbPhAnswer(QimByteSpan(data), m_setcode);
    // An answer can arrive after the code or market was changed; comparing both keeps its trades
    // from being drawn under the new security.
    if (a.nMarket != m_setcode || a.code != m_zqdm) return;
    ShowPhzst(a.trades);
}

KcbPhAnswer ReadKcbPhAnswer(std::span<const uint8_t> body, int32_t nMarket) {
    KcbPhAnswer a;
    a.nMarket = QimReadI16(body, 0);
    a.code = HubFieldText(body, kAnswerCodeAt, kCodeWidth);
    const int16_t nCount = QimReadI16(body, QimKcbPhZst::kCountAt);
    // subspan must not start beyond the end of the body, so a body of 38 bytes or fewer gives an
    // empty record span.
    const std::span<const uint8_t> records = body.size() > QimKcbPhZst::kTradesAt
                                                 ? body.subspan(QimKcbPhZst::kTradesAt)
                                                 : std::span<const uint8_t>();
    // Only whole records count: an answer announcing more than it holds
    // adds no trades of volume 0.
    a.trades = TickInfo::FromWireList(records, nCount, nMarket, "");
    return a;
}

// Rounds up to a top that the five rows divide evenly: 3 gives 5, 7 gives 10, 23 gives 30, while 0
// and 20 stay. The row labels in DrawRect rely on this.
int64_t QimKcbPhZst::AxisTop(int64_t nMax) {
    if (nMax % 10 == 0) return nMax;
    if (nMax < 6) return 5;
    if (nMax < 10) return 10;
    return (nMax + 10) / 10 * 10;
}

// Expects trades in time order, because the first one outside the window ends the loop and later
// ones are not summed. The sums start from zero each time, so an answer replaces the previous one
// and does not add to it.
void QimKcbPhZst::ShowPhzst(const std::vector<TickInfo>& ticks) {
    {
        CMutexLock lock(dataCondition);
        m_phzstarr = ticks;
    }
    std::array<int64_t, kSlots> slots{};
    float fLast = 0;
    int32_t nCount = 0, nHighest = 0;
    int64_t nMax = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const int64_t c = ticks[i].second % kSecondsPerHour;
        // A c of 1859 still passes and lands in slot 30, within the 35 slots; 1860 ends the loop.
        // From -59 to -1 the division truncates to slot 0, so the index cannot be negative.
        if (c + 59 > kLastSecond || c < -59) break;
        int64_t s = c / 60;
        // Only the first trade is placed specially: in 15:05 it goes to slot 4 if the second trade
        // is in 15:05 too, else to slot 5. Trades at seconds 300 and 330 thus give one bar at
        // 15:04 and one at 15:05.
        if (i == 0 && InFifthMinute(ticks[i].second))
            s = ticks.size() >= 2 && InFifthMinute(ticks[1].second) ? 4 : 5;
        fLast = ticks[i].nowPrice;
        slots[static_cast<size_t>(s)] += ticks[i].nowVol;
        ++nCount;
        nHighest = std::max(nHighest, static_cast<int32_t>(s));
        nMax = std::max(nMax, slots[static_cast<size_t>(s)]);
    }
    m_nlastminute = nHighest + 1;
    m_flastprice = fLast;
    m_ntickcount = nCount;
    m_nmaxvol = AxisTop(nMax);
    m_nphvol.fill(0);
    std::copy(slots.begin(), slots.begin() + kKeptSlots, m_nphvol.begin());
    SetNeedsDisplay();
}

int QimKcbPhZst::StepCount() const {
    // Rounds the minutes from 15:04 on up to whole steps: with the last trade in 15:10
    // m_nlastminute is 11, and (7 + 2) / 3 gives 3 steps.
    const int n = (m_nlastminute - 4 + kMinutesPerStep - 1) / kMinutesPerStep;
    // Before an answer, or with no trade after 15:06, one step: no division
    // by zero.
    return m_nlastminute - 4 <= 0 || n <= 0 ? 1 : n;
}

void QimKcbPhZst::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    const double W = m_rect.Width(), H = m_rect.Height();
    const double T = m_titleheight, L = m_fleftblank, R = m_frightblank, B = m_ftimeheight;
    // P and Q are the plot's height and width and Y its bottom edge: a view of 200 by 200 has a
    // plot of 140 by 140 with Y at 175.
    const double P = H - T - B, Q = W - L - R, Y = T + P;
    const tagEQIMCLRCFG colours = eGetData ? eGetData->colorcfg() : tagEQIMCLRCFG{};
    const float fIos = m_custom ? m_custom->fiosversion() : 0.0f;

    ctx.SetLineJoin(tk::kLineJoinRound);
    ctx.SetFillColor(EQimGetData::GetNSColor(colours.HQ_BACKCOLOR));
    ctx.FillRect(tk::CRect(0, 0, W, H));
    ctx.SetShouldAntialias(false);
    ctx.SetLineWidth(kThinLine);
    ctx.SetStrokeColor(EQimGetData::GetNSColor(colours.HQ_AXISCOLOR));
    ctx.StrokeRect(tk::CRect(L, T, Q, P));

    const int n = StepCount();
    perSecWidth = Q / n;
    // M is the width of one minute; 3 steps on a plot 140 wide make it about 15.6. Ticks and bars
    // both use it, which keeps them aligned.
    const double M = Q / (kMinutesPerStep * n);
    const double D = P / kGridRows;
    ctx.BeginPath();
    for (int k = 1; k < kGridRows; ++k) {
        ctx.MoveTo(L, T + k * D);
        ctx.LineTo(W - R, T + k * D);
    }
    ctx.StrokePath();
    ctx.BeginPath();
    for (double x : {L + M, L + 2 * M}) {
        ctx.MoveTo(x, Y);
        ctx.LineTo(x, Y + kShortTick);
    }
    // Later steps open with a long tick followed by two short ones; the first step opens on the
    // plot's border and needs only the short pair above.
    for (int j = 1; j < n; ++j) {
        const double x = L + j * perSecWidth;
        ctx.MoveTo(x, Y);
        ctx.LineTo(x, Y + kLongTick);
        for (double dx : {M, 2 * M}) {
            ctx.MoveTo(x + dx, Y);
            ctx.LineTo(x + dx, Y + kShortTick);
        }
    }
    ctx.StrokePath();
    ctx.BeginPath();
    ctx.MoveTo(L, H - 1);
    ctx.LineTo(W - R, H - 1);
    ctx.StrokePath();

    const tk::CFontDesc axisFont = QimNSFont::qimFontOfSize(
        m_custom && m_custom->bbrkfflag() != 0 ? kSmallAxisFont : kAxisFont, false);
    const tk::CColor text = EQimGetData::GetNSColor(colours.HQ_TIMECOLOR2);
    auto draw = [&](const std::string& s, const tk::CRect& r, tk::ETextAlign nAlign,
                    const tk::CFontDesc& font) {
        QimNSString::drawInMyRect(s, ctx, r, &font, tk::kBreakTruncateTail, nAlign, fIos, &text);
    };
    const tk::CSize first = QimNSString::sizeWithMyFont("15:04", &axisFont, fIos);
    const double yTime = Y + 2 + (H - Y - first.height) / 2;
    draw("15:04", tk::CRect(L, yTime, perSecWidth, first.height), tk::kAlignLeft, axisFont);
    // Moving each label left by half the width of "15:04" centres it on its tick. ShowPhzst yields
    // at most 9 steps, so the last label is 15:28 at the latest.
    for (int j = 1; j < n; ++j) {
        draw(Format("15:%02lld", 4 + kMinutesPerStep * j),
             tk::CRect(L + j * perSecWidth - first.width / 2, yTime, perSecWidth, first.height),
             tk::kAlignLeft, axisFont);
    }
    const std::string top = Format("%lld", m_nmaxvol);
    const double h0 = QimNSString::sizeWithMyFont(top, &axisFont, fIos).height;
    draw(top, tk::CRect(2, T, L - 4, h0), tk::kAlignRight, axisFont);
    // The top is 5 or a multiple of 10 here, so e is exact: a top of 30 labels the rows 24, 18, 12
    // and 6.
    if (m_nmaxvol >= 5) {
        const int64_t e = m_nmaxvol / 5;
        for (int k = 1; k < kGridRows; ++k) {
            const std::string s = Format("%lld", m_nmaxvol - k * e);
            const double hk = QimNSString::sizeWithMyFont(s, &axisFont, fIos).height;
            draw(s, tk::CRect(2, T + k * D - hk / 2, L - 4, h0), tk::kAlignRight, axisFont);
        }
    }
    // The bar heights divide by m_nmaxvol, so a top of 0 has to leave before them; the title strip
    // then stays empty as well.
    if (m_nmaxvol <= 0) return;
    ctx.SetFillColor(kBarColour);
    ctx.SetStrokeColor(kBarColour);
    int nLastBar = -1;
    ctx.BeginPath();
    for (int slot = kFirstBarSlot; slot < kKeptSlots; ++slot) {
        const int64_t v = m_nphvol[static_cast<size_t>(slot)];
        if (v <= 0) continue;
        double x = L + (slot - kFirstBarSlot) * M;
        // The bar of slot 4 would fall on the plot's left border, so it is moved in by 5; the
        // right border is kept clear in the same way.
        if (x < L + kBarInset)
            x = L + kBarInset;
        else if (x > W - R - kBarInset)
            x = W - R - kBarInset;
        ctx.MoveTo(x, Y - 1);
        // A volume equal to the top reaches P - 2. With P at 140 and a top of 30, a volume of 15
        // gives a bar of 69.
        ctx.LineTo(x, Y - static_cast<double>(v) * (P - 2) / static_cast<double>(m_nmaxvol));
        nLastBar = slot;
    }
    ctx.StrokePath();
    // Volume lying only before 15:04, in slots 0 to 3, draws no bar, and then there is no minute
    // to name in the title.
    if (nLastBar < 0) return;
    const tk::CFontDesc titleFont = QimNSFont::qimFontOfSize(kTitleFont, false);
    char buf[96];
    std::snprintf(buf, sizeof(buf), "15:%02i 成交价: %.2f", nLastBar, m_flastprice);
    const tk::CSize s1 = QimNSString::sizeWithMyFont(buf, &titleFont, fIos);
    draw(buf, tk::CRect(R, (T - s1.height) / 2, s1.width + 10, s1.height), tk::kAlignLeft,
         titleFont);
    std::snprintf(buf, sizeof(buf), "分笔数: %i", m_ntickcount);
    const tk::CSize s2 = QimNSString::sizeWithMyFont(buf, &titleFont, fIos);
    draw(buf, tk::CRect(W - R - (s2.width + 10), (T - s1.height) / 2, s2.width + 10, s1.height),
         tk::kAlignRight, titleFont);
}

// The view starts at 200 by 200 until a frame is set. Without a hub it gets no colour store, and
// DrawRect falls back to a default colour record.
QimKcbPhPanel::QimKcbPhPanel(QimCore* hub)
    : m_view(tk::MakeRef<QimKcbPhZst>(tk::CRect(0, 0, 200, 200),
                                      hub ? hub->GetFxtColorData() : nullptr, hub)) {}

void InstallKcbPhPanelMaker() {
    SetKcbPhPanelMaker([](IConfigServices* pHub) -> std::unique_ptr<IKcbPhPanel> {
        // dynamic_cast gives null for a services object that is not a QimCore; the panel is then
        // built without a hub.
        return std::make_unique<QimKcbPhPanel>(dynamic_cast<QimCore*>(pHub));
    });
}
