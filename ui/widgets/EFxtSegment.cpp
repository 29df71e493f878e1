/*
 * Builds a bar of selectable titles inside a scroll view and keeps the items' frames, colours and
 * selection in step. The bar's constructor makes the items with provisional frames; SetFrame and
 * ResetTitle then run PlaceItems, which sizes each item and so fits its font, and hand the end
 * position to SizeDocument. A mouse click goes from the item through its weak delegate to the
 * bar's OnClick, which stores the index, recolours the items, tells the owner and scrolls.
 * Selection from code enters through the SelSegment methods and skips the owner. The two shared
 * pieces of state are segviewarr, whose order is the layout order, and ncurindex, which holds an
 * item's number and not its place in that list.
 */
#include "ui/widgets/EFxtSegment.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/QimUtil.h"
#include "ui/widgets/TitleFit.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

// Measured in place of the title when the label is placed, so the label's height depends on the
// font and not on which characters a title has.
constexpr const char* kHeightSample = "日K";
constexpr const char* kSkinModule = "QimCore";
constexpr int32_t kBlackStyle = 1;
constexpr double kUnderlineExtra = 10;

// The text as shown: traditional characters when the user chose them.
std::string Shown(const std::string& text) {
    // No value from the conversion means the text is shown unchanged.
    return QimUtil::F(text).value_or(text);
}

tk::CColor Colour(const _EQIMCOLORREF& ref) {
    return EQimGetData::GetNSColor(ref);
}

// A number truncated toward zero into 32 bits (0 for what is not a number).
int32_t Truncated(double f) {
    // Infinities give 0 as well as NaN. The clamp has to come before the cast, because converting
    // a double outside the target range is undefined. For example 56.3 gives 56 and -2.5 gives -2.
    if (!std::isfinite(f)) return 0;
    return static_cast<int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

}  // namespace

// --- EFxtCheckView -------------------------------------------------------------------

EFxtCheckView::EFxtCheckView(const tk::CRect& frame, const std::string& title, int32_t nSelflag,
                             int32_t nIndex, int32_t nReqid, std::shared_ptr<EQimGetData> getdata,
                             bool bVertflag, QIMCoreSDKDelegateios* pSdk, int32_t nCkmode)
    : tk::CView(frame),
      m_nindex(nIndex),
      bSelected(nSelflag != 0),
      m_bvertflag(bVertflag),
      m_ncheckmode(nCkmode),
      m_eGetData(std::move(getdata)),
      m_SDKDelegate(pSdk),
      m_custom(pSdk != nullptr ? pSdk->GetCustomSetting() : nullptr) {
    m_pLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, frame.Width(), frame.Height()));
    m_pLabel->SetTag(kLabelTag);
    m_pLabel->setBackgroundColor(tk::CColor::Clear());
    m_pLabel->setAlignment(tk::kAlignCenter);
    m_pLabel->setFont(tk::SystemFont(kDefaultFontSize));
    m_nfontsize = kDefaultFontSize;
    // Needs the label, which setCheck dereferences. The picture and underline views do not exist
    // yet, so only the state and the colours are set here, whatever look was passed in.
    setCheck(nSelflag);
    // The constructor and setWindowText convert the title; SetTitle stores its text as given.
    m_pLabel->setText(Shown(title));
    AddSubview(m_pLabel);
    m_nreqid = nReqid;
}

// The settings are fetched once, at construction; without them the version is 0.
float EFxtCheckView::SettingsVersion() const {
    return m_custom ? m_custom->fiosversion() : 0.0F;
}

// Measures at the default size whatever font the label has now. The bar derives item sizes from
// this, so the font that SetFrame picks to fit an item cannot feed back into that item's size.
tk::CSize EFxtCheckView::TitleSize12() const {
    const tk::CFontDesc font = tk::SystemFont(kDefaultFontSize);
    const float fVersion = m_eGetData ? static_cast<float>(m_eGetData->fiosversion()) : 0.0F;
    return QimNSString::sizeWithMyFont(GetTitle(), &font, fVersion);
}

