// The order-book panel's two list pictures: the level-2 order queue behind
// the best levels and the list of the latest ticks with their direction
// marks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

constexpr double kHairlineLists = 0.5;
constexpr double kMargin = 5;
constexpr double kHeaderTop = 3;
constexpr double kHeaderHeight = 9;
constexpr double kHeaderLine = 13;
constexpr double kQueueTop = 12;
constexpr double kQueueMaxRow = 12;
constexpr int kQueueRows = 7;
constexpr size_t kQueueSideMax = 50;
constexpr int kQueueColumns = 4;
constexpr int kBigQueueEntry = 500;
constexpr uint64_t kBigTickVolume = 500;
constexpr uint64_t kWideVolume = 10000;
constexpr double kSmallRows = 14;
constexpr double kSmallRowWide = 16;
constexpr double kSmallRow = 15;
constexpr double kRows = 11;
constexpr double kMinRow = 20;
constexpr double kRowTop = 5;
constexpr double kRowSlack = 6;
constexpr double kShiftExtra = 1.5;
constexpr double kMarkGap = 2;
constexpr float kFullAlpha = 1;
constexpr double kTinyAverage = 0.00001;
constexpr int32_t kFuturesShort = 10000;  // flags from here on: the short side

}  // namespace

// ---------------------------------------------------------------------------
// Order queue.

std::optional<tk::CColor> DataFulltickComponent::QueueTotalColour(uint32_t nTotal, int32_t* pLast,
                                                                  int32_t* pLastLast) const {
    // pLast holds the latest total and pLastLast the different one before it. A redraw with an
    // unchanged total is compared with the older value and so keeps its colour: after 100 and then
    // 120, a second 120 still counts as a rise. The 64-bit copy lets an unsigned total be compared
    // with the signed fields without wrapping.
    const int64_t nNow = nTotal;
    int32_t nFlag = 2;
    if (nNow > *pLast)
        nFlag = 0;
    else if (nNow < *pLast)
        nFlag = 1;
    else if (nNow > *pLastLast)
        nFlag = 0;
    else if (nNow < *pLastLast)
        nFlag = 1;
    // The colour is decided first, because this step overwrites the values it was compared with.
    // The older value must be saved before the newer one replaces it.
    if (nNow != *pLast) {
        *pLastLast = *pLast;
        *pLast = static_cast<int32_t>(nTotal);
    }
    return UpDown(nFlag);
}

