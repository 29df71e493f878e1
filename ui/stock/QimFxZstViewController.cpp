/*
 * Shows an intraday or a candlestick chart in one rectangle, chosen by opacity, under a period bar
 * and a title bar that can be switched on. LoadView decides from the host's titles and period
 * numbers which charts to make, so those must be set before the view is built. Securities arrive
 * through InitWithGGInfos, from the host or from the two broadcast handlers, and m_bselfzqdmflag,
 * m_bdwkpflag and m_binitflag settle whether a list is taken, ignored or only causes a refresh.
 * Bar clicks reach the charts through OnClick; a period change inside the candlestick chart comes
 * back through MarkFxtPeriod.
 */
#include "ui/stock/QimFxZstViewController.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

constexpr const char* kRefresh = "REFHQ";
constexpr const char* kSetHoldString = "SETHOLDSTRING";
constexpr const char* kHoldString = "HOLDSTRING";
constexpr const char* kDwkpFlag = "DWKPFLAG";
constexpr const char* kDgtlFlag = "DGTLFLAG";
constexpr const char* kTitleView = "TITLEVIEW";
constexpr const char* kDwkpType = "MSG_DWKP";
constexpr const char* kDgtlType = "MSG_DGTL";

// The position is the period number, so the order must match kPeriodCodes shifted by two: index 7,
// the day title, belongs to kPeriodCodes[5].
const char* const kTitles[] = {"分时", "五日", "1分", "5分", "15分", "30分",
                               "60分", "日K",  "周K", "月K", "季K",  "年K"};
const char* const kShortTitles[] = {"日", "周", "月", "季", "年"};

// The notification's user information as a security dictionary: its texts
// and numbers (the genie's own view pointer is no value and stays out).
CValue SecurityOf(const tk::CNotification& note) {
    // any_cast matches the stored type exactly and converts nothing, so an entry of a type not
    // tried here is left out of the dictionary. The result is a one-entry array because
    // InitWithGGInfos reads its security from a list.
    CValue d = CValue::Dictionary();
    for (const auto& [key, value] : note.userInfo) {
        if (const auto* p = std::any_cast<std::string>(&value)) {
            d.Set(key, CValue::Text(*p));
        } else if (const auto* psz = std::any_cast<const char*>(&value)) {
            d.Set(key, CValue::Text(*psz != nullptr ? *psz : ""));
        } else if (const auto* n = std::any_cast<int>(&value)) {
            d.Set(key, CValue::Integer(*n));
        } else if (const auto* n64 = std::any_cast<int64_t>(&value)) {
            d.Set(key, CValue::Integer(*n64));
        } else if (const auto* f = std::any_cast<double>(&value)) {
            d.Set(key, CValue::Real(*f));
        }
    }
    CValue arr = CValue::Array();
    arr.Append(d);
    return arr;
}

// The "TITLEVIEW" of a broadcast; null when it has none or holds no view.
const tk::CView* TitleViewOf(const tk::CNotification& note, bool* pPresent) {
    // pPresent tells a missing key from one that holds no view; both return null, but OnDwkp
    // accepts the first and rejects the second.
    auto it = note.userInfo.find(kTitleView);
    *pPresent = it != note.userInfo.end();
    if (!*pPresent) return nullptr;
    if (const auto* p = std::any_cast<tk::CView*>(&it->second)) return *p;
    if (const auto* p = std::any_cast<const tk::CView*>(&it->second)) return *p;
    return nullptr;
}

}  // namespace

QimFxZstViewController::QimFxZstViewController(const QimPageInit& init) : QimStockPage(init) {
    m_periods.clear();
    m_titles.clear();
    m_bSegFillReset = true;
}

// The parts are reference-counted and may outlive the page, so every pointer back to it is cleared
// here. The notification handlers capture this unguarded and must be removed as well.
QimFxZstViewController::~QimFxZstViewController() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    if (m_backview) m_backview->m_delegate = nullptr;
    if (m_fxzsSeg) m_fxzsSeg->m_delegate.Set(nullptr);
    if (m_titleview) m_titleview->setVcdelegate(nullptr);
    if (m_ezst) m_ezst->setVcdelegate(nullptr);
    if (m_efxt) m_efxt->SetPeriodObserver({});
}