// Depends on the label's current font, so a caller that changes the font has to do so before
// asking for the width.
double EFxtCheckView::TitleWidthInLabelFont() const {
    const tk::CFontDesc font = m_pLabel->font().value_or(tk::SystemFont(kDefaultFontSize));
    return QimNSString::sizeWithMyFont(GetTitle(), &font, SettingsVersion()).width;
}

void EFxtCheckView::SetFrame(const tk::CRect& frame) {
    // Holds a reference until the method returns, so the item survives even if a call made from
    // here drops the last other one.
    tk::TRef<EFxtCheckView> keep(this);
    tk::CView::SetFrame(frame);
    const double w = frame.Width(), h = frame.Height();
    const tk::CFontDesc labelFont = m_pLabel->font().value_or(tk::SystemFont(kDefaultFontSize));
    const float fVersion = m_eGetData ? static_cast<float>(m_eGetData->fiosversion()) : 0.0F;
    const double fText = QimNSString::sizeWithMyFont(kHeightSample, &labelFont, fVersion).height;
    // Centres the label vertically on a whole coordinate: with h = 30 and a text height of 15, (30
    // - 15) / 2 = 7.5 becomes 7. Text taller than the item gives a negative top and sticks out on
    // both sides.
    m_pLabel->SetFrame(tk::CRect(0, Truncated((h - fText) / 2), w, fText));

    const std::string title = GetTitle();
    if (!title.empty()) {
        double fSize = m_nfontsize;
        if (m_nfontsize >= kSmallestTriedSize) {
            // The width is truncated before the margin comes off, so a label 60.7 wide offers 60
            // less kTitleFitMargin. The search starts from m_nfontsize rather than from the
            // label's current font, which lets a title shrunk earlier grow back in a wider frame.
            const double fRoom = Truncated(m_pLabel->Frame().Width()) - kTitleFitMargin;
            fSize = tk::FitFontSize(tk::TextMeasurer(), title, tk::SystemFont(m_nfontsize), fRoom,
                                    m_nfontsize, kSmallestTriedSize, kFallbackSize, tk::kFitAtMost);
        }
        m_pLabel->setFont(tk::SystemFont(fSize));
    }
    // Comes after the font is set, because the underline's length is measured in that font. A
    // title 40 wide in a label 60 wide gives u = 50, starting at x = 5; a long title is capped at
    // the label's width. The look can be underlined without a line having been made, hence the
    // test on m_pLine.
    if (m_ncheckmode == kCheckUnderline && m_pLine) {
        const tk::CRect rLabel = m_pLabel->Frame();
        const double u = std::min(TitleWidthInLabelFont() + kUnderlineExtra, rLabel.Width());
        m_pLine->SetFrame(tk::CRect((rLabel.Width() - u) / 2, rLabel.Height() - 1, u, 1));
    }
}

