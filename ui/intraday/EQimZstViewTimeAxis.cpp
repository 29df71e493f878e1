// The time axis under the chart: which moments of the trading day are named
// (open, midday, close, a night session's hours, the five dates of the
// multi-day chart), where each name stands and how it is aligned, and the
// section width mySecWidth of the market.
//
// Every market has a hand-made layout whose positions are multiples of the
// section width U from the left blank L. The eight labels are made by the
// label work and found by their tags; a label this pass does not mention
// keeps its frame, text and alignment, and a missing label is skipped.
//
// Session tables come from the container and are bad input like any other:
// an entry the table lacks gives its label the empty text, and a unit that
// is not finite (a day of 0 trading minutes where the layout has no
// fallback) lays out nothing, so no label lands at an infinite position.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"

namespace {

// The eight labels, left to right in every single-day layout.
constexpr int kT108 = 108;
constexpr int kT110 = 110;
constexpr int kT102 = 102;
constexpr int kT103 = 103;
constexpr int kT104 = 104;
constexpr int kT105 = 105;
constexpr int kT106 = 106;
constexpr int kT107 = 107;

constexpr float kLabelWidth = 50;
constexpr float kHalfLabel = 25;
constexpr float kMiddayWidth = 66;
// Views this wide or narrower drop their secondary hour labels.
constexpr double kNarrowView = 340;
constexpr float kIconGap = 10;
constexpr float kSmallModeShift = 5;

// Minutes of the day.
constexpr int32_t kNightOpen = 1260;    // 21:00
constexpr int32_t kNightTo2330 = 1410;  // 23:30
constexpr int32_t kNightTo2300 = 1380;  // 23:00
constexpr int32_t kNight0130 = 1530;    // 01:30 after midnight
constexpr int32_t kHour = 60;
// A session table whose first time is before 01:00 has no usable hours.
constexpr int32_t kEarliestOpen = 60;
constexpr int32_t kFiveHourNight = 5;
// Sessions of the futures day after a night: 09:00-10:15, 10:30-11:30,
// 13:30-15:00; 10:00, 13:30 and 14:30 stand this many sections after 09:00.
constexpr float kDay1000 = 4;
constexpr float kDay1330 = 9;
constexpr float kDay1430 = 13;

// Boundaries beyond this many minutes are bad input; kept within it, the
// sums below stay in range and exact as floats.
constexpr int64_t kMinuteLimit = int64_t{1} << 24;

bool IsTag(int n) {
    return n == kT108 || n == kT110 || (n >= kT102 && n <= kT107);
}

// The trading sessions of the shown market as the container answers them.
struct CSessions {
    platform::CValue table = platform::CValue::Array();
    int32_t nSessions = 0;
    int32_t nDay = 0;  // trading minutes

    size_t Count() const { return table.Count(); }
    // Entry i as a minute; none when the table is shorter.
    std::optional<int32_t> At(size_t i) const {
        if (i >= table.Count()) return std::nullopt;
        const platform::CValue& entry = table.At(i);
        int64_t n = 0;
        if (entry.Kind() == platform::ValueKind::kInteger)
            n = entry.AsInteger();
        else
            n = std::strtoll(entry.AsText().c_str(), nullptr, 10);
        if (n > kMinuteLimit) n = kMinuteLimit;
        if (n < -kMinuteLimit) n = -kMinuteLimit;
        return static_cast<int32_t>(n);
    }
    // The first time of the day opens a usable day (the guard of the
    // hourly layouts).
    bool HasOpenFrom(int32_t nMinute) const {
        const std::optional<int32_t> a = At(0);
        return a && *a >= nMinute;
    }
};

std::optional<int32_t> Plus(std::optional<int32_t> m, int32_t nMinutes) {
    if (!m) return std::nullopt;
    return *m + nMinutes;
}

// "mm-dd" of a yyyymmdd date; empty for what is no date.
std::string DayText(int32_t nDate) {
    const int32_t d = nDate % 10000;
    if (d < 100 || d > 1299) return std::string();
    const int32_t nMonth = d / 100;
    const int32_t nDay = d - 100 * nMonth;
    if (nDay < 1 || nDay > 31) return std::string();
    char text[16];
    std::snprintf(text, sizeof text, "%02i-%02i", static_cast<int>(nMonth), static_cast<int>(nDay));
    return text;
}

bool StartsWith(const std::string& s, const char* pszPrefix) {
    return s.rfind(pszPrefix, 0) == 0;
}

// One pass over the eight labels: frames at the axis top, texts, alignments
// and the placement in turn of the layouts that keep labels from
// overlapping.
class CTimeAxis {
public:
    explicit CTimeAxis(EQimZstView& v) : m_v(v) {
        L = static_cast<float>(v.m_nleftblank);
        W = static_cast<float>(v.viewWidth - v.m_nleftblank) - v.m_nrightblank;
        F = L + kHalfLabel;
    }
    // The pass's frames and texts land here, each only where it differs
    // from the label's: the paint pass runs the layout again, and a label
    // set anew (or hidden and placed again in one pass) asks for one more
    // paint.
    ~CTimeAxis() {
        for (size_t i = 0; i < kSlots; ++i) {
            NSLabelEx* p = m_labels[i];
            if (p == nullptr) continue;
            if (m_frames[i] && !(p->Frame() == *m_frames[i])) p->SetFrame(*m_frames[i]);
            if (m_texts[i] && p->text() != *m_texts[i]) p->setText(*m_texts[i]);
        }
    }
    CTimeAxis(const CTimeAxis&) = delete;
    CTimeAxis& operator=(const CTimeAxis&) = delete;

