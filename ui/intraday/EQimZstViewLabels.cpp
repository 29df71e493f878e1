// The chart's own labels: the volume-pane caption, the eight time-axis
// labels, the price, change and volume scale labels, the title and sixteen
// legend values of each of the six panes, the overlay labels and the two
// toggles. They are made once (layoutLabel), recoloured on a scheme switch
// (RelayoutLabel) and the volume caption follows its text's width after
// every scale computation (AutoProcessTitle). Frames at every layout come
// from the placement steps and the time axis; texts from the data half.
//
// The button style's border is the label's own: the label strokes its
// bounds with a 1-point line, so half of it shows inside, whatever layer
// set-up the enclosing views have.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

constexpr float kScaleFontBrkf = 8;
constexpr float kScaleFont = 10;
constexpr float kTitleFont = 11;
constexpr float kSmallFont = 10;
// The caption itself is drawn in the scale font, size 8 or 10. Measuring its text at 12 gives a
// wider result, so the frame leaves some slack around the text.
constexpr float kCaptionMeasureFont = 12;
constexpr float kButtonBorder = 1;
constexpr double kTitleMarkerInset = 5;
constexpr int kLegendCount = 16;
// There are fewer colours than legend values, so Legend wraps round: values 1 to 6 take entries 0
// to 5, value 7 takes entry 0 again and value 16 takes entry 3.
constexpr size_t kLegendColours = 6;

constexpr double kTitleCaptionX = 19;
constexpr double kTitleCaptionPad = 5;

constexpr const char* kMarkerImage = "lay_triangle";

// The time-axis labels in creation order: tag, text, alignment.
struct TimeLabel {
    int nTag;
    const char* pszText;
    long nAlign;
};
// The position in this table matters: Run pairs entry i with timeFrames[i], so the first five get
// a real starting frame and the last three an empty one. No member keeps these labels.
// RelayoutLabel finds them again through the same tags, so a tag changed here changes in both
// places.
constexpr std::array<TimeLabel, 8> kTimeLabels = {{{108, "09:30", zst::kAlignLeft},
                                                   {110, "10:30", zst::kAlignCentre},
                                                   {102, "13:00", zst::kAlignRight},
                                                   {103, "14:00", zst::kAlignCentre},
                                                   {104, "15:00", zst::kAlignCentre},
                                                   {105, "", zst::kAlignRight},
                                                   {106, "", zst::kAlignRight},
                                                   {107, "", zst::kAlignRight}}};

// What layoutLabel and RelayoutLabel read of the view's colour sources.
class LabelColours {
public:
    // Keeps a reference to the view and copies nothing, so each lookup sees the colour store and
    // scheme table as they are at that moment. An instance must not outlive the view.
    explicit LabelColours(const EQimZstView& v) : m_v(v) {}

    // An entry of the colour record, none without a colour store.
    std::optional<tk::CColor> Record(_EQIMCOLORREF tagEQIMCLRCFG::*pEntry) const {
        // The entry comes as a member pointer, so a caller can name a colour before it is known
        // whether there is a store to read it from.
        if (!m_v.eGetData) return std::nullopt;
        return EQimGetData::GetNSColor(m_v.eGetData->Colorcfg().*pEntry);
    }
    // n counts from 1, as in MakeLegends, and is reduced by one before the wrap.
    std::optional<tk::CColor> Legend(int n) const {
        if (!m_v.eGetData) return std::nullopt;
        return EQimGetData::GetNSColor(
            m_v.eGetData->Colorcfg().HQ_ZBCOLOR[static_cast<size_t>(n - 1) % kLegendColours]);
    }
    // A colour of the scheme table, none without a table.
    ColourInfo::Colour Scheme(const ColourInfo::Colour& (ColourInfo::*pGetter)() const) const {
        if (!m_v.m_ColourInfo) return std::nullopt;
        return (m_v.m_ColourInfo.get()->*pGetter)();
    }
    // The call-auction toggle's background: its own colour when the scheme
    // has one.
    ColourInfo::Colour BidBack() const {
        ColourInfo::Colour c = Scheme(&ColourInfo::GGHQ4_BidLabBackColor);
        return c ? c : Scheme(&ColourInfo::GGHQ4_LabBackColor);
    }

private:
    const EQimZstView& m_v;
};

