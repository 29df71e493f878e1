// The base-information panel: construction, the label grid, the own-stock
// button and the status texts. Values and colours are in
// EQimBaseInfoValues.cpp, the refresh in EQimBaseInfoRefresh.cpp.
#include "ui/stock/EQimBaseInfoView.h"

#include <cmath>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGgPzxx.h"
#include "ui/config/PositionInfo.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

constexpr double kPriceTopGap = 5;
constexpr double kMoreGap = 5;
constexpr double kMoreFontSize = 12;
constexpr double kNoteTop = 2;
constexpr double kNoteHeight = 9;
constexpr double kNoteFontSize = 10;
constexpr double kMarkTop = 11;
constexpr double kHeaderButtonShift = 10;
constexpr double kZxgShift = 8;
// Two caption and value pairs fill the four heights that the extra column has.
constexpr size_t kMaxExtraItems = 2;

// Alignments of NSLabelEx.
constexpr long kLeft = 0;
constexpr long kRight = 1;
constexpr long kCentre = 2;

// The result has at least one part, since even an empty text gives one empty string; callers may
// therefore take [0] unchecked. Empty parts are kept: "a,,b" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char c) {
    std::vector<std::string> parts;
    size_t nStart = 0;
    for (;;) {
        const size_t n = text.find(c, nStart);
        parts.push_back(text.substr(nStart, n == std::string::npos ? n : n - nStart));
        if (n == std::string::npos) break;
        nStart = n + 1;
    }
    return parts;
}

}  // namespace

// The hub, the delegate and the SDK are kept as plain pointers, so they must outlive the view. A
// null hub is allowed: settings, colours and class names are then not filled in, and the methods
// below test for that. The other build mode skips the background and the item loading but still
// registers for own-stock changes.
EQimBaseInfoView::EQimBaseInfoView(const tk::CRect& frame, QimCore* hub, const std::string& code,
                                   int64_t nSetcode, int32_t defnum, int32_t resnum,
                                   QimGgBaseDelegate* dele, QIMCoreSDKDelegate* sdk, EBuild eBuild)
    : tk::CView(frame),
      m_rect(frame),
      m_SDKDelegateios(hub),
      m_SDKDelegate(sdk),
      m_appDelegate(sdk),
      m_zqdm(code),
      m_nsetcode(static_cast<int32_t>(nSetcode)),
      m_ndefnum(defnum),
      m_nresnum(resnum),
      m_delegate(dele) {
    if (hub != nullptr) {
        m_ColourInfo = hub->GetColorInfo();
        m_PosInfo = hub->GetPosInfo();
        m_custom = hub->GetCustomSetting();
    }
    if (m_ColourInfo && m_ColourInfo->GGKPanKou_BackColor())
        SetBackgroundColor(*m_ColourInfo->GGKPanKou_BackColor());
    // These two class names steer the layout class, the industry block, the extra column and the
    // value rules, so they are set before the build step below.
    if (hub != nullptr) {
        m_gglb = std::string(hub->GetBreedTypeStr3(static_cast<int16_t>(m_nsetcode), m_zqdm));
        m_zqlb = std::string(hub->GetZqTypeStr4(static_cast<int16_t>(m_nsetcode), m_zqdm));
    }
    m_bbgflag = m_gglb == "BGG";
    if (eBuild == EBuild::kFull) {
        if (tk::TRef<tk::CImage> back = SkinImage("bkg_hggg_top")) {
            // The strip ends below the last header value plus half of GGHQ3_SpaceTop, which is
            // midway through the gap before the first grid row. It is added before any label so
            // that it lies behind them.
            const Geometry g = ComputeGeometry(HeaderOnly());
            const double fHeight = m_PosInfo ? std::trunc(g.yd + m_PosInfo->GGHQ2_FontNumHeight() +
                                                          m_PosInfo->GGHQ3_SpaceTop() * 0.5)
                                             : 0;
            m_backview = tk::MakeRef<QimNSImageView>(tk::CRect(0, 0, frame.Width(), fHeight));
            m_backview->SetImage(back.get());
            AddSubview(m_backview.get());
        }
        LoadPzxx();
        OnExtraBase();
    }
    // The callback captures this, which makes the removal in the destructor mandatory.
    tk::CNotificationCenter::Default().AddObserver(
        this, kZxgChange, nullptr, [this](const tk::CNotification&) { OnSubViewZxg(); });
}

