// The segment bar: a row (or column) of selectable text items that the
// chart pages use for their period bars and tab rows. EFxtSegment owns its
// items (EFxtCheckView), lays them out edge to edge in a scroll area
// without visible scrollers, colours them from the colour record of the
// scheme by their selected state, tells its owner of a click through
// CheckViewDelegate and scrolls the selected item into view. Clicks and
// wheel turns count as user activity; a selection made from code never
// tells the owner.
//
// Item sizes: along a horizontal bar each item is its title's width in the
// 12-point system font plus 15 (dynamic sizes, the default) or the fixed
// size (SetSegWidth); a vertical bar uses the title's height plus 15. With
// fill-last the last item takes the room left. The document view is as long
// as the items together, at least the bar, so that items past the end can
// be scrolled to. Item positions are in the document view's coordinates;
// the document view is an ordinary (unflipped) view.
//
// An item fits its title: from its preferred size (12) down to 9 the first
// size whose width is at most the label's width less 2 (tk::FitFontSize),
// else 8; a preferred size of 8 or less is used as it is.
//
// Looks (EFxtCheckMode): plain; picture ("chip_l_unsel" for index 0,
// "chip_r_unsel" for index 1, of the skin's "QimCore" images); underlined
// (a line along the bottom of the title, 10 longer than the title). A bar
// made under the black scheme (style 1) has a border of four 0.5-point
// lines (tags 718 to 721); a vertical bar under another scheme has one
// separator (722 along its bottom edge with the bottom-separator flag, else
// 723 along its top). Lines are made only at creation and removed for good
// by SetCheckMode.
//
// Ownership: the bar owns its items and scroll view; each item refers back
// to the bar as its delegate and wheel receiver. The owner (m_delegate)
// and the items' delegates are held weakly (TWeakDelegate), so a bar never
// keeps its owner alive. The colour data is shared (std::shared_ptr); the
// core services (m_SDKDelegate) are not owned. The owner calls PreRemove
// before it drops the bar. Main thread only.
//
// Selector                                  Method
// EFxtCheckView:
//   initWithParam:title:selflag:index:reqid:getdata:vertflag:qimCoreSDKDelegate:ckmode:
//                                           EFxtCheckView(...)
//   getCheck, setCheck:                     getCheck, setCheck
//   setWindowText:, SetTitle:, GetTitle     setWindowText, SetTitle, GetTitle
//   setTextColor:, SetFontSize:             setTextColor, SetFontSize
//   SetCheckMode:                           SetCheckMode
//   GetTotalSize, GetLabelTextHeight, GetLabelTop   the same
//   UpdateInfo:name:                        UpdateInfo
//   changeScheme, setFrame:                 changeScheme, SetFrame
//   mouseUp:, keyDown:, scrollWheel:        MouseUp, KeyDown, ScrollWheel
// EFxtSegment:
//   initWithFrame:topflag:objects:getdata:index:tag:vertflag:upvertflag:qimCoreSDKDelegate:
//                                           EFxtSegment(...)
//   initWithFrame2:...                      EFxtSegment(..., kSkipIndexOne)
//   setFrame:, ResetTitle:index:            SetFrame, ResetTitle
//   SelSegment:, SelSegment3:, SelSegment2  SelSegment, SelSegment3, SelSegment2
//   clearAllCheckView                       clearAllCheckView
//   OnClick:reqid:, GetSegNum, GetTitle:    OnClick, GetSegNum, GetTitle
//   SetSegWidth:, SetFontSize:, SetCheckMode:   the same
//   setBackgroundColors:, changeScheme, Redraw  the same
//   PreRemove, ResetZxgEditMode             PreRemove, ResetZxgEditMode
//   DrawRect:Context:, DrawRect1:Context:   DrawRectRight, DrawRect1
//   keyDown:, scrollWheel:, scrollWheelIt:  KeyDown, ScrollWheel, scrollWheelIt
// CheckViewDelegate:
//   OnClick:reqid:, GetSegNum               OnClick, GetSegNum
//   GotoGg:setcode:name:                    GotoGg (declared only)
// Properties keep their names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/ScrollView.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/QimBaseViews.h"
#include "ui/widgets/QimWeakDelegate.h"

