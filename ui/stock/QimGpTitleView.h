// QimGpTitleView: the one-line title above the charts of the analysis
// page: the security's code and name on the left, its latest price, change
// and change in per cent on the right, coloured by rise or fall. It
// refreshes on a timer (every nGGReflushTime seconds) by asking the quote
// hub for the security's bid/ask snapshot (the hub's FetchHqInfo, function
// 4650) and applying the hub's answer; its name label opens the keyboard
// genie in the page's multi-window and multi-stock modes.
//
// Answers: a dictionary of the hub ("ZQNAME", "XSFLAG", "NOW", "CLOSE" as
// texts); fewer than 8 entries are refused, and so is an answer for a code
// other than the one shown (a late answer after a change of security). The
// decimals "XSFLAG" are taken only within 0 to 5 (HubDecimals), else 2;
// they are only ever a precision, never part of a format text.
//
// Ownership: the labels are subviews; the genie page is made through the
// page class table on first use and kept (its view joins the bar's
// superview while open). The timer holds the bar weakly and is stopped by
// ProcessTimer NO and at release. The shell's service object and the hub
// are not owned; vcdelegate is not retained. A pending fetch holds the bar
// until the hub answers or drops the request.
//
// Threads: main thread only (the timer, the page's calls and the hub's
// answer callback all run there).
//
// clang-format off
// Selector                       Method
// initWithFrame:sdk:             QimGpTitleView(frame, sdk)
// InitWithGGInfos:, cleanscreen  InitWithGGInfos, cleanscreen
// ProcessTimer:, OnTime          ProcessTimer, OnTime
// FetchBaseInfo                  FetchBaseInfo
// OnHQMmpRecive:Option:          OnHQMmpRecive (the receiver), ApplyAnswer
// callfunc:, GetHqColor2:        callfunc, GetHqColor2
// setFrame:, changeScheme        SetFrame, changeScheme
// OnKeyGuy, ProcessKeyGuy        OnKeyGuy, ProcessKeyGuy
// mouseDown:                     MouseDown
// viewWillAppear, viewWillDisappear  the same
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Value.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/NSLabel.h"

class ColourInfo;
class CustomSetting;
class QIMCoreSDKDelegate;
class QimMacBaseViewController;
class QimVCProtocol;

class QimGpTitleView : public tk::CView, public IQimCoreReceiver {
public:
    static constexpr double kNameWidth = 200;
    static constexpr double kNameMaxWidth = 330;
    static constexpr double kNameRightMargin = 40;
    static constexpr double kNamePadding = 20;
    static constexpr double kQuoteInset = 5;
    static constexpr double kNameFontSize = 15;
    static constexpr double kQuoteFontSize = 12;
    static constexpr int32_t kCodeAndName = 1;  // the title mode showing code and name
    static constexpr size_t kLeastAnswerEntries = 8;
    static constexpr int32_t kPercentDecimals = 2;
    // The genie: at most this wide, 20 narrower than the bar, 300 high, 5
    // below the bar's top.
    static constexpr double kKeyGuyMaxWidth = 350;
    static constexpr double kKeyGuyMargin = 20;
    static constexpr double kKeyGuyHeight = 300;
    static constexpr double kKeyGuyTop = 5;

    // The bar for the shell's service object pSdk (not owned), through
    // which the hub and its settings and colours are reached.
    QimGpTitleView(const tk::CRect& frame, QIMCoreSDKDelegate* pSdk);
    ~QimGpTitleView() override;
    QimGpTitleView(const QimGpTitleView&) = delete;
    QimGpTitleView& operator=(const QimGpTitleView&) = delete;

    bool IsFlipped() const override { return true; }
    // Stores the frame and lays the labels out for the title mode.
    void SetFrame(const tk::CRect& frame) override;

    // The first security of the array (nothing for an empty array); the
    // quote is fetched at once.
    void InitWithGGInfos(const platform::CValue& arr);
    void cleanscreen();