EQimBaseInfoView::~EQimBaseInfoView() {
    // The observer goes first, so a change notice cannot call into a view whose items and labels
    // are already being released.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    ResetPzxx();
    ResetLabel();
}

tk::TRef<tk::CImage> EQimBaseInfoView::SkinImage(const std::string& name) const {
    // The SDK delegate has priority, and the hub is asked just when there is none. An image that
    // the SDK delegate does not find is not looked up in the hub. Callers must expect an empty
    // result.
    if (m_SDKDelegate != nullptr) return m_SDKDelegate->GetQimSkinImg2(kSkinGroup, name);
    if (m_SDKDelegateios != nullptr) return m_SDKDelegateios->GetQimSkinImg2(kSkinGroup, name);
    return {};
}

bool EQimBaseInfoView::HeaderOnly() const {
    return m_custom && m_custom->m_bxcssxsflag() != 0;
}

tk::CFontDesc EQimBaseInfoView::Font(float fSize, float fBold) const {
    // The weight arrives as a float and is cut to an integer, so 0.9 still means regular and 1
    // means bold.
    return QimNSFont::qimFontOfSize(fSize, static_cast<int>(fBold) != 0);
}

NSLabelEx* EQimBaseInfoView::LabelWithTag(int nTag) {
    // The labels made by AddLabel are searched first, then the whole view tree. The second step is
    // needed for pyslabel and the own-stock click area, which are not in labelarr. A tag that
    // belongs to an image view gives null.
    for (const tk::TRef<NSLabelEx>& label : labelarr)
        if (label->Tag() == nTag) return label.get();
    return dynamic_cast<NSLabelEx*>(ViewWithTag(nTag));
}

bool EQimBaseInfoView::IndustryClass() const {
    return m_gglb == "AGG" || m_gglb == "BGG" || m_gglb == "KCB" || m_gglb == "CYB" ||
           m_gglb == "BKZS" || m_gglb == "HYBKZS";
}

bool EQimBaseInfoView::IsHaveYpFlag() const {
    // Both the class and a configured item at kIndustryPos1 are required. The answer decides the
    // header layout here and the colour of item 1003, so a change affects both.
    return IndustryClass() && pzxxdict.count(kIndustryPos1) != 0;
}

const EQimGgPzxx* EQimBaseInfoView::ItemAt(int32_t nPos) const {
    // The pointer is borrowed from pzxxdict and must not be kept after that map changes.
    auto it = pzxxdict.find(nPos);
    return it == pzxxdict.end() ? nullptr : it->second.get();
}

std::string EQimBaseInfoView::LayoutClass() const {
    // The special class applies just when the hub really has a dictionary for it; otherwise the
    // security keeps its normal class.
    if (m_gglb == "ABOTHER" && m_zqlb == "ZQOTHER" && m_SDKDelegateios != nullptr &&
        m_SDKDelegateios->GetGgPzxxDict("ZQOTHER") != nullptr)
        return "ZQOTHER";
    return m_gglb;
}

