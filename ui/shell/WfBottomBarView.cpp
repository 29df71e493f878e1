/*
 * Draws the strip at the window's bottom edge: one block of name, price, change, percentage and
 * turnover per index, then a line with system and program version. A repeating timer drives
 * OnRefZsHq, which sorts the index keys by quote channel and sends batched requests. Answers come
 * in through OnReceiveData and OnReceiveHq2, which store the values as text in m_entries and
 * redraw. DrawRect parses those texts again, so m_entries is the only link between receiving and
 * painting. The same key, market digit plus code, ties requests, entries, drawing and clicks
 * together.
 */
#include "ui/shell/WfBottomBarView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/coll/OneOf.h"
#include "platform/OsRelease.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/quote/EComm.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimAppDelegateShared.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/QimBaseViews.h"

namespace {

// The first character of a key is the market, the rest the code: "0399001" is market 0, code
// 399001. The order here is the order of the blocks and of the click areas.
const char* const kDefaultKeys[] = {"1999999", "0399001", "0399006"};
constexpr double kTextHeight = 20;
constexpr double kTextPad = 5;     // added to every measured width
constexpr double kPercentGap = 5;  // more after the change in percent
constexpr double kFontSize = 12;
constexpr double kAreaHeight = 30;
constexpr double kAreaInset = 10;  // the areas start this far left of a block
// Below this a price counts as none (no change in percent).
constexpr float kPriceFloor = 0.0001f;
// The version the dark look needs.
constexpr float kDarkModeVersion = 10.14f;
// Markets of the extended channel with level-2 quotes.
constexpr int16_t kL2MarketType = 101;
constexpr int32_t kUsMarket = 74;
// Bounds of the request index in OnReceiveData: below 10001 gives option "0", 10001 to 20000 gives
// "1", and 20001 upwards gives "2".
constexpr int16_t kOptionSecond = 10001;
constexpr int16_t kOptionThird = 20001;

// "%.Nf" of the value with N decimals (0 to 9).
std::string Fixed(double f, int nDecimals) {
    // The decimals are clamped because they can come from a received field. A result longer than
    // 63 characters is cut, not overrun.
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%.*f", std::clamp(nDecimals, 0, 9), f);
    return sz;
}

// Formats like Fixed but writes into an existing string, so that a refresh can reuse the room the
// entry's text already has.
void AssignFixed(std::string* pOut, double f, int nDecimals) {
    char sz[64];
    const int n = std::snprintf(sz, sizeof(sz), "%.*f", std::clamp(nDecimals, 0, 9), f);
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative value on
    // failure. The clamp turns these into 63 and 0, so the copy stays inside sz.
    pOut->assign(sz, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof(sz)) - 1)));
}

void AssignUnsigned(std::string* pOut, uint32_t n) {
    char sz[16];
    // to_chars writes no terminator, so the end comes from r.ptr. A 32-bit value has at most 10
    // digits, so 16 characters are enough and the error code needs no test.
    const std::to_chars_result r = std::to_chars(sz, sz + sizeof(sz), n);
    pOut->assign(sz, r.ptr);
}

// The turnover as the strip shows it: 亿 from 100,000,000, else 万.
std::string Turnover(double fAmount) {
    const char* pszUnit = "万";
    double f = fAmount / 10000.0;
    if (fAmount >= 100000000.0) {
        pszUnit = "亿";
        f = fAmount / 100000000.0;
    }
    // Fewer decimals as the number grows: 123,456,789 gives 1.2346 and "1.23亿", while 56,780,000
    // gives 5678 and "5678万". The unit is chosen before rounding, so 99,999,999 reads "10000万".
    const int nDecimals = f < 10 ? 2 : f < 100 ? 1 : 0;
    return Fixed(f, nDecimals) + pszUnit;
}

// A text's leading integer, 0 when it has none (as a text's integer value
// reads it).
int ToInt(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}
float ToFloat(const std::string& s) {
    return std::strtof(s.c_str(), nullptr);
}

