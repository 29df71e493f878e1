// The full tick window: creation, the view with its list and tab bar, the
// fetch and its answer, and the rows.
#include "ui/intraday/EMFullTickController.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/intraday/TickAnswer.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/IndicatorTabBar.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

constexpr double kBarChrome = 64;     // the list's height is the view's less this
constexpr double kOldBarChrome = 44;  // ... or this for settings before version 7
constexpr float kNewLayoutVersion = 7.0F;
constexpr double kRowPadding = 6;  // a row is the list font's size plus this
constexpr double kListX = 20;      // the time column's left edge
constexpr double kListMargins = 40;
// The mark column is narrow for markets of type kTypeShSz or kTypeHk unless the code is an
// option's, and wide for the rest, whose marks can be longer descriptions than a single letter.
constexpr double kNarrowMark = 20;
constexpr double kWideMark = 35;
constexpr double kCellInset = 2;
constexpr double kTabInset = 6;
constexpr double kTabIndicatorHeight = 2;
constexpr int16_t kMarketSh = 1;
constexpr int16_t kMarketSz = 0;
constexpr size_t kOptionCodeLength = 8;
constexpr int32_t kLongFlagLow = -9999, kLongFlagHigh = 9999;
constexpr int32_t kShortFirst = 10000;
constexpr int32_t kMarkHiddenFlag = 5;  // the after-hours flag keeps the mark

// The document scrolled so that its last row shows.
void ScrollToEndOfDocument(tk::CScrollView& scroll) {
    tk::CClipView* pClip = scroll.ContentView();
    tk::CView* pDocument = scroll.DocumentView();
    if (pClip == nullptr || pDocument == nullptr) return;
    // A document 500 high in a clip of 300 scrolls to 200. One only 100 high gives -200, which the
    // clamp turns into 0, so a short list stays at its top.
    const double fEnd = pDocument->Frame().Height() - pClip->Bounds().Height();
    pClip->ScrollToPoint(tk::CPoint{0, std::max(0.0, fEnd)});
    scroll.ReflectScrolledClipView();
}

}  // namespace

// The controller's view: it lays the list and the tab bar out again
// whenever it gets a size.
class EMFullTickController::CTickView : public tk::CView {
public:
    // The owner is held weakly: a size that arrives once the controller is gone finds no owner and
    // only changes the frame.
    explicit CTickView(EMFullTickController* pOwner) : m_owner(pOwner) {}
    void SetFrame(const tk::CRect& frame) override {
        // The base class takes the frame first, because LayOutList reads the view's bounds and
        // would otherwise lay out for the old size.
        tk::CView::SetFrame(frame);
        if (tk::TRef<EMFullTickController> p = m_owner.Get()) p->LayOutList();
    }

private:
    tk::TWeakRef<EMFullTickController> m_owner;
};

// --- Creation ------------------------------------------------------------------------

EMFullTickController::EMFullTickController(QIMCoreSDKDelegateios* pHub) {
    setQIMCoreSDKDelegate(pHub);
    qimcore = pHub;
    // This only sets capacity aside. The list stays empty until an answer replaces it.
    m_tickarr.reserve(100);
}

EMFullTickController::~EMFullTickController() {
    // The table was given this controller as data source and delegate in ViewDidLoad. Both are
    // cleared so that a table still held elsewhere does not call into a destroyed controller.
    // There is no table if the view was never loaded.
    if (m_etick) {
        m_etick->SetDataSource(nullptr);
        m_etick->SetDelegate(nullptr);
    }
}

