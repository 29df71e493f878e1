/*
 * Turns fixture text into quote and minute data for the chart tests, and fills and reads the
 * view's value labels. ParseZstFixture handles one line at a time: a quote line goes through a
 * table of field setters, a day line opens a day, and other lines are minutes added to the last
 * day. The first bad line stops the parse with its number, and LoadZstFixture turns that into a
 * test failure.
 */
#include "tests/ui/intraday/ZstFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <utility>

#include "tests/support/ScratchDir.h"

namespace {

using FieldSetter = std::function<bool(EQimSinHqInfo&, const std::string&)>;

// The whole text must be a number: "12x" stops at the x and is refused, as is an empty text. The
// target is written even on failure, so callers look at the result first.
bool ToDouble(const std::string& text, double* pValue) {
    char* pEnd = nullptr;
    *pValue = std::strtod(text.c_str(), &pEnd);
    return !text.empty() && pEnd != nullptr && *pEnd == '\0';
}

bool ToInteger(const std::string& text, int64_t* pValue) {
    char* pEnd = nullptr;
    *pValue = std::strtoll(text.c_str(), &pEnd, 10);
    return !text.empty() && pEnd != nullptr && *pEnd == '\0';
}

// The field's type is deduced from the member pointer, so one template serves float and double
// fields. The field is left alone when the text is bad.
template <typename T>
FieldSetter Real(T EQimSinHqInfo::*pField) {
    return [pField](EQimSinHqInfo& info, const std::string& text) {
        double f = 0;
        if (!ToDouble(text, &f)) return false;
        info.*pField = static_cast<T>(f);
        return true;
    };
}

template <typename T>
FieldSetter Whole(T EQimSinHqInfo::*pField) {
    return [pField](EQimSinHqInfo& info, const std::string& text) {
        int64_t n = 0;
        if (!ToInteger(text, &n)) return false;
        info.*pField = static_cast<T>(n);
        return true;
    };
}

// Accepts any text. A quote line with no value stores an empty string, which differs from a field
// never mentioned.
FieldSetter Text(std::optional<std::string> EQimSinHqInfo::*pField) {
    return [pField](EQimSinHqInfo& info, const std::string& text) {
        info.*pField = text;
        return true;
    };
}

const std::vector<std::pair<std::string, FieldSetter>>& QuoteFields() {
    // Built on the first call and then shared. A field a fixture wants to set needs a row here,
    // otherwise the parser reports it as unknown.
    static const std::vector<std::pair<std::string, FieldSetter>> s_fields = {
        {"setcode", Whole(&EQimSinHqInfo::setcode)},
        {"gpcode", Text(&EQimSinHqInfo::gpcode)},
        {"gpname", Text(&EQimSinHqInfo::gpname)},
        {"closeP", Real(&EQimSinHqInfo::closeP)},
        {"openP", Real(&EQimSinHqInfo::openP)},
        {"maxP", Real(&EQimSinHqInfo::maxP)},
        {"minP", Real(&EQimSinHqInfo::minP)},
        {"nowP", Real(&EQimSinHqInfo::nowP)},
        {"volume", Real(&EQimSinHqInfo::volume)},
        {"amount", Real(&EQimSinHqInfo::amount)},
        {"fztj", Real(&EQimSinHqInfo::fztj)},
        {"fdtj", Real(&EQimSinHqInfo::fdtj)},
        {"fjj", Real(&EQimSinHqInfo::fjj)},
        {"xsflag", Whole(&EQimSinHqInfo::xsflag)},
        {"dataPreMac", Whole(&EQimSinHqInfo::dataPreMac)},
        {"zsflag", Whole(&EQimSinHqInfo::zsflag)},
        {"ndelaymin", Whole(&EQimSinHqInfo::ndelaymin)},
        {"J_hy", Whole(&EQimSinHqInfo::J_hy)},
    };
    return s_fields;
}

// "HH:MM" with any hour below 546 (the minute stays within int16).
bool ToMinute(const std::string& text, int16_t* pMinute) {
    const size_t nColon = text.find(':');
    if (nColon == std::string::npos) return false;
    int64_t nHour = 0, nMin = 0;
    if (!ToInteger(text.substr(0, nColon), &nHour) || !ToInteger(text.substr(nColon + 1), &nMin))
        return false;
    // The limit applies to the total: 546:07 is minute 32767 and passes, 546:08 does not. Hours
    // past 24 are allowed, so 25:30 gives 1530.
    if (nHour < 0 || nMin < 0 || nMin > 59 || nHour * 60 + nMin > INT16_MAX) return false;
    *pMinute = static_cast<int16_t>(nHour * 60 + nMin);
    return true;
}

bool ReadMinute(const std::vector<std::string>& words, Minute_Unit* pUnit) {
    // Time, price, average and volume, then an optional fifth word for volinstock, which is 0 when
    // left out.
    if (words.size() < 4 || words.size() > 5) return false;
    double fNow = 0, fAverage = 0;
    int64_t nVol = 0, nInstock = 0;
    if (!ToMinute(words[0], &pUnit->minute) || !ToDouble(words[1], &fNow) ||
        !ToDouble(words[2], &fAverage) || !ToInteger(words[3], &nVol) || nVol < 0 ||
        nVol > UINT32_MAX)
        return false;
    if (words.size() == 5 && !ToInteger(words[4], &nInstock)) return false;
    pUnit->now = static_cast<float>(fNow);
    pUnit->average = static_cast<float>(fAverage);
    pUnit->nowvol = static_cast<uint32_t>(nVol);
    pUnit->volinstock = static_cast<int32_t>(nInstock);
    return true;
}

}  // namespace