// False without custom settings; otherwise either flag is enough. Creation and recolouring both
// ask this, because a button-style label has a clear background that a scheme switch must not
// fill.
bool ButtonStyle(const EQimZstView& v) {
    return v.m_custom && (v.m_custom->bbrkfflag() != 0 || v.m_custom->m_bZstFxtBtn_Frame() != 0);
}

// The setting under which the top title shows the average price and the middle title is a plain
// caption. Without custom settings it counts as off.
bool Xcssxs(const EQimZstView& v) {
    return v.m_custom && v.m_custom->m_bxcssxsflag() != 0;
}

// Makes the labels in their fixed order.
class LabelMaker {
public:
    // The sizes are copied once here, so the frames of one run are computed from the same geometry
    // even though the labels are created one after another.
    explicit LabelMaker(EQimZstView& view)
        : v(view),
          c(view),
          TH(view.titleHeight),
          PSH(view.perSecHeight),
          PSW(view.perSecWidth),
          LB(view.m_nleftblank),
          BB(view.m_fbotblank),
          m_scaleFont(tk::SystemFont(zst::IsBrkf(view) ? kScaleFontBrkf : kScaleFont)) {}

    void Run();

private:
    // Filled by position in the braces below, so the order of the members is part of the contract.
    // Tag 0 means no tag, and the defaults give a clear background and left alignment.
    struct Style {
        tk::CFontDesc font;
        std::optional<tk::CColor> text;
        std::string strText;
        int nTag = 0;
        std::optional<tk::CColor> back = tk::CColor::Clear();
        long nAlign = zst::kAlignLeft;
    };
    // Creates the label, styles it and adds it to the view. The order of the calls is therefore
    // the order of the subviews. The time-axis labels ignore the returned reference and are
    // reached by tag.
    tk::TRef<NSLabelEx> Make(const tk::CRect& frame, const Style& s);
    // A label a click on which runs the view's action (the view held
    // weakly: a click pending at release does nothing).
    void Clickable(NSLabelEx& label, void (EQimZstView::*pAction)());
    void ApplyButtonStyle(NSLabelEx& label);
    void AddMarker(NSLabelEx& label, int nTag);
    tk::TRef<NSLabelEx> MakePaneTitle(double fWidth, float fFont, long nAlign,
                                      void (EQimZstView::*pAction)());
    void MakeLegends(std::array<tk::TRef<NSLabelEx>, kLegendCount>& legends);

    EQimZstView& v;
    LabelColours c;
    const float TH, PSH, PSW;
    const int32_t LB;
    const float BB;
    const tk::CFontDesc m_scaleFont;
};

tk::TRef<NSLabelEx> LabelMaker::Make(const tk::CRect& frame, const Style& s) {
    auto pLabel = tk::MakeRef<NSLabelEx>(frame);
    pLabel->setFont(s.font);
    pLabel->setTextColor(s.text);
    pLabel->setText(s.strText);
    if (s.nTag != 0) pLabel->SetTag(s.nTag);
    pLabel->setBackgroundColor(s.back);
    pLabel->setAlignment(s.nAlign);
    v.AddSubview(pLabel);
    return pLabel;
}

void LabelMaker::Clickable(NSLabelEx& label, void (EQimZstView::*pAction)()) {
    // The closure holds copies of the weak reference and the action and nothing of the LabelMaker,
    // which is gone by the time a click arrives.
    const tk::TWeakRef<EQimZstView> weak(&v);
    label.setUserInteractionEnabled(true);
    label.initWithTarget(&v, [weak, pAction](tk::CView*) {
        if (tk::TRef<EQimZstView> pView = weak.Get()) (pView.get()->*pAction)();
    });
}

// Replaces whatever background the label was given, so it has to come after the other background
// calls. Without the button style it leaves the label untouched.
void LabelMaker::ApplyButtonStyle(NSLabelEx& label) {
    if (!ButtonStyle(v)) return;
    label.setBackgroundColor(tk::CColor::Clear());
    label.SetBorderColor1(c.Scheme(&ColourInfo::GGHQ4_BtnFrameColor2), kButtonBorder);
}