// The integer value of a parameter answer's "RESULT"; 0 without one.
int64_t ResultFlag(const std::optional<platform::CValue>& answer) {
    // A missing answer, one that is no dictionary and a RESULT of another kind all count as 0,
    // which ResetL2flag reads as "no level-2 quotes".
    if (!answer || !answer->IsDictionary()) return 0;
    const platform::CValue& v = answer->Get("RESULT");
    if (v.Kind() == platform::ValueKind::kText)
        return std::strtoll(v.AsText().c_str(), nullptr, 10);
    if (v.Kind() == platform::ValueKind::kInteger || v.Kind() == platform::ValueKind::kBool)
        return v.AsInteger();
    return 0;
}

}  // namespace

WfBottomBarView::WfBottomBarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate)
    : WfWindowBackgroundView(frame), m_appDelegate(pAppDelegate) {
    m_SDKDelegateios = QuoteHubFor(pAppDelegate);
    if (m_SDKDelegateios != nullptr) {
        m_colorInfo = m_SDKDelegateios->GetColorInfo();
        m_custom = m_SDKDelegateios->GetCustomSetting();
    }
    const platform::OsRelease os = platform::ReadOsRelease();
    QimBundleInfo bundle;
    if (pAppDelegate != nullptr) bundle = pAppDelegate->bundleInfo();
    // The bracket opened here is closed by ProcessDarkMode, which appends the dark marker. That
    // call must therefore come after this line, and after m_custom is set, since the marker
    // depends on the version read from it.
    m_strOsInfoPre = "(" + os.strName + ":" + os.strVersionId + " version:" + bundle.shortVersion +
                     " " + std::to_string(static_cast<int>(bundle.buildVersion));
    ProcessDarkMode();

    m_zsKeys.assign(std::begin(kDefaultKeys), std::end(kDefaultKeys));
    if (pAppDelegate != nullptr) {
        // Registration comes before the first OnRefZsHq below, because each request carries the
        // index that Register returned for its channel.
        g_pHqComm = pAppDelegate->pHqComm();
        nwindindex = Register(g_pHqComm);
        g_psfHqComm = pAppDelegate->psfHqComm();
        nsfwindindex = Register(g_psfHqComm);
    }
    m_nptnum = static_cast<int32_t>(m_zsKeys.size());

    // The click and timer callbacks hold only a weak reference: they don't keep the bar alive, and
    // they do nothing once it is gone.
    tk::TWeakRef<WfBottomBarView> weak(this);
    for (int32_t i = 1; i <= m_nptnum; ++i) {
        // Area i starts at m_fleft - 10 + (i - 1) * m_fspan, so the third one lies two spans right
        // of the first. Neighbouring areas touch without a gap.
        tk::TRef<QimNSView> pArea = tk::MakeRef<QimNSView>(
            tk::CRect(m_fleft - kAreaInset + (i - 1) * m_fspan, 0, m_fspan, kAreaHeight));
        pArea->SetBackgroundColor(tk::CColor::Clear());
        pArea->setUserInteractionEnabled(true);
        // Tags count from 1; OnClickView subtracts 1 to get the position in m_zsKeys.
        pArea->ntag = i;
        pArea->initWithTarget(this, [weak](tk::CView* pView) {
            if (tk::TRef<WfBottomBarView> p = weak.Get()) p->OnClickView(pView);
        });
        AddSubview(pArea.get());
        m_areas.push_back(pArea.get());
    }

    // Without an application delegate there are no channels to ask, so the bar neither requests
    // quotes nor starts a timer; it still draws itself.
    if (pAppDelegate == nullptr) return;
    OnRefZsHq();
    m_pTimer = tk::CRunLoop::Main().ScheduleTimer(kRefreshInterval, true, [weak](tk::CTimer&) {
        if (tk::TRef<WfBottomBarView> p = weak.Get()) p->OnRefZsHq();
    });
}

WfBottomBarView::~WfBottomBarView() {
    PreDealloc();
}

// Can run more than once: the reset leaves m_pTimer empty, so the destructor's call does nothing
// after an earlier one.
void WfBottomBarView::PreDealloc() {
    if (m_pTimer) m_pTimer->Invalidate();
    m_pTimer.reset();
}

