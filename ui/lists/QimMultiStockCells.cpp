// The data source's cells: one column id of one row as the text and colour
// the table draws.
//
// Prices take the row's decimals ("XSFLAG", 2 outside 0 to 5) as a
// precision; every other number has its fixed precision. The change colour
// is decided on the change in percent as written with two decimals, so a
// change that shows as 0.00 is flat. The unit texts of the turnover and
// share-capital scales and the texts "停牌" and "临停" follow the user's
// choice of traditional characters (QimUtil::F).
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "platform/Value.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimListCellText.h"
#include "ui/lists/QimListKeys.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

using namespace qimlist::keys;

using platform::CKey;
using platform::CValue;

namespace {

constexpr CKey kWtb("WTB");
constexpr CKey kVolInStock("VolInStock");
constexpr CKey kPreVolInStock("PreVolInStock");
constexpr CKey kWfsy("WFSY");
constexpr CKey kNhsy("NHSY");
constexpr CKey kLingZhangGu("LINGZHANGGU");

// Flag word bits.
constexpr int64_t kStockCellsFlagSuspended = 0x1000;
// Both bits sit in the same flag word and can be set together; column 14 tests the suspended bit
// first, so a word of 0x3000 shows as suspended.
constexpr int64_t kStockCellsFlagHalted = 0x2000;

// Below this a change or ratio counts as zero.
constexpr double kStockCellsWan = 10000.0;

double StockCellsNum(const CValue& row, const CKey& key) {
    return qimcfg::EntryFloat(row.Get(key));
}
int64_t StockCellsInt(const CValue& row, const CKey& key) {
    return qimcfg::EntryInteger(row.Get(key));
}
using qimlist::Count32;
using qimlist::F;
using qimlist::Fixed;
using qimlist::NameText;
using qimlist::Scale;
using qimlist::ShareCapitalScale;
using qimlist::TurnoverScale;

// "%.2f", with "%" after it when asked.
std::string Percent(double v, bool bSign) {
    // The value is printed as it stands, already in percent: 3.456 with bSign gives "3.46%". The
    // change column differs, since its field is a fraction and is multiplied by 100 first.
    std::string text = Fixed(v, 2);
    if (bSign) text += '%';
    return text;
}

}  // namespace

// Colours are looked up again only when the skin scheme number differs from the cached one, so
// drawing many cells costs one comparison each. The reference returned is to the member itself: a
// later call after a scheme change rewrites the same object.
const QimMultiStockDataSource::CellColours& QimMultiStockDataSource::Colours() const {
    const uint64_t nScheme = QimUtil::GetSkinScheme();
    if (nScheme == m_nColourScheme) return m_colours;
    const QimColorSet& set = QimColorSet::sharedInstance();
    m_colours.up = set.GetColor("Default", "Up");
    m_colours.down = set.GetColor("Default", "Down");
    m_colours.level = set.GetColor("Default", "Level");
    m_colours.volume = set.GetColor("SCGrid", "VolumeColor");
    m_colours.name = set.GetColor("SCGrid", "NameColor");
    m_colours.other = set.GetColor("SCGrid", "OtherColor");
    m_colours.code = set.GetColor("SCGrid", "CodeColor");
    m_nColourScheme = nScheme;
    return m_colours;
}

// Without a delegate the market test falls back to the static one of QimQuoteHosts, so cells can
// still be built.
bool QimMultiStockDataSource::IsHsj(int32_t nMarket) const {
    return m_pAppDelegate != nullptr ? m_pAppDelegate->IsHsjSc(nMarket)
                                     : QimQuoteHosts::IsHsjSc(nMarket);
}