// Takes the settings and the two channels from the hub. The colour, position and custom settings
// are non-null after this call, and the rest of the class uses them without a check.
void EMFullTickController::setQIMCoreSDKDelegate(QIMCoreSDKDelegateios* pHub) {
    m_SDKDelegate = pHub;
    // Only a hub that is a QimCore supplies the app delegate. Without one the method ends before
    // the channels, and Send then has nothing to send through.
    if (auto* pCore = dynamic_cast<QimCore*>(pHub)) m_appDelegate = pCore->maccoresdk();
    if (pHub != nullptr) {
        m_ColourInfo = pHub->GetColorInfo();
        m_PosInfo = pHub->GetPosInfo();
        m_custom = pHub->GetCustomSetting();
    }
    // Defaults fill in only what is still missing, so a null hub on a later call keeps the
    // settings already held.
    if (!m_ColourInfo) m_ColourInfo = std::make_shared<ColourInfo>();
    if (!m_PosInfo) m_PosInfo = std::make_shared<PositionInfo>();
    if (!m_custom) m_custom = std::make_shared<CustomSetting>();
    if (m_appDelegate == nullptr) return;
    g_pHqComm = m_appDelegate->GetHqHostComm();
    // The index that SetWinobjs returns belongs to this channel's receiver, and Send passes it
    // with each request on the same channel. The two channels therefore keep separate indexes.
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    g_psfHqComm = m_appDelegate->GetsfHqHostComm2();
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

// --- View ------------------------------------------------------------------------------

void EMFullTickController::LoadView() {
    auto pView = tk::MakeRef<CTickView>(this);
    if (const std::optional<tk::CColor>& back = m_ColourInfo->GGKPanKou_BackColor())
        pView->SetBackgroundColor(*back);
    SetView(pView);
}

void EMFullTickController::ViewDidLoad() {
    tk::CView* pView = View();
    // This frame is the one RowWidth prefers when it has a width. The row height below it has to
    // be set before TabBandHeight and the cells use it; a font of 14 gives rows of 20.
    m_rect = pView->Frame();
    m_rowheight = ListFontSize() + static_cast<float>(kRowPadding);

    m_etick = tk::MakeRef<tk::CTableView>();
    tk::CTableView& table = *m_etick;
    table.SetTag(kListTag);
    table.SetDataSource(this);
    table.SetDelegate(this);
    table.SetRowHeight(kTableRowHeight);
    if (const std::optional<tk::CColor>& back = m_ColourInfo->GGKPanKou_BackColor())
        table.SetBackgroundColor(*back);
    table.SetAllowsMultipleSelection(false);
    table.SetSelectionHighlightStyle(tk::kHighlightNone);
    table.SetHeaderView(nullptr);
    auto pColumn = tk::MakeRef<tk::CTableColumn>(kColumnId, kColumnWidth);
    // Equal minimum and maximum widths keep the single column from being resized.
    pColumn->SetMinWidth(kColumnWidth);
    pColumn->SetMaxWidth(kColumnWidth);
    pColumn->SetTitle("fulltick");
    tk::CTextStyle style = pColumn->HeaderStyle();
    style.nAlign = tk::kAlignCenter;
    pColumn->SetHeaderStyle(style);
    table.AddTableColumn(pColumn);

    m_scroll = tk::MakeRef<SkinScrollView>(tk::CRect(), "SCGrid");
    pView->AddSubview(m_scroll);
    m_scroll->SetDocumentView(m_etick);

    // The setting only permits the tab bar. GenL2Seg still declines to make one when the level 2
    // flag is 0.
    if (m_custom->m_bfulltick_l2zbcjmx() != 0) {
        const double fList =
            pView->Frame().Height() -
            (m_custom->fiosversion() < kNewLayoutVersion ? kOldBarChrome : kBarChrome);
        GenL2Seg(tk::CRect(0, 0, kColumnWidth, TabBandHeight(fList)));
    }
    // The scroll view was made with an empty rectangle and the bar with a provisional one; this
    // pass gives both their real frames.
    LayOutList();
}

// Makes the band high enough for the bar and lets it absorb the part of a row left over. With a
// list height of 536, a bar of 30 and rows of 20, n is floor(506 / 20) = 25 and the band is 536 -
// 500 = 36. A row height of zero returns 0 instead of dividing by it.
double EMFullTickController::TabBandHeight(double fListHeight) const {
    const double fRow = m_rowheight;
    if (fRow <= 0) return 0;
    const double n = std::floor((fListHeight - m_PosInfo->GGBAR_Height()) / fRow);
    return fListHeight - n * fRow;
}

// Runs on every size the view gets, which can be before ViewDidLoad has made the scroll view, so
// it must tolerate missing parts. Asking IsViewLoaded first keeps a layout pass from loading the
// view itself.
void EMFullTickController::LayOutList() {
    tk::CView* pView = IsViewLoaded() ? View() : nullptr;
    if (pView == nullptr || !m_scroll) return;
    const tk::CRect bounds = pView->Bounds();
    double fBand = 0;
    // Without a tab bar the band stays 0 and the list takes the whole view.
    if (m_tickseg && bounds.Height() > 0) {
        const double fList =
            bounds.Height() -
            (m_custom->fiosversion() < kNewLayoutVersion ? kOldBarChrome : kBarChrome);
        // A window too low for a band and a row keeps the bar's own height.
        fBand = std::clamp(TabBandHeight(fList), 0.0, bounds.Height());
        if (fBand <= 0) fBand = std::min<double>(m_PosInfo->GGBAR_Height(), bounds.Height());
        const tk::CRect bar(0, 0, bounds.Width(), fBand);
        // The frame is set only when it differs, which spares the bar a needless layout; the list
        // below is treated the same way.
        if (!(m_tickseg->Frame() == bar)) m_tickseg->SetFrame(bar);
    }
    const tk::CRect list(0, fBand, bounds.Width(), std::max(0.0, bounds.Height() - fBand));
    if (!(m_scroll->Frame() == list)) m_scroll->SetFrame(list);
}

void EMFullTickController::ChangeScheme() {
    // The hub's colours are fetched again here, and the old ones stay if it has none to give.
    // Backgrounds change only when the scheme defines that colour.
    if (m_SDKDelegate != nullptr) {
        if (std::shared_ptr<ColourInfo> p = m_SDKDelegate->GetColorInfo()) m_ColourInfo = p;
    }
    const std::optional<tk::CColor>& back = m_ColourInfo->GGKPanKou_BackColor();
    if (back && IsViewLoaded()) View()->SetBackgroundColor(*back);
    if (back && m_etick) m_etick->SetBackgroundColor(*back);
    if (m_scroll) m_scroll->changescheme();
}

// --- Security ----------------------------------------------------------------------------

void EMFullTickController::InitWithGGInfos(const platform::CValue& infos) {
    if (!infos.IsArray()) return;
    m_zqinfos = infos;
    // Only a list of exactly one entry fills in the code, market, decimals and close. With any
    // other count just the list is stored, and OnTime falls back on its first entry if no security
    // is set.
    if (infos.Count() == 1) {
        const platform::CValue& secu = infos.At(0);
        m_cur_fxzst_secu = secu;
        // Market and code are set before View() is called below: loading the view can reach
        // GenL2Seg, which uses both to look up the level 2 flag.
        mySetcode = static_cast<int16_t>(qimcfg::EntryInteger(secu.Get(qimmsg::kZqSetCode)));
        m_zqdm = secu.Get(qimmsg::kZqCode).AsText();
        const std::string_view breed =
            m_SDKDelegate != nullptr ? m_SDKDelegate->GetBreedTypeStr3(mySetcode, m_zqdm) : "";
        zsFlag = zst::IsIndexBreed(breed);
        // An entry without XSFLAG leaves the number of decimals as it was.
        if (!secu.Get("XSFLAG").IsNull()) dataPre = qimcfg::EntryInt32(secu.Get("XSFLAG"));
        // FillCell compares each tick's price with this close to choose its colour.
        closep = qimcfg::SaturatedFloat(qimcfg::EntryFloat(secu.Get("CLOSEP")));
        if (secu.Get(qimmsg::kZqName).AsText().empty() && m_SDKDelegate != nullptr) {
            QimObject hq;
            if (m_SDKDelegate->CenterobjectForKey(QimCore::kHqProtocolKey, &hq)) {
                if (auto* pCore = hq.As<QimCore>())
                    pCore->FetchHqInfo(-1, m_zqdm, 0, QimObject(this), QimObject());
            }
        }
    }
    View();  // the list exists from here on
    // A view that was loaded before a code was known may have no bar yet, so this tries again.
    // GenL2Seg may still decline, and LayOutList then simply leaves the list at full height.
    if (m_custom->m_bfulltick_l2zbcjmx() != 0 && !m_tickseg && !m_zqdm.empty() && m_etick) {
        const tk::CRect list = m_scroll ? m_scroll->Frame() : m_etick->Frame();
        GenL2Seg(tk::CRect(m_rect.X(), list.Y(), m_rect.Width(), TabBandHeight(list.Height())));
        LayOutList();
    }
    if (m_tickseg) {
        // The bar stays above the list.
        tk::TRef<IndicatorTabBar> keep = m_tickseg;
        m_tickseg->RemoveFromSuperview();
        View()->AddSubview(keep);
    }
}

// --- Showing -----------------------------------------------------------------------------

void EMFullTickController::viewDidAppear(bool) {
    ChangeScheme();
    // The lock index is taken once, while it is still -1, and kept. It forms the key this window
    // is registered under, for example QimTickView_3 for index 3.
    if (m_nlockindex == -1 && m_SDKDelegate != nullptr) {
        QimObject hq;
        if (m_SDKDelegate->CenterobjectForKey(QimCore::kHqProtocolKey, &hq)) {
            if (auto* pCore = hq.As<QimCore>()) m_nlockindex = pCore->GetLockIndex();
        }
    }
    if (m_SDKDelegate != nullptr)
        m_SDKDelegate->CenterSetObject(QimObject(this),
                                       "QimTickView_" + std::to_string(m_nlockindex));
    OnTime();
}

void EMFullTickController::viewDidDisappear(bool) {
    // The key must come out the same as in viewDidAppear, or the hub would keep its entry for a
    // window no longer shown.
    if (m_SDKDelegate != nullptr)
        m_SDKDelegate->CenterRemoveObjectForKey("QimTickView_" + std::to_string(m_nlockindex));
}

// --- Fetching ----------------------------------------------------------------------------

void EMFullTickController::OnTime() {
    // If no single security was set, the first of the stored list becomes the current one and
    // stays so for later calls.
    if (m_cur_fxzst_secu.IsNull() && m_zqinfos.IsArray() && m_zqinfos.Count() > 0)
        m_cur_fxzst_secu = m_zqinfos.At(0);
    if (m_cur_fxzst_secu.IsNull()) return;
    OnFetch();
}

void EMFullTickController::OnFetch() {
    if (m_nstartxh != 0) return;
    // The bar decides only while it is fully opaque and placed in a view; otherwise the plain tick
    // request goes out. An index other than 0 or 1 asks for nothing.
    if (m_tickseg && m_tickseg->AlphaValue() == 1.0 && m_tickseg->Superview() != nullptr) {
        if (m_tickseg->selectedIndex() == 1)
            FetchTickL2Info(m_cur_fxzst_secu);
        else if (m_tickseg->selectedIndex() == 0)
            FetchTickInfo(m_cur_fxzst_secu);
        return;
    }
    FetchTickInfo(m_cur_fxzst_secu);
}

// Like OnTime, but it goes straight to the plain tick request, past the start number check and the
// choice of tab in OnFetch.
void EMFullTickController::OnTime2() {
    if (m_cur_fxzst_secu.IsNull() && m_zqinfos.IsArray() && m_zqinfos.Count() > 0)
        m_cur_fxzst_secu = m_zqinfos.At(0);
    if (m_cur_fxzst_secu.IsNull()) return;
    FetchTickInfo(m_cur_fxzst_secu);
}

void EMFullTickController::FetchTickInfo(const platform::CValue& secu) {
    // One request is out at a time. Calls made while it is pending are dropped, not queued.
    if (m_bloading) return;
    const std::string code = secu.Get(qimmsg::kZqCode).AsText();
    if (code.empty()) return;
    const std::string body = TickRequest(mySetcode, code, static_cast<uint32_t>(m_nstartxh),
                                         static_cast<uint16_t>(m_npagenum), 0);
    // The loading flag is set only after a successful send. Were it set on failure, no answer
    // would come to clear it and later fetches would all stop at the check above.
    if (!Send(body, mySetcode)) return;
    // The code and market asked for are remembered so that OnHQTickRecive can recognise a late
    // answer after the window has moved to another security.
    m_sentcode = code;
    m_nsentsetcode = mySetcode;
    m_bloading = true;
}

void EMFullTickController::FetchTickL2Info(const platform::CValue&) {}

// Chooses the channel by market: -1 and the markets IsHsjSc accepts use the main one, others the
// second, which must be logged in first. False means nothing was sent, and FetchTickInfo then
// stays ready to try again.
bool EMFullTickController::Send(const std::string& body, int32_t nMarket) {
    const auto nReq = static_cast<int16_t>(kTickFunction);
    const bool bMain =
        nMarket == -1 || (m_appDelegate != nullptr && m_appDelegate->IsHsjSc(nMarket));
    if (bMain) {
        return g_pHqComm != nullptr &&
               g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                        nReq);
    }
    if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
        return g_psfHqComm->AsyncSendData(body.data(), body.size(),
                                          static_cast<int16_t>(nsfwindindex), nReq);
    }
    // Asking for the channel brings up its login; the next fetch tries again.
    if (m_appDelegate != nullptr) {
        g_psfHqComm = m_appDelegate->GetsfHqHostComm();
        // The channel may be a different one from before, so this window registers with its
        // receiver again and takes the new index.
        if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    }
    return false;
}