    float L = 0;
    float W = 0;
    float U = 0;
    float Y = 0;
    float X0 = 0;
    // First free x of the placement in turn (a whole number).
    float F = 0;

    NSLabelEx* Label(int nTag) {
        if (!IsTag(nTag)) return nullptr;
        NSLabelEx*& p = m_labels[Slot(nTag)];
        if (p == nullptr) p = dynamic_cast<NSLabelEx*>(m_v.ViewWithTag(nTag));
        return p;
    }
    // The frame the label has after this pass so far.
    tk::CRect FrameOf(int nTag) {
        NSLabelEx* p = Label(nTag);
        if (p == nullptr) return tk::CRect();
        const std::optional<tk::CRect>& r = m_frames[Slot(nTag)];
        return r ? *r : p->Frame();
    }
    // x of k sections.
    float Sec(float k) const { return L + k * U; }
    // Stores the unit in mySecWidth; false (nothing stored) when it is not
    // finite.
    bool SetUnit(float fUnit) {
        if (!std::isfinite(fUnit)) return false;
        U = fUnit;
        m_v.mySecWidth = U;
        return true;
    }

    void Frame(int nTag, float x, float w = kLabelWidth) {
        if (Label(nTag)) m_frames[Slot(nTag)] = tk::CRect(x, Y, w, m_v.m_fbotblank);
    }
    void StartAt(int nTag, float p) { Frame(nTag, p); }
    void CentreOn(int nTag, float p) { Frame(nTag, p - kHalfLabel); }
    void EndAt(int nTag, float p) { Frame(nTag, p - kLabelWidth); }
    void Hide(int nTag) {
        if (Label(nTag)) m_frames[Slot(nTag)] = tk::CRect();
    }
    void Text(int nTag, const std::string& s) {
        if (Label(nTag)) m_texts[Slot(nTag)] = s;
    }
    // The text of a minute; empty for a minute the table lacks.
    void Time(int nTag, std::optional<int32_t> nMinute) {
        Text(nTag, nMinute ? m_v.getTimeFromMinute(*nMinute) : std::string());
    }
    // Alignments draw nothing by themselves: set at once.
    void Align(int nTag, long nAlign) {
        if (NSLabelEx* p = Label(nTag)) p->setAlignment(nAlign);
    }
    void Align(std::initializer_list<int> tags, long nAlign) {
        for (int nTag : tags)
            Align(nTag, nAlign);
    }

    // Placement in turn: a label stands only clear of the last one placed.
    void TurnCentre(int nTag, float p) {
        if (F <= p - kHalfLabel) {
            CentreOn(nTag, p);
            F = std::trunc(p + kHalfLabel);
        } else {
            Hide(nTag);
        }
    }
    void TurnStart(int nTag, float p) {
        if (F <= p) {
            StartAt(nTag, p);
            F = std::trunc(p + kLabelWidth);
        } else {
            Hide(nTag);
        }
    }

private:
    static constexpr size_t kSlots = 8;
    static size_t Slot(int nTag) { return nTag == kT108 ? 6 : nTag == kT110 ? 7 : nTag - kT102; }

