/*
 * Collects pushed messages in a list and shows one at a time in a web view; the same class, made
 * afresh, runs a modal notice. A notification passes from OnPopInfo through Append to ShowInfo,
 * then ShowNotify opens the window, or a flag remembers to until MainFrameShown. m_msgs and
 * m_nIndex are the shared state and fill up even while no view is loaded; ViewDidLoad then shows
 * the current entry. For a notice the mode flags come first, since ShowModal adds buttons by them
 * and ViewWillAppear places those buttons.
 */
#include "ui/shell/MessageCenter.h"

#include <algorithm>
#include <any>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/Clock.h"
#include "platform/ui/controls/Workspace.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using tk::CRect;

// The layout of the page (590 × 400, y up from the bottom): the buttons
// and the counter along the bottom, the placeholder of the web view above.
constexpr double kButtonWidth = 80;
constexpr double kButtonHeight = 28;
constexpr double kMargin = 10;
constexpr double kButtonGap = 10;
// The web view sits this much higher than the placeholder and this much
// lower in height.
constexpr double kWebRaise = 10;
constexpr double kWebShrink = 5;
constexpr double kCheckboxWidth = 292.5;
constexpr const char* kBr = "<br>";
constexpr const char* kFullStop = "。";
constexpr const char* kAgentSuffix = " QimIOS/1.00  QimMacOS/1.00";
constexpr const char* kPlainTitle = "提示";
constexpr const char* kAcceptTitle = "我已理解并接受上述《展期须知》内容";
constexpr const char* kCancelTitle = "取消";

// The search resumes after the inserted text, so a replacement that contains the searched text
// ("。" becoming "。<br>") is not matched again without end. from must not be empty: an empty string
// matches at every position and the loop would not finish.
void ReplaceAll(std::string* pText, const std::string& from, const std::string& to) {
    size_t nPos = 0;
    while ((nPos = pText->find(from, nPos)) != std::string::npos) {
        pText->replace(nPos, from.size(), to);
        nPos += to.size();
    }
}

// "yyyy-MM-dd HH:mm:ss" of the process clock's wall time, local time.
std::string ArrivalTime() {
    const time_t t = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    struct tm local {};
    // With no local time the result is empty, and the message then starts with the "<br>" that
    // ShowQsNotify puts after the time.
    if (localtime_r(&t, &local) == nullptr) return std::string();
    char sz[32];
    std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M:%S", &local);
    return sz;
}