// Draws the frame and its lines, then a header for each side, then the entries. The sell side
// takes the left half and the buy side the right.
void DataFulltickComponent::drawQueue(tk::IDrawContext& ctx, const tk::CRect& rect) {
    m_context = &ctx;
    ctx.SetLineJoin(tk::kLineJoinRound);
    const float fIos = IosVersion();
    // The 10 is the margin on both sides. A width of 210 gives halves of 100 and entry columns of
    // 25.
    const double fHalf = (tickrect.Width() - 10) / 2;
    const double fQuarter = fHalf / kQueueColumns;
    const double fLeft = tickrect.X() + kMargin;

    ctx.SetShouldAntialias(false);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);
    ctx.SetLineWidth(kHairlineLists);
    ctx.StrokeRect(tk::CRect(kMargin, kHeaderTop, rect.Width() - 2 * kMargin, rect.Height() - 5));
    StrokeLine(ctx, tickrect.X() + kMargin, kHeaderLine, tickrect.X() + tickrect.Width() - kMargin,
               kHeaderLine);
    StrokeLine(ctx, fLeft + fHalf, tickrect.Y() - 2, fLeft + fHalf,
               tickrect.Y() + tickrect.Height() - 2);

    const tk::CFontDesc font = QimNSFont::qimFontOfSize(FontSize() - 3, FontBold());
    // Smoothing is off for the thin lines above and on again for the text.
    ctx.SetShouldAntialias(true);
    const std::optional<tk::CColor> txt = m_ColourInfo->GGKPanKou_TxtColor();
    const auto height = [&](const std::string& text) {
        return QimNSString::sizeWithMyFont(text, &font, fIos).height;
    };

    // Header: average and total of each side, the sell side on the left.
    const double fCell = fHalf / 2 - 2;
    // Label and value share one cell, the label at its left end and the value at its right. Each
    // is centred by its own height in the header band: a text 7 high starts at 3 + (9 - 7) / 2 =
    // 4.
    const auto header = [&](double x, const std::string& label, const std::string& value,
                            const std::optional<tk::CColor>& colour) {
        QimNSString::drawInMyRect(
            label, ctx,
            tk::CRect(x, kHeaderTop + (kHeaderHeight - height(label)) / 2, fCell, kHeaderHeight),
            &font, tk::kBreakTruncateTail, tk::kAlignLeft, fIos, Ptr(txt));
        QimNSString::drawInMyRect(
            value, ctx,
            tk::CRect(x, kHeaderTop + (kHeaderHeight - height(value)) / 2, fCell, kHeaderHeight),
            &font, tk::kBreakTruncateTail, tk::kAlignRight, fIos, Ptr(colour));
    };
    // An average near zero means there is nothing to show, so the cell keeps its label and no
    // figure.
    const auto average = [](float f) {
        return f < kTinyAverage ? std::string() : zst::Format(" %.2f ", f);
    };
    const auto total = [](uint32_t n) {
        if (n == 0) return std::string();
        // The longest result, a space, a sign, ten digits and the closing zero, takes 13 bytes.
        char sz[16];
        std::snprintf(sz, sizeof(sz), " %i", static_cast<int32_t>(n));
        return std::string(sz);
    };
    // QueueTotalColour updates the remembered totals, so it is called once per side in a draw and
    // with that side's own pair of fields.
    header(fLeft + 1, F("卖均"), average(m_sellavg), PriceColour(m_sellavg));
    header(fLeft + fHalf / 2 + 1, F("总"), total(m_selltotal),
           QueueTotalColour(m_selltotal, &m_nlastsell1num, &m_nlastlastsell1num));
    header(fLeft + fHalf + 1, F("买均"), average(m_buyavg), PriceColour(m_buyavg));
    header(fLeft + fHalf + fHalf / 2 + 1, F("总"), total(m_buytotal),
           QueueTotalColour(m_buytotal, &m_nlastbuy1num, &m_nlastlastbuy1num));

    // Entries, four to a row.
    const double fRow = std::min((tickrect.Height() - 12) / kQueueRows, kQueueMaxRow);
    const double fTextHeight = height(F("买均"));
    // m_mmpQueueData is read as one run, the buy entries first and the sell entries right after
    // them. The limited count is also where the sell side starts: with buy1num 60, the sells are
    // read from index 50. Whoever fills the array must keep to the same limit.
    const size_t nBuy = std::min<size_t>(m_Queueans.buy1num, kQueueSideMax);
    const size_t nSell = std::min<size_t>(m_Queueans.sell1num, kQueueSideMax);
    // Without a colour of their own, large entries are drawn in the normal volume colour.
    std::optional<tk::CColor> big = m_ColourInfo->GGKPanKou_BigMountColor();
    if (!big) big = m_ColourInfo->GGKPanKou_VolumeColor();
    // Draws one side in rows of four, starting at nFirst in the shared array. It stops at the
    // first row that would pass the bottom, so fewer than nCount entries may appear.
    const auto side = [&](size_t nCount, size_t nFirst, double fSideX,
                          const std::optional<tk::CColor>& sideColour) {
        double fTop = kQueueTop;
        for (size_t i = 0; i < nCount; ++i) {
            if (i > 0 && i % kQueueColumns == 0) fTop += fRow;
            if (fTop + fRow > tickrect.Height()) break;
            const size_t nAt = nFirst + i;
            // The dashes stay when the announced count reaches beyond the data that has arrived.
            std::string text = "--";
            if (nAt < m_mmpQueueData.size()) {
                const int64_t nEntry = m_mmpQueueData[nAt];
                char sz[16];
                std::snprintf(sz, sizeof(sz), "%hu", static_cast<unsigned short>(nEntry));
                text = nEntry > 0 ? sz : "0";
            }
            const size_t nColumn = i % kQueueColumns;
            const bool bLast = nColumn == kQueueColumns - 1;
            const double fWidth = bLast ? fQuarter - 3 : fQuarter;
            tk::ETextAlign nAlign = tk::kAlignRight;
            // On the last row that fits, the fourth cell shows dots instead of its entry. With
            // height 60 and row 12, the row at 48 just fits, and since 48 + 24 = 72 passes the
            // bottom, its last cell becomes "...".
            if (bLast && fTop + 2 * fRow > tickrect.Height()) {
                text = "...";
                nAlign = tk::kAlignCenter;
            }
            // The dashes and the dots convert to 0, so neither takes the large-entry colour.
            const bool bBig = std::atoi(text.c_str()) >= kBigQueueEntry;
            const tk::CRect r(fSideX + 1 + static_cast<double>(nColumn) * fQuarter,
                              fTop + (fRow - height(text)) / 2, fWidth, fTextHeight);
            QimNSString::drawInMyRect(text, ctx, r, &font, tk::kBreakTruncateTail, nAlign, fIos,
                                      Ptr(bBig ? big : sideColour));
        }
    };
    // The colour codes are those of UpDown: 1, the falling colour, for sells and 0, the rising
    // colour, for buys.
    side(nSell, nBuy, fLeft, UpDown(1));
    side(nBuy, 0, fLeft + fHalf, UpDown(0));
}

