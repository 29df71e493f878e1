// The order-book panel's level drawing: five levels (with the order-form
// rows of tick flag 99), ten level-2 levels in one column and in two. The
// three share one scheme: measure the texts, lay out the label, price and
// volume columns, draw the asks and the bids, move the click areas over the
// rows drawn, stroke the divider lines.
#include <algorithm>

#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// The height is compared for exact equality, so a panel of 34 or 36 gets the full layout with
// divider lines and, if flagged, the order form.
constexpr double kShortRectHeight = 35;  // a one-row panel: no lines, no order form
constexpr double kShortRowOnlyMmp = 15;
constexpr double kShortRow = 10;
constexpr double kFreeBelow = 10;  // kept free below the book unless it stands alone
constexpr double kTopInset = 3;
constexpr double kVertLift = 1;
constexpr double kBookMargin = 5;
constexpr double kBidGap5 = 4;
constexpr double kBidGap10 = 2;
// The form rows continue the count of the ten level rows, 0 to 9. A change to the number of level
// rows has to move these limits, the row totals and the switch in DrawOrderForm together.
constexpr int kFormFirstRow = 10;
constexpr int kFormLastRow = 14;
constexpr int kFormLimitRow = 14;
constexpr int kFormRowsLimit = 15;
constexpr int kFormRows = 14;
constexpr int kLevelRows5 = 10;
constexpr int kLevelRows10 = 20;
constexpr double kFormRowGap = 4 + 3;
constexpr double kShareLot = 100;  // type-100 volumes count lots of 100 shares
constexpr double kHairline = 0.5;
constexpr float kDaysPerYear = 365;
constexpr float kBondPar = 100;

const char* const kAskNames[] = {"卖一", "卖二", "卖三", "卖四", "卖五",
                                 "卖六", "卖七", "卖八", "卖九", "卖十"};
const char* const kBidNames[] = {"买一", "买二", "买三", "买四", "买五",
                                 "买六", "买七", "买八", "买九", "买十"};

// Both bounds are exclusive. A price at or below kEpsilon counts as absent, and one at or above
// kMaxPrice is dropped in the same way instead of being printed.
bool IsValidPrice(double fPrice) {
    return fPrice > DataFulltickComponent::kEpsilon && fPrice < DataFulltickComponent::kMaxPrice;
}

// The amount with two, one or no decimals by its size in the unit.
std::string AmountText(double fValue, const std::string& unit) {
    // The format is picked before rounding: 9.5 gives "9.50", 12.34 gives "12.3" and 250 gives
    // "250", while 9.999 still takes two decimals and prints as "10.00".
    const char* pszFormat = fValue < 10 ? "%.2f" : (fValue < 100 ? "%.1f" : "%.0f");
    return zst::Format(pszFormat, fValue) + unit;
}

}  // namespace

// Sets the drawing state the level code starts from. Each colour is optional: without a divider or
// text colour, the stroke or fill stays at the background colour set first. The fill of the whole
// view must come before any text, and the ten-level books ask for none.
void DataFulltickComponent::BeginBook(tk::IDrawContext& ctx, bool bFill) {
    m_context = &ctx;
    ctx.SetLineJoin(tk::kLineJoinRound);
    if (const std::optional<tk::CColor>& back = m_ColourInfo->GGKPanKou_BackColor()) {
        ctx.SetStrokeColor(*back);
        ctx.SetFillColor(*back);
        if (bFill) ctx.FillRect(tk::CRect(0, 0, viewWidth, viewHeight));
    }
    ctx.SetShouldAntialias(true);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);
    if (const std::optional<tk::CColor>& txt = m_ColourInfo->GGKPanKou_TxtColor())
        ctx.SetFillColor(*txt);
}

// Gives either the plain count or, when m_bpkvolflag is off, the money amount. An amount needs a
// valid price, so without one the text is empty and callers draw nothing. For a type-100 stock at
// 12.5 with 2000 lots the amount is 12.5 * 2000 * 100 = 2,500,000, shown as "250万".
std::string DataFulltickComponent::VolumeText(uint64_t nVolume, float fPrice, int16_t nType) const {
    if (m_bpkvolflag) return std::to_string(static_cast<long>(nVolume));
    if (!IsValidPrice(fPrice)) return std::string();
    float fAmount = fPrice * static_cast<float>(nVolume);
    if (nType == kTypeShSz) fAmount *= static_cast<float>(kShareLot);
    if (fAmount >= zst::kYi) return AmountText(static_cast<float>(fAmount / zst::kYi), F("亿"));
    return AmountText(static_cast<float>(fAmount / zst::kWan), F("万"));
}