    // YES starts the refresh timer when none runs; NO stops it and closes
    // the genie.
    void ProcessTimer(bool bStart);
    bool TimerRunning() const { return m_Timer != nullptr; }
    void OnTime() { FetchBaseInfo(); }
    // One bid/ask request through the hub; nothing without a code or
    // without the hub's quote object.
    void FetchBaseInfo();

    // Applies an answer; false (nothing changed) for fewer than 8 entries
    // or another security's answer.
    bool ApplyAnswer(const QimObjectDict& answer);
    // IQimCoreReceiver: the hub's bid/ask answer.
    bool RespondsTo(std::string_view selector) const override;
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override;

    // "REFHQ" fetches at once; "SETHOLDSTRING" sets the name label's
    // placeholder to "HOLDSTRING". YES.
    bool callfunc(const platform::CValue& msg);
    // The scheme's rise (difference above 0), level (0) or fall colour of
    // the price; black when the scheme has none.
    tk::CColor GetHqColor2(float fDiff) const;
    void changeScheme();

    // The name label's click: opens the genie (title mode 1, either mode
    // flag set).
    void OnKeyGuy();
    // Closes the genie when it is open.
    void ProcessKeyGuy();
    void MouseDown(const tk::CEvent& e) override;
    void viewWillAppear() {}
    void viewWillDisappear() { ProcessKeyGuy(); }

    // "code  name", the code alone, or "" without a code.
    static std::string TitleText(const std::string& code, const std::string& name);
    // Price and change with the decimals (HubDecimals of the count), four
    // blanks, the change in per cent with two and "%"; change and per cent
    // 0 unless both prices are above 0.0001.
    static std::string QuoteText(float fNow, float fClose, int64_t nDecimals);

    // --- Parts and properties ----------------------------------------------------
    NSLabel* m_gginfolabel() const { return m_pNameLabel.get(); }
    NSLabel* m_gghqlabel() const { return m_pQuoteLabel.get(); }
    // The genie page once made; null before.
    QimMacBaseViewController* m_keyguy() const { return m_pKeyGuy.get(); }
    const tk::CRect& m_rect() const { return m_frameRect; }
    int32_t m_setcode() const { return m_nSetcode; }
    const std::string& m_zqcode() const { return m_code; }
    const std::string& m_zqname() const { return m_name; }
    void setM_zqcode(const std::string& s) { m_code = s; }
    void setM_zqname(const std::string& s) { m_name = s; }
    int32_t m_ntitlemode() const { return m_nTitleMode; }
    void setM_ntitlemode(int32_t n) { m_nTitleMode = n; }
    bool m_bdwkpflag() const { return m_bDwkp; }
    void setM_bdwkpflag(bool b) { m_bDwkp = b; }
    bool m_bdgtlflag() const { return m_bDgtl; }
    void setM_bdgtlflag(bool b) { m_bDgtl = b; }
    QimVCProtocol* vcdelegate() const { return m_vcdelegate; }
    void setVcdelegate(QimVCProtocol* p) { m_vcdelegate = p; }

private:
    // The width of the name label's text in its font.
    double NameTextWidth() const;
    void StopTimer();
    void PaintColours();

    QIMCoreSDKDelegate* m_appDelegate = nullptr;     // not owned
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // the hub's view services; not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<NSLabel> m_pNameLabel;
    tk::TRef<NSLabel> m_pQuoteLabel;
    tk::TRef<QimMacBaseViewController> m_pKeyGuy;
    std::shared_ptr<tk::CTimer> m_Timer;
    tk::CRect m_frameRect;
    int32_t m_nSetcode = 0;
    std::string m_code;
    std::string m_name;
    int32_t m_nTitleMode = kCodeAndName;
    bool m_bDwkp = false;
    bool m_bDgtl = false;
    QimVCProtocol* m_vcdelegate = nullptr;  // not retained
};