// --- Answers -------------------------------------------------------------------------------

void EMFullTickController::OnReceiveData(int32_t nFuncId, int32_t, const HqResultData& result) {
    // The loading flag and the tick list are used without a lock, so answers have to arrive on the
    // main thread.
    TK_CHECK_MAIN_THREAD();
    if (nFuncId != kTickFunction) return;
    if (result.resultStat <= 0) {
        // The request ended without an answer: the next fetch may go out.
        m_bloading = false;
        return;
    }
    // The bytes are wrapped under KEY_DATA so that this path and direct callers of OnHQTickRecive
    // share the same checks.
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    OnHQTickRecive(answer, platform::CValue());
}

// Reads the answer twice: first to check that it is whole and belongs to the security shown, then
// in full with the breed. Every way out clears the loading flag, since a path that left it set
// would block further fetches.
void EMFullTickController::OnHQTickRecive(const platform::CValue& answer, const platform::CValue&) {
    const std::string& data = answer.Get("KEY_DATA").AsText();
    if (data.empty()) {
        m_bloading = false;
        return;
    }
    const std::span<const uint8_t> body = QimByteSpan(data);
    const TickAnswer header = ReadTickAnswer(body, mySetcode, {}, false);
    if (!header.bWhole) {
        XLOG(qim::mobile::XLOG_WARN, 0, "full tick answer of %zu bytes dropped: no whole header",
             data.size());
        m_bloading = false;
        return;
    }
    if (header.code != m_zqdm || header.nMarket != mySetcode) {
        // Clearing the flag has to come before FetchShownIfChanged, because FetchTickInfo returns
        // at once while it is set.
        m_bloading = false;
        // An earlier request's answer: the security shown now is asked for.
        if (header.code == m_sentcode && header.nMarket == m_nsentsetcode) FetchShownIfChanged();
        return;
    }
    const std::string breed = m_SDKDelegate != nullptr
                                  ? std::string(m_SDKDelegate->GetBreedTypeStr3(mySetcode, m_zqdm))
                                  : std::string();
    TickAnswer a = ReadTickAnswer(body, mySetcode, breed);
    m_ncurpagenum = a.nCount;
    // The answer replaces the list; nothing is appended to the earlier ticks.
    m_tickarr = std::move(a.ticks);
    if (m_etick) {
        // Rows are reloaded before scrolling, because the end of the document depends on the new
        // number of rows.
        ReloadRows();
        if (m_scroll) ScrollToEndOfDocument(*m_scroll);
    }
    m_bloading = false;
}

