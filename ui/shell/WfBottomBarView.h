// The frame's bottom bar: the live index strip and the version line.
//
// For a list of index keys (one market digit and the code: "1999999",
// "0399001", "0399006" by default) the bar shows, block after block, the
// name, last price, change, change in percent and turnover, refreshed every
// 2.0 s by field-mask quote requests (function 4651, mask 0x80000093:
// previous close, open, last price, turnover, decimals) on the main quote
// channel (markets 0-2) or the extended one. Each answer row replaces its
// security's entry; an entry stays on screen until a newer answer comes. A
// security without an entry or name is skipped and the next takes its
// block. At the end of the strip a grey line shows the system's name and
// version, the program's version and build and "b" in dark appearance.
// A click on an index's area records it as recently viewed
// ("MSG_OPER_SYSTEM" with "MSG_HISTORY") and opens it in the stock page.
//
// The bar registers as a receiver with both channels' registries at
// creation (it withdraws when it goes) and holds a repeating timer on the
// main loop until PreDealloc or its destruction.
//
// clang-format off
// Selectors and methods: OnReceiveData:FuncID:HqResult: OnReceiveData,
// OnReceiveHq2:Option: OnReceiveHq2, ResetL2flag:setcode: ResetL2flag,
// GetHqColor2: GetHqColor2, getAttributes:fontSize:theColor:theAliment:
// getAttributes, OnClickView: OnClickView, drawRect: DrawRect, mouseDown:
// MouseDown; the others keep their names.
// clang-format on
//
// Threads: main thread only; the channels deliver answers there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/RunLoop.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/shell/WfWindowBackgroundView.h"

class QimAppDelegate;
class ColourInfo;
class CustomSetting;
class EComm;
class QIMCoreSDKDelegateios;
class QimNSView;
struct HubMaskKey;

// One security's quote entry as the strip keeps it (texts, as drawn from).
struct WfZsEntry {
    std::string DOMAIN;     // the channel option: "0", "1" or "2"
    std::string ZQCODE;     // code
    std::string ZQSETCODE;  // market, "%i"
    std::string ZQNAME;     // name
    std::string XSFLAG;     // decimals, "%u"
    std::string NOW;        // last price with the decimals
    std::string CLOSE;      // previous close with the decimals
    std::string AMOUNT;     // turnover, "%.2f"
};

class WfBottomBarView : public WfWindowBackgroundView, public CAsyncRecvObject {
public:
    static constexpr double kRefreshInterval = 2.0;  // seconds
    static constexpr int32_t kFuncZsHq = 4651;
    static constexpr uint32_t kZsHqMask = 0x80000093;
    // Request indexes: main channel, extended channel, extended with level 2.
    static constexpr int16_t kReqMain = 4651;
    static constexpr int16_t kReqSf = 14651;
    static constexpr int16_t kReqSfL2 = 24651;
    // Securities per request.
    static constexpr size_t kRequestBatch = 80;
    // Blocks whose extents are recorded while drawing (fpt).
    static constexpr size_t kRecordedBlocks = 10;

    // Registers with the delegate's channels, builds the version line, adds
    // the click areas, sends the first requests and starts the timer.
    // pAppDelegate (not owned) may be null: then nothing is requested.
    WfBottomBarView(const tk::CRect& frame, QimAppDelegate* pAppDelegate);
    ~WfBottomBarView() override;

    // Sends the requests of every index key (the timer's action).
    void OnRefZsHq();
    // The channels' answer entry: nFunc and the echoed request index for a
    // complete answer; only complete 4651 answers are read.
    void OnReceiveData(int32_t nFunc, int32_t nReqIndex, const HqResultData& result) override;
    // Reads one answer ({"ERR_CODE": 0, "KEY_DATA": body as text or bytes})
    // into the entries and redraws; NO for an empty dictionary or an error
    // code. Rows that the body does not hold whole are not read.
    bool OnReceiveHq2(const platform::CValue& answer, const std::string& option);
    // Whether level-2 quotes apply to the security.
    bool ResetL2flag(const std::string& code, int32_t nSetcode);
    // The change colour: "GGHQ1_PriceColor" risen, level or fallen (a value
    // that is not a number counts as fallen); black when the scheme has none.
    tk::CColor GetHqColor2(float fChange);
    // A system font of fSize (the name is not used), the colour, the
    // alignment and tail truncation.
    static tk::CTextStyle getAttributes(const std::string& fontName, double fSize,
                                        const tk::CColor& color, tk::ETextAlign nAlign);

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // Reports user activity and gives the bar's superview the focus.
    void MouseDown(const tk::CEvent& e) override;
    // A click area's action: its tag (1 ... m_nptnum) picks the index key.
    void OnClickView(tk::CView* pArea);
    // Recomputes the dark-mode marker of the version line.
    void ProcessDarkMode();
    // Stops the refresh timer (also done by the destructor).
    void PreDealloc();

    const std::string& m_strosinfo() const { return m_strOsInfo; }
    void setM_strosinfo(const std::string& s) { m_strOsInfo = s; }
    const std::string& m_strosinfo_pre() const { return m_strOsInfoPre; }
    void setM_strosinfo_pre(const std::string& s) { m_strOsInfoPre = s; }

    // The index keys ("<market digit><code>"); the click areas stay as made.
    const std::vector<std::string>& m_zsarr() const { return m_zsKeys; }
    void setM_zsarr(std::vector<std::string> keys) { m_zsKeys = std::move(keys); }
    // The entries by "<market><code>".
    const std::map<std::string, WfZsEntry>& m_zshqdict() const { return m_entries; }
    // The click areas, in tag order.
    const std::vector<QimNSView*>& ClickAreas() const { return m_areas; }
    // The timer while it runs, else null.
    const std::shared_ptr<tk::CTimer>& m_timer() const { return m_pTimer; }

private:
    // Joins the channel's registry; the object index (0 without a channel).
    int32_t Register(EComm* pComm);
    // Sends the chunks of one list on the channel with the request index.
    void SendList(EComm* pComm, int32_t nObjIndex, int16_t nReqIndex,
                  const std::vector<HubMaskKey>& list);
    std::string DarkMarker() const;
    const ColourInfo* Colours();
    float IosVersion() const;

    QimAppDelegate* m_appDelegate = nullptr;            // not owned
    QIMCoreSDKDelegateios* m_SDKDelegateios = nullptr;  // the quote hub; not owned
    std::shared_ptr<ColourInfo> m_colorInfo;
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<tk::CTimer> m_pTimer;
    std::vector<std::string> m_zsKeys;
    std::map<std::string, WfZsEntry> m_entries;
    int32_t m_nptnum = 0;
    std::array<tk::CPoint, kRecordedBlocks> fpt{};
    float m_fleft = 20;
    float m_fspan = 300;
    EComm* g_pHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    std::string m_strOsInfo;
    std::string m_strOsInfoPre;
    std::vector<QimNSView*> m_areas;  // subviews, held by the bar's view tree
};