// Builds one cell without changing the row. obflag adds the percent sign, and only in columns 14,
// 15, 36 and 46; in 14 the two state texts go without it. The price columns 2 to 6 and 12 share
// nDecimals.
QimCellValue QimMultiStockDataSource::getValueForeColID(int64_t nColID, const CValue& row,
                                                        bool obflag) const {
    const CellColours& colours = Colours();
    const int nDecimals = HubDecimals(StockCellsInt(row, kXsFlag));
    // The change in percent with two decimals and its colour (by the text).
    auto changeText = [&row] { return Fixed(StockCellsNum(row, kZdf) * 100.0, 2); };
    // Reads the rounded text back, so colour and digits cannot disagree: a fraction of 0.00004
    // becomes 0.004 percent, is written "0.00" and gets the volume colour, while 0.0123 is written
    // "1.23" and gets the up colour.
    auto changeColour = [&colours](const std::string& text) {
        const double f = std::strtod(text.c_str(), nullptr);
        return f > kFlat ? colours.up : f < -kFlat ? colours.down : colours.volume;
    };
    // Up, down or flat against a threshold at zero (columns 18 and 46).
    auto signColour = [&colours](double f) {
        // Judges the raw number, not its text, so a value below zero takes the down colour however
        // small it is, even when two decimals show it as zero.
        if (f >= 0 && f < kFlat) return colours.volume;
        return f > kFlat ? colours.up : colours.down;
    };

    QimCellValue cell;
    switch (nColID) {
        case 1: {
            const bool bHsj = IsHsj(static_cast<int32_t>(StockCellsInt(row, kZqSetcode)));
            cell.Text = NameText(row, m_pCore, m_pCustom.get(), bHsj);
            cell.TextColor = colours.name;
            break;
        }
        case 2:
            cell.Text = Fixed(StockCellsNum(row, kClose), nDecimals);
            cell.TextColor = colours.other;
            break;
        case 3:
        case 4:
        case 5: {
            // Open, high and low are compared with kClose exactly, without a threshold. With a
            // close of 10.00, an open of 10.20 is up, a low of 9.90 is down and a high of 10.00
            // takes the level colour, which no other column uses.
            const double f = StockCellsNum(row, nColID == 3 ? kOpen : nColID == 4 ? kMax : kMin);
            const double fClose = StockCellsNum(row, kClose);
            cell.Text = Fixed(f, nDecimals);
            cell.TextColor = f > fClose ? colours.up : f < fClose ? colours.down : colours.level;
            break;
        }
        case 6:
        case 12:
            cell.Text = Fixed(StockCellsNum(row, nColID == 6 ? kNow : kZd), nDecimals);
            // The colour comes from the percent change and not from the number shown, so columns
            // 6, 12 and 14 of a row agree in colour.
            cell.TextColor = changeColour(changeText());
            break;
        case 9:
            cell.Text = Scale(StockCellsNum(row, kVol), 0);
            cell.TextColor = colours.volume;
            break;
        case 10:
            // The cast narrows the amount to single precision, about seven significant digits,
            // before it is scaled: 123456789 goes in as 123456792.
            cell.Text = TurnoverScale(static_cast<float>(StockCellsNum(row, kAmount)));
            cell.TextColor = colours.volume;
            break;
        case 11:
            cell.Text = Count32(StockCellsNum(row, kNowVol));
            cell.TextColor = colours.volume;
            break;
        case 14: {
            const int64_t nFlag = StockCellsInt(row, kZqFlag);
            std::string text = changeText();
            // The colour is set while the text is still the number. A suspended or halted row
            // therefore keeps the colour of its change although its text is replaced below.
            cell.TextColor = changeColour(text);
            if ((nFlag & kStockCellsFlagSuspended) != 0) {
                text = F("停牌");
            } else if ((nFlag & kStockCellsFlagHalted) != 0) {
                text = F("临停");
            } else if (obflag) {
                text += '%';
            }
            cell.Text = std::move(text);
            break;
        }
        case 15:
        case 36:
            cell.Text = Percent(StockCellsNum(row, nColID == 15 ? kZf : kHsl), obflag);
            cell.TextColor = colours.volume;
            break;
        case 17: {
            // One column with two meanings, chosen by the row's market. On an Hsj market it shows
            // kSyl with two decimals, 15.678 as "15.68", and a negative value as "--". Elsewhere
            // it shows kVolInStock as a whole number, with "0" for a negative one.
            if (IsHsj(static_cast<int32_t>(StockCellsInt(row, kZqSetcode)))) {
                const double f = StockCellsNum(row, kSyl);
                cell.Text = f < 0 ? std::string("--") : Fixed(f, 2);
            } else {
                const double f = StockCellsNum(row, kVolInStock);
                cell.Text = f < 0 ? std::string("0") : Fixed(f, 0);
            }
            cell.TextColor = colours.volume;
            break;
        }
        case 18: {
            const double f = StockCellsNum(row, kWtb);
            // No percent sign here, whatever obflag says.
            cell.Text = Fixed(f, 2);
            cell.TextColor = signColour(f);
            break;
        }
        case 35:
            cell.Text = Fixed(StockCellsNum(row, kLb), 2);
            cell.TextColor = colours.volume;
            break;
        case 37:
        case 52:
            cell.Text = ShareCapitalScale(StockCellsNum(row, nColID == 37 ? kLtgb : kZgb));
            cell.TextColor = colours.volume;
            break;
        case 38:
            // The division turns a value counted in units of ten thousand into the unit of the
            // suffix, a hundred million: 1234567 shows as 123.46亿.
            cell.Text = Fixed(StockCellsNum(row, kLtsz) / kStockCellsWan, 2, "亿");
            cell.TextColor = colours.volume;
            break;
        case 39:
            cell.Text = Scale(StockCellsNum(row, kZsz), 2);
            cell.TextColor = colours.volume;
            break;
        case 46: {
            // Like columns 15 and 36 this field is already in percent, so it is not multiplied by
            // 100.
            const double f = StockCellsNum(row, kZangsu);
            cell.Text = Percent(f, obflag);
            cell.TextColor = signColour(f);
            break;
        }
        case 83:
        case 85:
        case 110:
            cell.Text = Fixed(StockCellsNum(row, nColID == 83   ? kMgsy
                                                 : nColID == 85 ? kMgjzc
                                                                : kSjing),
                              2);
            cell.TextColor = colours.volume;
            break;
        case 107:
            // The difference to the previous holding may be negative, 1200 after 1500 gives
            // "-300"; the colour stays the same in both directions.
            cell.Text =
                Fixed(StockCellsNum(row, kVolInStock) - StockCellsNum(row, kPreVolInStock), 0);
            cell.TextColor = colours.volume;
            break;
        case 170:
        case 171: {
            const double f = StockCellsNum(row, nColID == 170 ? kWfsy : kNhsy);
            // Only a negative value counts as not available; zero is a real value and shows as
            // "0.0000", 0.31 as "0.3100".
            cell.Text = f < 0 ? std::string("--") : Fixed(f, 4);
            cell.TextColor = colours.volume;
            break;
        }
        case 1003:
            cell.Text = TextOf(row, kLingZhangGu);
            cell.TextColor = colours.volume;
            break;
        case 9999:
            cell.Text = TextOf(row, kZqCode);
            cell.TextColor = colours.code;
            break;
        default:
            // An unknown column id leaves the cell as it was constructed, with neither text nor
            // colour set here.
            break;
    }
    return cell;
}
