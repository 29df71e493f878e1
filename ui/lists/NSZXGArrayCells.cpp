// The own-stock data source's cells: one column id of one row as the text
// and colour the table draws. Prices take the row's decimals (HubDecimals:
// 2 outside 0 to 5, none without "XSFLAG"); the change colour is decided on
// the change in percent as written with two decimals. The turnover and
// share-count scales and the name marks are those of the quote lists
// (QimListCellText.h); the volume has its own scale here, with one decimal.
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/config/ConfigValues.h"
#include "ui/lists/NSZXGArrayDataSource.h"
#include "ui/lists/QimListCellText.h"
#include "ui/lists/QimListKeys.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

using namespace qimlist::keys;

using platform::CKey;
using platform::CValue;
using qimlist::Count32;
using qimlist::F;
using qimlist::Fixed;

namespace {

constexpr int64_t kFlagSuspended = 0x1000;
constexpr int64_t kFlagHalted = 0x2000;
constexpr double kWan = 10000.0;
constexpr double kYi = 100000000.0;

// A value that is no number shows as the missing value, 0 (as it sorts).
double Num(const CValue& row, const CKey& key) {
    const double f = qimcfg::EntryFloat(row.Get(key));
    return std::isnan(f) ? 0.0 : f;
}
int64_t Int(const CValue& row, const CKey& key) {
    return qimcfg::EntryInteger(row.Get(key));
}

// 亿 and 万 with one decimal, a count below that with none.
std::string VolumeText(double v) {
    if (v >= kYi) return Fixed(v / kYi, 1, "亿");
    if (v >= kWan) return Fixed(v / kWan, 1, "万");
    if (v > 0.001) return Fixed(v, 0);
    return "0.00";
}

}  // namespace

const NSZXGArrayDataSource::CellColours& NSZXGArrayDataSource::Colours() const {
    const uint64_t nScheme = QimUtil::GetSkinScheme();
    if (nScheme == m_nColourScheme) return m_colours;
    const QimColorSet& set = QimColorSet::sharedInstance();
    m_colours.up = set.GetColor("Default", "Up");
    m_colours.down = set.GetColor("Default", "Down");
    m_colours.level = set.GetColor("Default", "Level");
    m_colours.name = set.GetColor("ZXGrid", "NameColor");
    m_colours.other = set.GetColor("ZXGrid", "OtherColor");
    m_colours.code = set.GetColor("ZXGrid", "CodeColor");
    m_nColourScheme = nScheme;
    return m_colours;
}

bool NSZXGArrayDataSource::IsHsj(int32_t nMarket) const {
    return m_pAppDelegate != nullptr ? m_pAppDelegate->IsHsjSc(nMarket)
                                     : QimQuoteHosts::IsHsjSc(nMarket);
}

QimCellValue NSZXGArrayDataSource::getValueForeColID(int64_t nColID, const CValue& row) const {
    const CellColours& colours = Colours();
    // No decimals field: no decimals; one outside 0 to 5: two.
    const int nDecimals = row.Get(kXsFlag).IsNull() ? 0 : HubDecimals(Int(row, kXsFlag));
    const std::string pct = Fixed(Num(row, kZdf) * 100.0, 2);
    const double fPct = std::strtod(pct.c_str(), nullptr);
    const tk::CColor direction = fPct > kFlat    ? colours.up
                                 : fPct < -kFlat ? colours.down
                                                 : colours.level;

    QimCellValue cell;
    switch (nColID) {
        case 1:
            cell.Text = qimlist::NameText(row, m_pCore, m_pCustom.get(),
                                          IsHsj(static_cast<int32_t>(Int(row, kZqSetcode))));
            cell.TextColor = colours.name;
            break;
        case 2:
            cell.Text = Fixed(Num(row, kClose), nDecimals);
            cell.TextColor = colours.other;
            break;
        case 3:
        case 4:
        case 5: {
            const double f = Num(row, nColID == 3 ? kOpen : nColID == 4 ? kMax : kMin);
            const double fClose = Num(row, kClose);
            cell.Text = Fixed(f, nDecimals);
            cell.TextColor = f > fClose ? colours.up : f < fClose ? colours.down : colours.level;
            break;
        }
        case 6:
        case 12:
            cell.Text = Fixed(Num(row, nColID == 6 ? kNow : kZd), nDecimals);
            cell.TextColor = direction;
            break;
        case 9:
            cell.Text = VolumeText(Num(row, kVol));
            cell.TextColor = colours.other;
            break;
        case 10:
            cell.Text = qimlist::TurnoverScale(static_cast<float>(Num(row, kAmount)));
            cell.TextColor = colours.other;
            break;
        case 11:
            cell.Text = Count32(Num(row, kNowVol));
            cell.TextColor = colours.other;
            break;
        case 14: {
            const int64_t nFlag = Int(row, kZqFlag);
            if ((nFlag & kFlagSuspended) != 0) {
                cell.Text = F("停牌");
            } else if ((nFlag & kFlagHalted) != 0) {
                cell.Text = F("临停");
            } else {
                cell.Text = pct;
            }
            cell.TextColor = direction;
            break;
        }
        case 15:
        case 35:
        case 36:
            cell.Text = Fixed(Num(row, nColID == 15 ? kZf : nColID == 35 ? kLb : kHsl), 2);
            cell.TextColor = colours.other;
            break;
        case 17: {
            const double f = Num(row, kSyl);
            cell.Text = f < 0 ? std::string("--") : Fixed(f, 2);
            cell.TextColor = colours.other;
            break;
        }
        case 37:
        case 52:
            cell.Text = qimlist::ShareCapitalScale(Num(row, nColID == 37 ? kLtgb : kZgb));
            cell.TextColor = colours.other;
            break;
        case 38:
            cell.Text = Fixed(Num(row, kLtsz) / kWan, 2, "亿");
            cell.TextColor = colours.other;
            break;
        case 39:
            cell.Text = qimlist::Scale(Num(row, kZsz), 2);
            cell.TextColor = colours.other;
            break;
        case 46: {
            const double f = Num(row, kZangsu);
            cell.Text = Fixed(f, 2);
            if (f >= 0 && f < kFlat) {
                cell.TextColor = colours.other;
            } else {
                cell.TextColor = f > kFlat ? colours.up : colours.down;
            }
            break;
        }
        case 83:
        case 85:
        case 110:
            cell.Text = Fixed(Num(row, nColID == 83 ? kMgsy : nColID == 85 ? kMgjzc : kSjing), 2);
            cell.TextColor = colours.other;
            break;
        case 9999: {
            const CValue& code = row.Get(kZqCode);
            cell.Text = code.Kind() == platform::ValueKind::kText ? code.AsText() : std::string();
            cell.TextColor = colours.code;
            break;
        }
        default:
            break;
    }
    return cell;
}