class CustomSetting;
class EQimGetData;
class QIMCoreSDKDelegateios;

class CheckViewDelegate {
public:
    virtual ~CheckViewDelegate() = default;
    // An item sends (its index, its request id); a bar sends (its tag, the
    // clicked index).
    virtual void OnClick(int32_t nFirst, int32_t nSecond) = 0;
    virtual int32_t GetSegNum() = 0;
    // Declared for the owners that name it; nobody sends it.
    virtual void GotoGg(const std::string& code, int32_t nSetcode, const std::string& name) {
        (void)code;
        (void)nSetcode;
        (void)name;
    }
};

// The item looks.
enum EFxtCheckMode : int32_t {
    kCheckPlain = 0,
    kCheckPicture = 1,
    kCheckUnderline = 2,
};

class EFxtCheckView : public tk::CView {
public:
    static constexpr int kLabelTag = 10;
    static constexpr int32_t kDefaultFontSize = 12;
    static constexpr int kSmallestTriedSize = 9;
    static constexpr double kFallbackSize = 8;
    static constexpr double kSizePadding = 15;

    EFxtCheckView(const tk::CRect& frame, const std::string& title, int32_t nSelflag,
                  int32_t nIndex, int32_t nReqid, std::shared_ptr<EQimGetData> getdata,
                  bool bVertflag, QIMCoreSDKDelegateios* pSdk, int32_t nCkmode);

    bool IsFlipped() const override { return true; }
    // Places the label across the middle, fits the title's font, and in
    // the underlined look places the underline.
    void SetFrame(const tk::CRect& frame) override;

    int32_t getCheck() const { return bSelected ? 1 : 0; }
    // Sets the state and colours the item; answers 1.
    int32_t setCheck(int32_t nCheck);
    // The title after the traditional-characters conversion; answers 1.
    int32_t setWindowText(const std::string& text);
    void SetTitle(const std::string& text);
    std::string GetTitle() const;
    // The title colour until the next colouring; answers 1.
    int32_t setTextColor(const tk::CColor& color);
    void SetFontSize(int32_t nSize);
    void SetCheckMode(int32_t nMode);
    // Title width (height) in the 12-point system font plus 15, truncated.
    int32_t GetTotalSize();
    int32_t GetLabelTextHeight();
    // Where the title's text starts in the label, truncated.
    int32_t GetLabelTop();
    // A new request id (nothing when it is the same): the text becomes the
    // title and the delegate hears OnClick(index, new id).
    void UpdateInfo(int32_t nReqid, const std::string& name);
    void changeScheme() { setCheck(getCheck()); }

    void MouseUp(const tk::CEvent& e) override;
    void KeyDown(const tk::CEvent& e) override;
    void ScrollWheel(const tk::CEvent& e) override;

    int32_t m_nindex = 0;
    int32_t m_nreqid = 0;
    NSLabel* checkLabel() const { return m_pLabel.get(); }
    QimNSImageView* checkImageView() const { return m_pImage.get(); }
    tk::CView* sellineview() const { return m_pLine.get(); }
    bool bSelected = false;
    bool m_bvertflag = false;
    int32_t m_ncheckmode = kCheckPlain;
    int32_t m_nfontsize = kDefaultFontSize;
    const std::shared_ptr<EQimGetData>& eGetData() const { return m_eGetData; }
    TWeakDelegate<CheckViewDelegate> delegate;
    QimScrollWheelDelegate* m_scrollgate = nullptr;  // not owned

private:
    // The title's size in the 12-point system font (the colour data's
    // version).
    tk::CSize TitleSize12() const;
    // The title's width in the label's font (the settings' version).
    double TitleWidthInLabelFont() const;
    float SettingsVersion() const;

    tk::TRef<NSLabel> m_pLabel;
    tk::TRef<QimNSImageView> m_pImage;
    tk::TRef<tk::CView> m_pLine;
    std::shared_ptr<EQimGetData> m_eGetData;
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
};