void LabelMaker::AddMarker(NSLabelEx& label, int nTag) {
    if (!zst::IsBrkf(v)) return;
    tk::TRef<tk::CImage> pImage =
        v.m_SDKDelegate ? v.m_SDKDelegate->GetQimSkinImg2("QimCore", kMarkerImage) : nullptr;
    // Without a delegate or image the size is zero. The marker is still added and tagged, so a
    // lookup by tag finds it, but it takes up no room.
    const tk::CSize img = pImage ? pImage->Size() : tk::CSize();
    const tk::CRect L = label.Frame();
    // The position is in the label's own coordinates: right-aligned with the inset, and centred
    // vertically. In a label 80 wide and 20 high, a 10 by 10 image lands at x = 80 - 10 - 5 = 65
    // and y = 5. It uses the label's frame at the time of the call.
    auto pMarker = tk::MakeRef<QimNSImageView>(
        tk::CRect(L.size.width - img.width - kTitleMarkerInset, (L.size.height - img.height) * 0.5,
                  img.width, img.height));
    pMarker->SetImage(pImage);
    pMarker->SetTag(nTag);
    label.AddSubview(pMarker);
    QimNSViewEx::bringSubviewToFront(label, pMarker.get());
}

// The action also identifies the pane: comparing pAction tells the top and middle titles from the
// rest. The later steps override the earlier ones, so their order decides the final look.
tk::TRef<NSLabelEx> LabelMaker::MakePaneTitle(double fWidth, float fFont, long nAlign,
                                              void (EQimZstView::*pAction)()) {
    Style s{tk::SystemFont(fFont),
            c.Scheme(&ColourInfo::GGHQ4_LabTxtColor),
            std::string(),
            0,
            c.Scheme(&ColourInfo::GGHQ4_LabBackColor),
            nAlign};
    auto pLabel = Make(tk::CRect(1, TH + 6 * PSH + 2 * BB, fWidth, TH), s);
    // The top title shows the average price instead of an indicator name
    // under the setting, still taking clicks.
    if (pAction == &EQimZstView::OnSelTopZb && Xcssxs(v)) {
        pLabel->setBackgroundColor(tk::CColor::Clear());
        pLabel->setAlignment(zst::kAlignLeft);
        pLabel->setTextColor(c.Scheme(&ColourInfo::GGKPanKou_VolumeColor));
        pLabel->setText(zst::F("均价"));
    }
    // Must come before the middle-title branch: it switches interaction on, and that branch
    // switches it off again for the caption.
    Clickable(*pLabel, pAction);
    // The middle title becomes a plain caption under the setting.
    if (pAction == &EQimZstView::OnSelMidZb && Xcssxs(v)) {
        pLabel->setTextColor(c.Scheme(&ColourInfo::GGKPanKou_VolumeColor));
        pLabel->setAlignment(zst::kAlignLeft);
        pLabel->setBackgroundColor(tk::CColor::Clear());
        pLabel->setUserInteractionEnabled(false);
    }
    const bool bLeftUnlessButton =
        pAction == &EQimZstView::OnSelZb || pAction == &EQimZstView::OnSelMidZb;
    // Runs after the caption branch, so with both settings on, the middle title ends up centred
    // and not left-aligned. The top title is not included and keeps the left alignment of the
    // average-price caption.
    if (bLeftUnlessButton && ButtonStyle(v)) pLabel->setAlignment(zst::kAlignCentre);
    ApplyButtonStyle(*pLabel);
    return pLabel;
}

// The sixteen labels start empty in one shared frame, and value n goes to slot n - 1. Their colour
// depends only on n, so value n has the same colour in each pane.
void LabelMaker::MakeLegends(std::array<tk::TRef<NSLabelEx>, kLegendCount>& legends) {
    for (int n = 1; n <= kLegendCount; ++n)
        legends[static_cast<size_t>(n - 1)] =
            Make(tk::CRect(1, TH + 6 * PSH + 2 * BB, 50, TH),
                 Style{tk::SystemFont(kTitleFont), c.Legend(n), std::string(), 0,
                       tk::CColor::Clear(), zst::kAlignLeft});
}

