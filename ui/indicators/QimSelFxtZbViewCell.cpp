/*
 * Draws one row of the indicator list and turns a click in it into a call on one of two delegates.
 * The constructor makes the subviews of all three slots, hidden where they are icons or zones;
 * SetInfo then fills the names and formula numbers, and SetImageInfo sets the tab and shows the
 * icons. SetImageInfo reads the names, so it has to come after SetInfo, and cleanscreen empties a
 * row before it is filled again. OnClick finds the slot by x and passes it to OnLeft, OnLabel or
 * OnRight, which choose the action from the tab. The strip for a new indicator is a single
 * clickable label.
 */
#include "ui/indicators/QimSelFxtZbViewCell.h"

#include <array>

#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/indicators/QimFxtZbDelegate.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimActivity.h"
#include "ui/shell/sdk/QimChartPanels.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

constexpr long kAlignLeft = 0;
constexpr long kAlignRight = 1;
constexpr long kAlignCentre = 2;
constexpr unsigned long kBreakMiddle = 5;
// Indexes into m_image and m_isize; the constructor loads the images in this order.
enum ImageSlot { kParam = 0, kEdit = 1, kAdd = 2, kSub = 3, kDel = 4 };

tk::CFontDesc BarFont(const PositionInfo* pPos) {
    return QimNSFont::qimFontOfSize(pPos ? pPos->GGBAR_Font() : 12,
                                    pPos && static_cast<int>(pPos->GGBAR_FontBold()) != 0);
}

tk::TRef<NSLabel> MakeLabel(const ColourInfo::Colour& colour, long nAlign,
                            const PositionInfo* pPos) {
    auto p = tk::MakeRef<NSLabel>();
    p->setBackgroundColor(tk::CColor::Clear());
    p->setTextColor(colour);
    p->setAlignment(nAlign);
    p->setLineBreakMode(kBreakMiddle);
    p->setFont(BarFont(pPos));
    p->setText("");
    return p;
}

bool HasSize(const tk::CSize& s) {
    return s.width > 0 && s.height > 0;
}

// The icons of slots 0, 1, 2, left and right.
using IconField = tk::TRef<QimNSImageView> QimSelFxtZbViewCell::*;
// Pointers to members let the loops reach the separately named icon fields by slot number.
// LeftIcon and RightIcon do not check the slot, so it must be 0 to 2.
constexpr std::array<IconField, 3> kLeftIcons = {
    &QimSelFxtZbViewCell::piview1, &QimSelFxtZbViewCell::piview3, &QimSelFxtZbViewCell::piview5};
constexpr std::array<IconField, 3> kRightIcons = {
    &QimSelFxtZbViewCell::piview2, &QimSelFxtZbViewCell::piview4, &QimSelFxtZbViewCell::piview6};

}  // namespace

QimNSImageView* QimSelFxtZbViewCell::LeftIcon(int32_t nSlot) const {
    return (this->*kLeftIcons[static_cast<size_t>(nSlot)]).get();
}

QimNSImageView* QimSelFxtZbViewCell::RightIcon(int32_t nSlot) const {
    return (this->*kRightIcons[static_cast<size_t>(nSlot)]).get();
}

// --- QimSelFxtZbViewCell ----------------------------------------------------------------

tk::TRef<QimSelFxtZbViewCell> QimSelFxtZbViewCell::initWithFrame3(
    const tk::CRect& frame, const std::string& reuseIdentifier, QIMCoreSDKDelegateios* pSdk,
    QimSelFxtZbDelegate* pFxtDelegate) {
    tk::TRef<QimSelFxtZbViewCell> p =
        tk::MakeRef<QimSelFxtZbViewCell>(frame, pSdk, pFxtDelegate, true);
    p->SetIdentifier(reuseIdentifier);
    return p;
}