// Coordinates are cut to whole units step by step, so derived positions build on already truncated
// ones. Without position settings the default Geometry is returned.
EQimBaseInfoView::Geometry EQimBaseInfoView::ComputeGeometry(bool bHeaderOnly) const {
    Geometry g;
    if (!m_PosInfo) return g;
    const PositionInfo& p = *m_PosInfo;
    g.W = static_cast<int>(m_rect.Width());
    g.E1 = p.GGHQ1_Edge();
    g.E2 = p.GGHQ2_Edge();
    // The left column takes a third in header-only mode and half otherwise. With W = 375 and E1 =
    // 10 that is 118 or 177; in the second case X1 is 187 and R takes the remaining 178.
    g.L = bHeaderOnly ? static_cast<int>((g.W - 2 * g.E1) / 3)
                      : static_cast<int>((g.W - 2 * g.E1) * 0.5);
    g.X1 = static_cast<int>(g.E1) + g.L;
    g.XR = static_cast<int>(g.X1 + g.E2);
    g.R = static_cast<int>(g.W - 2 * g.E1 - g.L);
    g.ya = static_cast<int>(p.GGHQ1_SpaceTop());
    g.yb = static_cast<int>(g.ya + p.GGHQ2_FontNameHeight() + p.GGHQ2_Space1());
    g.yc = static_cast<int>(g.yb + p.GGHQ2_FontNumHeight() + p.GGHQ2_Space2());
    g.yd = static_cast<int>(g.ya + 2 * p.GGHQ2_FontNameHeight() + 2 * p.GGHQ2_Space1() +
                            p.GGHQ2_FontNumHeight() + p.GGHQ2_Space2());
    g.rows[0] = static_cast<int>(g.yd + p.GGHQ2_FontNumHeight() + p.GGHQ3_SpaceTop());
    // Each row starts from the truncated previous one, so the spacing stays even: a pitch of 18.6
    // advances 18 every time. The 15 rows of three columns hold positions 7 to 51.
    for (int k = 1; k < 15; ++k)
        g.rows[k] = static_cast<int>(g.rows[k - 1] + p.GGHQ3_FontNameHeight() + p.GGHQ3_Space1());
    // Three equal columns remain after two edges and two gaps. With W = 375, edge 10 and gap 8, C
    // is 113 and the columns start at 10, 131 and 252, the last one ending at 365.
    g.C = static_cast<int>((g.W - 2 * p.GGHQ3_Edge() - 2 * p.GGHQ3_Space2()) / 3);
    g.c[0] = static_cast<int>(p.GGHQ3_Edge());
    g.c[1] = static_cast<int>(g.c[0] + g.C + p.GGHQ3_Space2());
    g.c[2] = static_cast<int>(g.c[0] + 2 * g.C + 2 * p.GGHQ3_Space2());
    return g;
}

NSLabelEx* EQimBaseInfoView::AddLabel(const tk::CRect& frame, int nTag, long nAlign,
                                      const tk::CFontDesc& font) {
    // The label is registered in labelarr as well as in the view tree, so LabelWithTag finds it
    // directly. The returned pointer is borrowed; use it for setup during the build and look the
    // label up by tag later.
    tk::TRef<NSLabelEx> label = tk::MakeRef<NSLabelEx>(frame);
    label->setBackgroundColor(tk::CColor::Clear());
    label->setAlignment(nAlign);
    label->setFont(font);
    label->SetTag(nTag);
    label->setText("");
    AddSubview(label.get());
    labelarr.push_back(label);
    return label.get();
}

