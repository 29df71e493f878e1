// EUF10: the company-information view of one security. Up to sixteen
// chapter titles in two rows of eight across the top 70 points, the text
// of the selected chapter in a themed scroll view below them. The chapter
// index comes with function 4611, a chapter's text (a slice of a file on
// the quote host) with 4612; markets 0 to 2 and -1 ask the main quote
// channel, the others the extended one (not logged in: its login prompt is
// asked for and nothing goes out).
//
// Answers are read within their bytes: only title records wholly inside
// the body count, texts end at their field's width, and a chapter length
// beyond the body is cut to the bytes present. Chapter texts are GB18030;
// a chapter cut inside a character loses that half character. Box-drawing
// corners become the horizontal rule, vertical rules three spaces.
//
// clang-format off
// Selector                                   Method
// initWithData:sdk:                          EUF10(frame, hub)
// getF10Data:setcode:reloadFlag:             getF10Data
// OnReceiveData:FuncID:HqResult:             OnReceiveData
// OnGetF10CFG:Option:, OnGetF10Txt:Option:   OnGetF10CFG, OnGetF10Txt
// getF10CFGReq_ALL:setcode:                  getF10CFGReq_ALL
// getF10TxtReqEx:setcode:which:path:nOffset:nLength:  getF10TxtReqEx
// getF10CFGAsn_ALL:DataArray:                getF10CFGAsn_ALL
// getF10TxtAsnEx:                            getF10TxtAsnEx
// cleanHalfCharacter:len:                    cleanHalfCharacter
// dealSelectedTitleChange:, layoutTitle      the same
// mouseDown:, drawRect:, setFrame:           MouseDown, DrawRect, SetFrame
// changeScheme, OnViewWillAppear/Disappear   the same
// clang-format on
//
// Ownership: the hub and the application delegate are process-wide, not
// owned. The channel registrations end with the view (CAsyncRecvObject);
// the hub's registry entry ("QimF10View_%i") holds the view weakly and is
// removed when the view goes. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/View.h"
#include "ui/quote/AsyncRecver.h"
#include "ui/quote/SegmentRecords.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/CustonTextView.h"
#include "ui/widgets/getFocusDelegate.h"

class EComm;
class NSLabel;
class QIMCoreSDKDelegate;
class QimCore;
class SkinScrollView;

// The readers of the two answers, also for the fuzz and bench targets.
// Title index: the records lying wholly within the body, at most the count.
void getF10CFGAsn_ALL(std::span<const uint8_t> body, std::vector<F10Title_Unit>* pTitles);
// Chapter text of code/market, decoded and cleaned; empty for another
// security, a length of 0 or below, or bytes that do not decode.
std::string getF10TxtAsnEx(std::span<const uint8_t> body, const std::string& code,
                           int32_t nSetcode);
// Chapter bytes (GB18030) as shown: decoded, on failure decoded again up to
// the first half character, then the box characters replaced.
std::string F10ChapterText(std::string_view gb);
// Bytes 0x80 and above that start no whole double-byte character become 0.
bool cleanHalfCharacter(char* pBuf, size_t nLength);
// Corners and junctions "┼┬├┤┐┌└┴┘" to "─", "｜" and "│" to three spaces;
// every one is three bytes in UTF-8, so the text is changed in place.
void ReplaceF10Boxes(std::string* pText);