QimSelFxtZbViewCell::QimSelFxtZbViewCell(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk,
                                         QimSelFxtZbDelegate* pFxtDelegate, bool bHeader)
    : tk::CView(frame), m_bheaderflag(bHeader), m_SDKDelegate(pSdk), m_fxtdelegate(pFxtDelegate) {
    TK_CHECK_MAIN_THREAD();
    // Without an SDK the cell still gets its subviews, but no theme colours and no images; the
    // image sizes then stay as they were made.
    if (pSdk != nullptr) {
        m_PosInfo = pSdk->GetPosInfo();
        m_ColourInfo = pSdk->GetColorInfo();
    }
    const ColourInfo* c = m_ColourInfo.get();
    const ColourInfo::Colour back =
        c ? (bHeader ? c->GGHQ4_TitleBackColor() : c->GGHQ4_BackColor()) : ColourInfo::Colour();
    if (back) SetBackgroundColor(*back);
    const ColourInfo::Colour text = c ? c->GGHQ4_IndexTextColor() : ColourInfo::Colour();
    for (int i = 0; i < kSlots; ++i) {
        // Names in a content cell are right-aligned, which puts them next to the right icon of
        // their slot.
        label[i] = MakeLabel(text, bHeader ? kAlignLeft : kAlignRight, m_PosInfo.get());
        zone[i] = MakeLabel(text, kAlignCentre, m_PosInfo.get());
        this->*kLeftIcons[static_cast<size_t>(i)] = tk::MakeRef<QimNSImageView>();
        this->*kRightIcons[static_cast<size_t>(i)] = tk::MakeRef<QimNSImageView>();
        AddSubview(label[i].get());
        AddSubview(zone[i].get());
        AddSubview(LeftIcon(i));
        AddSubview(RightIcon(i));
    }
    if (bHeader) {
        // The hint.
        if (c) label[1]->setTextColor(c->GGHQ4_NoteTextColor());
    } else {
        if (pSdk != nullptr) {
            m_image[kParam] = pSdk->GetQimSkinImg2("QimCore", "zbparaset");
            m_image[kEdit] = pSdk->GetQimSkinImg2("QimCore", "zbedit");
            m_image[kAdd] = pSdk->GetQimSkinImg2("QimCore", "zbadd");
            m_image[kSub] = pSdk->GetQimSkinImg2("QimCore", "zbsub");
            m_image[kDel] = pSdk->GetQimSkinImg2("QimCore", "zbdel");
        }
        for (int i = 0; i < 5; ++i) {
            if (m_image[i]) m_isize[i] = m_image[i]->Size();
        }
        // Left and right icons of the slots in turn take the five images;
        // the last right icon repeats the delete image.
        const int left[kSlots] = {kParam, kAdd, kDel};
        const int right[kSlots] = {kEdit, kSub, kDel};
        for (int i = 0; i < kSlots; ++i) {
            LeftIcon(i)->SetImage(m_image[left[i]].get());
            RightIcon(i)->SetImage(m_image[right[i]].get());
        }
    }
    for (int i = 0; i < kSlots; ++i) {
        zone[i]->SetAlphaValue(0);
        LeftIcon(i)->SetAlphaValue(0);
        RightIcon(i)->SetAlphaValue(0);
    }
    // Runs last because it sets frames on the labels and icons made above and uses the image
    // sizes.
    LayoutSubviews();
}

void QimSelFxtZbViewCell::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    LayoutSubviews();
}

void QimSelFxtZbViewCell::LayoutSubviews() {
    const double W = Frame().size.width;
    const double H = Frame().size.height;
    // A reused cell is filled again at the same size: its frames stand.
    const bool bLead = m_nsegindex == kTabEditing || m_nsegindex == kTabCommon;
    // The tab belongs to the test as well as the size: moving from the options tab to another one
    // shifts the names although the frame is the same.
    if (m_bLaidOut && m_laidSize == Frame().size && m_bLaidLead == bLead) return;
    m_bLaidOut = true;
    m_laidSize = Frame().size;
    m_bLaidLead = bLead;
    if (m_bheaderflag) {
        const double fEdge = m_PosInfo ? m_PosInfo->SCLABEL_Edge() : 0;
        label[0]->SetFrame(tk::CRect(fEdge, 0, W - fEdge, H));
        label[1]->SetFrame(tk::CRect(kHintX, 0, W - kHintX, H));
        return;
    }
    // For W = 330, c is 100 and the slots start at 0, 110 and 220. With icons 16 wide the options
    // tab has no lead, so a name gets 100 - 0 - 16 - 5 - 16 - 10 = 53; the other two tabs lead
    // with 26 and leave 100 - 26 - 16 - 5 - 0 - 10 = 43.
    const double c = (W - 30) / 3;
    const double fLead = bLead ? m_isize[kParam].width + 10 : 0;
    const double fRight = bLead ? 0 : m_isize[kEdit].width;
    const double w = c - fLead - m_isize[kEdit].width - 5 - fRight - 10;
    for (int i = 0; i < kSlots; ++i) {
        const double x0 = i * (c + kSlotGap);
        label[i]->SetFrame(tk::CRect(x0 + fLead + 2, 0, w, H));
        zone[i]->SetFrame(tk::CRect(x0, 0, c / 2, H));
    }
    // Each icon stands 10 inside its slot's edge: slot 1 spans c + 10 to 2c + 10, so its left icon
    // starts at c + 20 and its right one ends at 2c.
    const struct {
        QimNSImageView* pIcon;
        double x;
        const tk::CSize& size;
    } icons[] = {
        {LeftIcon(0), 10, m_isize[kParam]},
        {RightIcon(0), c - m_isize[kEdit].width - 10, m_isize[kEdit]},
        {LeftIcon(1), c + 20, m_isize[kAdd]},
        {RightIcon(1), 2 * c - m_isize[kSub].width, m_isize[kSub]},
        {LeftIcon(2), 2 * c + 30, m_isize[kDel]},
        {RightIcon(2), 3 * c + 10 - m_isize[kDel].width, m_isize[kDel]},
    };
    for (const auto& k : icons) {
        // An image that is missing or has no size leaves its icon's frame untouched.
        if (!HasSize(k.size)) continue;
        k.pIcon->SetFrame(tk::CRect(k.x, (H - k.size.height) / 2, k.size.width, k.size.height));
    }
}