// Enters this view as a receiver of the channel and returns its index there, or 0 when there is no
// channel.
int32_t WfBottomBarView::Register(EComm* pComm) {
    return pComm != nullptr ? pComm->areceiver()->SetWinobjs(this) : 0;
}

// Tries the hub again while no colours are held, since it may not have existed at construction.
// The result can still be null, and callers fall back to black. A hub found here also serves the
// later level-2 checks.
const ColourInfo* WfBottomBarView::Colours() {
    if (!m_colorInfo) {
        if (m_SDKDelegateios == nullptr) m_SDKDelegateios = QuoteHubFor(m_appDelegate);
        if (m_SDKDelegateios != nullptr) m_colorInfo = m_SDKDelegateios->GetColorInfo();
    }
    return m_colorInfo.get();
}

float WfBottomBarView::IosVersion() const {
    return m_custom ? m_custom->fiosversion() : qimcfg::kPlatformVersion;
}

// --- Version line ------------------------------------------------------------

std::string WfBottomBarView::DarkMarker() const {
    // Both conditions must hold: dark appearance alone gives no marker when the version is below
    // the limit.
    return tk::IsDarkAppearance() && IosVersion() >= kDarkModeVersion ? "b" : "";
}

void WfBottomBarView::ProcessDarkMode() {
    m_strOsInfo = m_strOsInfoPre + " " + DarkMarker() + ")";
    SetNeedsDisplay();
}

// --- Requests ----------------------------------------------------------------

bool WfBottomBarView::ResetL2flag(const std::string& code, int32_t nSetcode) {
    // Without a hub the answer is false; OnRefZsHq relies on this to avoid using a null hub.
    if (m_SDKDelegateios == nullptr) return false;
    const std::string_view breed =
        m_SDKDelegateios->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), code);
    // The breed is tested before the market. These Hong Kong breeds read a flag the hub already
    // holds, while the groups below ask through GetParms; any other breed outside the US market
    // has no level-2 quotes.
    if (IsOneOf(breed, {"HKGG", "HKQZ", "HKZS"})) return m_SDKDelegateios->GetGgL2Hqflag();
    platform::CValue ask = platform::CValue::Dictionary();
    if (IsOneOf(breed, {"AGG", "BGG", "KCB", "CYB", "ZQHG", "JYSJJ"})) {
        ask.Set("MSGTYPE", platform::CValue::Text("GETL2HQFLAG"));
        ask.Set("SETCODE", platform::CValue::Integer(nSetcode));
    } else if (nSetcode == kUsMarket) {
        ask.Set("MSGTYPE", platform::CValue::Text("GETMGL2HQFLAG"));
    } else {
        return false;
    }
    return ResultFlag(m_SDKDelegateios->GetParms(ask)) != 0;
}

void WfBottomBarView::SendList(EComm* pComm, int32_t nObjIndex, int16_t nReqIndex,
                               const std::vector<HubMaskKey>& list) {
    // Splits the list into requests of at most kRequestBatch keys; one key more than a batch makes
    // a second request with a single key. An empty list sends nothing. pComm is used unchecked, so
    // the caller must test it for null.
    for (size_t nFirst = 0; nFirst < list.size(); nFirst += kRequestBatch) {
        const size_t nCount = std::min(kRequestBatch, list.size() - nFirst);
        const std::string body = HubMaskRequest(kZsHqMask, list, nFirst, nCount);
        pComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nObjIndex), nReqIndex);
    }
}

