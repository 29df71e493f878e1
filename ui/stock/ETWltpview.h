// ETWltpview: the risk disclosure an order asks the customer to confirm, as
// the content of the shared modal window: a link to the disclosure document
// (opened in the default browser), the disclosure text and one or two
// buttons. Its owner (wltpDelegate) learns which button was pressed, or that
// the window was closed without one (risk flag -1), once.
//
// The two labels are styled texts built from the three markups the
// disclosure uses: the link in Arial of a size that fits, in blue with a
// blue underline; the text after a blank line, "<br>" as a line break. The
// link's size steps down from 23 while the link is wider than W - 20, but
// not below 8. Only "http:" and "https:" addresses are opened (they come
// from a broker's answer); any other is logged and left.
//
// clang-format off
// Selector                                   Method
// initWithFram:leftBlank:theWidth:title:     ETWltpview(frame, L, T, title)
// SetLinkInfo:addr:, Setcontent:             SetLinkInfo, Setcontent
// SetButtonInfo:name1:name2:                 SetButtonInfo
// setNriskflag:, setMywltpDelegate:          the same
// reloadData, OnCloseWindowController        the same
// numberOfRowsInTableView:                   NumberOfRows
// tableView:heightOfRow:                     HeightOfRow
// tableView:viewForTableColumn:row:          ViewForColumn
// tableView:shouldSelectRow:                 ShouldSelectRow
// wltpDelegate OnWltpAction:riskflag:        OnWltpAction(bAccepted, nRiskflag)
// clang-format on
//
// Ownership: the owner is not owned. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/StyledText.h"
#include "platform/ui/View.h"
#include "ui/widgets/MenuButtons.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/QimWndDelegate.h"

class CustomSetting;
class QimCore;
class SkinScrollView;

class wltpDelegate {
public:
    virtual ~wltpDelegate() = default;
    // bAccepted: the confirm button; nRiskflag: the popup's flag, -1 when the
    // window was closed without a button.
    virtual void OnWltpAction(bool bAccepted, int32_t nRiskflag) = 0;
};

// A label of styled text, drawn top-left in its bounds; bUnderline puts a
// line in the text's first colour under each drawn line of a one-line
// text.
class CWltpLabel : public tk::CView {
public:
    explicit CWltpLabel(const tk::CRect& frame) : tk::CView(frame) {}
    bool IsFlipped() const override { return true; }
    void SetText(tk::CStyledText text, bool bUnderline);
    const tk::CStyledText& Text() const { return m_text; }
    bool Underlined() const { return m_bUnderline; }
    tk::ETextAlign nAlign = tk::kAlignLeft;
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

private:
    tk::CStyledText m_text;
    bool m_bUnderline = false;
};

class ETWltpview : public tk::CView,
                   public QimWndDelegate,
                   public tk::ITableViewDataSource,
                   public tk::ITableViewDelegate {
public:
    static constexpr int kConfirmTag = 300;
    static constexpr int kCancelTag = 301;
    static constexpr double kColumnWidth = 514;
    static constexpr double kLinkFirstSize = 23;
    static constexpr double kLinkLeastSize = 8;
    static constexpr double kButtonHeight = 22;

    // hub: for the user settings (may be null). The title is not used.
    ETWltpview(const tk::CRect& frame, double fLeftBlank, double fWidth, const std::string& title,
               QimCore* hub);
    ~ETWltpview() override;

    bool IsFlipped() const override { return true; }
    void SetLinkInfo(const std::string& name, const std::string& addr);
    void Setcontent(const std::string& content) { m_strcontent = content; }
    void SetButtonInfo(int32_t nCount, const std::string& name1, const std::string& name2);
    void setNriskflag(int32_t n) { nriskflag = n; }
    void setMywltpDelegate(wltpDelegate* p) { mywltpDelegate = p; }
    void reloadData() { myTableView->ReloadData(); }
    void OnCloseWindowController() override;

    // The buttons' actions and a click on the link row.
    void OnConfirm();
    void OnCancel();
    void OnLinkClick();
    // The link's font size for the text (23 down to 8).
    double LinkFontSize(const std::string& text) const;

    int NumberOfRows(tk::CTableView*) override { return 2; }
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn,
                                      int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int) override { return false; }

    tk::CButton* ButtonWithTag(int nTag) const;
    CWltpLabel& linkLabel() { return *plinklable; }
    CWltpLabel& contentLabel() { return *pcontentlabel; }
    tk::CTableView& table() { return *myTableView; }

    std::string m_strlinkname, m_strlinkaddr, m_strcontent;
    int32_t m_nbutnum = 0;
    std::string m_butname1, m_butname2;
    int32_t nriskflag = 0;
    wltpDelegate* mywltpDelegate = nullptr;  // not owned
    bool m_bclickflag = false;
    tk::CRect m_rect;
    double m_ntableheight = 0;

private:
    double ButtonWidth(const std::string& title) const;
    tk::TRef<QimFlatButton> MakeButton(const std::string& title, int nTag, double x, double w);

    tk::TRef<CWltpLabel> plinklable;
    tk::TRef<CWltpLabel> pcontentlabel;
    tk::TRef<NSRightClickSelTableView> myTableView;
    tk::TRef<SkinScrollView> m_scrollView;
    std::shared_ptr<CustomSetting> m_custom;
};