void EMFullTickController::ReloadRows() {
    // The rows on show are filled again in place rather than made anew: a
    // reload of the same rows would give back and take every row view.
    tk::CTableView& table = *m_etick;
    // The table learns the new count first, so that the visible range worked out below fits the
    // new list.
    table.NoteNumberOfRowsChanged();
    const tk::CRect visible = m_scroll ? m_scroll->DocumentVisibleRect() : table.Bounds();
    int nFirst = 0, nCount = 0;
    table.RowsInRect(visible, &nFirst, &nCount);
    // The range is also held to the list: if rows 95 to 104 are reported and there are 100 ticks,
    // 95 to 99 are filled. A row without a view yet is skipped and gets its text from
    // ViewForColumn.
    for (int r = nFirst; r < nFirst + nCount && static_cast<size_t>(r) < m_tickarr.size(); ++r) {
        if (auto* pCell = dynamic_cast<NSLabelEx*>(table.ViewAtColumn(0, r)))
            FillCell(*pCell, m_tickarr[static_cast<size_t>(r)]);
    }
}

void EMFullTickController::FetchShownIfChanged() {
    const std::string code = m_cur_fxzst_secu.Get(qimmsg::kZqCode).AsText();
    // If A was asked for and B is now shown, A's answer leads to a request for B. If the current
    // security is the one just answered, asking again would bring the same answer and could repeat
    // without end.
    if (code == m_sentcode && mySetcode == m_nsentsetcode) return;
    OnTime();
}