// nLevel counts from 1 and must not exceed 10, the length of the name tables. Futures get a name
// without a number for level 1 only.
std::string DataFulltickComponent::LevelName(int nLevel, bool bAsk, int16_t nType) const {
    if (nLevel == 1 && nType == kTypeFutures) return F(bAsk ? "卖出" : "买入");
    return F(bAsk ? kAskNames[nLevel - 1] : kBidNames[nLevel - 1]);
}

// BookRowHeight5 and DrawOrderForm both ask this, so the row height and the rows drawn agree on
// whether there is a fifteenth row. A board flag or a hint text alone is not enough; m_nbhxjflag
// must also be 1 or 2.
bool DataFulltickComponent::LimitRowShows() const {
    const bool bBoard = m_bcybflag || m_bkcbflag || m_bzczflag != 0 || !m_strbhxjtip.empty();
    return bBoard && (m_nbhxjflag == 1 || m_nbhxjflag == 2);
}

// Shares the height among the rows. With a height of 305, the plain book gets (305 - 5) / 10 = 30
// per row, the order form with its limit row 300 / 15 = 20, and without it 300 / 14, about 21.4.
// The short panel ignores fHeight and takes a fixed row.
double DataFulltickComponent::BookRowHeight5(double fHeight) const {
    if (tickrect.Height() == kShortRectHeight) return bonlymmpflag ? kShortRowOnlyMmp : kShortRow;
    if (m_ntickflag == kTickFlagOrderForm)
        return (fHeight - kBookMargin) / (LimitRowShows() ? kFormRowsLimit : kFormRows);
    return (fHeight - kBookMargin) / kLevelRows5;
}

// Finds the widest text of each column and spreads what is left of the column width into two equal
// gaps. The caller must have set the font, nLevels, fColumn, fEdges and fLabelX before;
// DrawBookSide and DrawOrderForm then depend on the positions stored here.
void DataFulltickComponent::MeasureBook(CBook* pBook, bool bOrderForm) const {
    const float fIos = IosVersion();
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    const auto width = [&](const std::string& text) {
        return QimNSString::sizeWithMyFont(text, &pBook->font, fIos).width;
    };
    double fPriceW = 0, fVolumeW = 0;
    // Every level held is measured, including those that bFirstOnly later keeps off the panel.
    const size_t nMeasured = std::min(static_cast<size_t>(pBook->nLevels), m_mmpData.size());
    for (size_t i = 0; i < nMeasured; ++i) {
        const MmpInfo& level = m_mmpData[i];
        for (const bool bAsk : {true, false}) {
            const float fPrice = bAsk ? level.sellp : level.buyp;
            const uint64_t nVolume = bAsk ? level.sellv : level.buyv;
            // A volume without a price is drawn across the price and volume columns together, so
            // it must not widen the volume column.
            if (nVolume != 0 && fPrice > kEpsilon)
                fVolumeW = std::max(fVolumeW, width(VolumeText(nVolume, fPrice, nType)));
            // An invalid price is measured as 0, which keeps some width for the price column even
            // when no level has a price.
            fPriceW = std::max(fPriceW, width(PriceText(IsValidPrice(fPrice) ? fPrice : 0)));
        }
    }
    if (bOrderForm) {
        // The order form shares the price column with the levels, so its prices count too;
        // otherwise a longer limit price would be cut off at the tail.
        for (const float fPrice : {m_fztj, m_fdtj, closep, nowp, m_fbhxj})
            if (IsValidPrice(fPrice)) fPriceW = std::max(fPriceW, width(PriceText(fPrice)));
        if (m_bzqflag != 0 && m_fzkts > kEpsilon)
            fPriceW = std::max(fPriceW, width(PriceText(m_fzqqj)));
    }
    CBook& b = *pBook;
    b.fLabelW = width(F("买一"));
    b.fPriceW = fPriceW;
    b.fVolumeW = fVolumeW;
    // Example: column 200, edges 10, label 30, price 50 and volume 40 leave (200 - 10 - 30 - 50 -
    // 40) / 2 = 35. With the label at 5, the price starts at 70 and the volume at 155, ending at
    // 195. The wide field is 50 + 40 + 35 = 125, so from 70 it ends at 195 as well. Nothing limits
    // the gap, which turns negative when the texts are wider than the column.
    const double fGap = (b.fColumn - b.fEdges - b.fLabelW - b.fPriceW - b.fVolumeW) / 2;
    b.fPriceX = b.fLabelX + b.fLabelW + fGap;
    b.fVolumeX = b.fPriceX + b.fPriceW + fGap;
    b.fWideW = b.fPriceW + b.fVolumeW + fGap;
}

