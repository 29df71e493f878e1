// The minute fixtures of the intraday chart tests (tests/ui/intraday/
// fixtures/*.txt), a plain text format of our own, one item per line:
//   # a comment                       (blank lines are skipped too)
//   quote <field> <value>             a field of the quote snapshot
//   day <yyyymmdd>                    starts a day (minutes before the
//                                     first "day" belong to an undated day)
//   HH:MM now average nowvol [volinstock]
// Hours of 24 and above are after midnight (26:30 is minute 1590), as the
// host numbers the night session. The quote fields: setcode, gpcode,
// gpname, closeP, openP, maxP, minP, nowP, volume, amount, fztj, fdtj,
// fjj, xsflag, dataPreMac, zsflag, ndelaymin, J_hy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

struct ZstFixtureDay {
    int32_t nDate = 0;  // 0 for the undated day
    std::vector<Minute_Unit> minutes;
};

struct ZstFixture {
    EQimSinHqInfo quote;
    std::vector<ZstFixtureDay> days;  // in file order

    // Every day's minutes in file order, one array.
    std::vector<Minute_Unit> Minutes() const;
    // The date of the first day (0 when undated or without days).
    int32_t Date() const { return days.empty() ? 0 : days.front().nDate; }
};

// The fixture of the text; nullopt with the line number and reason in
// *pError for a line it cannot read.
std::optional<ZstFixture> ParseZstFixture(std::string_view text, std::string* pError = nullptr);

// The fixture file of that name in tests/ui/intraday/fixtures/; adds a test
// failure and answers an empty fixture when it is missing or unreadable.
ZstFixture LoadZstFixture(const std::string& name);

// Makes the value and caption labels of the view that the label work will
// make (axis prices, changes and volumes, the last minute's captions, the
// notice, the industry and history captions), as sub-views 190 × 15, so
// the value pass and the intake have somewhere to write.
void GiveValueLabels(EQimZstView& view);
// The texts of those labels.
std::vector<std::string> ValueLabelTexts(EQimZstView& view);

// Restores one setting of the shared settings at the end of a case.
template <class T>
class SettingScope {
public:
    SettingScope(CustomSetting& c, T (CustomSetting::*get)() const, void (CustomSetting::*set)(T),
                 T value)
        : m_c(c), m_set(set), m_old((c.*get)()) {
        (c.*set)(value);
    }
    ~SettingScope() { (m_c.*m_set)(m_old); }
    SettingScope(const SettingScope&) = delete;
    SettingScope& operator=(const SettingScope&) = delete;

private:
    CustomSetting& m_c;
    void (CustomSetting::*m_set)(T);
    T m_old;
};