bool EMFullTickController::RespondsTo(std::string_view selector) const {
    return selector == "OnHQMmpRecive:Option:";
}

void EMFullTickController::OnHQMmpRecive(const QimObjectDict& result, const QimObject&) {
    TakeMmpAnswer(result);
}

// An answer of fewer than eight entries is refused and changes nothing. A larger one counts as
// taken even without XSFLAG. New decimals show when rows are next filled.
bool EMFullTickController::TakeMmpAnswer(const QimObjectDict& result) {
    constexpr size_t kWholeAnswer = 8;
    if (result.size() < kWholeAnswer) return false;
    auto it = result.find("XSFLAG");
    if (it != result.end()) dataPre = qimcfg::EntryInt32(it->second.value());
    return true;
}

// --- Level 2 and the tab bar ------------------------------------------------------------------

void EMFullTickController::ResetL2flag(const std::string& code) {
    // The flag has different sources: the hub's own flag for the HK breeds, and a GetParms
    // question for the listed stock breeds and the US market.
    if (m_SDKDelegate == nullptr) return;
    const std::string breed(m_SDKDelegate->GetBreedTypeStr3(mySetcode, code));
    if (zst::IsOneOf(breed, {"HKGG", "HKQZ", "HKZS"})) {
        m_bLevel2 = m_SDKDelegate->GetGgL2Hqflag() ? 1 : 0;
        return;
    }
    platform::CValue ask = platform::CValue::Dictionary();
    if (zst::IsOneOf(breed, {"ABGG", "AGG", "BGG", "KCB", "CYB", "ZQHG", "JYSJJ"})) {
        ask.Set("MSGTYPE", platform::CValue::Text("GETL2HQFLAG"));
        ask.Set("SETCODE", platform::CValue::Integer(mySetcode));
    } else if (mySetcode == QimPanelPage::kUsMarket) {
        ask.Set("MSGTYPE", platform::CValue::Text("GETMGL2HQFLAG"));
    } else {
        return;
    }
    const std::optional<platform::CValue> answer = m_SDKDelegate->GetParms(ask);
    // No answer, or one that is not a dictionary, counts as no level 2.
    m_bLevel2 = answer && answer->IsDictionary() ? qimcfg::EntryInt32(answer->Get("RESULT")) : 0;
}