int32_t EFxtCheckView::setCheck(int32_t nCheck) {
    bSelected = nCheck != 0;
    // Without colour data only the state changes and the label is redrawn.
    if (m_eGetData) {
        const tagEQIMCLRCFG& c = m_eGetData->Colorcfg();
        tk::CColor text, back;
        // Stays empty unless the look is underlined, and an empty value leaves the line's colour
        // alone. That differs from the clear colour, which hides the line of an unselected item
        // without removing it.
        std::optional<tk::CColor> line;
        // The vertical flag outranks the look: a vertical item takes its own set of colours and
        // reaches neither the picture highlight nor the line colour.
        if (m_bvertflag) {
            text = Colour(bSelected ? c.HQ_FXTZQSEG_SELTXTCOLOR2 : c.HQ_FXTZQSEG_TXTCOLOR2);
            back = Colour(bSelected ? c.HQ_FXTZQSEG_BACKCOLOR_SEL2 : c.HQ_FXTZQSEG_BACKCOLOR2);
        } else if (m_ncheckmode == kCheckPicture) {
            text = Colour(bSelected ? c.CMFB_TxtColor3_Sel : c.CMFB_TxtColor);
            back = Colour(c.CMFB_BackColor);
            // One image serves both states; selection only switches its highlight.
            if (m_pImage) m_pImage->SetHighlighted(bSelected);
        } else if (m_ncheckmode == kCheckUnderline) {
            // The marked title sits on the bar's own background, so it takes
            // the colour made to be read there; the selection background is
            // too close to the bar in both schemes.
            text = Colour(bSelected ? c.HQ_FXTZQSEG_SELTXTCOLOR : c.HQ_FXTZQSEG_TXTCOLOR);
            back = Colour(c.HQ_FXTZQSEG_BACKCOLOR);
            line = bSelected ? Colour(c.HQ_FXTZQSEG_SELTXTCOLOR) : tk::CColor::Clear();
        } else {
            text = Colour(bSelected ? c.HQ_FXTZQSEG_SELTXTCOLOR : c.HQ_FXTZQSEG_TXTCOLOR);
            back = Colour(bSelected ? c.HQ_FXTZQSEG_BACKCOLOR_SEL : c.HQ_FXTZQSEG_BACKCOLOR);
        }
        m_pLabel->setTextColor(text);
        SetBackgroundColor(back);
        if (line && m_pLine) m_pLine->SetBackgroundColor(*line);
    }
    m_pLabel->SetNeedsDisplay();
    return 1;
}

int32_t EFxtCheckView::setWindowText(const std::string& text) {
    SetTitle(Shown(text));
    return 1;
}

// Changes the text alone. The font is fitted again, and the item's size measured again, only at
// the next layout.
void EFxtCheckView::SetTitle(const std::string& text) {
    m_pLabel->setText(text);
}

std::string EFxtCheckView::GetTitle() const {
    return m_pLabel->text();
}

int32_t EFxtCheckView::setTextColor(const tk::CColor& color) {
    m_pLabel->setTextColor(color);
    return 1;
}

// Sets both the preferred size and the font shown now. The next SetFrame may pick a smaller font
// for a title that does not fit, while m_nfontsize keeps the size asked for.
void EFxtCheckView::SetFontSize(int32_t nSize) {
    m_nfontsize = nSize;
    m_pLabel->setFont(tk::SystemFont(nSize));
}

void EFxtCheckView::SetCheckMode(int32_t nMode) {
    m_ncheckmode = nMode;
    const tk::CRect rLabel = m_pLabel->Frame();
    if (nMode == kCheckUnderline) {
        const double u = std::min(TitleWidthInLabelFont() + kUnderlineExtra, rLabel.Width());
        m_pLine =
            tk::MakeRef<tk::CView>(tk::CRect((rLabel.Width() - u) / 2, rLabel.Height() - 1, u, 1));
        // Clear until the setCheck at the end of this method gives it the colour for the item's
        // state.
        m_pLine->SetBackgroundColor(tk::CColor::Clear());
        m_pLabel->AddSubview(m_pLine);
    } else if (nMode == kCheckPicture) {
        // Only the items numbered 0 and 1 have a picture; the others get the look's colours alone.
        const char* pszName = m_nindex == 0   ? "chip_l_unsel"
                              : m_nindex == 1 ? "chip_r_unsel"
                                              : nullptr;
        tk::TRef<tk::CImage> pImage;
        if (pszName != nullptr && m_SDKDelegate != nullptr)
            pImage = m_SDKDelegate->GetQimSkinImg2(kSkinModule, pszName);
        // With no core services or no such image the look still applies, without a picture.
        if (pImage) {
            m_pImage = tk::MakeRef<QimNSImageView>(tk::CRect(rLabel.origin, pImage->Size()));
            m_pImage->SetImage(pImage);
            AddSubview(m_pImage);
            // The image view was added after the label and would cover the title, so the label is
            // raised above it.
            QimNSViewEx::bringSubviewToFront(*this, m_pLabel);
        }
    }
    // The colours depend on the look, so the unchanged state is applied once more under the new
    // one.
    setCheck(getCheck());
}