void QimSelFxtZbViewCell::SetInfo(const std::string& text, int32_t nSlot, int32_t nFormula) {
    const int i = nSlot == 0 ? 0 : nSlot == 1 ? 1 : 2;
    label[i]->SetAlphaValue(1);
    label[i]->setText(text);
    label[i]->myDisplay();
    m_nzbindex[i] = nFormula;
}

void QimSelFxtZbViewCell::ShowIcon(QimNSImageView* pIcon, bool bShow, tk::CImage* pImage) {
    pIcon->SetAlphaValue(bShow ? 1 : 0);
    // A hidden icon keeps its image and its frame, and OnClick still tests that frame.
    if (!bShow) return;
    pIcon->SetImage(pImage);
    pIcon->setUserInteractionEnabled(true);
    BringSubviewToFront(pIcon);
}

void QimSelFxtZbViewCell::SetImageInfo(int32_t nTab, int32_t nSection) {
    m_nsegindex = nTab;
    m_nsectionindex = nSection;
    if (m_bheaderflag) return;
    // The name frames depend on the tab.
    LayoutSubviews();
    // Left icons and zones appear only on the editing tab and only beside a name. The zone is
    // raised after the icon and so lies above it; both lead to OnLeft.
    for (int i = 0; i < kSlots; ++i) {
        const bool bShow = nTab == kTabEditing && !label[i]->text().empty();
        ShowIcon(LeftIcon(i), bShow, m_image[kDel].get());
        zone[i]->SetAlphaValue(bShow ? 1 : 0);
        if (bShow) {
            zone[i]->setUserInteractionEnabled(true);
            BringSubviewToFront(zone[i].get());
        }
    }
    // The right icon follows the tab: parameters on the options tab, edit on the editing tab, and
    // otherwise remove in section 0 and add in the other sections.
    tk::CImage* pRight = nTab == kTabOptions   ? m_image[kParam].get()
                         : nTab == kTabEditing ? m_image[kEdit].get()
                         : nSection == 0       ? m_image[kSub].get()
                                               : m_image[kAdd].get();
    // Slots are expected to be filled from the left: with an empty first name no right icon shows
    // in the row.
    const bool bFirst = !label[0]->text().empty();
    ShowIcon(RightIcon(0), bFirst, pRight);
    for (int i = 1; i < kSlots; ++i)
        ShowIcon(RightIcon(i), bFirst && !label[i]->text().empty(), pRight);
}

void QimSelFxtZbViewCell::SetCurZbIndex(int32_t nFormula) {
    if (!m_ColourInfo) return;
    for (int i = 0; i < kSlots; ++i) {
        label[i]->setTextColor(m_nzbindex[i] == nFormula ? m_ColourInfo->GGHQ4_SelectedTextColor()
                                                         : m_ColourInfo->GGHQ4_IndexTextColor());
        label[i]->myDisplay();
    }
}

void QimSelFxtZbViewCell::cleanscreen() {
    for (int i = 0; i < kSlots; ++i) {
        label[i]->setText("");
        // With -1 OnLabel and OnRight do nothing for the slot, so a reused row cannot act on the
        // formula it showed before.
        m_nzbindex[i] = -1;
        for (QimClickable* p :
             {static_cast<QimClickable*>(LeftIcon(i)), static_cast<QimClickable*>(RightIcon(i)),
              static_cast<QimClickable*>(zone[i].get())})
            p->setUserInteractionEnabled(false);
        LeftIcon(i)->SetAlphaValue(0);
        RightIcon(i)->SetAlphaValue(0);
        zone[i]->SetAlphaValue(0);
    }
}

bool QimSelFxtZbViewCell::IsPtInRect(tk::CPoint pt, const tk::CRect& r) {
    // A view that was never given a size cannot be hit. The y of the point is not used, and both
    // side edges count as inside.
    if (r.size.width < 0.0001 || r.size.height < 0.0001) return false;
    return pt.x >= r.origin.x && pt.x <= r.origin.x + r.size.width;
}