// Draws one side of one level with the row's top at y, then moves its click area there. nLevel
// indexes m_mmpData directly, so the caller must keep it between 1 and the number of levels held.
void DataFulltickComponent::DrawBookSide(tk::IDrawContext& ctx, const CBook& book, int nLevel,
                                         bool bAsk, double y, double fColumnX) {
    const float fIos = IosVersion();
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    const MmpInfo& level = m_mmpData[static_cast<size_t>(nLevel - 1)];
    const float fPrice = bAsk ? level.sellp : level.buyp;
    const uint64_t nVolume = bAsk ? level.sellv : level.buyv;
    const double fRow = book.fRow;

    QimNSString::drawInMyRect(LevelName(nLevel, bAsk, nType), ctx,
                              tk::CRect(fColumnX + book.fLabelX, y, book.fLabelW, fRow), &book.font,
                              fIos, Ptr(m_ColourInfo->GGKPanKou_TxtColor()));
    if (IsValidPrice(fPrice)) {
        const std::optional<tk::CColor> colour = PriceColour(fPrice);
        QimNSString::drawInMyRect(
            PriceText(fPrice), ctx, tk::CRect(fColumnX + book.fPriceX, y, book.fPriceW, fRow),
            &book.font, tk::kBreakTruncateTail, tk::kAlignCenter, fIos, Ptr(colour));
    }
    if (nVolume == 0) return;
    // Without a price, the volume takes the price column's place as well. Text shows there only in
    // plain-count mode, as VolumeText needs a price for an amount.
    const tk::CRect rVolume = fPrice > kEpsilon
                                  ? tk::CRect(fColumnX + book.fVolumeX, y, book.fVolumeW, fRow)
                                  : tk::CRect(fColumnX + book.fPriceX, y, book.fWideW, fRow);
    const std::string text = VolumeText(nVolume, fPrice, nType);
    if (!text.empty())
        QimNSString::drawInMyRect(text, ctx, rVolume, &book.font, tk::kBreakTruncateTail,
                                  tk::kAlignRight, fIos,
                                  Ptr(m_ColourInfo->GGKPanKou_VolumeColor()));
    const int nTag = bAsk ? kAskTagBase + nLevel : book.nTagBid + nLevel;
    tk::CView* pArea = ViewWithTag(nTag);
    // The tag search can return this panel itself, and placing that result would move the whole
    // panel into one row.
    if (pArea == nullptr || pArea == this) return;
    zst::PlaceIfChanged(pArea, tk::CRect(fColumnX, y, book.fColumn, fRow));
    // The volume area is a child of the row's area, so its x is counted from the row and not from
    // the panel. In a right column starting at 100, a volume at 160 gives 60.
    const double fInside = rVolume.X() - fColumnX;
    zst::PlaceIfChanged(pArea->ViewWithTag(nTag + kVolumeTagOffset),
                        tk::CRect(fInside, 0, book.fColumn - fInside, fRow));
}