int32_t EFxtCheckView::GetTotalSize() {
    // A title 41.3 wide gives 41.3 + 15 = 56.3, so 56.
    return Truncated(TitleSize12().width + kSizePadding);
}

int32_t EFxtCheckView::GetLabelTextHeight() {
    return Truncated(TitleSize12().height + kSizePadding);
}

int32_t EFxtCheckView::GetLabelTop() {
    const tk::CRect r = m_pLabel->Frame();
    // Counted from the item's top edge: the label's top plus half the height the text leaves free.
    // A label at 7 with height 18 and text 15 high gives 8.5, so 8.
    return Truncated(r.MinY() + (r.Height() - TitleSize12().height) / 2);
}

void EFxtCheckView::UpdateInfo(int32_t nReqid, const std::string& name) {
    if (nReqid == m_nreqid) return;
    // Stored before the delegate is called, so a nested call with the same id returns at once. The
    // bar handles the delegate call like a click: a new id also selects this item and reaches the
    // owner. The name is shown without conversion.
    m_nreqid = nReqid;
    SetTitle(name);
    if (auto p = delegate.Get()) p->OnClick(m_nindex, nReqid);
}

void EFxtCheckView::MouseUp(const tk::CEvent&) {
    tk::TRef<EFxtCheckView> keep(this);
    ReportUserActivity();
    // Sets the flag without colouring; the colours follow when the bar's OnClick runs setCheck on
    // its items.
    if (!bSelected) {
        bSelected = true;
        m_pLabel->SetNeedsDisplay();
    }
    // Sent for an item that was already selected too, so the owner also hears repeated clicks.
    if (auto p = delegate.Get()) p->OnClick(m_nindex, m_nreqid);
}

void EFxtCheckView::KeyDown(const tk::CEvent& e) {
    PassKeyToApplication(e, EProcessKeyFlag::kRunner);
}

void EFxtCheckView::ScrollWheel(const tk::CEvent& e) {
    tk::TRef<EFxtCheckView> keep(this);
    ReportUserActivity();
    tk::CView::ScrollWheel(e);
    // MakeItem points this at the bar, so a wheel turn over an item reaches the bar as well. It is
    // null for an item that no bar made.
    if (m_scrollgate) m_scrollgate->scrollWheelIt(e);
}

// --- EFxtSegment -----------------------------------------------------------------------

EFxtSegment::EFxtSegment(const tk::CRect& frame, bool bTopflag,
                         const std::vector<std::string>& titles,
                         std::shared_ptr<EQimGetData> getdata, int32_t nIndex, int32_t nTag,
                         bool bVertflag, bool bUpvertflag, QIMCoreSDKDelegateios* pSdk,
                         EFxtSegmentNumbering nNumbering)
    : tk::CView(frame),
      ncurindex(nIndex),
      eGetData(std::move(getdata)),
      m_nviewtag(nTag),
      m_bvertflag(bVertflag),
      m_btopflag(bTopflag),
      m_rect(frame),
      m_SDKDelegate(pSdk) {
    const double w = frame.Width(), h = frame.Height();
    m_pScroll = tk::MakeRef<tk::CScrollView>(tk::CRect(0, 0, w, h));
    m_pScroll->SetHasVerticalScroller(false);
    m_pScroll->SetHasHorizontalScroller(false);
    m_pScroll->SetDrawsBackground(false);
    AddSubview(m_pScroll);
    const tk::CColor back = BarBackground();
    SetBackgroundColor(back);
    // The qualified name picks the CView setter instead of any version the scroll view has of its
    // own.
    m_pScroll->tk::CView::SetBackgroundColor(back);
    static_cast<tk::CView*>(m_pScroll->ContentView())->SetBackgroundColor(back);
    // Has to follow the colouring above, because the new document view copies its background from
    // the scroll view, and has to precede MakeItem, which adds items to that document view.
    NewDocumentView();

    m_bduorflag = nNumbering == EFxtSegmentNumbering::kSkipIndexOne;
    const size_t n = titles.size();
    segviewarr.reserve(n + 1);
    // A provisional size, which also avoids dividing by zero when there are no titles; three
    // titles in a bar 200 wide get 66 each. All the items start at x = 0 until PlaceItems spreads
    // them out.
    const double fSize = n < 2 ? kDefaultSegWidth : Truncated(w / static_cast<double>(n));
    for (size_t i = 0; i < n; ++i) {
        int32_t nItem = static_cast<int32_t>(i);
        // With index one skipped, the items at positions 0, 1, 2 are numbered 0, 2, 3. The initial
        // index is compared with these numbers, so one that no item carries leaves the whole bar
        // unselected.
        if (m_bduorflag && i > 0) ++nItem;
        MakeItem(titles[i], nItem, nItem == nIndex, tk::CRect(0, 0, fSize, h));
    }
    // Read both by the choice of separator below and by PlaceLines, so it is set before them.
    bupvertflag = bUpvertflag;

    // Without colour data the bar has no border or separator lines.
    if (!eGetData) return;
    const tk::CColor line = Colour(eGetData->Colorcfg().HQ_FXTZQSEG_LINECOLOR);
    if (eGetData->m_nstyle() == kBlackStyle) {
        MakeLine(kTagLeft, tk::CRect(), line);
        MakeLine(kTagTop, tk::CRect(), line);
        MakeLine(kTagRight, tk::CRect(), line);
        MakeLine(kTagBottom, tk::CRect(), line);
    } else if (m_bvertflag) {
        MakeLine(bupvertflag ? kTagSeparatorBottom : kTagSeparatorTop, tk::CRect(), line);
    }
    PlaceLines(w, h);
}