// The address with every byte that may not stand in an address as it is
// (controls, blanks, non-ASCII, quotes and brackets) written as %XX; the
// reserved characters and existing escapes stay.
std::string PercentEscaped(const std::string& address) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    // The byte must be unsigned: as a signed char a UTF-8 byte would be negative and index outside
    // kHex. A blank (0x20) becomes "%20" and "。" becomes "%E3%80%82"; "%" itself is kept, so "%20"
    // does not turn into "%2520".
    for (unsigned char c : address) {
        const bool bKeep = c > 0x20 && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '\\' &&
                           c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
        if (bKeep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

bool IsText(const platform::CValue& v) {
    return v.Kind() == platform::ValueKind::kText;
}

// A text entry of the notification's data dictionary, else of its user
// information (a text or a value holding one).
std::string EntryText(const tk::CNotification& n, const std::string& key) {
    // An entry in the data dictionary that is not a text does not end the search; the user
    // information is tried next.
    if (n.data.IsDictionary()) {
        if (const platform::CValue* p = n.data.Find(key); p != nullptr && IsText(*p))
            return p->AsText();
    }
    auto it = n.userInfo.find(key);
    if (it == n.userInfo.end()) return std::string();
    // The pointer form of any_cast gives null instead of throwing when the entry holds another
    // type; such an entry is left to n.Text.
    if (const auto* pValue = std::any_cast<platform::CValue>(&it->second))
        return IsText(*pValue) ? pValue->AsText() : std::string();
    return n.Text(key);
}

tk::TRef<tk::CTextField> MakeTip(const CRect& frame) {
    tk::TRef<tk::CTextField> p = tk::MakeRef<tk::CTextField>(frame);
    p->SetEditable(false);
    p->SetBordered(false);
    p->SetDrawsBackground(false);
    return p;
}

}  // namespace

MessageCenter::MessageCenter(QIMCoreSDKDelegate* pSdk) : m_pSdk(pSdk) {
    m_msgs.reserve(10);
    // The callback holds a bare this, so the registration must not outlive the page; m_nObserver
    // is what the destructor needs to end it.
    m_nObserver = tk::CNotificationCenter::Default().AddObserver(
        this, qimnote::kPopupInfo, nullptr, [this](const tk::CNotification& n) { OnPopInfo(n); });
}

MessageCenter::~MessageCenter() {
    tk::CNotificationCenter::Default().Remove(m_nObserver);
    // m_pWeb is null when the view was never loaded. Otherwise the web view may live on in its
    // window after the page, so it must drop its three pointers to it.
    if (m_pWeb) {
        m_pWeb->SetPolicyDelegate(nullptr);
        m_pWeb->SetFrameLoadDelegate(nullptr);
        m_pWeb->SetUIDelegate(nullptr);
    }
}

void MessageCenter::RunNotice(QIMCoreSDKDelegate* pSdk, ENotice nKind, const std::string& text,
                              const std::string& strTitle, int64_t nViewId) {
    if (text.empty()) return;
    // These two local references keep the runner and the page alive for the whole modal run; the
    // page itself stores just a bare pointer to the runner.
    tk::TRef<QimWindowController> pRunner = QimWindowController::initModalWindow();
    tk::TRef<MessageCenter> pPage = tk::MakeRef<MessageCenter>(pSdk);
    // A notice never takes the standing window's pushed messages.
    tk::CNotificationCenter::Default().Remove(pPage->m_nObserver);
    double fWidth = kWindowWidth, fHeight = kWindowHeight;
    std::string title = kPlainTitle;
    if (nKind == ENotice::kZqxz) {
        fWidth = kZqxzWidth;
        fHeight = kZqxzHeight;
        pPage->setM_bkfxyzqflag(true);
    } else if (nKind == ENotice::kZqqz) {
        fWidth = kZqqzWidth;
        fHeight = kZqqzHeight;
        pPage->setM_bkfxyzqtsflag(true);
    }
    // The view id matters for the two extension kinds; a plain notice keeps the id 0 and the fixed
    // title.
    if (nKind != ENotice::kPlain) {
        title = strTitle;
        pPage->setM_viewid(nViewId);
    }
    pRunner->SetWindowTitle(title);
    pRunner->SetWindowFrame(CRect(0, 0, fWidth, fHeight));
    pPage->setM_window(pRunner.get());
    pRunner->setM_delegate(pPage.get());
    // The flags and the window must be set by now: ShowModal picks its buttons by the flags, and
    // the buttons close the window.
    pPage->ShowModal(text);
    pRunner->RunModal(pPage->View());
}

// --- Messages ----------------------------------------------------------------------

void MessageCenter::OnPopInfo(const tk::CNotification& n) {
    const std::string text = EntryText(n, kObject);
    if (text.empty()) return;
    // A missing or unknown "MSGTYPE" counts as text, so scripts stay off for it.
    if (EntryText(n, kMsgType) == kTypeHttp) {
        ShowQsNotify_http(text);
    } else {
        ShowQsNotify(text);
    }
    // Until the main window is up the message is stored but no window opens. One flag is enough
    // for several waiting messages, because the window pages through the whole list.
    if (m_bMainFrame) {
        ShowNotify();
    } else {
        m_bNewMsg = true;
    }
}

std::string MessageCenter::FormatQsText(const std::string& text) {
    std::string s = text;
    // Literal escape sequences first, so that "\r\n" counts once.
    ReplaceAll(&s, "\\r\\n", kBr);
    ReplaceAll(&s, "\\r", kBr);
    ReplaceAll(&s, "\\n", kBr);
    ReplaceAll(&s, "\r\n", kBr);
    ReplaceAll(&s, "\n", kBr);
    ReplaceAll(&s, "\r", kBr);
    // Runs after the line ends are converted, so a full stop at the end of a line gives two
    // breaks: "甲。\n乙" becomes "甲。<br>乙" and then "甲。<br><br>乙".
    ReplaceAll(&s, kFullStop, std::string(kFullStop) + kBr);
    return s;
}

void MessageCenter::ShowQsNotify(const std::string& text) {
    if (text.empty()) return;
    std::string s = FormatQsText(text);
    // The plain notice and the short confirmation get the time as well; m_bZqxz alone leaves it
    // out.
    if (!m_bZqxz) s = ArrivalTime() + kBr + s;
    Append(CMsgInfo{std::move(s), kTypeContent});
}

void MessageCenter::ShowQsNotify_http(const std::string& address) {
    if (address.empty()) return;
    Append(CMsgInfo{address, kTypeHttp});
}

void MessageCenter::Append(CMsgInfo msg) {
    m_msgs.push_back(std::move(msg));
    // With the placeholder at y 48 and 342 high, the web view gets y 58 and height 337, so its top
    // edge is at 395 of the page's 400 points.
    m_nIndex = static_cast<int>(m_msgs.size()) - 1;
    ShowInfo(m_nIndex);
}

void MessageCenter::ShowInfo(int nIndex) {
    // Before the view is loaded there is nothing to draw on; the index set by Append stays and
    // ViewDidLoad shows that message.
    if (!m_pTextTip || !m_pWeb) return;
    if (m_msgs.empty()) {
        m_pWeb->SetScriptsEnabled(false);
        m_pWeb->LoadHtmlString("");
        m_pNumTip->SetStringValue("");
        return;
    }
    const int nCount = static_cast<int>(m_msgs.size());
    // The corrected index is used for this display and not written back to m_nIndex. With 3
    // messages, index 7 or -1 shows the last one as "3/3".
    const int n = nIndex >= 0 && nIndex < nCount ? nIndex : nCount - 1;
    const CMsgInfo& msg = m_msgs[static_cast<size_t>(n)];
    // One web view serves both kinds, so scripts are set before each load; otherwise a text shown
    // after an address would inherit the enabled scripts.
    if (msg.MSGTYPE == kTypeHttp) {
        m_pWeb->SetScriptsEnabled(true);
        m_pWeb->LoadUrl(PercentEscaped(msg.INFO));
    } else {
        // Pushed text is shown, never run.
        m_pWeb->SetScriptsEnabled(false);
        m_pWeb->LoadHtmlString(msg.INFO);
    }
    char sz[32];
    std::snprintf(sz, sizeof sz, "%i/%i", n + 1, nCount);
    m_pNumTip->SetStringValue(sz);
}

// --- Windows -------------------------------------------------------------------------

void MessageCenter::ShowNotify() {
    // The waiting mark is cleared even without a window; the messages themselves stay in the list.
    m_bNewMsg = false;
    if (m_pWindow == nullptr) return;
    m_pWindow->SetWindowTitle(kTitle);
    m_pWindow->SetWindowFrame(GetWindowFrame());
    m_pWindow->setM_delegate(this);
    m_pWindow->RunFeModal_NoCenter(View());
}

void MessageCenter::MainFrameShown() {
    // Set before the check, so that messages arriving from now on open the window directly from
    // OnPopInfo.
    m_bMainFrame = true;
    if (m_bNewMsg) ShowNotify();
}

tk::CRect MessageCenter::GetWindowFrame() {
    const CRect main = m_pSdk != nullptr ? m_pSdk->GetMainViewFrame() : CRect();
    double y = main.origin.y;
    if (m_pWindow != nullptr && m_pWindow->myWindow() != nullptr)
        y = std::max(y, m_pWindow->myWindow()->ContentRect().origin.y);
    // The right edges line up: a main view at x 100 and 1200 wide puts the window at 100 + 1200 -
    // 590 = 710.
    return CRect(main.origin.x + main.size.width - kWindowWidth, y, kWindowWidth, kWindowHeight);
}

void MessageCenter::ShowModal(const std::string& text) {
    if (text.empty()) return;
    // Turns off paging and makes ViewWillAppear lay out the notice's buttons. The flag is set
    // after the empty check, so an ignored text leaves the page unchanged.
    m_bModal = true;
    tk::CView* pView = View();
    if (m_bZqxz) {
        // This frame and the cancel button's are provisional; PlaceModalButtons finds both buttons
        // by tag and moves them. A second call on the same page would add a second set.
        tk::TRef<tk::CButton> pBox = tk::MakeRef<tk::CButton>(CRect(10, 100, 80, 26), kAcceptTitle);
        pBox->SetButtonType(tk::kButtonSwitch);
        pBox->SetState(tk::kStateOff);
        pBox->SetTag(kTagAcceptBox);
        // The reference p keeps the page alive while the click is handled; once the page is gone
        // the click does nothing.
        pBox->SetAction([weak = Weak()](tk::CControl*) {
            if (tk::TRef<MessageCenter> p = weak.Get()) p->OnClickLjbut();
        });
        pView->AddSubview(pBox);
    }
    if (m_bZqxz || m_bZqqz) {
        tk::TRef<tk::CButton> pCancel =
            tk::MakeRef<tk::CButton>(CRect(10, 100, 50, 26), kCancelTitle);
        pCancel->SetBordered(true);
        pCancel->SetTag(kTagCancel);
        pCancel->SetAction([weak = Weak()](tk::CControl*) {
            if (tk::TRef<MessageCenter> p = weak.Get()) p->OnCancelClick();
        });
        pView->AddSubview(pCancel);
    }
    ShowQsNotify(text);
}

tk::CButton* MessageCenter::ModalButton(int nTag) const {
    // Asking for the view would load it, so a lookup before loading answers null instead. A tag
    // that is not found or not on a button gives null too.
    if (!IsViewLoaded()) return nullptr;
    return dynamic_cast<tk::CButton*>(const_cast<MessageCenter*>(this)->View()->ViewWithTag(nTag));
}

void MessageCenter::PlaceModalButtons() {
    for (tk::CControl* p :
         {static_cast<tk::CControl*>(m_pPrev.get()), static_cast<tk::CControl*>(m_pNext.get()),
          static_cast<tk::CControl*>(m_pNumTip.get())}) {
        p->SetHidden(true);
        p->SetEnabled(false);
    }
    const CRect ok = m_pOk->Frame();
    const double w = ok.size.width, h = ok.size.height;
    tk::CButton* pBox = ModalButton(kTagAcceptBox);
    tk::CButton* pCancel = ModalButton(kTagCancel);
    if (m_bZqxz) {
        const double W = kZqxzWidth;
        // With the OK button 80 wide, OK goes to 585 - 2 × 90 = 405 and cancel to 585 - 90 = 495,
        // which leaves 10 points between and after them. The checkbox ends at 302.5, clear of OK.
        m_pOk->SetFrame(CRect(W - 2 * (w + kButtonGap), ok.origin.y, w, h));
        // The notice cannot be confirmed until the box is ticked; OnClickLjbut enables the button.
        m_pOk->SetEnabled(false);
        if (pBox != nullptr) pBox->SetFrame(CRect(kMargin, ok.origin.y, kCheckboxWidth, h));
        if (pCancel != nullptr) pCancel->SetFrame(CRect(W - (kButtonGap + w), ok.origin.y, w, h));
    } else if (m_bZqqz) {
        const double W = kZqqzWidth;
        m_pWeb->SetHidden(true);
        // The same sum for the narrower window: OK at 304 - 180 = 124, cancel at 214.
        m_pOk->SetFrame(CRect(W - 2 * (w + kButtonGap), kMargin, w, h));
        if (pCancel != nullptr) pCancel->SetFrame(CRect(W - (kButtonGap + w), kMargin, w, h));
    } else {
        const double W = GetWindowFrame().size.width;
        // The plain notice has one button, centred: (590 - 80) / 2 = 255.
        m_pOk->SetFrame(CRect((W - w) / 2, ok.origin.y, w, h));
    }
}

// --- Buttons ---------------------------------------------------------------------------

void MessageCenter::OnClickLjbut() {
    tk::CButton* pBox = ModalButton(kTagAcceptBox);
    // Unticking the box disables OK again, and so does a missing box.
    if (m_pOk) m_pOk->SetEnabled(pBox != nullptr && pBox->State() == tk::kStateOn);
}

void MessageCenter::doneButtonClick() {
    QimReportUserActivity();
    // Kept alive through the close: the runner lets its content go.
    tk::TRef<MessageCenter> self(this);
    if (m_pWindow != nullptr) m_pWindow->CloseWindow();
    if (m_bZqxz) {
        tk::CUserInfo info;
        // The id travels twice: here as a number, and below as the notification's object, where
        // the pointer is a mere identity and must never be dereferenced.
        info[kViewId] = m_nViewId;
        // The asking page knows itself by its id.
        tk::CNotificationCenter::Default().Post(
            kMsgBrkFxyZq, reinterpret_cast<const void*>(static_cast<intptr_t>(m_nViewId)),
            std::move(info));
    }
}

void MessageCenter::OnCancelClick() {
    QimReportUserActivity();
    // Closing may drop the window's hold on the page, as in doneButtonClick. Nothing is posted
    // here, even in the extension mode.
    tk::TRef<MessageCenter> self(this);
    if (m_pWindow != nullptr) m_pWindow->CloseWindow();
}

void MessageCenter::preButtonClick() {
    if (m_bModal) return;
    QimReportUserActivity();
    if (m_nIndex > 0) {
        --m_nIndex;
        ShowInfo(m_nIndex);
    } else {
        // At the first message the page stays put without reloading; an index of -1 is raised to
        // 0.
        m_nIndex = 0;
    }
}

void MessageCenter::nextButtonClick() {
    if (m_bModal) return;
    QimReportUserActivity();
    const int nCount = static_cast<int>(m_msgs.size());
    if (m_nIndex + 1 < nCount) {
        m_nIndex = m_nIndex < -1 ? 0 : m_nIndex + 1;
        ShowInfo(m_nIndex);
    } else {
        // At the end the index stays on the last message; with an empty list it becomes -1, the
        // value for no message.
        m_nIndex = nCount - 1;
    }
}

// --- View ---------------------------------------------------------------------------------

void MessageCenter::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>(CRect(0, 0, kWindowWidth, kWindowHeight));
    const double fRowY = kMargin;
    m_pPrev =
        tk::MakeRef<tk::CButton>(CRect(kMargin, fRowY, kButtonWidth, kButtonHeight), "上一条");
    m_pPrev->SetAction([weak = Weak()](tk::CControl*) {
        if (tk::TRef<MessageCenter> p = weak.Get()) p->preButtonClick();
    });
    m_pNext = tk::MakeRef<tk::CButton>(
        CRect(kMargin + kButtonWidth + kButtonGap, fRowY, kButtonWidth, kButtonHeight), "下一条");
    m_pNext->SetAction([weak = Weak()](tk::CControl*) {
        if (tk::TRef<MessageCenter> p = weak.Get()) p->nextButtonClick();
    });
    m_pOk = tk::MakeRef<tk::CButton>(
        CRect(kWindowWidth - kMargin - kButtonWidth, fRowY, kButtonWidth, kButtonHeight), "确定");
    m_pOk->SetAction([weak = Weak()](tk::CControl*) {
        if (tk::TRef<MessageCenter> p = weak.Get()) p->doneButtonClick();
    });
    m_pNumTip = MakeTip(CRect(kWindowWidth / 2 - 40, fRowY + 4, 80, 20));
    m_pNumTip->SetAlignment(tk::kAlignCenter);
    // The placeholder starts above the button row at 10 + 28 + 10 = 48 and is 400 - 48 - 10 = 342
    // high.
    const double fTipY = fRowY + kButtonHeight + kMargin;
    m_pTextTip =
        MakeTip(CRect(kMargin, fTipY, kWindowWidth - 2 * kMargin, kWindowHeight - fTipY - kMargin));
    for (tk::CView* p :
         {static_cast<tk::CView*>(m_pTextTip.get()), static_cast<tk::CView*>(m_pPrev.get()),
          static_cast<tk::CView*>(m_pNext.get()), static_cast<tk::CView*>(m_pOk.get()),
          static_cast<tk::CView*>(m_pNumTip.get())})
        pView->AddSubview(p);
    SetView(pView);
}