void EQimBaseInfoView::initlabelEx() {
    // 1. Everything but the header's background goes.
    std::vector<tk::TRef<tk::CView>> old(Subviews().begin(), Subviews().end());
    // The loop runs over a copy, because removing a view changes the list of subviews being
    // walked.
    for (const tk::TRef<tk::CView>& v : old)
        if (v.get() != m_backview.get()) v->RemoveFromSuperview();
    // Cleared together with the views, since LabelWithTag would otherwise return labels that are
    // no longer on screen.
    labelarr.clear();
    pyslabel = nullptr;
    if (!m_PosInfo) return;
    const PositionInfo& p = *m_PosInfo;

    // 2.–6. Modes.
    const bool bHeaderOnly = HeaderOnly();
    const Geometry g = ComputeGeometry(bHeaderOnly);
    const bool bIndustry = IsHaveYpFlag();
    bool bOwn = m_custom && m_custom->bggzxgflag() != 0;
    m_dictex.clear();
    // The industry block uses the same space as the extra column, so the column's configuration is
    // not read when that block is shown.
    if (!bIndustry && m_SDKDelegateios != nullptr) {
        const platform::CValue& texts = m_SDKDelegateios->GgPzxxTexts();
        std::string extra;
        if (m_gglb == "ABOTHER" && m_zqlb == "ZQOTHER")
            extra = texts.Get("ZQOTHER_COLIDEX").AsText();
        // The more specific key is tried first, then the class key, for example "AGG_COLIDEX".
        if (extra.empty()) extra = texts.Get(m_gglb + "_COLIDEX").AsText();
        // This word turns the own-stock button off without putting an extra column in its place.
        if (extra == "NOICON") {
            bOwn = false;
        } else if (!extra.empty()) {
            const std::vector<std::string> items = Split(extra, ',');
            int nStored = 0;
            // Entries are cut at commas, then at colons: "A:12:x,B:34" stores colname1 "A" with
            // colid1 "12", and colname2 "B" with colid2 "34". The limit counts entries read,
            // including skipped ones.
            for (size_t i = 0; i < items.size() && i < kMaxExtraItems; ++i) {
                const size_t nColon = items[i].find(':');
                // An item without ":" is malformed configuration: skipped.
                if (nColon == std::string::npos) continue;
                // Numbers are given to accepted entries alone, so they stay consecutive: if the
                // first entry is skipped, the second is stored as colname1.
                ++nStored;
                const std::string n = std::to_string(nStored);
                m_dictex["colname" + n] = items[i].substr(0, nColon);
                m_dictex["colid" + n] = Split(items[i].substr(nColon + 1), ':')[0];
                // The extra column and the own-stock button occupy the same third, so one stored
                // entry is enough to drop the button.
                bOwn = false;
            }
        }
    }
    // OnSubViewZxg reads this flag, so it has to be set before the call. The old button views were
    // removed above, which means the call creates new ones.
    m_bzxgflag = bOwn;
    if (m_bzxgflag) OnSubViewZxg();

    // 7. The header-only button.
    if (bHeaderOnly && ViewWithTag(kTagHeaderButton) == nullptr) {
        tk::TRef<QimNSImageView> button = tk::MakeRef<QimNSImageView>();
        tk::TRef<tk::CImage> image = SkinImage("bsinfobtn1");
        const tk::CSize size = image ? image->Size() : tk::CSize();
        // xb lies three quarters across the right column, less the shift, and the button is
        // centred between xb and the right edge. With XR = 130, R = 200 and a width of 360, xb is
        // 270 and an image 20 wide starts at 305.
        const double xb = g.XR + g.R / 4.0 + 2.0 * g.R / 4.0 - kHeaderButtonShift;
        const tk::CRect bounds = Frame();
        button->SetFrame(tk::CRect(xb + ((bounds.Width() - xb) - size.width) / 2,
                                   (bounds.Height() - size.height) / 2, size.width, size.height));
        if (image) button->SetImage(image.get());
        button->SetTag(kTagHeaderButton);
        button->setUserInteractionEnabled(true);
        button->initWithTarget(this, [this](tk::CView*) { OnXcPk(); });
        AddSubview(button.get());
    }
    // Tells the header cells to leave the last third free, whether for the extra column or for the
    // button.
    const bool bRight = !m_dictex.empty() || m_bzxgflag;

    // 9. Left column.
    const double fL = g.L;
    const double E1i = std::trunc(g.E1);
    // The price is centred just when settings exist and the style is 0; in the other cases it is
    // left-aligned.
    const long nPriceAlign = m_custom && m_custom->nssxs_style() == 0 ? kCentre : kLeft;
    NSLabelEx* pPrice =
        AddLabel(tk::CRect(E1i, g.ya + kPriceTopGap, fL, p.GGHQ1_FontPriceHeight()), kTagPrice,
                 nPriceAlign, Font(p.GGHQ1_FontPrice(), p.GGHQ1_FontPriceBold()));
    pPrice->setUserInteractionEnabled(true);
    pPrice->initWithTarget(this, [this](tk::CView*) { OnclickBase(); });
    {
        // Made without AddLabel because it is held in its own member; it is absent from labelarr
        // and must be cleared separately.
        pyslabel = tk::MakeRef<NSLabelEx>(tk::CRect(0, kNoteTop, fL, kNoteHeight));
        pyslabel->setFont(Font(kNoteFontSize, p.GGHQ3_FontNumBold()));
        if (m_ColourInfo) pyslabel->setTextColor(m_ColourInfo->GGHQ3_NameColor());
        pyslabel->setAlignment(kCentre);
        pyslabel->setBackgroundColor(tk::CColor::Clear());
        pyslabel->SetTag(kTagNote);
        pyslabel->setUserInteractionEnabled(true);
        pyslabel->initWithTarget(this, [this](tk::CView*) { OnclickBase(); });
        AddSubview(pyslabel.get());
    }
    if (bIndustry) {
        // With the button shown, the image is centred in the first two thirds of the space. For L
        // = 177, X1 = 187 and an image width of 50 it starts at 221; without the button it starts
        // at 250.5.
        const double F = m_bzxgflag ? 2.0 / 3.0 : 1.0;
        const double IW = std::trunc(p.GGHQ22_ImgWidth());
        tk::TRef<QimNSImageView> image =
            tk::MakeRef<QimNSImageView>(tk::CRect(g.X1 + (F * g.L - IW) / 2, g.ya, IW, IW));
        if (tk::TRef<tk::CImage> syp = SkinImage("syp")) image->SetImage(syp.get());
        // Starts fully transparent, so the block does not show an empty frame before it has
        // content.
        image->setAlpha(0);
        image->SetTag(kTagIndustryImage);
        image->setUserInteractionEnabled(true);
        image->initWithTarget(this, [this](tk::CView*) { OnclickHy(); });
        AddSubview(image.get());
    }
    // The marks are all created at x = 0 and invisible; giving each its own tag lets it be placed
    // and shown separately. A missing image leaves a view of zero size, so its tag still resolves.
    const std::pair<const char*, int> marks[] = {
        {"t", kTagMarkA}, {"r", kTagMarkB}, {"o", kTagMarkC}, {"uk", kTagMarkE}, {"k", kTagMarkD}};
    for (const auto& [name, nTag] : marks) {
        tk::TRef<tk::CImage> image = SkinImage(name);
        const tk::CSize size = image ? image->Size() : tk::CSize();
        tk::TRef<QimNSImageView> view =
            tk::MakeRef<QimNSImageView>(tk::CRect(0, kMarkTop, size.width, size.height));
        if (image) view->SetImage(image.get());
        view->setAlpha(0);
        view->SetTag(nTag);
        AddSubview(view.get());
    }
    // Created with an empty frame and transparent, unlike the change line below, which gets its
    // final place straight away.
    NSLabelEx* pChange = AddLabel(tk::CRect(), kTagChange, kCentre,
                                  Font(p.GGHQ1_FontUpDown(), p.GGHQ1_FontUpDownBold()));
    pChange->setAlpha(0);
    pChange->setUserInteractionEnabled(true);
    pChange->initWithTarget(this, [this](tk::CView*) { OnclickBase(); });
    NSLabelEx* pLine =
        AddLabel(tk::CRect(E1i, p.GGHQ1_FontPriceHeight() + g.ya + p.GGHQ1_Space(), fL,
                           p.GGHQ1_FontUpDownHeight()),
                 kTagChangeLine, kCentre, Font(p.GGHQ1_FontUpDown(), p.GGHQ1_FontUpDownBold()));
    pLine->setUserInteractionEnabled(true);
    pLine->initWithTarget(this, [this](tk::CView*) { OnclickBase(); });

    // Header, tags 3 to 10.
    const tk::CFontDesc nameFont = Font(p.GGHQ2_FontName(), p.GGHQ2_FontNameBold());
    const tk::CFontDesc numFont = Font(p.GGHQ2_FontNum(), p.GGHQ2_FontNumBold());
    const double fNameH = p.GGHQ2_FontNameHeight();
    const double fNumH = p.GGHQ2_FontNumHeight();
    const double XR = g.XR, R = g.R, E2 = g.E2;
    const double R2 = static_cast<int>(R / 2), R3i = static_cast<int>(R / 3);
    if (bIndustry) {
        // All eight tags are created, although just 8 and 10 get a visible frame here. The other
        // labels stay empty in size, so code that looks up a tag still finds one. Odd tags use the
        // caption font and even ones the number font.
        for (int nTag = 3; nTag <= 10; ++nTag) {
            const tk::CFontDesc& font = nTag % 2 ? nameFont : numFont;
            if (nTag != 8 && nTag != 10) {
                AddLabel(tk::CRect(), nTag, kLeft, font);
                continue;
            }
            tk::CView* pImage = ViewWithTag(kTagIndustryImage);
            const tk::CRect f = pImage ? pImage->Frame() : tk::CRect();
            const double IW = p.GGHQ22_ImgWidth();
            // Both texts lie over the industry image, tag 8 above its middle and tag 10 below it.
            // They repeat its click action because they cover part of it.
            const double x = std::trunc(f.X() + (f.Width() - IW) / 2);
            NSLabelEx* pLabel =
                nTag == 8
                    ? AddLabel(tk::CRect(x,
                                         f.Y() + f.Height() / 2 - p.GGHQ22_FontNameHeight() -
                                             p.GGHQ22_FontUpDownHeight() / 2,
                                         IW, p.GGHQ22_FontNameHeight()),
                               nTag, kCentre, Font(p.GGHQ22_FontName(), p.GGHQ22_FontNameBold()))
                    : AddLabel(tk::CRect(x, f.Y() + f.Height() / 2 + p.GGHQ22_SpaceIndustry() / 2,
                                         IW, p.GGHQ22_FontUpDownHeight()),
                               nTag, kCentre,
                               Font(p.GGHQ22_FontUpDown(), p.GGHQ22_FontUpDownBold()));
            pLabel->setUserInteractionEnabled(true);
            pLabel->initWithTarget(this, [this](tk::CView*) { OnclickHy(); });
        }
    } else {
        // One header label with three alternative positions: two columns with the full width, two
        // columns beside a reserved third, and the header-only layout.
        struct HeaderCell {
            double y, h, xPlain, wPlain, xRight, wRight, xOnly, wOnly;
            long nAlign;
        };
        // The order is the tag order, starting at tag 3, so entries cannot be moved independently.
        // Tag 6, for example, uses cells[3], the value at height yb in the second column.
        const HeaderCell cells[] = {
            {double(g.ya), fNameH, XR, R2 - E2, XR, R3i - E2, XR, R3i - E2, kLeft},
            {double(g.yb), fNumH, XR, R2 - E2, XR, R / 3 - E2, XR, R3i - E2, kLeft},
            {double(g.ya), fNameH, XR + R2, R2, XR + R / 3, R / 3, XR + R / 4, R / 4, kLeft},
            {double(g.yb), fNumH, XR + R2, R2, XR + R / 3, R / 3, XR + R / 4, R / 4, kLeft},
            {double(g.yc), fNameH, XR - 5, R2 + 5, XR - 5, R / 3 + 5, XR, R / 4, kCentre},
            {double(g.yd), fNumH, XR, R2 - E2, XR, R / 3, XR, R3i - E2, kLeft},
            {double(g.yc), fNameH, XR + R2, R2, XR + R / 3, R / 3, XR + R / 4, R / 4, kLeft},
            {double(g.yd), fNumH, XR + R2, R2, XR + R / 3, R / 3, XR + R / 4, R / 4, kLeft},
        };
        for (int nTag = 3; nTag <= 10; ++nTag) {
            const HeaderCell& c = cells[nTag - 3];
            // Header-only mode takes priority over a reserved right part, because its cells
            // already leave room for a third column and the button.
            const double x = bHeaderOnly ? c.xOnly : bRight ? c.xRight : c.xPlain;
            const double w = bHeaderOnly ? c.wOnly : bRight ? c.wRight : c.wPlain;
            AddLabel(tk::CRect(x, c.y, w, c.h), nTag, c.nAlign, nTag % 2 ? nameFont : numFont);
        }
    }
    if (bHeaderOnly) {
        // The third column starts halfway across R and is one quarter wide, which leaves the last
        // quarter for the button. ys has four entries, so the tags here must stay within 11 to 14.
        const double x = XR + 2 * R / 4;
        const double ys[] = {double(g.ya), double(g.yb), double(g.yc), double(g.yd)};
        for (int nTag = 11; nTag <= kLastHeaderOnlyTag; ++nTag) {
            const bool bCaption = nTag % 2 == 1;
            AddLabel(tk::CRect(x, ys[nTag - 11], R / 4, bCaption ? fNameH : fNumH), nTag, kLeft,
                     Font(p.GGHQ2_FontName(),
                          bCaption ? p.GGHQ2_FontNameBold() : p.GGHQ2_FontNumBold()));
        }
    } else {
        const tk::CFontDesc gridName = Font(p.GGHQ3_FontName(), p.GGHQ3_FontNameBold());
        const tk::CFontDesc gridNum = Font(p.GGHQ3_FontNum(), p.GGHQ3_FontNumBold());
        for (int nPos = 7; nPos <= 51; ++nPos) {
            // Position 7 is row 0, column 0 with tags 11 and 12; position 51 is row 14, column 2
            // with tags 99 and 100. Tags 11 onward are also used by the header-only column, which
            // is possible because the two branches exclude each other.
            const int r = (nPos - 7) / 3, c = (nPos - 7) % 3;
            // Caption and value share one frame, aligned to opposite sides, so a long pair can
            // meet in the middle.
            const tk::CRect frame(g.c[c], g.rows[r], g.C, p.GGHQ3_FontNameHeight());
            AddLabel(frame, 2 * nPos - 3, kLeft, gridName);
            AddLabel(frame, 2 * nPos - 2, kRight, gridNum);
        }
    }

    // 10. The extra column.
    if (!bIndustry && !m_dictex.empty()) {
        // The column takes the last third of the right half, less the edge: for L = 177 it starts
        // 118 after XR and, with E1 = 10, is 49 wide.
        const double x = XR + static_cast<int>(2 * g.L / 3);
        const double w = static_cast<int>(g.L / 3) - g.E1;
        const double ys[] = {double(g.ya), double(g.yb), double(g.yc), double(g.yd)};
        for (int nTag = kTagExtraFirst; nTag <= kTagExtraLast; ++nTag) {
            // Captions and values alternate from kTagExtraFirst, matching the heights in ys; a
            // larger tag range would need more heights.
            const bool bCaption = (nTag - kTagExtraFirst) % 2 == 0;
            AddLabel(tk::CRect(x, ys[nTag - kTagExtraFirst], w, bCaption ? fNameH : fNumH), nTag,
                     kLeft, bCaption ? nameFont : numFont);
        }
    }

    // 11. The more label.
    if (!bHeaderOnly && (m_ndefnum > 0 || m_nresnum > 0)) {
        // Shares the last header line on the left side and appears just when at least one of the
        // two item counts is positive.
        NSLabelEx* pMore =
            AddLabel(tk::CRect(E1i,
                               p.GGHQ2_SpaceTop() + 2 * fNameH + 2 * p.GGHQ2_Space1() + fNumH +
                                   p.GGHQ2_Space2() + 1,
                               g.L - E1i - kMoreGap, fNumH - 1),
                     kTagMore, kLeft, QimNSFont::qimFontOfSize(kMoreFontSize, false));
        if (m_ColourInfo) pMore->setTextColor(m_ColourInfo->GGHQ1_MoreTxtColor());
        pMore->setUserInteractionEnabled(true);
        pMore->initWithTarget(this, [this](tk::CView*) { OnclickBase(); });
    }
}