EFxtSegment::~EFxtSegment() {
    segviewarr.clear();
}

tk::CColor EFxtSegment::BarBackground() const {
    if (!eGetData) return tk::CColor::Clear();
    const tagEQIMCLRCFG& c = eGetData->Colorcfg();
    return Colour(m_bvertflag ? c.HQ_FXTZQSEG_BACKCOLOR2 : c.HQ_FXTZQSEG_BACKCOLOR);
}

// Replaces the document view with an empty one the size of the scroll view. SizeDocument lengthens
// it once the items have been placed.
void EFxtSegment::NewDocumentView() {
    tk::TRef<tk::CView> pDoc = tk::MakeRef<tk::CView>(m_pScroll->Frame());
    pDoc->SetBackgroundColor(m_pScroll->tk::CView::BackgroundColor());
    m_pScroll->SetDocumentView(pDoc);
}

// Adds to the end of segviewarr, so the order of calls is the order along the bar. Every item
// starts plain and with request id 0, which means a first UpdateInfo with id 0 does nothing.
tk::TRef<EFxtCheckView> EFxtSegment::MakeItem(const std::string& title, int32_t nIndex,
                                              bool bSelected, const tk::CRect& frame) {
    tk::TRef<EFxtCheckView> pItem =
        tk::MakeRef<EFxtCheckView>(frame, title, bSelected ? 1 : 0, nIndex, 0, eGetData,
                                   m_bvertflag, m_SDKDelegate, kCheckPlain);
    pItem->m_scrollgate = this;
    pItem->delegate.Set(this);
    m_pScroll->DocumentView()->AddSubview(pItem);
    segviewarr.push_back(pItem);
    return pItem;
}

void EFxtSegment::MakeLine(int nTag, const tk::CRect& frame, const tk::CColor& color) {
    tk::TRef<NSLabel> pLine = tk::MakeRef<NSLabel>(frame);
    pLine->SetTag(nTag);
    pLine->setBackgroundColor(color);
    // The line belongs to the bar and not to the document view, so it stays put while the items
    // scroll.
    AddSubview(pLine);
}