void MessageCenter::ViewDidLoad() {
    // The placeholder stays invisible and inert; it supplies the frame for the web view and tells
    // ShowInfo that the view exists.
    m_pTextTip->SetAlphaValue(0);
    m_pTextTip->SetEnabled(false);
    CRect r = m_pTextTip->Frame();
    r.origin.y += kWebRaise;
    r.size.height -= kWebShrink;
    m_pWeb = tk::MakeRef<tk::CWebView>(r);
    m_pWeb->SetCustomUserAgent(m_pWeb->UserAgent() + kAgentSuffix);
    // The delegates are in place before ShowInfo starts the first load, so new-window requests
    // from that page already reach DecidePolicyForNewWindow.
    m_pWeb->SetUIDelegate(this);
    m_pWeb->SetPolicyDelegate(this);
    m_pWeb->SetFrameLoadDelegate(this);
    View()->AddSubview(m_pWeb);
    int n = m_nIndex == -1 ? static_cast<int>(m_msgs.size()) - 1 : m_nIndex;
    // With no messages n would be -1; ShowInfo then blanks the page and the counter whatever the
    // index.
    if (n < 0) n = 0;
    ShowInfo(n);
}

void MessageCenter::ViewWillAppear() {
    // Placement waits until here because ShowModal adds its buttons after the view has loaded, too
    // late for ViewDidLoad.
    if (m_bModal) PlaceModalButtons();
}

tk::EWebPolicy MessageCenter::DecidePolicyForNewWindow(tk::CWebView*, const std::string& strUrl,
                                                       const std::string&) {
    // rfind with position 0 tests the start of the address alone, and case counts. Even an address
    // opened outside ends in the ignore below, so the web view does not open it too.
    if (strUrl.rfind("http://", 0) == 0 || strUrl.rfind("https://", 0) == 0)
        tk::OpenUrlInDefaultApp(strUrl);
    // Nothing else a message asks for opens: "file:", scripts and the
    // program's own schemes stay out.
    return tk::kWebPolicyIgnore;
}