    EQimZstView& m_v;
    NSLabelEx* m_labels[kSlots] = {};
    std::optional<tk::CRect> m_frames[kSlots];
    std::optional<std::string> m_texts[kSlots];
};

// Axis top: under the pane the layout ends its chart with.
float AxisTop(EQimZstView& v) {
    double y = 0;
    if (v.m_bsmallxcmode) {
        y = v.GetZbBottom() - 2.0;
    } else if (v.m_bhideftflag) {
        y = v.GetZtZbBottom() + 0.5;
    } else if (v.m_bqimvertmode) {
        if (v.m_custom->bbrkfflag() && !v.m_bqimvertmode_hisflag)
            y = static_cast<float>(v.viewHeight) - v.m_fbotblank;
        else
            y = v.GetZtZbBottom() + 0.5;
    } else if (v.m_bbrkfmode && v.m_bdynaMode) {
        y = v.GetZbBottom() + 0.5;
    } else if (v.m_bdpydflag) {
        const PositionInfo* p = v.m_posInfo.get();
        y = p ? p->HQDPZSTSZ_Span1() + p->HQDPZSTSZ_ChartHeight() + p->HQDPZSTSZ_Span2() +
                    p->HQDPZSTSZ_IndexHeight()
              : 0.0F;
    } else if (v.m_bbrkfmode) {
        y = v.perSecHeight * 6 + 9.5F;
    } else {
        y = v.perSecHeight * 6 + 2 * v.titleHeight;
    }
    return static_cast<float>(std::trunc(y));
}

bool IconShown(const tk::TRef<QimNSImageView>& p) {
    return p && p->Alpha() == 1.0F;
}

CSessions AskSessions(EQimZstView& v, int32_t nSetcode, const std::string& code) {
    CSessions s;
    if (v.m_delegate == nullptr) return s;
    const uint8_t nMarket = static_cast<uint8_t>(nSetcode & 0xff);
    s.nSessions = v.m_delegate->getValidTimeWithMarketID(nMarket, s.table, code);
    s.nDay = v.m_delegate->getTimeDistanceWithMarketID(nMarket, code);
    return s;
}

void LayoutMultiDay(EQimZstView& v, CTimeAxis& a) {
    static constexpr int kDays[] = {kT108, kT110, kT102, kT103, kT104};
    a.StartAt(kT108, a.X0);
    for (int i = 1; i < 5; ++i)
        a.StartAt(kDays[i], a.L + static_cast<float>(i) * v.perSecWidth);
    a.Hide(kT105);
    a.Hide(kT106);
    for (int i = 0; i < 5; ++i) {
        a.Align(kDays[i], zst::kAlignLeft);
        a.Text(kDays[i], DayText(v.m_5zstans.ldate[i]));
    }
}

// Markets with the 240-minute day of the main exchanges.
void Layout100(EQimZstView& v, CTimeAxis& a) {
    const bool bBond = v.m_zqlb == "ZQHG" || v.m_zqlb == "ZQOTHER";
    const bool bPlus = bBond && v.m_custom->m_bzqhg_plustime() != 0;
    const bool bBrkf = v.m_custom->bbrkfflag() != 0;
    const bool bJhjj = v.IsJhjjFlag();
    float fDivisor = bPlus ? 6.75F : 6.0F;
    float B = 0;
    if (bJhjj) {
        a.X0 = a.L;
        fDivisor = v.m_ftotalnum;
        B = v.m_fbaserate;
    }
    if (!a.SetUnit(a.W / fDivisor)) return;
    const float O = a.L + B * a.U;
    const bool bSmall = v.m_bsmallxcmode;

    a.StartAt(kT108, a.X0 + B * a.U + (bSmall ? kSmallModeShift : 0));
    a.Text(kT108, "09:30");

    a.Frame(kT110, O + 1.5F * a.U - 24);
    a.Text(kT110, bBrkf || bSmall ? "" : "10:30");
    a.Align(kT110, zst::kAlignCentre);

    a.Frame(kT102, O + 3 * a.U - 31.5F, kMiddayWidth);
    const bool bJoined =
        bSmall || bBrkf || ((v.m_bqimvertmode || v.m_bheriflag) && !v.m_bqimvertmode_hisflag);
    a.Text(kT102, bJoined ? "11:30/13:00" : "11:30");
    a.Align(kT102, zst::kAlignCentre);

    a.Frame(kT103, O + 4.5F * a.U - 24);
    a.Text(kT103, bBrkf || bSmall ? "" : "14:00");
    a.Align(kT103, zst::kAlignCentre);

    // The right icon covers the end of the axis, unless the day runs on.
    a.EndAt(kT104, O + 6 * a.U - (bSmall ? kSmallModeShift : 0));
    a.Align(kT104, zst::kAlignRight);
    a.Text(kT104, IconShown(v.m_plrview) && !bBrkf && !bPlus ? "" : "15:00");

    a.Hide(kT105);
    a.Text(kT105, "");
}

// The market of 09:30-12:00 and 13:00-16:00, half-hour sections.
void Layout101(EQimZstView& v, CTimeAxis& a, const CSessions& s) {
    const float fDivisor = s.nDay == 0 ? 1.0F / 30 : static_cast<float>(s.nDay) / 30;
    if (!a.SetUnit(a.W / fDivisor)) return;
    a.StartAt(kT108, a.X0);
    a.Text(kT108, "09:30");
    a.CentreOn(kT110, a.Sec(2));
    a.CentreOn(kT102, a.Sec(4));
    a.CentreOn(kT103, a.Sec(5));
    a.CentreOn(kT104, a.Sec(7));
    a.CentreOn(kT105, a.Sec(9));
    a.EndAt(kT106, a.Sec(11));
    a.Align({kT104, kT105, kT110}, zst::kAlignCentre);
    a.Align(kT106, zst::kAlignRight);
    const bool bWide = v.Frame().size.width > kNarrowView;
    a.Text(kT110, bWide ? "10:30" : "");
    a.Text(kT103, bWide ? "13:00" : "");
    a.Text(kT102, "11:30");
    a.Text(kT104, "14:00");
    a.Text(kT105, "15:00");
    a.Text(kT106, "16:00");
    const tk::CRect r105 = a.FrameOf(kT105);
    const tk::CRect r106 = a.FrameOf(kT106);
    if (r105.origin.x + r105.size.width > r106.origin.x) a.Text(kT106, "");
}

// Futures with a night session, in turn. The night's closing time picks
// the layout; one that runs past midnight places the day's labels after
// the night's own length, so each text stands on its time.
void LayoutNight(EQimZstView& v, CTimeAxis& a, const CSessions& s) {
    const std::optional<int32_t> a0 = s.At(0);
    const std::optional<int32_t> a1 = s.At(1);
    const bool b2330 = a1 && *a1 == kNightTo2330;
    const bool b2300 = a1 && *a1 == kNightTo2300;

    a.StartAt(kT108, a.X0);
    a.Time(kT108, a0);
    if (b2330 || b2300) {
        a.TurnCentre(kT110, a.Sec(4));
        a.Text(kT110, "22:00");
        if (b2330) {
            a.TurnCentre(kT102, a.Sec(8));
            a.Text(kT102, "23:00");
        } else {
            a.Text(kT102, "");
        }
    } else {
        a.TurnCentre(kT110, a.Sec(8));
        a.Text(kT110, "23:00");
        a.TurnCentre(kT102, a.Sec(12));
        a.Text(kT102, "00:00");
    }
    a.Align({kT105, kT106, kT107, kT110}, zst::kAlignCentre);

    auto dayLabels = [&](float fOpen) {
        a.TurnCentre(kT105, a.Sec(fOpen + kDay1000));
        a.Text(kT105, "10:00");
        a.TurnCentre(kT106, a.Sec(fOpen + kDay1330));
        a.Text(kT106, "13:30");
        a.TurnCentre(kT107, a.Sec(fOpen + kDay1430));
        a.Text(kT107, "14:30");
    };
    if (b2330 || b2300) {
        const float fOpen = b2330 ? 10.0F : 8.0F;
        if (b2330)
            a.Hide(kT103);
        else
            a.Text(kT103, "");
        a.TurnStart(kT104, a.Sec(fOpen));
        a.Align(kT104, zst::kAlignLeft);
        a.Text(kT104, "09:00");
        dayLabels(fOpen);
        return;
    }

    const int32_t N = a0 && a1 && s.nSessions > 0 ? (*a1 - *a0) / kHour : 0;
    // Without a night length the day opens after the 4-hour night.
    float fOpen = 16;
    if (N > 0) fOpen = static_cast<float>(*a1 - *a0) / 15;
    if (N == kFiveHourNight) {
        a.TurnCentre(kT103, a.Sec(static_cast<float>(kNight0130 - *a0) / 15));
        a.Text(kT103, "01:30");
        a.TurnCentre(kT104, a.Sec(fOpen));
        a.Text(kT104, v.Frame().size.width > kNarrowView ? "09:00" : "");
    } else {
        a.Hide(kT103);
        a.TurnCentre(kT104, a.Sec(fOpen));
        a.Text(kT104, "09:00");
    }
    dayLabels(fOpen);
}

void LayoutDayA(EQimZstView& v, CTimeAxis& a, const CSessions& s) {
    a.StartAt(kT108, a.X0);
    a.Time(kT108, s.At(0));
    a.CentreOn(kT110, a.Sec(4));
    a.Text(kT110, v.Frame().size.width > kNarrowView ? "10:30" : "");
    a.CentreOn(kT102, a.Sec(8));
    a.Time(kT102, s.At(2));
    a.CentreOn(kT103, a.Sec(12));
    a.Text(kT103, "14:00");
    a.EndAt(kT104, a.Sec(16));
    a.Time(kT104, s.At(4));
    a.Hide(kT105);
    a.Align({kT102, kT103, kT104, kT110}, zst::kAlignCentre);
}

void LayoutDayB(EQimZstView& v, CTimeAxis& a, const CSessions& s) {
    a.StartAt(kT108, a.X0);
    a.Time(kT108, s.At(0));
    a.EndAt(kT110, a.Sec(4));
    a.Text(kT110, v.Frame().size.width > kNarrowView ? "10:00" : "");
    a.Align(kT110, zst::kAlignRight);
    a.CentreOn(kT102, a.Sec(5));
    a.Time(kT102, s.At(2));
    a.CentreOn(kT103, a.Sec(9));
    a.Time(kT103, s.At(4));
    a.CentreOn(kT104, a.Sec(13));
    a.Text(kT104, "14:30");
    a.Hide(kT105);
    a.Align({kT102, kT103, kT104}, zst::kAlignCentre);
}

void Layout47(CTimeAxis& a, const CSessions& s) {
    a.StartAt(kT108, a.L + a.U);
    a.Time(kT108, Plus(s.At(0), 15));
    a.CentreOn(kT110, a.Sec(5));
    a.Text(kT110, "10:45");
    a.CentreOn(kT102, a.Sec(8));
    a.Time(kT102, s.At(2));
    a.CentreOn(kT103, a.Sec(12));
    a.Text(kT103, "14:00");
    a.EndAt(kT104, a.Sec(16));
    a.Text(kT104, "15:00");
    a.Align(kT104, zst::kAlignRight);
    a.Hide(kT105);
    a.Align({kT102, kT103, kT110}, zst::kAlignCentre);
}

// Labels every two hours from the first time, without placement in turn.
void LayoutHourly(CTimeAxis& a, const CSessions& s) {
    if (!a.SetUnit(a.W / (static_cast<float>(s.nDay) / 60))) return;
    const std::optional<int32_t> a0 = s.At(0);
    a.StartAt(kT108, a.X0);
    a.Time(kT108, a0);
    static constexpr int kTags[] = {kT110, kT102, kT103, kT104, kT105};
    for (int i = 0; i < 5; ++i) {
        a.CentreOn(kTags[i], a.Sec(static_cast<float>(2 * (i + 1))));
        a.Time(kTags[i], Plus(a0, 120 * (i + 1)));
    }
    a.Hide(kT106);
    a.Align({kT110, kT105, kT106}, zst::kAlignCentre);
}

void LayoutHalfHourly(CTimeAxis& a, const CSessions& s) {
    if (!a.SetUnit(a.W / (static_cast<float>(s.nDay) / 30))) return;
    const std::optional<int32_t> a0 = s.At(0);
    a.StartAt(kT108, a.X0);
    a.Time(kT108, a0);
    static constexpr int kTags[] = {kT110, kT102, kT103};
    for (int i = 0; i < 3; ++i) {
        a.TurnCentre(kTags[i], a.Sec(static_cast<float>(4 * (i + 1))));
        a.Time(kTags[i], Plus(a0, 120 * (i + 1)));
    }
    a.TurnCentre(kT104, a.Sec(16));
    a.Time(kT104, 540);
    a.TurnCentre(kT105, a.Sec(20));
    a.Time(kT105, 660);
    a.TurnCentre(kT106, a.Sec(25));
    a.Time(kT106, 930);
    a.Align({kT110, kT105, kT106}, zst::kAlignCentre);
}

// Labels every four hours from the first time, in turn (type 104 and the
// four-hour futures layout share the first five).
void FourHourLabels(CTimeAxis& a, std::optional<int32_t> a0) {
    a.StartAt(kT108, a.X0);
    a.Time(kT108, a0);
    static constexpr int kTags[] = {kT110, kT102, kT103, kT104};
    for (int i = 0; i < 4; ++i) {
        a.TurnCentre(kTags[i], a.Sec(static_cast<float>(4 * (i + 1))));
        a.Time(kTags[i], Plus(a0, 240 * (i + 1)));
    }
}

void LayoutFourHour(CTimeAxis& a, const CSessions& s, int32_t nSetcode) {
    if (!a.SetUnit(a.W / (static_cast<float>(s.nDay) / 60))) return;
    const std::optional<int32_t> a0 = s.At(0);
    FourHourLabels(a, a0);
    a.Align({kT110, kT105, kT106}, zst::kAlignCentre);
    // The last label by the market's day length.
    int32_t nLast = 20;
    if (nSetcode == 14) nLast = 19;
    if (nSetcode == 20) nLast = 18;
    a.TurnCentre(kT105, a.Sec(static_cast<float>(nLast)));
    a.Time(kT105, Plus(a0, kHour * nLast));
    if (nSetcode == 14 || nSetcode == 20 || nSetcode == 18) {
        a.Hide(kT106);
    } else {
        a.TurnCentre(kT106, a.Sec(22));
        a.Time(kT106, Plus(a0, 1320));
    }
}

void Layout102(EQimZstView& v, CTimeAxis& a, const CSessions& s, int32_t S) {
    const float fDivisor = s.nDay == 0 ? 1.0F / 15 : static_cast<float>(s.nDay) / 15;
    if (!a.SetUnit(a.W / fDivisor)) return;
    const size_t n = s.Count();
    if (S == 28 || S == 29 || S == 30 || S == 60 || S == 42 || S == 46) {
        if (s.HasOpenFrom(kNightOpen))
            LayoutNight(v, a, s);
        else if (n < 4)
            return;
        else if (S == 46)
            LayoutDayA(v, a, s);
        else
            LayoutDayB(v, a, s);
    } else if (S == 47) {
        if (n >= 3) Layout47(a, s);
    } else if (S == 19) {
        if (s.HasOpenFrom(kEarliestOpen)) LayoutHourly(a, s);
    } else if (S == 50) {
        if (s.HasOpenFrom(kEarliestOpen)) LayoutHalfHourly(a, s);
    } else if (S <= 20) {
        if (s.HasOpenFrom(kEarliestOpen)) LayoutFourHour(a, s, S);
    }
}

void Layout104(CTimeAxis& a, const CSessions& s) {
    if (!s.HasOpenFrom(kEarliestOpen)) return;
    if (!a.SetUnit(a.W / (static_cast<float>(s.nDay) / 60))) return;
    const std::optional<int32_t> a0 = s.At(0);
    FourHourLabels(a, a0);
    a.TurnCentre(kT105, a.Sec(20));
    a.Time(kT105, Plus(a0, 1200));
    a.Hide(kT106);
    a.Align({kT110, kT105, kT106}, zst::kAlignCentre);
}

// Markets of types 103 and 105: a running minute advanced label by label;
// the code rules of type 105 add the lunch hour or a fifth section, and
// the later labels stand only where they fit.
void Layout103And105(EQimZstView& v, CTimeAxis& a, const CSessions& s, bool b105) {
    const int32_t m = s.nDay < 361 ? 15 : s.nDay < 721 ? 30 : 60;
    const float fDay = s.nDay == 0 ? 1.0F : static_cast<float>(s.nDay);
    if (!a.SetUnit(a.W / (fDay / static_cast<float>(m)))) return;
    const std::string code =
        b105 && v.currInfo ? v.currInfo->gpcode.value_or(std::string()) : std::string();
    const bool bC11 = StartsWith(code, "C11");
    const bool bC13 = StartsWith(code, "C13");
    const bool bB1 = StartsWith(code, "B1");
    const float fRight = static_cast<float>(v.viewWidth) - v.m_nrightblank;
    auto fits = [&](float x) { return fRight > x + kLabelWidth; };
    int32_t t = s.At(0).value_or(0);
    auto advance = [&](int32_t nSections) {
        t = static_cast<int32_t>(static_cast<float>(t) + static_cast<float>(nSections * m));
    };

    a.StartAt(kT108, a.X0);
    a.Time(kT108, t);
    a.CentreOn(kT110, a.Sec(4));
    advance(4);
    a.Time(kT110, t);
    if (bC11) t += kHour;
    a.CentreOn(kT102, a.Sec(8));
    advance(4);
    a.Time(kT102, t);
    if (bC13) t += kHour;
    a.CentreOn(kT103, a.Sec(12));
    advance(4);
    a.Time(kT103, t);

    // A label that does not fit is hidden and keeps its text off screen.
    auto place = [&](int nTag, float x, int32_t nSections) {
        if (!fits(x)) {
            a.Hide(nTag);
            return false;
        }
        a.Frame(nTag, x);
        advance(nSections);
        a.Time(nTag, t);
        return true;
    };
    if (bB1) {
        place(kT104, a.Sec(17) - 52, 5);
        a.Align(kT104, zst::kAlignRight);
    } else {
        place(kT104, a.Sec(16) - kHalfLabel, 4);
        a.Align(kT104, zst::kAlignCentre);
    }
    a.Align(kT110, zst::kAlignCentre);
    if (bC13) {
        if (place(kT105, a.Sec(20) - 52, 4)) a.Align(kT105, zst::kAlignRight);
    } else if (place(kT105, a.Sec(20) - kHalfLabel, 4)) {
        a.Align(kT105, zst::kAlignCentre);
    }
    for (int nTag : {kT106, kT107}) {
        const float fAt = nTag == kT106 ? 24.0F : 28.0F;
        if (place(nTag, a.Sec(fAt) - kHalfLabel, 4)) a.Align(nTag, zst::kAlignCentre);
    }
}

}  // namespace