// --- Own-stock button -------------------------------------------------------------

void EQimBaseInfoView::OnSubViewZxg() {
    // Runs during the build and again on each own-stock notice, so existing views are looked up by
    // tag and reused instead of being stacked.
    tk::CView* pImage = ViewWithTag(kTagZxgImage);
    tk::CView* pClick = ViewWithTag(kTagZxgClick);
    // All conditions must hold, including a received snapshot in m_info. Until then the button is
    // hidden, so a tap cannot act on incomplete data.
    const bool bShow = m_info.has_value() && !m_zqdm.empty() && m_custom &&
                       m_custom->bggzxgflag() != 0 && m_bzxgflag && !HeaderOnly();
    if (!bShow) {
        // The views are kept for later reuse, but hidden and made unresponsive.
        for (tk::CView* v : {pImage, pClick}) {
            if (v == nullptr) continue;
            v->SetHidden(true);
            if (auto* c = dynamic_cast<QimClickable*>(v)) c->setUserInteractionEnabled(false);
        }
        return;
    }
    m_bsubviewflag = true;
    const bool bInList =
        m_SDKDelegateios != nullptr && m_SDKDelegateios->IsRealInZxg(m_zqdm, m_nsetcode);
    tk::TRef<tk::CImage> image = SkinImage(bInList ? "ggcancel" : "ggadd");
    const tk::CSize size = image ? image->Size() : tk::CSize();
    const double E1 = m_PosInfo ? m_PosInfo->GGHQ1_Edge() : 0;
    // This repeats the half-width column of ComputeGeometry, which fits because header-only mode
    // was ruled out above. With a width of 375 and E1 = 10, B is 177 and D is 10 + 177 + 118 + 8 =
    // 313; a change to the column split has to be made in both places.
    const int B = static_cast<int>((static_cast<int>(m_rect.Width()) - 2 * E1) * 0.5);
    const double D = E1 + B + static_cast<int>(2 * B / 3) + kZxgShift;
    double HT = 0;
    if (m_PosInfo) {
        const PositionInfo& p = *m_PosInfo;
        HT = p.GGHQ2_SpaceTop() + 2 * p.GGHQ2_FontNameHeight() + 2 * p.GGHQ2_FontNumHeight() +
             2 * p.GGHQ2_Space1() + p.GGHQ2_Space2();
    }
    const double fThird = static_cast<int>(B / 3);
    tk::TRef<QimNSImageView> view(dynamic_cast<QimNSImageView*>(pImage));
    if (!view) view = tk::MakeRef<QimNSImageView>();
    // The image and its frame are renewed on every call, because the add and cancel images may
    // differ in size.
    view->SetImage(image.get());
    view->SetFrame(
        tk::CRect((fThird - size.width) / 2 + D, (HT - size.height) / 2, size.width, size.height));
    view->SetTag(kTagZxgImage);
    view->SetHidden(false);
    tk::TRef<NSLabelEx> click(dynamic_cast<NSLabelEx*>(pClick));
    if (!click) click = tk::MakeRef<NSLabelEx>(tk::CRect(D, 0, fThird, HT));
    click->setBackgroundColor(tk::CColor::Clear());
    click->SetTag(kTagZxgClick);
    click->SetHidden(false);
    click->setUserInteractionEnabled(true);
    view->setUserInteractionEnabled(true);
    // The list membership is captured by value when the button is drawn. The action therefore has
    // to be installed again on each refresh, or a tap would repeat the previous operation.
    auto fnAction = [this, bInList](tk::CView*) {
        if (bInList)
            OnDelZxg();
        else
            OnAddZxg();
    };
    click->initWithTarget(this, fnAction);
    view->initWithTarget(this, fnAction);
    AddSubview(click.get());
    AddSubview(view.get());
}

