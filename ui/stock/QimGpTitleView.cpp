/*
 * Asks the hub for a quote and writes the answer into two labels. InitWithGGInfos, each timer tick
 * and a refresh message lead through OnTime to FetchBaseInfo; the answer comes back through
 * OnHQMmpRecive to ApplyAnswer, which checks it against m_code before it sets texts, quote frame
 * and colour. m_code thus decides both whether a request goes out and which answer fits. The title
 * mode and m_frameRect steer the layout in SetFrame and ApplyAnswer. The genie page is made on the
 * first click and afterwards only shown and hidden.
 */
#include "ui/stock/QimGpTitleView.h"

#include <algorithm>

#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;

namespace {

constexpr const char* kRefresh = "REFHQ";
constexpr const char* kSetHoldString = "SETHOLDSTRING";
constexpr const char* kHoldString = "HOLDSTRING";
constexpr const char* kPriceColourKey = "GGHQ1_PriceColor";
constexpr double kFetchPriceFloor = 0.0001;
// GetUpDownColor's flags for a rise, no change and a fall.
constexpr int32_t kRise = 0;
constexpr int32_t kLevel = 2;
constexpr int32_t kFall = 3;

// A text entry of an answer ("" when missing or no value).
const CValue& Entry(const QimObjectDict& d, const char* pszKey) {
    // Static because a reference to it is returned and has to outlive the call.
    static const CValue s_none;
    auto it = d.find(pszKey);
    return it == d.end() ? s_none : it->second.value();
}

float FloatOf(const CValue& v) {
    return qimcfg::SaturatedFloat(qimcfg::EntryFloat(v));
}

}  // namespace

QimGpTitleView::QimGpTitleView(const tk::CRect& frame, QIMCoreSDKDelegate* pSdk)
    : tk::CView(frame), m_appDelegate(pSdk), m_frameRect(frame) {
    // Without the hub, m_SDKDelegate, the colours and the settings stay null; later uses test for
    // that and fall back or do nothing.
    if (QimCore* pCore = QimCore::sharedInstanceios(pSdk)) m_SDKDelegate = pCore->m_sdkDelegate();
    if (m_SDKDelegate != nullptr) {
        m_ColourInfo = m_SDKDelegate->GetColorInfo();
        m_custom = m_SDKDelegate->GetCustomSetting();
    }
    // The bar owns the label and the label keeps the click handler, so a strong reference in the
    // handler would form a cycle and the bar would never be released.
    const tk::TWeakRef<QimGpTitleView> weak(this);
    m_pNameLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kNameWidth, frame.Height()));
    m_pNameLabel->setBackgroundColor(tk::CColor::Clear());
    m_pNameLabel->setAlignment(0);
    m_pNameLabel->setFont(QimNSFont::qimFontOfSize(kNameFontSize, false));
    m_pNameLabel->setUserInteractionEnabled(true);
    m_pNameLabel->initWithTarget(this, [weak](tk::CView*) {
        if (tk::TRef<QimGpTitleView> p = weak.Get()) p->OnKeyGuy();
    });
    m_pNameLabel->textholder.clear();
    AddSubview(m_pNameLabel.get());
    m_pQuoteLabel =
        tk::MakeRef<NSLabel>(tk::CRect(kNameWidth, 0, frame.Width() - kNameWidth, frame.Height()));
    m_pQuoteLabel->setBackgroundColor(tk::CColor::Clear());
    m_pQuoteLabel->setAlignment(0);
    m_pQuoteLabel->setFont(QimNSFont::qimFontOfSize(kQuoteFontSize, false));
    AddSubview(m_pQuoteLabel.get());
    PaintColours();
}

QimGpTitleView::~QimGpTitleView() {
    StopTimer();
}

void QimGpTitleView::PaintColours() {
    if (!m_ColourInfo) return;
    if (const ColourInfo::Colour& c = m_ColourInfo->GGK_BackColor()) SetBackgroundColor(*c);
    m_pNameLabel->setTextColor(m_ColourInfo->GGK_NameColor());
    m_pNameLabel->SetNeedsDisplay();
}

double QimGpTitleView::NameTextWidth() const {
    const float fVersion = m_custom ? m_custom->fiosversion() : 0.0F;
    const std::optional<tk::CFontDesc>& font = m_pNameLabel->font();
    return QimNSString::sizeWithMyFont(m_pNameLabel->text(), font ? &*font : nullptr, fVersion)
        .width;
}