std::vector<Minute_Unit> ZstFixture::Minutes() const {
    // Joins the days in file order; the minutes are not sorted.
    std::vector<Minute_Unit> all;
    for (const ZstFixtureDay& day : days)
        all.insert(all.end(), day.minutes.begin(), day.minutes.end());
    return all;
}

std::optional<ZstFixture> ParseZstFixture(std::string_view text, std::string* pError) {
    ZstFixture fixture;
    std::istringstream in{std::string(text)};
    std::string line;
    int nLine = 0;
    // Holds nLine by reference, so the message names the line being read at the time of the
    // failure.
    auto Fail = [&](const std::string& why) -> std::optional<ZstFixture> {
        if (pError) *pError = "line " + std::to_string(nLine) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++nLine;
        // Lets files with CRLF line ends through; getline removes just the newline.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words_in(line);
        std::vector<std::string> words;
        for (std::string w; words_in >> w;)
            words.push_back(w);
        // Blank and # lines are skipped after being counted, so error numbers match the file.
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "quote") {
            if (words.size() < 2) return Fail("quote without a field");
            // A text value may hold blanks: the rest of the line.
            const size_t nAt = line.find(words[1]) + words[1].size();
            // For "quote gpname AB CD" the search starts at 12, just behind the name, and finds
            // 13, so the value is "AB CD". Blanks at the end stay in the value, and after a number
            // they make it a bad one.
            const size_t nValue = line.find_first_not_of(" \t", nAt);
            const std::string value = nValue == std::string::npos ? "" : line.substr(nValue);
            bool bKnown = false;
            for (const auto& [name, set] : QuoteFields()) {
                if (name != words[1]) continue;
                bKnown = true;
                if (!set(fixture.quote, value)) return Fail("bad value of " + name);
            }
            if (!bKnown) return Fail("unknown quote field " + words[1]);
        } else if (words[0] == "day") {
            int64_t nDate = 0;
            if (words.size() != 2 || !ToInteger(words[1], &nDate)) return Fail("bad day");
            fixture.days.push_back({static_cast<int32_t>(nDate), {}});
        } else {
            Minute_Unit unit;
            if (!ReadMinute(words, &unit)) return Fail("bad minute");
            // Minutes ahead of any day line go into a day with default values, so a one-day
            // fixture can do without one.
            if (fixture.days.empty()) fixture.days.push_back({});
            fixture.days.back().minutes.push_back(unit);
        }
    }
    return fixture;
}

ZstFixture LoadZstFixture(const std::string& name) {
    const std::string path = std::string(QIM_SOURCE_ROOT) + "/tests/ui/intraday/fixtures/" + name;
    const std::string bytes = ScratchDir::Read(path);
    std::string error;
    std::optional<ZstFixture> fixture = ParseZstFixture(bytes, &error);
    // An empty file parses without error into an empty fixture, so it needs its own test. The
    // failure is not fatal: the caller carries on with an empty fixture.
    if (bytes.empty() || !fixture) {
        ADD_FAILURE() << "fixture " << path << " unreadable " << error;
        return {};
    }
    return *fixture;
}

namespace {

// Points at the view's own members, so callers can replace the labels as well as read them. The
// order here is the order of ValueLabelTexts.
std::vector<tk::TRef<NSLabelEx>*> ValueLabels(EQimZstView& v) {
    return {&v.aMaxP,    &v.aHMidP,  &v.aBaseP,  &v.aLMidP,  &v.aMinP,     &v.aMaxZf,
            &v.aHMidZf,  &v.aLMidZf, &v.aMinZf,  &v.aMaxV,   &v.aMidV,     &v.lTime,
            &v.lNow,     &v.lAve,    &v.lZaf,    &v.lVol,    &v.CCLLabel,  &v.CCLValue,
            &v.afullTip, &v.hyTitle, &v.hyValue, &v.hisdate, &v.m_cjllabel};
}

}  // namespace

void GiveValueLabels(EQimZstView& view) {
    // Puts a new label into each member, replacing one already there, and adds it to the view.
    for (tk::TRef<NSLabelEx>* pLabel : ValueLabels(view)) {
        *pLabel = tk::MakeRef<NSLabelEx>(tk::CRect(0, 0, 190, 15));
        view.AddSubview(pLabel->get());
    }
}

std::vector<std::string> ValueLabelTexts(EQimZstView& view) {
    std::vector<std::string> texts;
    // Absent labels are skipped, not returned as empty texts, so positions match the list above
    // only when every label exists, as after GiveValueLabels.
    for (tk::TRef<NSLabelEx>* pLabel : ValueLabels(view))
        if (*pLabel) texts.push_back((*pLabel)->text());
    return texts;
}