void QimSelFxtZbViewCell::OnClick(tk::CPoint pt) {
    // Reported before the header test, so a click on a header counts as activity too.
    QimReportUserActivity();
    if (m_bheaderflag) return;
    // The order matters because the zone covers the left half of the slot and overlaps the name.
    // With W = 330 and icons 16 wide on the options tab, slot 0 has its zone at 0 to 50, its name
    // at 2 to 55 and its right icon at 74 to 90: x = 30 goes to OnLeft, 52 to OnLabel, 80 to
    // OnRight, and 60 hits nothing.
    for (int i = 0; i < kSlots; ++i) {
        // Hidden views count: their frames are where the slot is.
        if (IsPtInRect(pt, LeftIcon(i)->Frame()) || IsPtInRect(pt, zone[i]->Frame()))
            return OnLeft(i);
        if (IsPtInRect(pt, label[i]->Frame())) return OnLabel(i);
        if (IsPtInRect(pt, RightIcon(i)->Frame())) return OnRight(i);
    }
}

void QimSelFxtZbViewCell::OnLabel(int32_t nSlot) {
    if (m_bheaderflag || nSlot < 0 || nSlot >= kSlots) return;
    const int32_t n = m_nzbindex[nSlot];
    if (n < 0) return;
    switch (m_nsegindex) {
        case kTabOptions:
            if (m_fxtdelegate) m_fxtdelegate->OnSelFxtZb(n);
            break;
        case kTabEditing:
            if (m_delegate) {
                // The flag is set first, so it already holds when OnModifyGs runs.
                m_delegate->SetReloadFlag(true);
                m_delegate->OnModifyGs(n);
            }
            break;
        case kTabCommon:
            // Section 0 holds the common indicators, so a click there removes the formula; in
            // another section it adds it.
            if (m_delegate)
                m_delegate->OnClickFxtZb(n, m_nsectionindex == 0
                                                ? QimFxtZbDelegate::kRemoveFromCommon
                                                : QimFxtZbDelegate::kAddToCommon);
            break;
        default:
            break;
    }
}

void QimSelFxtZbViewCell::OnLeft(int32_t nSlot) {
    if (m_bheaderflag || nSlot < 0 || nSlot >= kSlots) return;
    // Only the editing tab gives the left side its own action, deletion. Elsewhere it acts as the
    // name, which keeps the whole left half of a slot clickable.
    if (m_nsegindex != kTabEditing) return OnLabel(nSlot);
    if (m_delegate) m_delegate->OnDelYhzb(m_nzbindex[nSlot]);
}

void QimSelFxtZbViewCell::OnRight(int32_t nSlot) {
    if (m_bheaderflag || nSlot < 0 || nSlot >= kSlots) return;
    const int32_t n = m_nzbindex[nSlot];
    if (n < 0) return;
    // Only the options tab gives the right icon its own action, opening the parameters; on the
    // other tabs the icon does what its name does.
    if (m_nsegindex != kTabOptions) return OnLabel(nSlot);
    if (m_delegate) m_delegate->OnClickGsParam(n);
}

// --- QimSelFxtZbView2 -------------------------------------------------------------------

QimSelFxtZbView2::QimSelFxtZbView2(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk)
    : tk::CView(frame) {
    TK_CHECK_MAIN_THREAD();
    std::shared_ptr<PositionInfo> pPos = pSdk ? pSdk->GetPosInfo() : nullptr;
    std::shared_ptr<ColourInfo> pColour = pSdk ? pSdk->GetColorInfo() : nullptr;
    if (pColour && pColour->GGHQ4_TitleBackColor())
        SetBackgroundColor(*pColour->GGHQ4_TitleBackColor());
    label14 = MakeLabel(pColour ? pColour->GGHQ4_IndexTextColor() : ColourInfo::Colour(),
                        kAlignCentre, pPos.get());
    label14->setText("+ 新建指标");
    label14->SetAlphaValue(1);
    label14->setUserInteractionEnabled(true);
    // The callback holds a plain pointer to the strip, so the label must not be clicked after the
    // strip is gone.
    label14->initWithTarget(this, [this](tk::CView*) { OnNewYhzb(); });
    AddSubview(label14.get());
    label14->SetFrame(tk::CRect(0, 0, frame.size.width, frame.size.height));
}

void QimSelFxtZbView2::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    // The label fills the strip in the strip's own coordinates, hence the origin 0, 0 whatever the
    // frame's origin.
    label14->SetFrame(tk::CRect(0, 0, frame.size.width, frame.size.height));
}

void QimSelFxtZbView2::OnNewYhzb() {
    // Clicks do nothing until setM_delegate has been called.
    if (m_delegate == nullptr) return;
    m_delegate->SetReloadFlag(true);
    m_delegate->OnClickNewGs();
}
