// The cells of the quote lists: each column id's text and colour for the
// rows the answers make, the scales of volumes, turnovers, market values
// and share capital, the suspension texts, the name markers, and prices
// with decimals that the answer gives out of range.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/ui/lists/ListsFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;

namespace {

// The case tables store one of these names rather than a colour value, so the lookup waits until a
// case is checked and uses the skin in force at that moment.
enum ScColourName { kScUp, kScDown, kScLevel, kScVolume, kScName, kScOther, kScCode };

// Three names resolve in the "Default" group and four in "SCGrid". The switch has no default, so a
// compiler can warn about an enumerator that is added without a colour; the empty colour at the
// end is reached just for a value outside the enum.
tk::CColor ScColourOf(ScColourName n) {
    switch (n) {
        case kScUp:
            return Colour("Default", "Up");
        case kScDown:
            return Colour("Default", "Down");
        case kScLevel:
            return Colour("Default", "Level");
        case kScVolume:
            return Colour("SCGrid", "VolumeColor");
        case kScName:
            return Colour("SCGrid", "NameColor");
        case kScOther:
            return Colour("SCGrid", "OtherColor");
        case kScCode:
            return Colour("SCGrid", "CodeColor");
    }
    return {};
}

// One row of a table: the column asked for, the answer row it is asked about, and the expected
// text and colour name. The fields are filled by position, so a new field in the middle shifts the
// entries of the tables below.
struct CellCase {
    const char* pszWhat;
    int64_t nColID;
    CValue row;
    bool bPercent;
    const char* pszText;
    ScColourName colour;
};

// Holds a ranking source for the tests, built anew for each of them because gtest makes a fresh
// fixture object per test.
class CellsTest : public ListsTest {
protected:
    // The two ASSERTs guard the dereferences that follow them. A failed ASSERT returns from this
    // function alone, so the loop in the calling test still goes on to the next case, and the
    // trace tells which case failed.
    void Check(const CellCase& c) {
        SCOPED_TRACE(std::string(c.pszWhat) + " (column " + std::to_string(c.nColID) + ")");
        const QimCellValue cell = source->getValueForeColID(c.nColID, c.row, c.bPercent);
        ASSERT_TRUE(cell.Text);
        EXPECT_EQ(*cell.Text, c.pszText);
        ASSERT_TRUE(cell.TextColor);
        EXPECT_EQ(*cell.TextColor, ScColourOf(c.colour));
    }
    // The base set-up has to run first, because the source is built from what the fixture
    // provides.
    void SetUp() override {
        ListsTest::SetUp();
        source = Source(ZoneOf("HQ_RANK"));
    }
    // As a member of the derived class it is destroyed before the members of ListsTest, so it does
    // not outlive the shell it was built with.
    std::unique_ptr<QimMultiStockDataSource> source;
};

// The prices are chosen around a close of 10.00: the open equals it, the high is above and the low
// below, which gives the three price colours from one row. ZDF is a fraction, so 0.02 is shown as
// 2.00. Copies of a dictionary value share their contents, so a Set on a copy of this row would
// change it for the other tests too.
const CValue kPriced = Dict({{"CLOSE", R(10.0)},
                             {"OPEN", R(10.0)},
                             {"MAX", R(11.0)},
                             {"MIN", R(9.5)},
                             {"NOW", R(10.2)},
                             {"ZD", R(0.2)},
                             {"ZDF", R(0.02)},
                             {"XSFLAG", I(2)}});

TEST_F(CellsTest, PricesAndChangesInTheirColours) {
    // Open, high and low are coloured against CLOSE, but the latest price follows ZDF: the "-0.006
    // %" row has no CLOSE, and its 9.9 is still in the down colour. ZDF is multiplied by 100
    // before rounding, so 0.00006 becomes 0.006 and is written 0.01, while ZF and HSL are
    // percentages already. A suspension text replaces the number and its sign but keeps the colour
    // of ZDF, and with both bits set, 0x3000, the text of 0x1000 wins. The volume ratio ignores
    // the percent flag.
    const CellCase kCases[] = {
        {"previous close", 2, kPriced, false, "10.00", kScOther},
        {"open at the close", 3, kPriced, false, "10.00", kScLevel},
        {"high above it", 4, kPriced, false, "11.00", kScUp},
        {"low below it", 5, kPriced, false, "9.50", kScDown},
        {"latest", 6, kPriced, false, "10.20", kScUp},
        {"change", 12, kPriced, false, "0.20", kScUp},
        {"change %", 14, kPriced, false, "2.00", kScUp},
        {"change % with the sign", 14, kPriced, true, "2.00%", kScUp},
        // The colour is that of the change as written with two decimals.
        {"+0.004 %", 14, Dict({{"ZDF", R(0.00004)}}), false, "0.00", kScVolume},
        {"+0.006 %", 14, Dict({{"ZDF", R(0.00006)}}), false, "0.01", kScUp},
        {"-0.004 %", 14, Dict({{"ZDF", R(-0.00004)}}), false, "-0.00", kScVolume},
        {"-0.006 %", 6, Dict({{"ZDF", R(-0.00006)}, {"NOW", R(9.9)}, {"XSFLAG", I(3)}}), false,
         "9.900", kScDown},
        {"suspended", 14, Dict({{"ZDF", R(0.05)}, {"ZQFLAG", I(0x1000)}}), true, "停牌", kScUp},
        {"suspended and halted", 14, Dict({{"ZQFLAG", I(0x3000)}}), false, "停牌", kScVolume},
        {"halted", 14, Dict({{"ZDF", R(-0.01)}, {"ZQFLAG", I(0x2000)}}), true, "临停", kScDown},
        {"amplitude", 15, Dict({{"ZF", R(3.5)}}), false, "3.50", kScVolume},
        {"amplitude %", 15, Dict({{"ZF", R(3.5)}}), true, "3.50%", kScVolume},
        {"turnover rate %", 36, Dict({{"HSL", R(1.25)}}), true, "1.25%", kScVolume},
        {"volume ratio", 35, Dict({{"LB", R(1.5)}}), true, "1.50", kScVolume},
        {"code", 9999, Dict({{"ZQCODE", T("600000")}}), false, "600000", kScCode},
        {"leading stock", 1003, Dict({{"LINGZHANGGU", T("平安银行")}}), false, "平安银行",
         kScVolume},
    };
    for (const CellCase& c : kCases)
        Check(c);
}

TEST_F(CellsTest, OrderRatioAndRiseSpeedAgainstZero) {
    // Column 18 takes its colour from the sign of the raw value, so -0.000001 is written "-0.00"
    // and is still in the down colour, where column 14 would be flat. The percent flag adds a sign
    // to column 46 but not to column 18. A missing ZANGSU counts as zero.
    const CellCase kCases[] = {
        {"just below zero", 18, Dict({{"WTB", R(-0.000001)}}), false, "-0.00", kScDown},
        {"zero", 18, Dict({{"WTB", R(0)}}), false, "0.00", kScVolume},
        {"positive", 18, Dict({{"WTB", R(0.5)}}), true, "0.50", kScUp},
        {"rise speed", 46, Dict({{"ZANGSU", R(0.5)}}), true, "0.50%", kScUp},
        {"falling", 46, Dict({{"ZANGSU", R(-0.25)}}), false, "-0.25", kScDown},
        {"none", 46, CValue::Dictionary(), false, "0.00", kScVolume},
    };
    for (const CellCase& c : kCases)
        Check(c);
}

// Each scale picks its unit from the size of the value and then rounds, so a rounded number can
// reach the next unit without changing to it: 99,999,999 / 10,000 = 9999.9999 is written 10000万,
// not 1亿.
TEST_F(CellsTest, VolumeTurnoverValueAndCapitalScales) {
    auto vol = [](double v) { return Dict({{"VOL", R(v)}}); };
    auto amount = [](double v) { return Dict({{"AMOUNT", R(v)}}); };
    auto value = [](double v) { return Dict({{"ZSZ", R(v)}}); };
    // Both capital keys get the same number, so one builder serves columns 52 and 37.
    auto capital = [](double v) { return Dict({{"ZGB", R(v)}, {"LTGB", R(v)}}); };
    // Turnover loses decimals as the scaled number grows: exactly 100 keeps two (100.00万), 100.01
    // has one (100.0万), and 1234.5678 has none (1235万). Zero turnover keeps its unit, while a zero
    // market value has none. The inputs also differ in unit: ZSZ is a plain amount, but LTSZ and
    // the capital keys count in 万, so an LTSZ of 123456 / 10,000 = 12.3456 gives 12.35亿 and a
    // capital of 5000 is 5000万.
    const CellCase kCases[] = {
        {"99,999,999", 9, vol(99999999), false, "10000万", kScVolume},
        {"100,000,000", 9, vol(100000000), false, "1亿", kScVolume},
        {"12,345", 9, vol(12345), false, "1万", kScVolume},
        {"5,000", 9, vol(5000), false, "5000", kScVolume},
        {"nothing", 9, vol(0.0005), false, "0.00", kScVolume},
        {"m = 100", 10, amount(1000000), false, "100.00万", kScVolume},
        {"m just above 100", 10, amount(1000100), false, "100.0万", kScVolume},
        {"m = 1234.5678", 10, amount(12345678), false, "1235万", kScVolume},
        {"1亿", 10, amount(100000000), false, "1.00亿", kScVolume},
        {"150亿", 10, amount(15000000000.0), false, "150.0亿", kScVolume},
        {"2000亿", 10, amount(200000000000.0), false, "2000亿", kScVolume},
        {"1.2万亿", 10, amount(1200000000000.0), false, "1.20万亿", kScVolume},
        {"no turnover", 10, amount(0), false, "0.00万", kScVolume},
        {"market value 25亿", 39, value(2500000000.0), false, "25.00亿", kScVolume},
        {"market value 5万", 39, value(50000), false, "5.00万", kScVolume},
        {"market value 12.3", 39, value(12.3), false, "12.30", kScVolume},
        {"no market value", 39, value(0), false, "0.00", kScVolume},
        {"tradable value", 38, Dict({{"LTSZ", R(123456)}}), false, "12.35亿", kScVolume},
        {"capital 150亿", 52, capital(1500000), false, "150亿", kScVolume},
        {"capital 15.0亿", 37, capital(150000), false, "15.0亿", kScVolume},
        {"capital 1.50亿", 52, capital(15000), false, "1.50亿", kScVolume},
        {"capital 5000万", 37, capital(5000), false, "5000万", kScVolume},
    };
    for (const CellCase& c : kCases)
        Check(c);
}

TEST_F(CellsTest, RatiosCountsAndFundFigures) {
    // Column 17 depends on the market: 0 and 1 show SYL, 31 shows VolInStock. Their negatives
    // differ as well, "--" for the ratio and 0 for the open interest. Column 107 is a difference,
    // 1500 - 1700 = -200. The last volume has to be limited before it becomes an int, because
    // converting a double beyond the int range is undefined in C++.
    const CellCase kCases[] = {
        {"P/E on market 1", 17, Dict({{"ZQSETCODE", I(1)}, {"SYL", R(12.5)}}), false, "12.50",
         kScVolume},
        {"negative P/E", 17, Dict({{"ZQSETCODE", I(0)}, {"SYL", R(-3)}}), false, "--", kScVolume},
        {"open interest elsewhere", 17, Dict({{"ZQSETCODE", I(31)}, {"VolInStock", R(1234.6)}}),
         false, "1235", kScVolume},
        {"negative open interest", 17, Dict({{"ZQSETCODE", I(31)}, {"VolInStock", R(-5)}}), false,
         "0", kScVolume},
        {"interest change", 107, Dict({{"VolInStock", R(1500)}, {"PreVolInStock", R(1700)}}), false,
         "-200", kScVolume},
        {"earnings per share", 83, Dict({{"MGSY", R(0.456)}}), false, "0.46", kScVolume},
        {"net assets per share", 85, Dict({{"MGJZC", R(5.5)}}), false, "5.50", kScVolume},
        {"price to book", 110, Dict({{"SJING", R(2)}}), false, "2.00", kScVolume},
        {"fund figure", 170, Dict({{"WFSY", R(1.5)}}), false, "1.5000", kScVolume},
        {"negative fund figure", 171, Dict({{"NHSY", R(-0.1)}}), false, "--", kScVolume},
        {"last volume", 11, Dict({{"NOWVOL", R(1234)}}), false, "1234", kScVolume},
        // "%i" of a count beyond the 32-bit range ends at the range.
        {"last volume above the range", 11, Dict({{"NOWVOL", R(3e9)}}), false, "2147483647",
         kScVolume},
        {"last volume below the range", 11, Dict({{"NOWVOL", R(-3e9)}}), false, "-2147483648",
         kScVolume},
    };
    for (const CellCase& c : kCases)
        Check(c);
}

// XSFLAG comes from the answer and ends up as the precision of a number format, so its range
// matters: 0 to 5 are used as they are, and the numbers outside, such as -1 or 7, fall back to two
// decimals.
TEST_F(CellsTest, DecimalsFromTheAnswerAreAPrecisionWithinZeroToFive) {
    // Each call builds a new dictionary, so setting XSFLAG here does not reach the row of another
    // case.
    auto priced = [](CValue decimals) {
        CValue row = Dict({{"CLOSE", R(10.0)}, {"NOW", R(10.2)}, {"ZDF", R(0.02)}});
        row.Set("XSFLAG", decimals);
        return row;
    };
    // A text in XSFLAG is not used as a format; it counts as zero decimals, so 0.2 is written "0".
    // That last row also has no ZDF, which is why a positive ZD is still in the flat colour.
    const CellCase kCases[] = {
        {"3 decimals", 6, priced(I(3)), false, "10.200", kScUp},
        {"none", 6, priced(I(0)), false, "10", kScUp},
        {"5 decimals", 2, priced(I(5)), false, "10.00000", kScOther},
        {"-1", 6, priced(I(-1)), false, "10.20", kScUp},
        {"7", 6, priced(I(7)), false, "10.20", kScUp},
        {"2,000,000,000", 6, priced(I(2000000000)), false, "10.20", kScUp},
        {"as a text", 12, Dict({{"ZD", R(0.2)}, {"XSFLAG", T("%n%s")}}), false, "0", kScVolume},
    };
    for (const CellCase& c : kCases)
        Check(c);
}

// A placeholder row is an empty dictionary, shown until an answer fills it. Its texts are present
// though they may be empty, since Check fails on an absent text.
TEST_F(CellsTest, PlaceholderRowShowsZerosInFlatColours) {
    const CValue empty = CValue::Dictionary();
    // Missing keys read as zero. The latest price is "0" rather than "0.00" because a missing
    // XSFLAG means no decimals, and the open has the level colour because its zero equals the
    // missing close.
    const CellCase kCases[] = {
        {"name", 1, empty, false, "", kScName},
        {"volume", 9, empty, false, "0.00", kScVolume},
        {"market value", 39, empty, false, "0.00", kScVolume},
        {"change %", 14, empty, false, "0.00", kScVolume},
        {"latest", 6, empty, false, "0", kScVolume},
        {"open", 3, empty, false, "0", kScLevel},
    };
    for (const CellCase& c : kCases)
        Check(c);
    // A column id without a rule gives neither text nor colour.
    for (int64_t nColID : {0, 7, 13, 16, 1004, -1}) {
        // The row is a full one, so an absent text comes from the column id and not from missing
        // data. Several of the ids lie right beside ones that have a rule, such as 13 between 12
        // and 14, or 1004 after 1003.
        const QimCellValue cell = source->getValueForeColID(nColID, kPriced, true);
        EXPECT_FALSE(cell.Text) << nColID;
        EXPECT_FALSE(cell.TextColor) << nColID;
    }
}

TEST_F(CellsTest, TextsFollowTheTraditionalCharactersChoice) {
    // The dictionary is loaded before the flag is set, so that the conversion has its characters
    // when the first cell is asked for.
    QimUtil::InitJTFTDict();
    QimUtil::SetFTFlag(1);
    const QimCellValue halted = source->getValueForeColID(14, Dict({{"ZQFLAG", I(0x2000)}}), false);
    const QimCellValue turnover =
        source->getValueForeColID(10, Dict({{"AMOUNT", R(1200000000000.0)}}), false);
    const QimCellValue capital = source->getValueForeColID(52, Dict({{"ZGB", R(5000)}}), false);
    const QimCellValue volume = source->getValueForeColID(9, Dict({{"VOL", R(2e8)}}), false);
    // The flag is shared by the whole process, so it goes back to 0 for the tests that follow. The
    // cells already hold their texts, so comparing them afterwards is no loss.
    QimUtil::SetFTFlag(0);
    EXPECT_EQ(halted.Text, QimUtil::F(std::string("临停")));
    EXPECT_EQ(turnover.Text, "1.20" + *QimUtil::F(std::string("万亿")));
    EXPECT_EQ(capital.Text, "5000" + *QimUtil::F(std::string("万")));
    EXPECT_EQ(volume.Text, "2亿") << "the volume scale's units stay as they are";
}

// One name cell: the answer's name, code and market, the flag bits, and the SPECTYPE number that
// decides about the "z" marker.
struct NameCase {
    const char* pszName;
    const char* pszCode;
    int64_t nMarket;
    int64_t nFlag;
    int64_t nSpec;
    const char* pszText;
};

class NamesTest : public CellsTest {
protected:
    // The broker text lives in the settings of the shared core, not in the fixture, so without
    // this step a later test would run with the last broker set here.
    void TearDown() override {
        Settings().setM_qsjc(m_oldBroker);
        CellsTest::TearDown();
    }
    static CustomSetting& Settings() {
        return *QimCore::sharedInstanceios(nullptr)->GetCustomSetting();
    }
    // Sets the broker once for the whole list; it stays until the next call or TearDown. The cells
    // are compared without dereferencing, so an absent text is reported as a failure and the
    // remaining cases still run.
    void CheckNames(const char* pszBroker, std::initializer_list<NameCase> cases) {
        Settings().setM_qsjc(pszBroker);
        for (const NameCase& c : cases) {
            SCOPED_TRACE(std::string(pszBroker) + ": " + c.pszName + " " + c.pszCode + " flag " +
                         std::to_string(c.nFlag) + " type " + std::to_string(c.nSpec));
            const CValue row = Dict({{"ZQNAME", T(c.pszName)},
                                     {"ZQCODE", T(c.pszCode)},
                                     {"ZQSETCODE", I(c.nMarket)},
                                     {"ZQFLAG", I(c.nFlag)},
                                     {"SPECTYPE", I(c.nSpec)}});
            const QimCellValue cell = source->getValueForeColID(1, row, false);
            EXPECT_EQ(cell.Text, c.pszText);
            EXPECT_EQ(cell.TextColor, ScColourOf(kScName));
        }
    }
    // Read while the fixture object is constructed, before SetUp and before CheckNames can change
    // it. The shared core must therefore be available that early.
    std::string m_oldBroker = Settings().m_qsjc();
};

// The markers follow the name in the order N, K or C, R, z. Bit 0x800 asks for N and 0x2 for R, so
// 0x802 on 688001 gives "芯片 N K R". N is left out for 300750, for market 31 and for a name that
// starts with N; C is left out for a name that starts with C. On 300750, z needs a SPECTYPE from
// 50000 to 89999, and 688001 gets none at 55555. An empty name is replaced by the code, and with
// both empty the flags add nothing.
TEST_F(NamesTest, MarkersAfterTheName) {
    CheckNames("QIM", {
                          {"平安银行", "000001", 0, 0, 0, "平安银行"},
                          {"平安银行", "000001", 0, 0x2, 0, "平安银行 R"},
                          {"平安银行", "000001", 0, 0x800, 0, "平安银行 N"},
                          {"平安银行", "000001", 0, 0x802, 0, "平安银行 N R"},
                          {"N新股", "001234", 0, 0x800, 0, "N新股"},
                          {"腾讯控股", "00700", 31, 0x800, 0, "腾讯控股"},
                          {"芯片", "688001", 1, 0, 0, "芯片 K"},
                          {"芯片", "688001", 1, 0x2, 0, "芯片 K R"},
                          {"芯片", "688001", 1, 0x800, 0, "芯片 N K"},
                          {"芯片", "688001", 1, 0x802, 55555, "芯片 N K R"},
                          {"N芯片", "688001", 1, 0x800, 0, "N芯片 K"},
                          {"宁德时代", "300750", 0, 0, 0, "宁德时代 C"},
                          {"宁德时代", "300750", 0, 0x2, 0, "宁德时代 C R"},
                          {"宁德时代", "300750", 0, 0x800, 0, "宁德时代 C"},
                          {"宁德时代", "300750", 0, 0, 50000, "宁德时代 C z"},
                          {"宁德时代", "300750", 0, 0x802, 89999, "宁德时代 C R z"},
                          {"宁德时代", "300750", 0, 0, 90000, "宁德时代 C"},
                          {"宁德时代", "300750", 0, 0, 49999, "宁德时代 C"},
                          {"C宁德", "300750", 0, 0, 0, "C宁德"},
                          {"C宁德", "300750", 0, 0x2, 0, "C宁德 R"},
                          {"C宁德", "300750", 0, 0x800, 80000, "C宁德 z"},
                          {"", "300750", 0, 0, 0, "300750 C"},
                          {"", "", 0, 0x802, 0, ""},
                      });
}

// Just C disappears: R and z on the same stock stay, and so do K and N on others. The BRKC call
// shows that the whole broker text counts, not its beginning.
TEST_F(NamesTest, BrokerBRKBLeavesOutTheGrowthBoardMarker) {
    CheckNames("BRKB", {
                           {"宁德时代", "300750", 0, 0, 0, "宁德时代"},
                           {"宁德时代", "300750", 0, 0x2, 0, "宁德时代 R"},
                           {"宁德时代", "300750", 0, 0, 59999, "宁德时代 z"},
                           {"宁德时代", "300750", 0, 0x2, 80000, "宁德时代 R z"},
                           {"芯片", "688001", 1, 0, 0, "芯片 K"},
                           {"平安银行", "000001", 0, 0x800, 0, "平安银行 N"},
                       });
    CheckNames("BRKC", {{"宁德时代", "300750", 0, 0, 0, "宁德时代 C"}});
}

TEST_F(CellsTest, ColoursFollowTheSkinScheme) {
    const QimCellValue black = source->getValueForeColID(9999, Dict({{"ZQCODE", T("1")}}), false);
    QimUtil::SetSkinScheme(1);
    const QimCellValue white = source->getValueForeColID(9999, Dict({{"ZQCODE", T("1")}}), false);
    // The expected colour has to be read while scheme 1 is still set, because the lookup uses the
    // current scheme. The first cell is compared after the return to scheme 0 for the same reason,
    // and it shows that a cell keeps the colour it was given.
    const tk::CColor expected = Colour("SCGrid", "CodeColor");
    QimUtil::SetSkinScheme(0);
    EXPECT_EQ(white.TextColor, expected);
    EXPECT_EQ(black.TextColor, Colour("SCGrid", "CodeColor"));
}

}  // namespace