void EFxtSegment::PlaceLines(double w, double h) {
    auto place = [this](int nTag, const tk::CRect& r) {
        // A tag without a view is skipped: SetCheckMode may have removed the border, or the style
        // may differ from the one the lines were made under.
        if (tk::CView* p = ViewWithTag(nTag)) p->SetFrame(r);
    };
    const double t = kLineThickness;
    if (eGetData && eGetData->m_nstyle() == kBlackStyle) {
        place(kTagLeft, tk::CRect(0, 0, t, h));
        // Fits between the two side lines: with w = 100 it runs from 0.5 over 99 to 99.5, where
        // the right line begins.
        place(kTagTop, tk::CRect(t, 0, w - 1, t));
        place(kTagRight, tk::CRect(w - t, 0, t, h));
        place(kTagBottom, tk::CRect(t, h - t, w - 1, t));
    } else if (m_bvertflag) {
        if (bupvertflag)
            place(kTagSeparatorBottom, tk::CRect(0, h - t, w, t));
        else
            place(kTagSeparatorTop, tk::CRect(0, 0, w, t));
    }
}

int EFxtSegment::PlaceItems(double w, double h) {
    int nPos = 0;
    const size_t n = segviewarr.size();
    // A copy: an item's layout must not see the list change under it.
    const std::vector<tk::TRef<EFxtCheckView>> items = segviewarr;
    for (size_t k = 0; k < n; ++k) {
        EFxtCheckView& item = *items[k];
        // Only the last item can fill. In a bar 200 wide, items of 56 and 70 end at 126, so a
        // filling last item gets 74 and the method answers 200.
        const bool bFill = k + 1 == n && bfillresetflag;
        int nSize;
        if (m_bvertflag) {
            nSize = bFill ? Truncated(h - nPos)
                          : (m_bdynawidth ? item.GetLabelTextHeight() : m_nsegwidth);
            // Besides moving the item, this fits its title to the new size.
            item.SetFrame(tk::CRect(0, nPos, w, nSize));
        } else {
            nSize =
                bFill ? Truncated(w - nPos) : (m_bdynawidth ? item.GetTotalSize() : m_nsegwidth);
            item.SetFrame(tk::CRect(nPos, 0, nSize, h));
        }
        nPos += nSize;
    }
    return nPos;
}

// A bar 200 wide whose items end at 230 gets a document 230 wide and can scroll; items ending at
// 126 leave it at 200.
void EFxtSegment::SizeDocument(double w, double h, int nEnd) {
    tk::CView* pDoc = m_pScroll->DocumentView();
    if (pDoc == nullptr) return;
    pDoc->SetFrame(m_bvertflag ? tk::CRect(0, 0, w, std::max(h, static_cast<double>(nEnd)))
                               : tk::CRect(0, 0, std::max(w, static_cast<double>(nEnd)), h));
}

void EFxtSegment::SetFrame(const tk::CRect& frame) {
    tk::TRef<EFxtSegment> keep(this);
    tk::CView::SetFrame(frame);
    // Kept for ResetTitle, which lays out new items without being given a frame.
    m_rect = frame;
    const double w = frame.Width(), h = frame.Height();
    m_pScroll->SetFrame(tk::CRect(0, 0, w, h));
    if (tk::CView* pDoc = m_pScroll->DocumentView()) pDoc->SetFrame(tk::CRect(0, 0, w, h));
    // With no items the document stays at the bar's size and the lines keep their frames.
    if (segviewarr.empty()) return;
    const int nEnd = PlaceItems(w, h);
    PlaceLines(w, h);
    SizeDocument(w, h, nEnd);
}

// Builds the items anew, so they start at the default font size, and lays them out at once. The
// owner is not told and nothing is scrolled.
void EFxtSegment::ResetTitle(const std::vector<std::string>& titles, int32_t nIndex) {
    tk::TRef<EFxtSegment> keep(this);
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->RemoveFromSuperview();
    segviewarr.clear();
    const auto n = static_cast<int64_t>(titles.size());
    // Signed 64-bit values let a negative index compare properly with the count. An empty list
    // also ends with 0, although no item carries it.
    ncurindex = nIndex >= 0 && nIndex < n ? nIndex : 0;
    NewDocumentView();
    const double w = m_rect.Width(), h = m_rect.Height();
    for (size_t k = 0; k < titles.size(); ++k) {
        const auto nItem = static_cast<int32_t>(k);
        tk::TRef<EFxtCheckView> pItem = MakeItem(titles[k], nItem, nItem == ncurindex, tk::CRect());
        // Copies only the look's number, which later colouring goes by. The picture and underline
        // views exist on these items only after a SetCheckMode call.
        pItem->m_ncheckmode = m_ncheckmode;
    }
    SizeDocument(w, h, PlaceItems(w, h));
}