// Meant to run once per view. Make only adds, so a second run would point the members at new
// labels while the old ones stayed in the view.
void LabelMaker::Run() {
    const auto time = &tagEQIMCLRCFG::HQ_TIMECOLOR;
    // Shared style of the scale and time labels: the scale font, a colour from the record and a
    // clear background. The tag is given only for the time axis.
    auto scale = [&](auto pEntry, const char* pszText, long nAlign, int nTag = 0) {
        return Style{m_scaleFont, c.Record(pEntry),    zst::F(pszText),
                     nTag,        tk::CColor::Clear(), nAlign};
    };

    // The volume-pane caption and the time axis.
    v.CCLLabel = Make(tk::CRect(static_cast<float>(LB + 100), TH + 4 * PSH, 250, TH - 2),
                      scale(&tagEQIMCLRCFG::HQ_GRAPHCOLOR, "", zst::kAlignRight));
    const float yTime = 2 * TH + 6 * PSH + 1;
    // Offsets are taken from the left blank. The third frame ends exactly at the right edge of six
    // sections: with LB = 40 and PSW = 50 it starts at 40 - 50 + 300 = 290 and, being 50 wide,
    // ends at 340 = 40 + 6 * 50.
    const std::array<tk::CRect, 5> timeFrames = {
        tk::CRect(static_cast<float>(LB - 20), yTime, 50, TH),
        tk::CRect(static_cast<float>(LB - 30) + 3 * PSW, yTime, 50, TH),
        tk::CRect(static_cast<float>(LB - 50) + 6 * PSW, yTime, 50, TH),
        tk::CRect(static_cast<float>(LB - 30) + 1.5F * PSW, yTime, 50, TH),
        tk::CRect(static_cast<float>(LB - 50) + 4.5F * PSW, yTime, 50, TH)};
    for (size_t i = 0; i < kTimeLabels.size(); ++i)
        Make(i < timeFrames.size() ? timeFrames[i] : tk::CRect(),
             scale(time, kTimeLabels[i].pszText, kTimeLabels[i].nAlign, kTimeLabels[i].nTag));

    // The scale labels.
    v.aBaseP = Make(tk::CRect(1, 0.5F * TH + 20, LB - 2, TH), scale(time, "", zst::kAlignLeft));
    v.aMaxP = Make(tk::CRect(1, 0.5F * TH + 20, LB - 2, TH), scale(time, "", zst::kAlignLeft));
    v.aMaxZf = Make(tk::CRect(), scale(time, "", zst::kAlignRight));
    v.aMinZf = Make(tk::CRect(), scale(time, "", zst::kAlignRight));
    v.aMinP = Make(tk::CRect(1, 4 * PSH + 0.5F * TH, LB - 5, TH), scale(time, "", zst::kAlignLeft));
    v.afullTip = Make(tk::CRect(), scale(time, "", zst::kAlignCentre));
    v.aMaxV = Make(tk::CRect(1, 4 * PSH + 1.5F * TH, LB - 5, TH), scale(time, "", zst::kAlignLeft));
    Style cjl = scale(time, "", zst::kAlignLeft);
    // Fixes this label at size 10, where the scale font would drop to 8 in the brkf mode.
    cjl.font = tk::SystemFont(kSmallFont);
    v.m_cjllabel = Make(tk::CRect(1, TH + 4 * PSH + BB, 150, TH), cjl);

    // The panes: titles each followed by their legend values.
    v.m_zblabel = MakePaneTitle(80, kTitleFont, zst::kAlignLeft, &EQimZstView::OnSelZb);
    AddMarker(*v.m_zblabel, EQimZstView::kTagZbMarker);
    MakeLegends(v.zb);
    v.m_midzblabel = MakePaneTitle(80, kTitleFont, zst::kAlignLeft, &EQimZstView::OnSelMidZb);
    AddMarker(*v.m_midzblabel, EQimZstView::kTagMidZbMarker);
    MakeLegends(v.midzb);
    v.m_f3zblabel = MakePaneTitle(50, kTitleFont, zst::kAlignCentre, &EQimZstView::OnSelZbf3);
    MakeLegends(v.f3zb);
    v.m_f4zblabel = MakePaneTitle(50, kTitleFont, zst::kAlignCentre, &EQimZstView::OnSelZbf4);
    MakeLegends(v.f4zb);
    v.m_f5zblabel = MakePaneTitle(50, kTitleFont, zst::kAlignCentre, &EQimZstView::OnSelZbf5);
    MakeLegends(v.f5zb);

    // The overlay button and the overlaid index's name, both hidden.
    v.m_laylabel = Make(
        tk::CRect(5.5, 0, 80, 33),
        Style{tk::SystemFont(kSmallFont), c.Scheme(&ColourInfo::GGHQ4_LabTxtColor), zst::F("叠加"),
              0, c.Scheme(&ColourInfo::GGHQ4_LabBackColor), zst::kAlignCentre});
    Clickable(*v.m_laylabel, &EQimZstView::OnLayClick);
    // Hidden through alpha and still created, so the member is set and RelayoutLabel keeps its
    // colours current while it is invisible.
    v.m_laylabel->setAlpha(0);
    ApplyButtonStyle(*v.m_laylabel);
    AddMarker(*v.m_laylabel, EQimZstView::kTagLayMarker);
    v.m_zsnameLabel =
        Make(tk::CRect(5.5, 0, 100, 33),
             Style{tk::SystemFont(kTitleFont), c.Scheme(&ColourInfo::PZDJSZ_ZstDjColor1),
                   std::string(), 0, tk::CColor::Clear(), zst::kAlignCentre});
    Clickable(*v.m_zsnameLabel, &EQimZstView::OnLayNameClick);
    v.m_zsnameLabel->setAlpha(0);

    v.m_topzblabel = MakePaneTitle(50, kSmallFont, zst::kAlignCentre, &EQimZstView::OnSelTopZb);
    MakeLegends(v.topzb);

    // The toggles.
    const tk::CRect toggle(1, TH + 6 * PSH + 2 * BB, 50, TH);
    // With the button hidden by the setting, m_hplabel is not created here. Code using it has to
    // allow for null, as SetTextColour and SetBack do. Without custom settings the button is made.
    if (!v.m_custom || v.m_custom->m_bhideZSTExpandButton() == 0) {
        v.m_hplabel =
            Make(toggle, Style{tk::SystemFont(kSmallFont), c.Scheme(&ColourInfo::GGHQ4_LabTxtColor),
                               std::string(), 0, c.Scheme(&ColourInfo::GGHQ4_LabBackColor),
                               zst::kAlignCentre});
        Clickable(*v.m_hplabel, &EQimZstView::OnclickHp);
        ApplyButtonStyle(*v.m_hplabel);
    }
    v.m_jhjjlabel =
        Make(toggle, Style{tk::SystemFont(kTitleFont), c.Scheme(&ColourInfo::GGHQ4_LabTxtColor),
                           zst::F("竞价"), 0, c.BidBack(), zst::kAlignCentre});
    Clickable(*v.m_jhjjlabel, &EQimZstView::OnclickJhjj);
    ApplyButtonStyle(*v.m_jhjjlabel);
}