void EQimBaseInfoView::OnAddZxg() {
    // Without settings the stock goes into the default group "zxg".
    const std::string group = m_custom ? m_custom->m_zxgGroupName() : std::string("zxg");
    QimZXGManager::AddZXG(m_SDKDelegateios, m_zqdm, m_nsetcode, m_zqmc, group);
}

void EQimBaseInfoView::OnDelZxg() {
    // The stock is taken out of the default group first and then out of every named group the hub
    // reports, so that it does not remain in a custom group. Groups without a name are skipped,
    // and without a hub just the first step is attempted.
    QimZXGManager::deleteZXGFromGroup(m_SDKDelegateios, {"zxg"}, m_zqdm, m_nsetcode);
    if (m_SDKDelegateios != nullptr) {
        platform::CValue ask = platform::CValue::Dictionary();
        ask.Set("MSGTYPE", platform::CValue::Text("GetAllGroup"));
        const platform::CValue groups = m_SDKDelegateios->OperateZXG(ask);
        if (groups.IsArray()) {
            for (size_t i = 0; i < groups.Count(); ++i) {
                const std::string name = groups.At(i).Get("GroupName").AsText();
                if (!name.empty())
                    QimZXGManager::deleteZXGFromGroup(m_SDKDelegateios, {name}, m_zqdm, m_nsetcode);
            }
        }
    }
    // Posted after the last deletion, so that observers see the final state. This panel listens
    // too and redraws its button through OnSubViewZxg.
    tk::CNotificationCenter::Default().Post(kZxgChange);
}