std::vector<std::string> QimFxZstViewController::DefaultTitles(const std::string& broker) {
    std::vector<std::string> titles(std::begin(kTitles), std::end(kTitles));
    // Overwrites the last five of the twelve titles, indexes 7 to 11; the intraday and minute
    // titles stay.
    if (broker == kShortTitleBroker)
        std::copy(std::begin(kShortTitles), std::end(kShortTitles),
                  titles.end() - std::size(kShortTitles));
    return titles;
}

CValue QimFxZstViewController::RefreshMessage() {
    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kMsgType, CValue::Text(kRefresh));
    return msg;
}

void QimFxZstViewController::LoadView() {
    m_lastRect = tk::CRect();
    TakeHub();
    if (qimcore != nullptr) m_custom = qimcore->GetCustomSetting();
    // Every build of the view starts without the title bar, so setM_btitleflag counts only when
    // called after the view exists.
    m_bTitle = false;
    m_backview = tk::MakeRef<QimNSView>(tk::CRect(0, 0, kBackViewSide, kBackViewSide));

    // An item without a period number uses its position. Titles with the periods {0, 7} need both
    // charts, {7, 8} only the candlestick one. With no titles the loop is skipped and both flags
    // stay true, whatever m_periods holds.
    std::vector<std::string> titles = m_titles;
    bool bZst = titles.empty(), bFxt = titles.empty();
    for (size_t i = 0; i < titles.size(); ++i) {
        const int32_t p = i < m_periods.size() ? m_periods[i] : static_cast<int32_t>(i);
        if (p < 0 || p >= kPeriodCount) {
            bZst = bFxt = true;
        } else if (p < kFirstFxtPeriod) {
            bZst = true;
        } else {
            bFxt = true;
        }
    }
    if (titles.empty()) titles = DefaultTitles(m_custom ? m_custom->m_qsjc() : "");

    m_titleview = tk::MakeRef<QimGpTitleView>(tk::CRect(), m_sdkdelegate);
    m_titleview->setVcdelegate(this);
    m_backview->AddSubview(m_titleview.get());

    m_fxzsSeg = tk::MakeRef<EFxtSegment>(tk::CRect(), false, titles, m_colordata, 0, kSegTag, false,
                                         false, qimcore);
    m_fxzsSeg->m_delegate.Set(this);
    m_fxzsSeg->SetSegWidth(kSegMaxWidth);
    m_fxzsSeg->bfillresetflag = m_bSegFillReset;
    m_fxzsSeg->SetFontSize(kSegFontSize);
    m_backview->AddSubview(m_fxzsSeg.get());
    m_binitflag = false;

    auto makeZst = [this] {
        m_ezst = tk::MakeRef<QimZstView>(tk::CRect(), qimcore, m_sdkdelegate, ChartFlag());
        m_ezst->setVcdelegate(vcdelegate);
        m_ezst->SetZstMode(kPageZstMode);
        m_ezst->SetZstDckFlag(m_bzstdbkflag);
    };
    // A program without the candlestick library has no candlestick chart:
    // its periods then show an empty chart area.
    if (bFxt) m_efxt = MakeFxt(tk::CRect());
    if (m_efxt) {
        m_efxt->setVcdelegate(vcdelegate);
        // The chart may still call its observer while the page is going, so the closure holds the
        // page weakly; Get then keeps it alive for the length of the call.
        const tk::TWeakRef<QimFxZstViewController> weak(this);
        m_efxt->SetPeriodObserver([weak](int32_t nPeriod) {
            if (tk::TRef<QimFxZstViewController> p = weak.Get()) p->MarkFxtPeriod(nPeriod);
        });
        m_efxt->SetAlpha(0);
        m_backview->AddSubview(m_efxt.get());
    }
    // The intraday chart is the one shown first whenever it exists; the candlestick chart starts
    // visible only when all the periods are candlestick ones.
    if (bZst || !bFxt) {
        makeZst();
        m_backview->AddSubview(m_ezst.get());
        m_ezst->SetAlpha(1);
    } else if (m_efxt) {
        m_efxt->SetAlpha(1);
    }
    SetView(m_backview.get());
    // Set last, so that no frame change lays out a page whose parts are still being made.
    m_backview->m_delegate = this;
}