void SetTextColour(NSLabelEx* pLabel, std::optional<tk::CColor> colour) {
    if (pLabel) pLabel->setTextColor(std::move(colour));
}

void SetBack(NSLabelEx* pLabel, std::optional<tk::CColor> colour) {
    if (pLabel) pLabel->setBackgroundColor(std::move(colour));
}

}  // namespace

// The maker lives only for this statement; what remains is the labels in the view and the members
// that refer to them.
void EQimZstView::layoutLabel() {
    LabelMaker(*this).Run();
}

// Changes colours only; texts, frames, alignment and click targets stay as they are. Its
// conditions mirror those used at creation, so a new colour rule in LabelMaker usually needs its
// counterpart here.
void EQimZstView::RelayoutLabel() {
    const LabelColours c(*this);
    const bool bButton = ButtonStyle(*this);
    const bool bXcssxs = Xcssxs(*this);
    const auto time = &tagEQIMCLRCFG::HQ_TIMECOLOR;
    const auto txt = &ColourInfo::GGHQ4_LabTxtColor;
    const auto back = &ColourInfo::GGHQ4_LabBackColor;

    SetTextColour(CCLLabel.get(), c.Record(&tagEQIMCLRCFG::HQ_GRAPHCOLOR));
    for (const TimeLabel& t : kTimeLabels) {
        // A tag that finds nothing, or a view of another type, gives null and is skipped.
        if (auto* pLabel = dynamic_cast<NSLabelEx*>(ViewWithTag(t.nTag)))
            pLabel->setTextColor(c.Record(time));
    }
    // Run makes the price and change labels in the time colour. Outside m_bbrkfmode the maximum
    // and minimum get separate colours here; within it they keep the time colour.
    SetTextColour(aMaxP.get(), c.Record(m_bbrkfmode ? time : &tagEQIMCLRCFG::HQ_KPCOLOR));
    SetTextColour(aMinP.get(), c.Record(m_bbrkfmode ? time : &tagEQIMCLRCFG::HQ_KNCOLOR));
    SetTextColour(aMaxV.get(), c.Record(&tagEQIMCLRCFG::HQ_VOLCOLOR));
    SetTextColour(m_cjllabel.get(), c.Record(time));

    for (NSLabelEx* pTitle : {m_f3zblabel.get(), m_f4zblabel.get(), m_f5zblabel.get(),
                              m_zblabel.get(), m_laylabel.get(), m_hplabel.get()}) {
        SetTextColour(pTitle, c.Scheme(txt));
        // In button style the background was cleared at creation, and painting it here would fill
        // the button behind its border.
        if (!bButton) SetBack(pTitle, c.Scheme(back));
    }
    // Under the average-price setting the middle title is a caption in the
    // volume colour: it takes the new scheme's, not the one it was made in.
    if (!bXcssxs) {
        SetTextColour(m_midzblabel.get(), c.Scheme(txt));
        if (!bButton) SetBack(m_midzblabel.get(), c.Scheme(back));
    } else {
        SetTextColour(m_midzblabel.get(), c.Scheme(&ColourInfo::GGKPanKou_VolumeColor));
    }
    if (bXcssxs) {
        SetBack(m_topzblabel.get(), tk::CColor::Clear());
        SetTextColour(m_topzblabel.get(), c.Scheme(&ColourInfo::GGKPanKou_VolumeColor));
    } else {
        SetTextColour(m_topzblabel.get(), c.Scheme(txt));
        if (!bButton) SetBack(m_topzblabel.get(), c.Scheme(back));
    }
    SetBack(m_zsnameLabel.get(), tk::CColor::Clear());
    SetTextColour(m_zsnameLabel.get(), c.Scheme(&ColourInfo::PZDJSZ_FxtDjColor1));
    SetTextColour(m_jhjjlabel.get(), c.Scheme(txt));
    if (!bButton) SetBack(m_jhjjlabel.get(), c.BidBack());
    SetTextColour(aMaxZf.get(), c.Record(m_bbrkfmode ? time : &tagEQIMCLRCFG::HQ_KPCOLOR));
    SetTextColour(aMinZf.get(), c.Record(m_bbrkfmode ? time : &tagEQIMCLRCFG::HQ_KNCOLOR));
}

void EQimZstView::AutoProcessTitle() {
    // With m_bysflag set the caption keeps its present frame. The null check covers a call before
    // layoutLabel has made the caption.
    if (!CCLLabel || m_bysflag) return;
    if (m_bbrkfmode) {
        // An empty frame takes the caption off the chart in this mode while its text and colour
        // are kept.
        CCLLabel->SetFrame(tk::CRect());
        return;
    }
    const tk::CFontDesc font = tk::SystemFont(kCaptionMeasureFont);
    const float fVersion = eGetData ? static_cast<float>(eGetData->fiosversion()) : 0;
    const double w = QimNSString::sizeWithMyFont(CCLLabel->text(), &font, fVersion).width;
    // The fraction is dropped after padding: a text 63.4 wide gives 68.4 and so a frame of 68.
    // Starting one point down with a height two points less than the title strip leaves a point
    // free above and below.
    CCLLabel->SetFrame(tk::CRect(kTitleCaptionX, titleHeight + 4 * perSecHeight + 1,
                                 std::trunc(w + kTitleCaptionPad), titleHeight - 2));
}