std::string EQimBaseInfoView::getOpenStatus(int32_t nMarket, int32_t nStatus) const {
    static const char* const kMainland[] = {
        "开盘前",       "开盘集合竞价", "连续竞价",      "收盘集合竞价", "闭市阶段",
        "连续竞价闭市", "盘后连续撮合", "停牌/临时停牌", "可恢复熔断",   "不可恢复熔断",
        "盘后停牌",     "波动中断",     "盘中休市"};
    static const char* const kOther[] = {
        "未开盘", "已收盘", "盘前竞价/美股盘前交易", "收盘竞价/美股盘后交易", "盘中休市",
        "休市",   "停牌"};
    // Without an SDK delegate, markets 0 to 2 count as mainland.
    const bool bMainland =
        m_SDKDelegate != nullptr ? m_SDKDelegate->IsHsjSc(nMarket) : nMarket >= 0 && nMarket <= 2;
    // Status numbers start at 1 and mean different things in the two tables: 5 is "闭市阶段" on the
    // mainland and "盘中休市" elsewhere. Numbers outside the table give an empty text.
    if (bMainland) return nStatus >= 1 && nStatus <= 13 ? kMainland[nStatus - 1] : "";
    return nStatus >= 1 && nStatus <= 7 ? kOther[nStatus - 1] : "";
}