void QimGpTitleView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // Kept because ApplyAnswer and OnKeyGuy measure from it later, outside any frame change.
    m_frameRect = frame;
    const double fWidth = frame.Width(), fHeight = frame.Height();
    if (m_nTitleMode == kCodeAndName) {
        // The quote starts after the name text plus padding, but not before kNameWidth: a text 120
        // wide gives 140, raised to 200, while one 230 wide gives 250.
        const double w = std::max(NameTextWidth() + kNamePadding, kNameWidth);
        m_pNameLabel->SetFrame(
            tk::CRect(0, 0, std::min(kNameMaxWidth, fWidth - kNameRightMargin), fHeight));
        m_pQuoteLabel->SetFrame(tk::CRect(w, 0, fWidth - w, fHeight));
    } else {
        m_pNameLabel->SetFrame(tk::CRect());
        m_pQuoteLabel->SetFrame(tk::CRect(kQuoteInset, 0, fWidth - kQuoteInset, fHeight));
    }
}

std::string QimGpTitleView::TitleText(const std::string& code, const std::string& name) {
    if (code.empty()) return "";
    if (name.empty()) return code;
    return code + "  " + name;
}

std::string QimGpTitleView::QuoteText(float fNow, float fClose, int64_t nDecimals) {
    const int32_t d = HubDecimals(nDecimals);
    float fChange = 0, fPercent = 0;
    // Both prices must be above the floor, which also keeps the division away from zero. A close
    // of 10 and a price of 10.5 give a change of 0.5 and 5 per cent.
    if (fClose > kFetchPriceFloor && fNow > kFetchPriceFloor) {
        fChange = fNow - fClose;
        fPercent = fChange * 100 / fClose;
    }
    return HubPriceText(fNow, d) + "    " + HubPriceText(fChange, d) + "  " +
           HubPriceText(fPercent, kPercentDecimals) + "%";
}

void QimGpTitleView::InitWithGGInfos(const CValue& arr) {
    if (!arr.IsArray() || arr.Count() == 0) return;
    const CValue& secu = arr.At(0);
    m_code = secu.Get(qimmsg::kZqCode).AsText();
    m_name = secu.Get(qimmsg::kZqName).AsText();
    m_nSetcode = qimcfg::EntryInt32(secu.Get(qimmsg::kZqSetCode));
    m_pNameLabel->setText(m_nTitleMode == kCodeAndName ? TitleText(m_code, m_name) : "");
    // Emptied so that the previous security's price does not stand beside the new name until the
    // answer arrives.
    m_pQuoteLabel->setText("");
    OnTime();
}

void QimGpTitleView::cleanscreen() {
    // With no code, timer ticks send no request, and a late answer that carries a code no longer
    // matches, so the bar stays blank.
    m_code.clear();
    m_name.clear();
    m_nSetcode = 0;
    m_pNameLabel->setText("");
    m_pQuoteLabel->setText("");
}

void QimGpTitleView::ProcessTimer(bool bStart) {
    if (!bStart) {
        StopTimer();
        ProcessKeyGuy();
        return;
    }
    // A second start keeps the running timer. The interval is read only when a timer is made, so a
    // changed setting takes effect after a stop and a new start.
    if (m_Timer) return;
    const double fInterval = static_cast<double>(m_custom ? m_custom->nGGReflushTime() : 5);
    const tk::TWeakRef<QimGpTitleView> weak(this);
    m_Timer = tk::CRunLoop::Main().ScheduleTimer(fInterval, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimGpTitleView> p = weak.Get()) p->OnTime();
    });
}

void QimGpTitleView::StopTimer() {
    // Invalidated before the reference is dropped, since the run loop may hold the timer as well
    // and would go on firing it.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

void QimGpTitleView::FetchBaseInfo() {
    if (m_code.empty() || m_SDKDelegate == nullptr) return;
    QimObject hq;
    if (!m_SDKDelegate->CenterobjectForKey(QimCore::kHqProtocolKey, &hq)) return;
    if (QimCore* pCore = hq.As<QimCore>())
        pCore->FetchHqInfo(m_nSetcode, m_code, 0, QimObject(this), QimObject());
}

bool QimGpTitleView::RespondsTo(std::string_view selector) const {
    return selector == "OnHQMmpRecive:Option:";
}

void QimGpTitleView::OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) {
    (void)option;
    ApplyAnswer(result);
}