// Turns level numbers into row positions. With five levels, row 20, top 3 and bid gap 4, ask 5 is
// at 3, ask 1 at 83, bid 1 at 107 and bid 5 at 187, so the best prices meet in the middle. With
// two columns, level 1 is on top of both.
void DataFulltickComponent::DrawBookLevels(tk::IDrawContext& ctx, CBook* pBook) {
    const CBook& b = *pBook;
    // Positions come from nLevels and not from this count, so with fewer levels held the best
    // prices stay in the middle and the outer rows remain blank.
    const int nDrawn = static_cast<int>(std::min(static_cast<size_t>(b.nLevels), m_mmpData.size()));
    const double fBidX = b.bTwoColumns ? b.fColumn : 0;
    const auto askY = [&](int nLevel) {
        if (b.bTwoColumns) return (nLevel - 1) * b.fRow + b.fTop;
        // In the short panel the single ask moves to the top row and the bid right below it. In a
        // full panel a single level keeps its usual place in the middle.
        if (b.bFirstOnly && b.bShortRect) return b.fTop;
        return (b.nLevels - nLevel) * b.fRow + b.fTop;
    };
    const auto bidY = [&](int nLevel) {
        if (b.bTwoColumns) return (nLevel - 1) * b.fRow + b.fTop;
        if (b.bFirstOnly && b.bShortRect) return b.fRow + b.fTop + b.fBidGap;
        return (nLevel + b.nLevels - 1) * b.fRow + b.fTop + b.fBidGap;
    };
    // A level the market does not show: in the five-level book its click
    // areas go out of reach.
    const auto hide = [&](int nTag) {
        if (!b.bHideOthers) return;
        auto* pArea = dynamic_cast<NSLabelEx*>(ViewWithTag(nTag));
        if (pArea == nullptr) return;
        zst::PlaceIfChanged(pArea, tk::CRect());
        pArea->setAlpha(0);
    };
    for (int nLevel = nDrawn; nLevel >= 1; --nLevel) {
        if (b.bFirstOnly && nLevel > 1) {
            hide(kAskTagBase + nLevel);
            continue;
        }
        DrawBookSide(ctx, b, nLevel, true, askY(nLevel), 0);
    }
    for (int nLevel = 1; nLevel <= nDrawn; ++nLevel) {
        if (b.bFirstOnly && nLevel > 1) {
            hide(b.nTagBid + nLevel);
            continue;
        }
        DrawBookSide(ctx, b, nLevel, false, bidY(nLevel), fBidX);
    }
}

// Draws the rows under the five bids with the columns MeasureBook laid out. m_fzqqj must already
// be computed for this draw, since a bond shows it in row 12.
void DataFulltickComponent::DrawOrderForm(tk::IDrawContext& ctx, const CBook& book) {
    const float fIos = IosVersion();
    const bool bHsj = IsHsj();
    const bool bBond = m_bzqflag != 0;
    // Gives the code UpDown takes: 0 above the previous close, 1 below it, 2 equal to it.
    const auto compare = [&](double fPrice) {
        const double fClose = closep;
        return fPrice > fClose ? 0 : (fPrice < fClose ? 1 : 2);
    };
    for (int k = kFormFirstRow; k <= kFormLastRow; ++k) {
        if (k >= 12 && !bHsj) break;  // the limit rows are left as they are
        tk::CView* pRow = ViewWithTag(kTagFirstRow + k);
        tk::CView* pVolume =
            pRow != nullptr ? pRow->ViewWithTag(kTagFirstRow + k + kVolumeTagOffset) : nullptr;
        // The row's views are shrunk to nothing so that they take no clicks where no row is drawn,
        // and tool tips registered earlier are removed.
        if (k == kFormLimitRow && !LimitRowShows()) {
            zst::PlaceIfChanged(pRow, tk::CRect());
            zst::PlaceIfChanged(pVolume, tk::CRect());
            if (nbhxjtip1 >= 0) AutoRemoveToolTip();
            break;
        }
        const char* pszLabel = nullptr;
        double fValue = 0;
        int nFlag = 2;
        switch (k) {
            case 10:
                pszLabel = "昨收";
                fValue = closep;
                break;
            case 11:
                pszLabel = "现价";
                fValue = nowp;
                nFlag = compare(nowp);
                break;
            case 12:
                pszLabel = bBond ? "全价" : "涨停";
                fValue = bBond ? m_fzqqj : m_fztj;
                nFlag = bBond ? 2 : 0;
                break;
            case 13:
                pszLabel = bBond ? "利息" : "跌停";
                fValue = bBond ? m_fzkts : m_fdtj;
                nFlag = bBond ? 2 : 1;
                break;
            default:
                pszLabel = "限价";
                fValue = m_fbhxj;
                nFlag = compare(m_fbhxj);
                break;
        }
        // With row 20 and top 3, row 10 starts at 10 * 20 + 3 + 7 = 210, three below the end of
        // bid 5 at 207.
        const double y = k * book.fRow + book.fTop + kFormRowGap;
        QimNSString::drawInMyRect(F(pszLabel), ctx, tk::CRect(Edge(), y, book.fLabelW, book.fRow),
                                  &book.font, fIos, Ptr(m_ColourInfo->GGKPanKou_TxtColor()));
        // A missing value leaves the label standing alone, and the row's click areas are not
        // moved.
        if (fValue <= kEpsilon) continue;
        const std::optional<tk::CColor> colour = UpDown(nFlag);
        QimNSString::drawInMyRect(PriceText(fValue), ctx,
                                  tk::CRect(book.fPriceX, y, book.fPriceW, book.fRow), &book.font,
                                  tk::kBreakTruncateTail, tk::kAlignCenter, fIos, Ptr(colour));
        zst::PlaceIfChanged(pRow, tk::CRect(0, y, viewWidth, book.fRow));
        zst::PlaceIfChanged(pVolume,
                            tk::CRect(book.fVolumeX, 0, viewWidth - book.fVolumeX, book.fRow));
        // Only the limit row with a hint text has tool tips. They are registered after the views
        // are placed, because the rectangle is taken from the views' current bounds; the index -1
        // marks one not yet registered, so redraws do not add another.
        if (k != kFormLimitRow || m_strbhxjtip.empty()) continue;
        // The registered rectangles cover the two views themselves.
        if (pRow != nullptr && nbhxjtip1 == -1)
            nbhxjtip1 = pRow->AddToolTipRect(pRow->Bounds(), this, nullptr);
        if (pVolume != nullptr && nbhxjtip2 == -1)
            nbhxjtip2 = pVolume->AddToolTipRect(pVolume->Bounds(), this, nullptr);
    }
}