// Takes a place in segviewarr, not an item's number, and ignores one past the end. An item already
// in full view causes no shift.
void EFxtSegment::ScrollItemIntoView(size_t nPosition) {
    if (nPosition >= segviewarr.size()) return;
    tk::CClipView* pClip = m_pScroll->ContentView();
    const tk::CRect r = segviewarr[nPosition]->Frame();
    const tk::CRect v = pClip->DocumentVisibleRect();
    tk::CPoint pt = pClip->Bounds().origin;
    if (r.MinX() < v.MinX()) {
        pt.x += r.MinX() - v.MinX();
    } else if (r.MaxX() > v.MaxX()) {
        // With 0 to 200 visible, an item from 180 to 250 shifts the view by min(50, 180) = 50,
        // which just shows its end. One from 180 to 430 is wider than the view; min(230, 180) =
        // 180 brings its start to the view's start instead.
        pt.x += std::min(r.MaxX() - v.MaxX(), r.MinX() - v.MinX());
    }
    if (r.MinY() < v.MinY()) {
        pt.y += r.MinY() - v.MinY();
    } else if (r.MaxY() > v.MaxY()) {
        pt.y += std::min(r.MaxY() - v.MaxY(), r.MinY() - v.MinY());
    }
    pClip->ScrollToPoint(pt);
}

void EFxtSegment::OnClick(int32_t nIndex, int32_t) {
    tk::TRef<EFxtSegment> keep(this);
    // Stored before the owner is told, so an owner that reads ncurindex in its handler sees the
    // new selection.
    ncurindex = nIndex;
    // A copy: the owner may replace the items when it hears the click.
    const std::vector<tk::TRef<EFxtCheckView>> items = segviewarr;
    for (const tk::TRef<EFxtCheckView>& pItem : items) {
        const bool bHit = pItem->m_nindex == nIndex;
        pItem->setCheck(bHit ? 1 : 0);
        if (!bHit) continue;
        // Called in the middle of the pass: items after the clicked one are updated only when the
        // owner returns.
        if (auto pOwner = m_delegate.Get()) pOwner->OnClick(m_nviewtag, nIndex);
        if (bscrollflag) {
            // Turns the number back into a place when index one is skipped: 0 stays 0, 2 becomes
            // 1, 3 becomes 2. The place is looked up in the live list, which the owner may just
            // have shortened, and ScrollItemIntoView checks the range.
            const int32_t nPos = m_bduorflag && nIndex > 0 ? nIndex - 1 : nIndex;
            if (nPos >= 0) ScrollItemIntoView(static_cast<size_t>(nPos));
        }
    }
    SetNeedsDisplay();
}

void EFxtSegment::SelSegment(int32_t nIndex) {
    // Selecting the current index again does nothing, not even scroll; SelSegment3 is the form
    // that applies it regardless.
    if (nIndex == ncurindex) return;
    SelSegment3(nIndex);
}

// An index that no item carries deselects all items and is still stored. The loop already has the
// item's place, so no conversion from its number is needed for scrolling.
void EFxtSegment::SelSegment3(int32_t nIndex) {
    ncurindex = nIndex;
    for (size_t p = 0; p < segviewarr.size(); ++p) {
        const bool bHit = segviewarr[p]->m_nindex == nIndex;
        segviewarr[p]->setCheck(bHit ? 1 : 0);
        if (bHit && bscrollflag) ScrollItemIntoView(p);
    }
    SetNeedsDisplay();
}