void QimFxZstViewController::ResetFrame(const tk::CRect& frame) {
    m_lastRect = frame;
    if (!m_fxzsSeg) return;
    const double fWidth = frame.Width(), fHeight = frame.Height();
    const size_t nItems = m_titles.empty() ? kPeriodCount : m_titles.size();
    // Shares the width among the items within the limits: with 12 items, a width of 600 gives 50
    // each, 1200 gives 100 cut to 89, and 240 gives 20 raised to 28. The count is never zero, as
    // an empty title list stands for 12.
    const double fItem =
        std::clamp(fWidth / static_cast<double>(nItems), static_cast<double>(kSegMinWidth),
                   static_cast<double>(kSegMaxWidth));
    m_fxzsSeg->SetSegWidth(static_cast<int32_t>(fItem));
    // From here t is the top of the period bar. In a frame 400 high with a title in mode 2, the
    // bar runs from 20 to 50 and the charts get the remaining 350; without a title t drops to 0
    // and they get 370.
    double t = m_titleview && m_titleview->m_ntitlemode() == kShortTitleMode ? kShortTitleHeight
                                                                             : kTitleHeight;
    if (m_titleview) {
        if (m_bTitle) {
            m_titleview->SetFrame(tk::CRect(0, 0, fWidth, t));
        } else {
            m_titleview->SetFrame(tk::CRect());
            t = 0;
        }
    }
    m_fxzsSeg->SetFrame(tk::CRect(0, t, fWidth, kSegHeight));
    const tk::CRect charts(0, t + kSegHeight, fWidth, fHeight - t - kSegHeight);
    if (m_ezst) m_ezst->SetFrame(charts);
    if (m_efxt) m_efxt->SetFrame(charts);
    m_fxzsSeg->Redraw();
}

void QimFxZstViewController::Relayout() {
    // A zero width means no frame has arrived yet, and the first ResetFrame will do the layout.
    if (m_lastRect.Width() > 0) ResetFrame(m_lastRect);
}

int32_t QimFxZstViewController::PeriodOf(int32_t nItem) const {
    // Past the end of m_periods the position itself is the period; a negative item comes back
    // unchanged and matches neither range in OnClick.
    if (nItem >= 0 && static_cast<size_t>(nItem) < m_periods.size())
        return m_periods[static_cast<size_t>(nItem)];
    return nItem;
}

void QimFxZstViewController::OnClick(int32_t nTag, int32_t nItem) {
    (void)nTag;
    const int32_t p = PeriodOf(nItem);
    // A number outside 0 to 11 changes nothing. Otherwise the other chart is made transparent and
    // the chosen one is switched before its refresh, so the refresh is for the new period.
    if (p >= 0 && p < kFirstFxtPeriod) {
        if (m_efxt) m_efxt->SetAlpha(0);
        if (m_ezst) {
            m_ezst->SwitchZst(p == 1);
            m_ezst->SetAlpha(1);
            m_backview->AddSubview(m_ezst.get(), tk::kPlaceAbove, m_efxt.get());
            m_ezst->callfunc(RefreshMessage());
        }
    } else if (p >= kFirstFxtPeriod && p < kPeriodCount) {
        if (m_ezst) m_ezst->SetAlpha(0);
        if (m_efxt) {
            m_efxt->SetAlpha(1);
            m_backview->AddSubview(m_efxt.get(), tk::kPlaceAbove, m_ezst.get());
            // The table starts at period 2, so period 7 reads kPeriodCodes[5], the day code.
            m_efxt->SwitchFxt(kPeriodCodes[static_cast<size_t>(p - kFirstFxtPeriod)], 0);
            m_efxt->callfunc(RefreshMessage());
        }
    }
}

void QimFxZstViewController::MarkFxtPeriod(int32_t nPeriod) {
    if (!m_fxzsSeg) return;
    const int32_t nItems = m_fxzsSeg->GetSegNum();
    for (int32_t i = 0; i < nItems; ++i) {
        const int32_t p = PeriodOf(i);
        // The range test keeps intraday items out, whose table index would be negative. When two
        // items share a period, the first one is marked.
        if (p >= kFirstFxtPeriod && p < kPeriodCount &&
            kPeriodCodes[static_cast<size_t>(p - kFirstFxtPeriod)] == nPeriod) {
            m_fxzsSeg->SelSegment3(i);
            return;
        }
    }
    // A period the bar does not offer: no item stands for it.
    m_fxzsSeg->SelSegment3(-1);
}