void EQimZstView::setTimeAxiesLabel() {
    CTimeAxis a(*this);
    if (IsNoDpydAxis() || !m_bshowTimeAxis) {
        for (int nTag : {kT108, kT110, kT102, kT103, kT104, kT105, kT106})
            a.Text(nTag, "");
        return;
    }
    a.Hide(kT106);
    a.Hide(kT107);
    a.Y = AxisTop(*this);
    a.X0 = a.L;
    if (IconShown(m_plrview2)) {
        const tk::CRect& r = m_plrview2->Frame();
        a.X0 = static_cast<float>(r.origin.x + r.size.width) + kIconGap;
    }
    const int32_t nSetcode = currInfo ? currInfo->setcode : 0;
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(nSetcode));

    if (m_bduorzst) {
        LayoutMultiDay(*this, a);
        return;
    }
    if (nType == 100) {
        Layout100(*this, a);
        return;
    }
    if (nType < 101 || nType > 105) return;
    const std::string code = currInfo ? currInfo->gpcode.value_or(std::string()) : std::string();
    const CSessions s = AskSessions(*this, nSetcode, code);
    switch (nType) {
        case 101:
            Layout101(*this, a, s);
            break;
        case 102:
            Layout102(*this, a, s, nSetcode);
            break;
        case 104:
            Layout104(a, s);
            break;
        default:
            Layout103And105(*this, a, s, nType == 105);
            break;
    }
}