// The flag is refreshed on every call, but the bar is made once, and only if the flag is not 0.
// The rectangle is provisional: both callers run LayOutList afterwards.
void EMFullTickController::GenL2Seg(const tk::CRect& rect) {
    ResetL2flag(m_zqdm);
    if (m_tickseg || m_bLevel2 == 0) return;
    // An underline colour with an alpha of exactly 1 gives the bar a strip along the bottom; any
    // other value gives the label style.
    const bool bStrip = m_ColourInfo->GGBAR_UnderlineColor_Alpha() == 1.0F;
    m_tickseg = tk::MakeRef<IndicatorTabBar>(std::vector<std::string>(),
                                             bStrip ? kIndicatorBottom : kIndicatorLabel);
    IndicatorTabBar& bar = *m_tickseg;
    bar.textfont = QimNSFont::qimFontOfSize(m_PosInfo->GGBAR_Font(),
                                            static_cast<int>(m_PosInfo->GGBAR_FontBold()) != 0);
    // Colours the scheme does not define become clear, so what lies behind shows through.
    const auto Or = [](const std::optional<tk::CColor>& c) {
        return c.value_or(tk::CColor::Clear());
    };
    const ColourInfo& c = *m_ColourInfo;
    bar.setBackgroundColor(Or(c.GGBAR_BtnbackColor()));
    bar.selectLableBackgroundColor = Or(c.GGBAR_BtnbackColor_Sel());
    bar.textColor = Or(c.GGBAR_BtnTxtColor());
    bar.selectLableTextColor = Or(c.GGBAR_BtnTxtColor_Sel());
    bar.setUnderLineColor(Or(c.GGBAR_UnderlineColor2()));
    bar.blineflag = false;
    bar.setUpLineColor(Or(c.GGBAR_UplineColor()));
    bar.linecolor = Or(c.seg_line());
    bar.selectionIndicatorColor = Or(c.GGBAR_UnderlineColor());
    bar.selectionIndicatorMode = 1;
    bar.segmentEdgeInset = CSegmentEdgeInset{0, kTabInset, 0, kTabInset};
    bar.selectionIndicatorHeight = kTabIndicatorHeight;
    bar.setSeltarget(this);
    // The controller holds the bar and the bar holds this action, so a strong reference here would
    // keep both alive for good.
    const tk::TWeakRef<EMFullTickController> weak(this);
    bar.SetAction([weak](tk::CControl* pSender) {
        if (tk::TRef<EMFullTickController> p = weak.Get()) p->OnTickL2Click(pSender);
    });
    // The order of the titles matters: OnFetch reads index 0 as plain ticks and index 1 as the
    // level 2 request.
    bar.setSectionTitles({"分笔成交", "逐笔成交"});
    bar.SetFrame(rect);
    // Selected before it is in the view: no action goes out for it.
    bar.setSelectedIndex(0);
    View()->AddSubview(m_tickseg);
}

void EMFullTickController::OnTickL2Click(tk::CControl*) {
    // The new tab needs no passing on, since OnFetch reads the selected index from the bar.
    OnTime();
}

// --- Texts ------------------------------------------------------------------------------------

bool EMFullTickController::isKCBPHFlag(const TickInfo& tick) {
    return QimTickViewController::isKCBPHFlag(tick);
}

int16_t EMFullTickController::getMarketTypeFromSetCode(int16_t nSetcode) {
    return DataFulltickComponent::getMarketTypeFromSetCode(nSetcode);
}

std::string EMFullTickController::getTimeFromSecond(int64_t nSecond) {
    return DataFulltickComponent::getTimeFromSecond(nSecond);
}

std::string EMFullTickController::getTimeFromMinute(int32_t nMinute) {
    return DataFulltickComponent::getTimeFromMinute(nMinute);
}

std::string EMFullTickController::GetQHTickDescription(const TickInfo& tick, int16_t nSetcode) {
    return zst::FOrKey(DataFulltickComponent::GetQHTickDescription(tick, nSetcode));
}

bool EMFullTickController::IsOptionCode() const {
    const bool bOptionMarket =
        mySetcode == 7 || mySetcode == 8 || mySetcode == 9 || mySetcode == 47;
    // Market and length must both match: in market 8 an eight-character code counts as an option,
    // a six-character one does not.
    return bOptionMarket && m_zqdm.size() == kOptionCodeLength;
}

// Options are treated as futures in both the volume text and the mark.
bool EMFullTickController::IsFuturesRow() const {
    return getMarketTypeFromSetCode(mySetcode) == DataFulltickComponent::kTypeFutures ||
           IsOptionCode();
}