// How the second initialiser numbers the items.
enum class EFxtSegmentNumbering { kEvery, kSkipIndexOne };

class EFxtSegment : public tk::CView, public QimScrollWheelDelegate, public CheckViewDelegate {
public:
    static constexpr int32_t kDefaultSegWidth = 100;
    static constexpr double kLineThickness = 0.5;
    enum ELineTag : int {
        kTagLeft = 718,
        kTagTop = 719,
        kTagRight = 720,
        kTagBottom = 721,
        kTagSeparatorBottom = 722,
        kTagSeparatorTop = 723
    };

    EFxtSegment(const tk::CRect& frame, bool bTopflag, const std::vector<std::string>& titles,
                std::shared_ptr<EQimGetData> getdata, int32_t nIndex, int32_t nTag, bool bVertflag,
                bool bUpvertflag, QIMCoreSDKDelegateios* pSdk,
                EFxtSegmentNumbering nNumbering = EFxtSegmentNumbering::kEvery);
    ~EFxtSegment() override;

    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    // New items for the titles, index i selected (0 when out of range).
    void ResetTitle(const std::vector<std::string>& titles, int32_t nIndex);

    void SelSegment(int32_t nIndex);
    void SelSegment3(int32_t nIndex);
    void SelSegment2();
    void clearAllCheckView();
    // CheckViewDelegate: an item was clicked.
    void OnClick(int32_t nIndex, int32_t nReqid) override;
    int32_t GetSegNum() override { return static_cast<int32_t>(segviewarr.size()); }
    // The title of the item with that index; "" when none has it.
    std::string GetTitle(int32_t nIndex) const;
    void SetSegWidth(int32_t nWidth);
    void SetFontSize(int32_t nSize);
    void SetCheckMode(int32_t nMode);
    void setBackgroundColors(const tk::CColor& color);
    void changeScheme();
    void Redraw();
    void PreRemove() { segviewarr.clear(); }
    void ResetZxgEditMode() {}
    // The rectangle's right edge / bottom edge stroked with the context's
    // current settings.
    static void DrawRectRight(const tk::CRect& r, tk::IDrawContext& ctx);
    static void DrawRect1(const tk::CRect& r, tk::IDrawContext& ctx);

    void KeyDown(const tk::CEvent& e) override;
    void ScrollWheel(const tk::CEvent& e) override;
    void scrollWheelIt(const tk::CEvent& e) override;

    std::vector<tk::TRef<EFxtCheckView>> segviewarr;
    int32_t ncurindex = 0;
    bool bscrollflag = true;
    bool bfillresetflag = false;
    bool m_bdrawendflag = false;
    bool blineflag = false;
    std::shared_ptr<EQimGetData> eGetData;
    TWeakDelegate<CheckViewDelegate> m_delegate;
    tk::CScrollView* scrollview() const { return m_pScroll.get(); }
    int32_t m_nviewtag = 0;
    bool m_bvertflag = false;
    bool bupvertflag = false;
    bool m_bdynawidth = true;
    int32_t m_nsegwidth = kDefaultSegWidth;
    int32_t m_ncheckmode = kCheckPlain;
    bool m_bduorflag = false;
    bool m_btopflag = false;
    tk::CRect m_rect;

private:
    tk::TRef<EFxtCheckView> MakeItem(const std::string& title, int32_t nIndex, bool bSelected,
                                     const tk::CRect& frame);
    // The background of creation step 4 (by the vertical flag).
    tk::CColor BarBackground() const;
    // Item frames edge to edge from m_rect's size; answers where they end.
    int PlaceItems(double fWidth, double fHeight);
    void SizeDocument(double fWidth, double fHeight, int nEnd);
    void PlaceLines(double fWidth, double fHeight);
    void ScrollItemIntoView(size_t nPosition);
    void NewDocumentView();
    void MakeLine(int nTag, const tk::CRect& frame, const tk::CColor& color);

    tk::TRef<tk::CScrollView> m_pScroll;
    QIMCoreSDKDelegateios* m_SDKDelegate = nullptr;  // not owned
};