bool QimGpTitleView::ApplyAnswer(const QimObjectDict& answer) {
    if (answer.size() < kLeastAnswerEntries) return false;
    // An answer that arrives after the bar moved to another security is
    // that security's quote, not this one's.
    const CValue& code = Entry(answer, qimmsg::kZqCode);
    // Only a non-empty text code that differs is refused; an answer that names no code is taken as
    // belonging to the shown security.
    if (code.Kind() == platform::ValueKind::kText && !code.AsText().empty() &&
        code.AsText() != m_code)
        return false;
    m_name = Entry(answer, qimmsg::kZqName).AsText();
    double x = kQuoteInset;
    if (m_nTitleMode == kCodeAndName) {
        // Set before the width is measured, because NameTextWidth reads the label's current text.
        // A text 230 wide puts the quote at 250.
        m_pNameLabel->setText(TitleText(m_code, m_name));
        x = NameTextWidth() + kNamePadding;
    } else {
        m_pNameLabel->setText("");
    }
    m_pQuoteLabel->SetFrame(tk::CRect(x, 0, m_frameRect.Width() - x, m_frameRect.Height()));
    const int64_t nDecimals = qimcfg::EntryInteger(Entry(answer, "XSFLAG"));
    const float fNow = FloatOf(Entry(answer, "NOW"));
    const float fClose = FloatOf(Entry(answer, "CLOSE"));
    m_pQuoteLabel->setTextColor(GetHqColor2(fNow - fClose));
    m_pQuoteLabel->setText(QuoteText(fNow, fClose, nDecimals));
    return true;
}

tk::CColor QimGpTitleView::GetHqColor2(float fDiff) const {
    if (!m_ColourInfo) return tk::CColor::Black();
    // The difference is compared with exactly 0, so even the smallest rise takes the rise colour.
    const int32_t nFlag = fDiff > 0 ? kRise : (fDiff == 0 ? kLevel : kFall);
    const ColourInfo::Colour c = m_ColourInfo->GetUpDownColor(kPriceColourKey, nFlag);
    return c ? *c : tk::CColor::Black();
}

bool QimGpTitleView::callfunc(const CValue& msg) {
    const std::string& type = msg.Get(qimmsg::kMsgType).AsText();
    if (type == kRefresh) {
        OnTime();
    } else if (type == kSetHoldString) {
        m_pNameLabel->textholder = msg.Get(kHoldString).AsText();
        m_pNameLabel->SetNeedsDisplay();
    }
    // Unknown message types are ignored and still answered with true.
    return true;
}

void QimGpTitleView::changeScheme() {
    PaintColours();
}

void QimGpTitleView::OnKeyGuy() {
    if (m_nTitleMode != kCodeAndName || !(m_bDwkp || m_bDgtl)) return;
    // A bar 300 wide gives a genie 280 wide; from 370 upwards it stays at 350.
    const double fWidth = std::min(kKeyGuyMaxWidth, m_frameRect.Width() - kKeyGuyMargin);
    if (!m_pKeyGuy) {
        // The genie is a page of the lists library, made by its class name.
        m_pKeyGuy = QimPageClassTable::Shared().Create(
            IQimKeyGuyView::kClassName, QimPageInit{m_appDelegate, CValue(), CValue(), {}});
        // A page of the wrong class is dropped as well, so a kept m_pKeyGuy always has the genie's
        // interface, and the next click tries again.
        if (!m_pKeyGuy || dynamic_cast<IQimKeyGuyView*>(m_pKeyGuy.get()) == nullptr) {
            m_pKeyGuy = nullptr;
            return;
        }
    }
    auto* pGuy = dynamic_cast<IQimKeyGuyView*>(m_pKeyGuy.get());
    tk::CView* pView = m_pKeyGuy->View();
    pView->SetFrame(tk::CRect(0, kKeyGuyTop, fWidth, kKeyGuyHeight));
    if (m_custom) pGuy->setGroupName(m_custom->m_zxgGroupName());
    pView->SetAlpha(1.0F);
    // The genie is reused, so the mode flags are handed over at each opening to follow changes
    // made since the last one.
    m_pKeyGuy->m_bdwkpflag = m_bDwkp;
    m_pKeyGuy->m_bdgtlflag = m_bDgtl;
    if (tk::CView* pHost = Superview()) pHost->AddSubview(pView);
    pGuy->readyinput(m_code);
}

void QimGpTitleView::ProcessKeyGuy() {
    // The loaded test comes before View(), so that closing never builds a view merely to hide it.
    if (!m_pKeyGuy || !m_pKeyGuy->IsViewLoaded()) return;
    tk::CView* pView = m_pKeyGuy->View();
    // Full opacity marks the genie as open. Closing sets it to 0, so a repeated call returns here,
    // and OnKeyGuy sets it back to 1.
    if (pView->Alpha() != 1.0F) return;
    pView->SetAlpha(0);
    pView->RemoveFromSuperview();
}

void QimGpTitleView::MouseDown(const tk::CEvent& e) {
    (void)e;
    // A click that reaches the bar itself closes the genie, while the name label's click opens it.
    ProcessKeyGuy();
}