void QimFxZstViewController::InitWithGGInfos(const CValue& arr) {
    View();
    // The page keeps its own security in this state: the list is not read, and only the title and
    // the visible chart are refreshed.
    if (m_bselfzqdmflag) {
        const CValue msg = RefreshMessage();
        if (m_bTitle) m_titleview->callfunc(msg);
        if (IsShown(m_ezst.get())) m_ezst->callfunc(msg);
        if (IsShown(m_efxt.get())) m_efxt->callfunc(msg);
        Relayout();
        return;
    }
    // In multi-window mode the first list after the view is built is taken as it is; later ones
    // need a non-zero DWKPFLAG in their first entry, so ordinary host lists no longer replace the
    // security.
    if (m_bdwkpflag && m_binitflag) {
        if (!arr.IsArray() || arr.Count() == 0) return;
        if (qimcfg::EntryInteger(arr.At(0).Get(kDwkpFlag)) == 0) return;
    }
    m_binitflag = true;
    if (m_bTitle) m_titleview->InitWithGGInfos(arr);
    // The hidden chart gets the security too, so a click on another period shows the same one.
    if (m_ezst) m_ezst->InitWithGGInfos(arr);
    if (m_efxt) m_efxt->InitWithGGInfos(arr);
    Relayout();
}

void QimFxZstViewController::OnPushVC(const CValue& msg) {
    (void)msg;
}

void QimFxZstViewController::setVcdelegate(QimVCProtocol* pDelegate) {
    // A chart not built yet misses nothing, because LoadView hands it the stored vcdelegate.
    QimStockPage::setVcdelegate(pDelegate);
    if (m_ezst) m_ezst->setVcdelegate(pDelegate);
    if (m_efxt) m_efxt->setVcdelegate(pDelegate);
}

void QimFxZstViewController::ViewDidAppear() {
    QimStockPage::ViewDidAppear();
    if (m_bTitle && m_titleview) m_titleview->ProcessTimer(true);
    // The candlestick chart is told of the appearance even while hidden, but only the visible
    // chart gets its timer started.
    if (m_efxt) m_efxt->viewWillAppear();
    if (IsShown(m_ezst.get())) {
        m_ezst->ProcessTimer(true);
    } else if (IsShown(m_efxt.get())) {
        m_efxt->ProcessTimer(true);
    }
}

void QimFxZstViewController::ViewDidDisappear() {
    QimStockPage::ViewDidDisappear();
    if (m_bTitle && m_titleview) m_titleview->ProcessTimer(false);
    // Stops both timers, as the visible chart may have changed since the page appeared.
    if (m_ezst) m_ezst->ProcessTimer(false);
    if (m_efxt) {
        m_efxt->ProcessTimer(false);
        m_efxt->viewWillDisappear();
    }
}

void QimFxZstViewController::changeScheme() {
    RepaintScheme();
    if (m_bTitle && m_titleview) m_titleview->changeScheme();
    if (m_fxzsSeg) m_fxzsSeg->changeScheme();
    // The visible chart takes the new scheme before the hidden one.
    const bool bFxtFirst = IsShown(m_efxt.get());
    if (bFxtFirst && m_efxt) m_efxt->changeScheme();
    if (m_ezst) m_ezst->changeScheme();
    if (!bFxtFirst && m_efxt) m_efxt->changeScheme();
}

void QimFxZstViewController::SetFxtMode(int32_t nMode) {
    // Builds the view first; without the chart the mode would be dropped, as it is not stored
    // here. The other setters call View() for the same reason.
    View();
    if (m_efxt) m_efxt->SetFxtMode(nMode);
}

void QimFxZstViewController::SetZstMode(int32_t nMode) {
    View();
    if (m_ezst) m_ezst->SetZstMode(nMode);
}

void QimFxZstViewController::SwitchToHpMode() {
    SetFxtMode(kHpMode);
    SetZstMode(kHpMode);
}

void QimFxZstViewController::HideFtflag(bool bHide) {
    View();
    if (m_ezst) m_ezst->HideFtflag(bHide);
    if (m_efxt) m_efxt->HideFtflag(bHide);
}