// Returns the text and hands the colour back through pColour, which must not be null. The count is
// widened to 64 bits before the index multiplication: 50,000,000 lots of a hundred make
// 5,000,000,000, more than 32 bits hold.
std::string EMFullTickController::VolumeText(uint32_t nVolume,
                                             std::optional<tk::CColor>* pColour) const {
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    const bool bFutures = IsFuturesRow();
    const bool bShSz = !bFutures && nType == DataFulltickComponent::kTypeShSz;
    *pColour = m_ColourInfo->GGKPanKou_VolumeColor();
    // The threshold looks at the raw volume and applies to neither indexes nor futures.
    if (bShSz && !zsFlag && nVolume >= kPurpleVolume) *pColour = kSystemPurple;
    // Index volumes of the first class count in lots of a hundred.
    const uint64_t v = bShSz && zsFlag ? uint64_t{nVolume} * zst::kIndexLot : uint64_t{nVolume};
    const bool bTraditional = bShSz && !zsFlag;
    const auto Unit = [&](std::string_view unit) {
        return bTraditional ? zst::FOrKey(unit) : std::string(unit);
    };
    // The larger unit is tested first, since such a value would also pass the test for the smaller
    // one.
    if (static_cast<double>(v) >= zst::kYi)
        return zst::Format("%.1f", static_cast<double>(v) / zst::kYi) + Unit("亿");
    if (static_cast<double>(v) >= zst::kWan) {
        // Only index futures keep a decimal here: taking 万 as ten thousand, 123456 reads 12.3万 for
        // them and 12万 for others.
        const char* pszFormat = bFutures && zsFlag ? "%.1f" : "%.0f";
        return zst::Format(pszFormat, static_cast<double>(v) / zst::kWan) + Unit("万");
    }
    return std::to_string(v);
}

std::optional<tk::CColor> EMFullTickController::UpDown(int32_t nFlag) const {
    // The callers use 0 for up, 1 for down and 2 for unchanged.
    return m_ColourInfo->GetUpDownColor("GGKPanKou_PriceColor", nFlag);
}

double EMFullTickController::RowWidth() {
    if (m_rect.Width() > 0 || !IsViewLoaded()) return m_rect.Width();
    // Rows made before the window rectangle was given follow the view.
    return View()->Bounds().Width();
}

float EMFullTickController::ListFontSize() const {
    return m_PosInfo->GGKPanKou_Font2();
}

bool EMFullTickController::ListFontBold() const {
    return static_cast<int>(m_PosInfo->GGKPanKou_Font2Bold()) != 0;
}

// --- Rows -------------------------------------------------------------------------------------

tk::TRef<tk::CView> EMFullTickController::ViewForColumn(tk::CTableView* pTable,
                                                        tk::CTableColumn* pColumn, int nRow) {
    const std::string identifier = pColumn->Identifier() + "_TickData";
    tk::TRef<NSLabelEx> pCell(
        dynamic_cast<NSLabelEx*>(pTable->MakeViewWithIdentifier(identifier).get()));
    if (!pCell) {
        pCell = tk::MakeRef<NSLabelEx>(tk::CRect());
        pCell->setBackgroundColor(tk::CColor::Clear());
        pCell->SetIdentifier(identifier);
        // configCell adds the four labels, so it runs only for a new cell; on a reused one it
        // would stack a second set over the first.
        configCell(*pCell);
    }
    // Set for reused cells as well, which may carry an earlier width or height.
    pCell->SetFrame(tk::CRect(0, 0, RowWidth(), m_rowheight));
    if (nRow >= 0 && static_cast<size_t>(nRow) < m_tickarr.size())
        FillCell(*pCell, m_tickarr[static_cast<size_t>(nRow)]);
    return pCell;
}

// Lays out time, price, volume and mark from left to right. In a row 300 wide with the narrow
// mark, each column is (300 - 40 - 20) / 3 = 80, so they start at 20, 100, 180 and 260, and the
// mark ends 20 short of the edge.
void EMFullTickController::configCell(NSLabelEx& cell) {
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    const bool bNarrow = !IsOptionCode() && (nType == DataFulltickComponent::kTypeShSz ||
                                             nType == DataFulltickComponent::kTypeHk);
    const double fMark = bNarrow ? kNarrowMark : kWideMark;
    // A row narrower than the margins and the mark gives columns of zero width instead of negative
    // ones.
    const double fColumn = std::max(0.0, (RowWidth() - kListMargins - fMark) / 3);
    const double fHeight = m_rowheight;
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(ListFontSize(), ListFontBold());
    struct Column {
        int nTag;
        tk::CRect frame;
        long nAlign;
        std::optional<tk::CColor> colour;
    };
    const Column columns[] = {
        {kTagTime, tk::CRect(kListX, kCellInset, fColumn, fHeight - 2 * kCellInset), tk::kAlignLeft,
         m_ColourInfo->GGK_TimeColor()},
        {kTagPrice, tk::CRect(kListX + fColumn, kCellInset, fColumn, fHeight - 2 * kCellInset),
         tk::kAlignCenter, std::nullopt},
        {kTagVolume, tk::CRect(kListX + 2 * fColumn, kCellInset, fColumn, fHeight - 2 * kCellInset),
         tk::kAlignRight, m_ColourInfo->GGKPanKou_VolumeColor()},
        {kTagMark, tk::CRect(kListX + 3 * fColumn, kCellInset, fMark, fHeight - kCellInset),
         tk::kAlignRight, std::nullopt},
    };
    for (const Column& c : columns) {
        auto pLabel = tk::MakeRef<NSLabelEx>(c.frame);
        // FillCell finds the labels again by these tags alone, so both methods must use the same
        // set.
        pLabel->SetTag(c.nTag);
        pLabel->setFont(font);
        pLabel->setBackgroundColor(tk::CColor::Clear());
        pLabel->setTextAlignment(c.nAlign);
        // Price and mark have no fixed colour, as theirs depends on the tick and is set in
        // FillCell.
        if (c.colour) pLabel->setTextColor(c.colour);
        cell.AddSubview(pLabel);
    }
}