// ---------------------------------------------------------------------------
// Tick list.

bool DataFulltickComponent::IsFuturesOrOption() const {
    // The market type settles it for futures. In the four set codes below, it is the code's length
    // of eight characters that decides.
    if (getMarketTypeFromSetCode(mySetcode) == kTypeFutures) return true;
    const bool bMarket = mySetcode == 7 || mySetcode == 8 || mySetcode == 9 || mySetcode == 47;
    return bMarket && m_zqdm.size() == 8;
}

uint64_t DataFulltickComponent::ShownVolume(uint32_t nVolume) const {
    // Only index volumes of this market type are scaled. The value is widened to 64 bits before
    // the multiplication, since the product may not fit in 32.
    const bool bIndexLots =
        zsFlag && getMarketTypeFromSetCode(mySetcode) == kTypeShSz && !IsFuturesOrOption();
    return bIndexLots ? uint64_t{nVolume} * zst::kIndexLot : nVolume;
}

std::string DataFulltickComponent::TickVolumeText(uint32_t nVolume) const {
    // The limits apply to the scaled volume. 9999 is printed in full, 12345 becomes "1万", or
    // "1.2万" for an index that is a future or option, and 250,000,000 becomes "2.5亿".
    const uint64_t nShown = ShownVolume(nVolume);
    const auto fShown = static_cast<double>(nShown);
    if (fShown >= zst::kYi) return zst::Format("%.1f", fShown / zst::kYi) + F("亿");
    if (nShown >= kWideVolume) {
        const bool bTenths = zsFlag && IsFuturesOrOption();
        return zst::Format(bTenths ? "%.1f" : "%.0f", fShown / zst::kWan) + F("万");
    }
    return std::to_string(nShown);
}

bool DataFulltickComponent::TickMark(const TickInfo& tick, std::string* pText,
                                     std::optional<tk::CColor>* pColour) const {
    // The mark's text is built whole and moved in.
    const auto mark = [&](std::string text, int32_t nFlag) {
        *pText = std::move(text);
        *pColour = UpDown(nFlag);
        return true;
    };
    // An index has no marks. On false, both outputs keep what the caller put in them, so they may
    // be used only after true.
    if (zsFlag) return false;
    if (mySetcode == 0 || mySetcode == 1) {
        if (tick.inOutFlag == TickInfo::kInOutSell) return mark(std::string(1, 'S'), 1);
        if (tick.inOutFlag == 0) return mark(std::string(1, 'B'), 0);
        // The third mark is reached only when the direction is neither sell nor buy; the order of
        // the tests gives the direction priority.
        if (tick.nphflag == 1) return mark(std::string(1, 'P'), 2);
        return false;
    }
    if (IsFuturesOrOption()) {
        const int32_t nFlag = tick.inOutFlag;
        // Values strictly between -10000 and 10000 take colour code 0, those from 10000 up code 1,
        // and those from -10000 down code 2. This branch returns a mark for every tick.
        const int32_t nColour =
            nFlag > -kFuturesShort && nFlag < kFuturesShort ? 0 : (nFlag >= kFuturesShort ? 1 : 2);
        return mark(GetQHTickDescription(tick, mySetcode), nColour);
    }
    if (getMarketTypeFromSetCode(mySetcode) == kTypeHk) {
        if (tick.hkinoutflag == 1) return mark(std::string(1, 'S'), 1);
        if (tick.hkinoutflag == 0) return mark(std::string(1, 'B'), 0);
    }
    return false;
}