class EUF10 : public tk::CView,
              public CAsyncRecvObject,
              public IQimCoreReceiver,
              public getFocusDelegate {
public:
    static constexpr uint16_t kTitleFunction = 4611;
    static constexpr uint16_t kTextFunction = 4612;
    static constexpr size_t kTitleRequestSize = 14;
    static constexpr size_t kTextRequestSize = 104;
    static constexpr size_t kTitleRecordSize = 100;
    static constexpr int kTitles = 16;
    static constexpr int kColumns = 8;
    static constexpr double kTitleBand = 70;
    static constexpr double kMinTextWidth = 1024;
    static constexpr double kLabelWidth = 68;
    static constexpr double kLabelHeight = 28;
    static constexpr double kColumnStep = 70;
    static constexpr double kBlockLeft = 279;  // from the centre
    static constexpr double kFont = 15;
    static constexpr const char* kNoData = "暂无数据";
    static constexpr const char* kRegistryPrefix = "QimF10View_";

    // hub: the quote hub (process-wide, not owned); the application
    // delegate comes from it.
    EUF10(const tk::CRect& frame, QimCore* hub);
    ~EUF10() override;
    EUF10(const EUF10&) = delete;
    EUF10& operator=(const EUF10&) = delete;

    void getF10Data(const std::string& code, int32_t nSetcode, bool bReload);
    void OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) override;
    void OnGetF10CFG(const platform::CValue& answer);
    void OnGetF10Txt(const platform::CValue& answer);
    // The hub's forwarded answers.
    bool RespondsTo(std::string_view selector) const override;
    void OnGetF10CFG(const QimObject& data, const QimObjectDict* pOption) override;
    void OnGetF10Txt(const QimObject& data, const QimObjectDict* pOption) override;

    std::string getF10CFGReq_ALL(const std::string& code, int32_t nSetcode) const;
    std::string getF10TxtReqEx(const std::string& code, int32_t nSetcode, int32_t which,
                               const std::string& path, int32_t nOffset, int32_t nLength) const;

    void dealSelectedTitleChange(int nIndex);
    void layoutTitle();
    void MouseDown(const tk::CEvent& e) override;
    // The click in view coordinates (what MouseDown does after the report).
    void ClickAt(tk::CPoint pt);
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void SetFrame(const tk::CRect& frame) override;
    void changeScheme();
    void OnViewWillAppear();
    void OnViewWillDisappear();
    std::string RegistryKey() const;

    // getFocusDelegate: only key-up is passed on, to a handler that does
    // nothing.
    void getFocus(int) override {}
    void getEnter(int) override {}
    void getPrev(int) override {}
    void getEsc(int) override {}
    void getKeyUp(const tk::CEvent& e) override { dealKeyBoardEvent(e); }
    void dealKeyBoardEvent(const tk::CEvent&) {}

    const std::string& gpcode() const { return m_gpcode; }
    int32_t setcode() const { return m_setcode; }
    const std::string& textValue() const { return m_textValue; }
    const std::vector<F10Title_Unit>& titleValue() const { return m_titleValue; }
    int selectIndex() const { return m_selectIndex; }
    const std::vector<tk::TRef<NSLabel>>& titleArray() const { return m_titleArray; }
    CustonTextView* textView() const { return m_textView.get(); }
    SkinScrollView* scrollView() const { return m_scrollView.get(); }
    int64_t lockIndex() const { return m_nlockindex; }

private:
    bool IsBlackSkin() const;
    void ColourLabels();
    void ShowText(const std::string& text);
    void RequestText(int nIndex);
    // The connection choice; false when nothing was sent.
    bool Send(uint16_t nFunction, const std::string& body);

    tk::CRect m_viewRect;
    std::vector<tk::TRef<NSLabel>> m_titleArray;
    std::vector<F10Title_Unit> m_titleValue;
    int m_selectIndex = 0;
    tk::TRef<CustonTextView> m_textView;
    tk::TRef<SkinScrollView> m_scrollView;
    std::string m_textValue;
    std::string m_gpcode;
    int32_t m_setcode = 0;
    int64_t m_nlockindex = 0;
    EComm* g_pHqComm = nullptr;  // not owned
    int32_t nwindindex = 0;
    EComm* g_psfHqComm = nullptr;  // not owned
    int32_t nsfwindindex = 0;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    QimCore* m_SDKDelegate = nullptr;             // not owned
    tk::TRef<tk::CRefObject> m_registryEntry;
};