void WfBottomBarView::OnRefZsHq() {
    std::vector<HubMaskKey> mainList, sfList, sfL2List;
    for (const std::string& key : m_zsKeys) {
        HubMaskKey item;
        // Only one character is read as the market, so a key can name markets 0 to 9. An empty key
        // becomes market 1, and a key without a code gets 999999.
        item.nMarket = key.empty() ? 1 : ToInt(key.substr(0, 1));
        item.code = key.size() < 2 ? std::string("999999") : key.substr(1);
        const bool bL2 = ResetL2flag(item.code, item.nMarket);
        const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(item.nMarket)
                                                   : QimQuoteHosts::IsHsjSc(item.nMarket);
        if (bHsj) {
            // The item is moved away here, so the market checks that read it must come first.
            mainList.push_back(std::move(item));
        } else if (!bL2 || (m_SDKDelegateios->getMarketTypeFromSetCode(
                                static_cast<int16_t>(item.nMarket)) != kL2MarketType &&
                            item.nMarket != kUsMarket)) {
            // The order of the tests matters: the hub is dereferenced only when bL2 is true, which
            // ResetL2flag never returns without a hub. An item reaches the level-2 list only with
            // the flag set and either market type 101 or the US market.
            sfList.push_back(std::move(item));
        } else {
            sfL2List.push_back(std::move(item));
        }
    }
    // The channel refuses sends before its login by itself.
    if (!mainList.empty() && g_pHqComm != nullptr)
        SendList(g_pHqComm, nwindindex, kReqMain, mainList);
    // The loop runs over addresses, which lets the send below pick the request index by comparing
    // pList with &sfList.
    for (const auto* pList : {&sfList, &sfL2List}) {
        if (pList->empty()) continue;
        if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
            SendList(g_psfHqComm, nsfwindindex, pList == &sfList ? kReqSf : kReqSfL2, *pList);
            continue;
        }
        // Dropped; the fetch may prompt the extended host's login. A channel
        // got only now is joined, so that its answers reach the bar.
        if (m_appDelegate == nullptr) continue;
        // Keys met while the channel is missing or not logged in are not queued; the next timer
        // tick builds the lists afresh. Registration happens only when the channel differs from
        // the held one, so repeated ticks don't register the same one again.
        EComm* pComm = m_appDelegate->GetsfHqHostComm();
        if (pComm != nullptr && pComm != g_psfHqComm) nsfwindindex = Register(pComm);
        g_psfHqComm = pComm;
    }
}

// --- Answers -----------------------------------------------------------------

void WfBottomBarView::OnReceiveData(int32_t nFunc, int32_t nReqIndex, const HqResultData& result) {
    // Answers to other functions and those with a status of 0 or less are ignored, leaving the
    // last good values on screen.
    if (nFunc != kFuncZsHq || result.resultStat <= 0) return;
    const char* pszOption = nReqIndex < kOptionSecond ? "0" : nReqIndex >= kOptionThird ? "2" : "1";
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Text(result.resultData));
    OnReceiveHq2(answer, pszOption);
}

bool WfBottomBarView::OnReceiveHq2(const platform::CValue& answer, const std::string& option) {
    // False means the answer was rejected and nothing changed. An accepted answer with an empty
    // body still redraws and returns true.
    if (!answer.IsDictionary() || answer.Count() == 0) return false;
    if (answer.Get("ERR_CODE").AsInteger() != 0) return false;
    const platform::CValue& data = answer.Get("KEY_DATA");
    const bool bBytes =
        data.Kind() == platform::ValueKind::kText || data.Kind() == platform::ValueKind::kBytes;
    const std::span<const uint8_t> body =
        bBytes ? QimByteSpan(data.AsText()) : std::span<const uint8_t>();
    if (!body.empty()) {
        // The whole mask: the values of a row follow every set bit, the high
        // word's too, so reading the low word alone would misplace the rows.
        const uint64_t nMask = QimReadU32(body, 0) | uint64_t{QimReadU32(body, 4)} << 32;
        const size_t nRowSize = kHubMaskRowHead + HqMaskValueBytes(nMask);
        // The count is a signed 16-bit number; zero or a negative one simply skips the loop.
        const int32_t nRows = QimReadI16(body, kHubMaskAnswerCountAt);
        // One record for all rows: they carry the same fields (one mask), and
        // decimals stay 2 when the mask has none.
        EQimSinHqInfo info;
        std::string key;
        for (int32_t i = 0; i < nRows; ++i) {
            const size_t nAt = kHubMaskAnswerRowsAt + static_cast<size_t>(i) * nRowSize;
            // A row reaching past the end of the body stops the decoding. Rows stored before it
            // stay, and no entry is touched for the cut one.
            if (!QimRangeFits(body.size(), {nAt, nRowSize})) break;
            const std::span<const uint8_t> row = body.subspan(nAt, nRowSize);
            info.setcode = QimReadI16(row, 0);
            if (!ReadHqMaskValues(nMask, row.subspan(kHubMaskRowHead), &info, HqClearRule::kKeep))
                break;
            std::string code = HubFieldText(row, kHubMaskRowCodeAt, kHubCodeBytes);
            // The key must come out exactly as written in m_zsKeys, or DrawRect won't find the
            // entry: setcode 1 and code "999999" give "1999999".
            key = std::to_string(info.setcode);
            key += code;
            // An entry is replaced field by field: its texts keep their room.
            WfZsEntry& entry = m_entries[key];
            entry.DOMAIN = option;
            entry.ZQCODE = std::move(code);
            // Takes the market part by cutting the code's length off the key: "1999999" has 7
            // characters, the code 6, which leaves "1". The length is read from entry.ZQCODE
            // because code was moved from just above.
            entry.ZQSETCODE.assign(key, 0, key.size() - entry.ZQCODE.size());
            entry.ZQNAME = HubFieldText(row, kHubMaskRowNameAt, kHubNameBytes);
            AssignUnsigned(&entry.XSFLAG, static_cast<uint32_t>(info.xsflag));
            // Prices are stored already rounded to the row's decimals, so the change drawn later
            // is the difference of the rounded prices.
            AssignFixed(&entry.NOW, info.nowP, info.xsflag);
            AssignFixed(&entry.CLOSE, info.closeP, info.xsflag);
            AssignFixed(&entry.AMOUNT, info.amount, 2);
        }
    }
    Display();
    return true;
}