void QimFxZstViewController::SetTitleMode(int32_t nMode) {
    View();
    if (m_bTitle) m_titleview->setM_ntitlemode(nMode);
}

void QimFxZstViewController::cleanscreen() {
    View();
    if (m_bTitle) m_titleview->cleanscreen();
    if (m_ezst) m_ezst->cleanscreen();
    if (m_efxt) m_efxt->cleanscreen();
    ResetFrame(m_lastRect);
}

void QimFxZstViewController::UpdateDwkpflag(bool bFlag) {
    View();
    // The flag is stored before NotifyDwKp, which registers nothing while it is off. Switching off
    // leaves the registration in place; OnDwkp then drops what arrives. UpdateDgtlflag works the
    // same way.
    m_bdwkpflag = bFlag;
    if (m_bTitle) {
        m_titleview->setM_bdwkpflag(bFlag);
        CValue msg = CValue::Dictionary();
        msg.Set(qimmsg::kMsgType, CValue::Text(kSetHoldString));
        // The empty text takes the hint away again when the mode ends.
        msg.Set(kHoldString, CValue::Text(bFlag ? kClickToSwitch : ""));
        m_titleview->callfunc(msg);
    }
    if (bFlag) NotifyDwKp();
}

void QimFxZstViewController::UpdateDgtlflag(bool bFlag) {
    View();
    m_bdgtlflag = bFlag;
    if (m_bTitle) {
        m_titleview->setM_bdgtlflag(bFlag);
        CValue msg = CValue::Dictionary();
        msg.Set(qimmsg::kMsgType, CValue::Text(kSetHoldString));
        msg.Set(kHoldString, CValue::Text(bFlag ? kClickToSwitch : ""));
        m_titleview->callfunc(msg);
    }
    if (bFlag) NotifyDgtl();
}

void QimFxZstViewController::NotifyDwKp() {
    if (!m_bdwkpflag) return;
    // One registration however often the mode is set.
    tk::CNotificationCenter::Default().RemoveObserver(this, kDwkpNote);
    tk::CNotificationCenter::Default().AddObserver(
        this, kDwkpNote, nullptr, [this](const tk::CNotification& n) { OnDwkp(n); });
}

void QimFxZstViewController::NotifyDgtl() {
    if (!m_bdgtlflag) return;
    tk::CNotificationCenter::Default().RemoveObserver(this, kDgtlNote);
    tk::CNotificationCenter::Default().AddObserver(
        this, kDgtlNote, nullptr, [this](const tk::CNotification& n) { OnDgtl(n); });
}

void QimFxZstViewController::OnDwkp(const tk::CNotification& note) {
    if (!m_bdwkpflag) return;
    if (note.Text(qimmsg::kMsgType) != kDwkpType || note.Number(kDwkpFlag) == 0) return;
    bool bPresent = false;
    const tk::CView* pTitle = TitleViewOf(note, &bPresent);
    // A broadcast without a TITLEVIEW is for every page in this mode; one that names a view counts
    // only for the page owning it.
    if (bPresent && (pTitle == nullptr || pTitle != m_backview.get())) return;
    m_binitflag = true;
    InitWithGGInfos(SecurityOf(note));
}

void QimFxZstViewController::OnDgtl(const tk::CNotification& note) {
    if (!m_bdgtlflag) return;
    if (note.Text(qimmsg::kMsgType) != kDgtlType || note.Number(kDgtlFlag) == 0) return;
    bool bPresent = false;
    const tk::CView* pTitle = TitleViewOf(note, &bPresent);
    // Stricter than OnDwkp: the broadcast must name this page's view, so one without a TITLEVIEW
    // is dropped.
    if (!bPresent || pTitle == nullptr || pTitle != m_backview.get()) return;
    // Has to be off during the call, or InitWithGGInfos would only refresh the old security. It
    // goes on again afterwards if the broadcast carried a code, so that later host lists cannot
    // replace the chosen security; without a code the page follows the host again.
    m_bselfzqdmflag = false;
    InitWithGGInfos(SecurityOf(note));
    if (!note.Text(qimmsg::kZqCode).empty()) m_bselfzqdmflag = true;
}