double DataFulltickComponent::BookHeight() const {
    return bonlymmpflag ? tickrect.Height() : tickrect.Height() - kFreeBelow;
}

// Holds what both ten-level layouts share. The caller still has to set the position, the row
// height and the column fields before DrawTenLevels.
DataFulltickComponent::CBook DataFulltickComponent::TenLevelBook() const {
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    CBook book;
    book.nLevels = 10;
    book.nTagBid = kBidTagBase10;
    book.bFirstOnly = nType == kTypeFutures || nType == kTypeOther;
    book.font = QimNSFont::qimFontOfSize(FontSize() - 2, FontBold());
    return book;
}

void DataFulltickComponent::DrawTenLevels(tk::IDrawContext& ctx, CBook* pBook) {
    BeginBook(ctx, false);
    // More levels than the book holds: nothing but the lines.
    if (m_mmpData.size() > static_cast<size_t>(pBook->nLevels)) return;
    MeasureBook(pBook, false);
    DrawBookLevels(ctx, pBook);
}

// Draws the five-level book in a fixed order: background, geometry, full price, measuring, levels,
// order form, lines. Measuring needs the font and the full price, and the form needs the measured
// columns.
void DataFulltickComponent::draw5(tk::IDrawContext& ctx, const tk::CRect&) {
    BeginBook(ctx, true);
    const int16_t nType = getMarketTypeFromSetCode(mySetcode);
    const double fHeight = BookHeight();
    CBook book;
    book.nLevels = 5;
    book.nTagBid = kBidTagBase5;
    book.bShortRect = tickrect.Height() == kShortRectHeight;
    book.fTop = tickrect.Y() + (m_bqimvertmode ? -kVertLift : kTopInset);
    book.fRow = BookRowHeight5(fHeight);
    book.fColumn = viewWidth;
    book.fEdges = 2 * Edge();
    book.fLabelX = Edge();
    book.fBidGap = kBidGap5;
    // Hong Kong counts as single-level only when exactly one level was delivered; with more it
    // gets the normal book.
    book.bFirstOnly =
        nType == kTypeFutures || nType == kTypeOther || (nType == kTypeHk && m_mmpData.size() == 1);
    book.bHideOthers = true;
    book.font = QimNSFont::qimFontOfSize(FontSize(), FontBold());

    // The bond's full price, which the order form shows.
    const float fBase = nowp > kEpsilon ? nowp : closep;
    m_fzqqj = m_fzkts > kEpsilon ? m_fzkts * (fBase / kDaysPerYear) + kBondPar : 0;

    MeasureBook(&book, true);
    DrawBookLevels(ctx, &book);
    const bool bOrderForm = m_ntickflag == kTickFlagOrderForm;
    if (bOrderForm && !book.bShortRect && !m_mmpData.empty()) DrawOrderForm(ctx, book);
    if (book.bShortRect) return;

    // Divider lines.
    const double fRow = book.fRow, fTop = book.fTop, fEdge = Edge();
    // This is the part of a row the text does not fill. For text at the top of its row, the offset
    // puts the line halfway between ask 1's text and bid 1. With row 20, top 3 and text height 14,
    // that space runs from 97 to 107, and the offset 2 - 6 / 2 = -1 puts the line at 102.
    const double fDiff =
        fRow - QimNSString::sizeWithMyFont(F("买一"), &book.font, IosVersion()).height;
    const double fOffset = 2 - fDiff / 2;
    ctx.SetShouldAntialias(false);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);
    ctx.SetLineWidth(SpanLine());
    const double fRight = tickrect.Width() - fEdge;
    StrokeLine(ctx, fEdge, 5 * fRow + fTop + fOffset, fRight, 5 * fRow + fTop + fOffset);
    if (bOrderForm)
        StrokeLine(ctx, fEdge, 10 * fRow + fTop + 3 * fOffset, fRight,
                   10 * fRow + fTop + 3 * fOffset);
    StrokeLine(ctx, tickrect.Width() - 1, 5, tickrect.Width() - 1, viewHeight - 2);
}