// Settles the row height first, then whether the link takes a row, then how many ticks fit. Two
// passes follow, one to build and measure the texts and one to draw them, because the column
// positions depend on the widest text of all the rows.
void DataFulltickComponent::drawtick(tk::IDrawContext& ctx, const tk::CRect&) {
    m_context = &ctx;
    ctx.SetLineJoin(tk::kLineJoinRound);
    const float fIos = IosVersion();
    if (const std::optional<tk::CColor>& back = m_ColourInfo->GGKPanKou_BackColor()) {
        ctx.SetFillColor(*back);
        ctx.FillRect(tk::CRect(0, 0, viewWidth, viewHeight));
    }
    ctx.SetShouldAntialias(false);
    if (const std::optional<tk::CColor>& divide = m_ColourInfo->GGKPanKou_DivideColor())
        ctx.SetStrokeColor(*divide);

    // One wide volume among all the ticks held, even one that will not be shown, raises the
    // smallest row height of the small list from 15 to 16.
    const bool bWide = std::any_of(m_tickData.begin(), m_tickData.end(), [&](const TickInfo& t) {
        return ShownVolume(t.nowVol) >= kWideVolume;
    });
    const double fHeight = tickrect.Height();
    // The small list aims at 14 rows and the large one at 11, each with a lower limit. A height of
    // 280 gives the small list rows of 20; a height of 200 would give about 14.3 and is raised to
    // 15, so fewer rows fit.
    const double fRow =
        bsmallonlytickflag ? std::max(static_cast<double>(static_cast<float>(fHeight / kSmallRows)),
                                      bWide ? kSmallRowWide : kSmallRow)
                           : std::max(kMinRow, fHeight / kRows);
    ctx.SetLineWidth(kHairlineLists);
    if (!bsmallonlytickflag) {
        const double x = tickrect.X() + tickrect.Width() / 2;
        StrokeLine(ctx, x, tickrect.Y() - 2, x, tickrect.Y() + fHeight - 2);
    }

    const float fSize = FontSize();
    const bool bBold = FontBold();
    const tk::CFontDesc font0 = QimNSFont::qimFontOfSize(fSize, bBold);
    const tk::CFontDesc font1 = QimNSFont::qimFontOfSize(fSize - 2, bBold);
    const tk::CFontDesc font2 = QimNSFont::qimFontOfSize(fSize - 3, bBold);
    // One sample of digits stands for the text height of every row in the fitting test.
    const double fText = QimNSString::sizeWithMyFont("1123", &font0, fIos).height;

    // Dividers and the more-details link.
    const double fEdge = Edge();
    bool bMoreShown = false;
    // This flag turns off the link along with the dividers, since bMoreShown can become true only
    // inside this block.
    if (!m_bnotickdividflag) {
        if (bsmallonlytickflag && !m_bablevel2flag) {
            if (m_bqimvertmode || m_bqhmgflag) {
                // In these two modes a line along the top takes the place of the link.
                StrokeLine(ctx, fEdge, 0.5, tickrect.Width() - fEdge, 0.5);
            } else if (!m_bheriflag && m_morelabel) {
                // The link takes the bottom row, moved down by 4. The frame is set only when it
                // differs, so a redraw without a change leaves the label alone.
                const tk::CRect r(0, fHeight - fRow + 4, tickrect.Width(), fRow);
                if (!(m_morelabel->Frame() == r)) m_morelabel->SetFrame(r);
                bMoreShown = true;
            }
        } else if (bsmallonlytickflag && m_bqimvertmode && m_bablevel2flag &&
                   m_bzstexpandvertflag) {
            StrokeLine(ctx, 0, 2, tickrect.Width(), 2);
        }
    }
    // Runs on every path, so a link shown by an earlier draw disappears as soon as its conditions
    // no longer hold.
    if (m_morelabel) {
        const float fAlpha = bMoreShown ? kFullAlpha : 0;
        if (m_morelabel->alpha() != fAlpha) m_morelabel->setAlpha(fAlpha);
        if (!bMoreShown && m_morelabel->Superview() == this) m_morelabel->RemoveFromSuperview();
    }

    // The rows that fit.
    const double fLimit = fHeight - (bMoreShown ? fRow : 0);
    // A row may pass the limit by up to 6. With limit 280, text height 14 and row 20, a top of up
    // to 270 fits, so the rows from 5 to 265 are kept, 14 in all.
    const auto fits = [&](double y) { return !(y + fText + 2 - fLimit > kRowSlack); };
    size_t nFit = 0;
    while (nFit < m_tickData.size() && fits(static_cast<double>(nFit) * fRow + kRowTop))
        ++nFit;
    ctx.SetShouldAntialias(true);
    const double fShift = m_bqimvertmode || m_bqhmgflag ? SpanLine() + kShiftExtra : 0;
    // The first row stays in place and the later ones move by the shift, so only the first step
    // between rows differs.
    const auto rowTop = [&](size_t k) {
        return static_cast<double>(k) * fRow + kRowTop - (k > 0 ? fShift : 0);
    };

    const bool bFutures = IsFuturesOrOption();
    // Futures and options use smaller fonts for the volume and the mark. Measuring and drawing
    // must use the same font, or the column widths will not match the text.
    const tk::CFontDesc& volumeFont = bFutures ? font1 : font0;
    const tk::CFontDesc& markFont = bFutures ? font2 : font0;
    // The rows show the end of the list. With 100 ticks and 14 that fit, the first row is tick 86
    // and the last is tick 99.
    const size_t nFirst = m_tickData.size() - nFit;

    // Measuring pass.
    struct CRow {
        std::string time, price, volume, mark;
        std::optional<tk::CColor> markColour;
        bool bMark = false;
    };
    std::vector<CRow> rows;
    rows.reserve(nFit);
    double fTimeW = 0, fPriceW = 0, fVolumeW = 0, fMarkW = 0;
    const auto width = [&](const std::string& text, const tk::CFontDesc& font) {
        return QimNSString::sizeWithMyFont(text, &font, fIos).width;
    };
    for (size_t k = 0; k < nFit && fits(rowTop(k)); ++k) {
        const TickInfo& tick = m_tickData[nFirst + k];
        CRow row;
        row.time = getTimeFromSecond(tick.second);
        row.price = PriceText(tick.nowPrice);
        row.volume = TickVolumeText(tick.nowVol);
        row.bMark = TickMark(tick, &row.mark, &row.markColour);
        fTimeW = std::max(fTimeW, width(row.time, font0));
        fPriceW = std::max(fPriceW, width(row.price, font0));
        fVolumeW = std::max(fVolumeW, width(row.volume, volumeFont));
        // The width stays 0 when no row has a mark, and the layout below then leaves out the space
        // before the mark column.
        if (row.bMark) fMarkW = std::max(fMarkW, width(row.mark, markFont));
        rows.push_back(std::move(row));
    }

    // Columns and rows.
    const double fGap = (viewWidth - 2 * fEdge - fTimeW - fPriceW - fVolumeW - fMarkW -
                         (fMarkW != 0 ? kMarkGap : 0)) /
                        2;
    const double fPriceX = fEdge + fTimeW + fGap;
    const double fVolumeX = fPriceX + fPriceW + fGap;
    const double fMarkX = fVolumeX + fVolumeW + kMarkGap;
    // The smaller texts of futures and options are set lower, the volume by 1 and the mark by 2,
    // to make up for part of their smaller height.
    const double fLift = bFutures ? 1 : 0;
    const bool bBigColours =
        getMarketTypeFromSetCode(mySetcode) == kTypeShSz && !zsFlag && !bFutures;
    const std::optional<tk::CColor> time = m_ColourInfo->GGK_TimeColor();
    const std::optional<tk::CColor> volume = m_ColourInfo->GGKPanKou_VolumeColor();
    const std::optional<tk::CColor>& big = m_ColourInfo->GGKPanKou_BigMountColor();
    for (size_t k = 0; k < rows.size(); ++k) {
        const TickInfo& tick = m_tickData[nFirst + k];
        const CRow& row = rows[k];
        const double y = rowTop(k);
        QimNSString::drawInMyRect(row.time, ctx, tk::CRect(fEdge, y, fTimeW, fRow), &font0, fIos,
                                  Ptr(time));
        const std::optional<tk::CColor> price = PriceColour(tick.nowPrice);
        QimNSString::drawInMyRect(row.price, ctx, tk::CRect(fPriceX, y, fPriceW, fRow), &font0,
                                  tk::kBreakTruncateTail, tk::kAlignCenter, fIos, Ptr(price));
        // The raw volume can be compared here because bBigColours rules out an index, the one case
        // in which the shown volume is scaled. Without a colour for large volumes, the normal one
        // is used.
        const bool bBig = bBigColours && tick.nowVol >= kBigTickVolume && big.has_value();
        QimNSString::drawInMyRect(row.volume, ctx, tk::CRect(fVolumeX, y + fLift, fVolumeW, fRow),
                                  &volumeFont, tk::kBreakTruncateTail, tk::kAlignRight, fIos,
                                  Ptr(bBig ? big : volume));
        if (row.bMark)
            QimNSString::drawInMyRect(row.mark, ctx, tk::CRect(fMarkX, y + 2 * fLift, fMarkW, fRow),
                                      &markFont, tk::kBreakTruncateTail, tk::kAlignRight, fIos,
                                      Ptr(row.markColour));
    }
}