// --- Drawing -----------------------------------------------------------------

tk::CTextStyle WfBottomBarView::getAttributes(const std::string& fontName, double fSize,
                                              const tk::CColor& color, tk::ETextAlign nAlign) {
    (void)fontName;
    tk::CTextStyle style;
    // The font name is ignored; the system font is used whatever the caller passes.
    style.font = tk::SystemFont(fSize);
    style.color = color;
    style.nAlign = nAlign;
    style.nLineBreak = tk::kBreakTruncateTail;
    return style;
}

tk::CColor WfBottomBarView::GetHqColor2(float fChange) {
    // The flag is 0 for a rise, 2 for no change and 3 for the rest.
    const int32_t nFlag = fChange > 0 ? 0 : fChange == 0 ? 2 : 3;
    const ColourInfo* pColours = Colours();
    if (pColours == nullptr) return tk::CColor::Black();
    return pColours->GetUpDownColor("GGHQ1_PriceColor", nFlag).value_or(tk::CColor::Black());
}

void WfBottomBarView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    WfAppStoreWindow* pWindow = FrameWindow();
    const tk::CRect bounds = Bounds();
    // Background first, then the window's own drawing block, then the texts, so that neither
    // covers the texts. Outside a frame window there is no separator and no block.
    drawWindowBackgroundLayersInRect(ctx, bounds, kWfEdgeBottom,
                                     pWindow != nullptr && pWindow->showsBottomBarSeparator(),
                                     nullptr);
    if (pWindow != nullptr && pWindow->bottomBarDrawingBlock)
        pWindow->bottomBarDrawingBlock(ctx, true, bounds, kWfEdgeBottom, nullptr);

    // The bar's own height, not the redrawn part's: a partial redraw must
    // not move the texts.
    const double y = (bounds.size.height - kTextHeight) * 0.5;
    // A bar of 20 or less in height shows its background but no text; at 30 the texts start at y =
    // 5.
    if (y <= 0 || m_zsKeys.empty()) return;
    const ColourInfo* pColours = Colours();
    auto colour = [pColours](ColourInfo::ColourId nId) {
        const ColourInfo::Colour* p = pColours != nullptr ? &pColours->GetColour(nId) : nullptr;
        return p != nullptr && *p ? **p : tk::CColor::Black();
    };
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(kFontSize, false);
    const float fVersion = IosVersion();
    double x = 0;
    // Draws a text at x in the colour and moves x past it.
    auto text = [&](const std::string& s, const tk::CColor& c) {
        const double w = QimNSString::sizeWithMyFont(s, &font, fVersion).width + kTextPad;
        ctx.DrawText(s, tk::CRect(x, y, w, kTextHeight),
                     getAttributes("Arial", kFontSize, c, tk::kAlignLeft));
        x += w;
    };

    double x0 = m_fleft;
    size_t nDrawn = 0;
    for (const std::string& key : m_zsKeys) {
        auto it = m_entries.find(key);
        // An index with no answer yet, or with an empty name, is skipped and takes up no space.
        if (it == m_entries.end() || it->second.ZQNAME.empty()) continue;
        const WfZsEntry& e = it->second;
        const int nDecimals = ToInt(e.XSFLAG);
        const float fNow = ToFloat(e.NOW);
        const float fClose = ToFloat(e.CLOSE);
        const float fChange = fNow - fClose;
        const tk::CColor change = GetHqColor2(fChange);
        x = x0;
        text(e.ZQNAME, colour(ColourInfo::kColour_GGK_NameColor));
        text(Fixed(fNow, nDecimals), change);
        text(Fixed(fChange, nDecimals), change);
        // With a close of 3000 and a price of 3030 the change is 30 and the text "1.00%". If
        // either price is at or below the floor the result is 0, which also rules out a division
        // by zero.
        const float fPercent =
            fClose > kPriceFloor && fNow > kPriceFloor ? fChange * 100 / fClose : 0.0f;
        text(Fixed(fPercent, 2) + "%", change);
        x += kPercentGap;
        text(Turnover(std::strtod(e.AMOUNT.c_str(), nullptr)),
             colour(ColourInfo::kColour_GGHQ3_NumColor));
        // This is not a position: the point's x holds the block's left edge and its y the right
        // end of its texts. The size test keeps blocks beyond the array from being written.
        if (nDrawn < fpt.size()) fpt[nDrawn] = tk::CPoint{x0, x};
        ++nDrawn;
        // Blocks advance by a fixed span whatever their text width, so a changing price doesn't
        // shift the next block.
        x0 += m_fspan;
    }
    // The version line follows the last drawn block, or starts at m_fleft when none was drawn.
    x = x0;
    const double w = QimNSString::sizeWithMyFont(m_strOsInfo, &font, fVersion).width + kTextPad;
    ctx.DrawText(m_strOsInfo, tk::CRect(x, y, w, kTextHeight),
                 getAttributes("Arial", kFontSize, tk::CColor::White(2.0 / 3.0), tk::kAlignLeft));
}