// Serves both new and reused cells, so whatever varies by tick has to be set on each call, or the
// previous tick's look would remain.
void EMFullTickController::FillCell(NSLabelEx& cell, const TickInfo& tick) {
    const auto Label = [&](int nTag) { return dynamic_cast<NSLabelEx*>(cell.ViewWithTag(nTag)); };
    NSLabelEx* pTime = Label(kTagTime);
    NSLabelEx* pPrice = Label(kTagPrice);
    NSLabelEx* pVolume = Label(kTagVolume);
    NSLabelEx* pMark = Label(kTagMark);
    // A cell lacking any of its four labels is left untouched, not half filled.
    if (pTime == nullptr || pPrice == nullptr || pVolume == nullptr || pMark == nullptr) return;

    pTime->setText(getTimeFromSecond(tick.second));
    pPrice->setText(HubPriceText(tick.nowPrice, HubDecimals(dataPre)));
    const float fClose = closep;
    // With a close of 10.00, a price of 10.05 gives flag 0, 9.98 gives 1 and 10.00 gives 2.
    pPrice->setTextColor(UpDown(tick.nowPrice > fClose ? 0 : (tick.nowPrice < fClose ? 1 : 2)));
    std::optional<tk::CColor> volume;
    pVolume->setText(VolumeText(tick.nowVol, &volume));
    pVolume->setTextColor(volume);  // a reused row may hold another colour

    // The mark.
    pMark->setAlpha(1.0F);
    pMark->setText(std::string());
    const bool bFutures = IsFuturesRow();
    // This goes by market number, while VolumeText goes by market type.
    const bool bShSz = mySetcode == kMarketSz || mySetcode == kMarketSh;
    const bool bHk = getMarketTypeFromSetCode(mySetcode) == DataFulltickComponent::kTypeHk;
    const auto Mark = [&](std::string_view text, int32_t nFlag) {
        pMark->setText(std::string(text));
        pMark->setTextColor(UpDown(nFlag));
    };
    if (bFutures) {
        // Flags from -9999 to 9999 take the up colour, 10000 and above the down colour, and those
        // below -9999 the unchanged one.
        const int32_t f = tick.inOutFlag;
        const int32_t nFlag =
            f >= kLongFlagLow && f <= kLongFlagHigh ? 0 : (f >= kShortFirst ? 1 : 2);
        Mark(GetQHTickDescription(tick, mySetcode), nFlag);
    } else if (bShSz) {
        if (tick.inOutFlag == TickInfo::kInOutSell)
            Mark("S", 1);
        else if (tick.inOutFlag == 0)
            Mark("B", 0);
        else if (tick.nphflag == 1)
            Mark("P", 2);
    } else if (tick.hkinoutflag == 1) {
        Mark("S", 1);
    } else if (tick.hkinoutflag == 0) {
        Mark("B", 0);
    }
    // Hiding is decided apart from the text, so a mark written above may be withdrawn here. An
    // index shows none. In the two markets of bShSz, flag 5 with nphflag 1 keeps its P, while a
    // flag that is neither 0, kInOutSell nor 5 loses it. Markets that are neither these, Hong Kong
    // nor futures show no mark at all.
    bool bHide = zsFlag;
    if (bShSz)
        bHide = bHide || (tick.inOutFlag != 0 && tick.inOutFlag != TickInfo::kInOutSell &&
                          tick.inOutFlag != kMarkHiddenFlag);
    else if (bHk)
        bHide = bHide || (tick.hkinoutflag != 0 && tick.hkinoutflag != 1);
    else if (!bFutures)
        bHide = true;
    if (bHide) {
        pMark->setAlpha(0.0F);
        pMark->setText(std::string());
    }
}