// Picks the layout. The breed test comes first, so these two breeds get the five-level book even
// when two columns are requested. Without a delegate the breed is not checked.
void DataFulltickComponent::draw10(tk::IDrawContext& ctx, const tk::CRect& rect) {
    if (m_SDKDelegateios != nullptr) {
        const std::string_view breed = m_SDKDelegateios->GetBreedTypeStr3(mySetcode, m_zqdm);
        if (breed == "HKGG" || breed == "HKQZ") {
            draw5(ctx, rect);
            return;
        }
    }
    if (m_bdraw10flag) {
        draw102(ctx, rect);
        return;
    }
    const double fHeight = BookHeight();
    CBook book = TenLevelBook();
    book.fTop = tickrect.Y() - (m_bqimvertmode ? kVertLift : 0);
    // The 6 covers the bid gap and leaves some space at the bottom: with height 406 and top 0 a
    // row is 20, bid 1 starts at 202 and bid 10 ends at 402.
    book.fRow = (fHeight - 6) / kLevelRows10;
    book.fColumn = viewWidth;
    book.fEdges = 2 * Edge();
    book.fLabelX = Edge();
    book.fBidGap = kBidGap10;
    DrawTenLevels(ctx, &book);

    const double fEdge = Edge();
    const double fDiff =
        book.fRow - QimNSString::sizeWithMyFont(F("买一"), &book.font, IosVersion()).height;
    // Same centring as in draw5, with half of the smaller bid gap, 1, in place of 2.
    const double y = 10 * book.fRow + book.fTop + 1 - fDiff / 2;
    ctx.SetShouldAntialias(false);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);
    ctx.SetLineWidth(SpanLine());
    StrokeLine(ctx, fEdge, y, tickrect.Width() - fEdge, y);
}

void DataFulltickComponent::draw102(tk::IDrawContext& ctx, const tk::CRect&) {
    const double fHeight = BookHeight();
    CBook book = TenLevelBook();
    book.fTop = tickrect.Y() + (m_bqimvertmode ? -kVertLift : kTopInset);
    // Asks and bids stand side by side, so ten rows share the height. At 206 outside vertical mode
    // a row is (206 - 3 - 3) / 10 = 20; the rows run from 3 to 203 below tickrect's top.
    book.fRow = (fHeight - (m_bqimvertmode ? 1 : 3) - 3) / 10;
    book.fColumn = tickrect.Width() / 2;
    // Each column keeps half an edge on either side, so the edges of one column add up to one full
    // edge.
    book.fEdges = Edge();
    book.fLabelX = Edge() / 2;
    book.bTwoColumns = true;
    DrawTenLevels(ctx, &book);

    ctx.SetShouldAntialias(false);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);
    ctx.SetLineWidth(kHairline);
    const double fBottom = tickrect.Height() - 4;
    StrokeLine(ctx, book.fColumn - kHairline, 2, book.fColumn - kHairline, fBottom);
    StrokeLine(ctx, tickrect.Width() - kHairline, 2, tickrect.Width() - kHairline, fBottom);
}