// Applies the stored index to the items again, for instance after ncurindex was set directly,
// without scrolling.
void EFxtSegment::SelSegment2() {
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->setCheck(pItem->m_nindex == ncurindex ? 1 : 0);
    SetNeedsDisplay();
}

void EFxtSegment::clearAllCheckView() {
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr) {
        if (pItem->m_nindex != ncurindex) continue;
        pItem->setCheck(0);
        pItem->SetNeedsDisplay();
    }
    // No item is numbered -1, so a later SelSegment with the index just cleared takes effect
    // instead of returning early.
    ncurindex = -1;
}

std::string EFxtSegment::GetTitle(int32_t nIndex) const {
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr) {
        if (pItem->m_nindex == nIndex) return pItem->GetTitle();
    }
    return std::string();
}

// On a vertical bar this is the item's height. It ends dynamic sizing and shows at the next
// layout.
void EFxtSegment::SetSegWidth(int32_t nWidth) {
    m_nsegwidth = nWidth;
    m_bdynawidth = false;
}

// Reaches the present items only. Their sizes along the bar do not follow, since dynamic sizes are
// measured at the default font size.
void EFxtSegment::SetFontSize(int32_t nSize) {
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->SetFontSize(nSize);
}

void EFxtSegment::SetCheckMode(int32_t nMode) {
    // Removes the four border lines; the separators of a vertical bar are not in this list and
    // stay. The inner loop runs over a copy of the subviews, because removing one changes the
    // bar's own list.
    for (int nTag : {kTagLeft, kTagTop, kTagRight, kTagBottom}) {
        // Only the bar's own lines, not a view of an item with the tag.
        for (const tk::TRef<tk::CView>& pSub : std::vector<tk::TRef<tk::CView>>(Subviews())) {
            if (pSub->Tag() == nTag) pSub->RemoveFromSuperview();
        }
    }
    m_ncheckmode = nMode;
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->SetCheckMode(nMode);
    SetNeedsDisplay();
}

// Lasts on each item until its next setCheck, which takes the background from the colour record
// again.
void EFxtSegment::setBackgroundColors(const tk::CColor& color) {
    SetBackgroundColor(color);
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->SetBackgroundColor(color);
}

void EFxtSegment::changeScheme() {
    const tk::CColor back = BarBackground();
    SetBackgroundColor(back);
    m_pScroll->tk::CView::SetBackgroundColor(back);
    static_cast<tk::CView*>(m_pScroll->ContentView())->SetBackgroundColor(back);
    // Set directly, since the document view copied its colour when it was made and does not follow
    // the scroll view.
    if (tk::CView* pDoc = m_pScroll->DocumentView()) pDoc->SetBackgroundColor(back);
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->changeScheme();
    SetNeedsDisplay();
}

void EFxtSegment::Redraw() {
    for (const tk::TRef<EFxtCheckView>& pItem : segviewarr)
        pItem->SetNeedsDisplay();
    SetNeedsDisplay();
}

void EFxtSegment::DrawRectRight(const tk::CRect& r, tk::IDrawContext& ctx) {
    ctx.BeginPath();
    ctx.MoveTo(r.MaxX(), r.MinY());
    ctx.LineTo(r.MaxX(), r.MaxY());
    ctx.StrokePath();
}

void EFxtSegment::DrawRect1(const tk::CRect& r, tk::IDrawContext& ctx) {
    ctx.BeginPath();
    ctx.MoveTo(r.MinX(), r.MaxY());
    ctx.LineTo(r.MaxX(), r.MaxY());
    ctx.StrokePath();
}

void EFxtSegment::KeyDown(const tk::CEvent& e) {
    PassKeyToApplication(e, EProcessKeyFlag::kRunner);
}

void EFxtSegment::ScrollWheel(const tk::CEvent& e) {
    scrollWheelIt(e);
}

void EFxtSegment::scrollWheelIt(const tk::CEvent& e) {
    ReportUserActivity();
    // Calls the base version by name. The bar's own ScrollWheel leads back to this method, so an
    // ordinary virtual call would never end.
    tk::CView::ScrollWheel(e);
}