// --- Clicks ------------------------------------------------------------------

void WfBottomBarView::MouseDown(const tk::CEvent& e) {
    (void)e;
    QimReportUserActivity();
    // Focus goes to the parent view instead of the bar; without a window or a parent it stays
    // where it is.
    if (tk::CWindow* pWindow = Window()) {
        if (tk::CView* pSuper = Superview()) pWindow->MakeFirstResponder(pSuper);
    }
}

void WfBottomBarView::OnClickView(tk::CView* pArea) {
    auto* pView = dynamic_cast<QimNSView*>(pArea);
    if (pView == nullptr) return;
    const int32_t nTag = pView->ntag;
    // The tag is checked against both the count fixed at construction and the present list, so the
    // index below stays in range even if the list has become shorter.
    if (nTag < 1 || nTag > m_nptnum || static_cast<size_t>(nTag) > m_zsKeys.size()) return;
    const std::string& key = m_zsKeys[static_cast<size_t>(nTag - 1)];
    // A key of one character has a market but no code, so there is nothing to open.
    if (key.size() <= 1) return;
    const std::string market = key.substr(0, 1);
    const std::string code = key.substr(1);
    tk::CNotificationCenter::Default().Post(
        "MSG_OPER_SYSTEM", nullptr,
        tk::CUserInfo{
            {"MSGTYPE", std::string("MSG_HISTORY")}, {"ZQCODE", code}, {"ZQSETCODE", market}});
    // The notification above carries the market as text, this call as a number: "0399001" posts
    // "0" and "399001", then switches to code 399001 in market 0. Without a delegate only the
    // notification goes out.
    if (m_appDelegate != nullptr) m_appDelegate->SWitchGg(code, ToInt(market));
}
