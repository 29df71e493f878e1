// The figures of the minute at the cursor: the broker layout's title labels
// and detail box, the ordinary layout's captions with their decimals and
// volume texts per market type, and the volume handed to the cross-hair
// window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataDetailComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

// Shared set-up for the tests below: each one builds a loaded view through DayView, overwrites the
// few fields that matter to it, calls showzstDetail and reads the labels back.
class ZstFiguresTest : public ZstViewTest {
protected:
    // Sets the mode flags before showMinute2, so the day is loaded with the wanted layout already
    // chosen, then advances the clock by 0.05. bHeri goes in through the parameters because
    // MakeView needs it at construction.
    tk::TRef<EQimZstView> DayView(bool bBrkf, bool bHeri = false) {
        ZstViewParams params;
        params.bHeriflag = bHeri;
        params.zqdm = "600000";
        params.nSetcode = 1;
        tk::TRef<EQimZstView> pView = MakeView(params);
        pView->m_bbrkfmode = bBrkf;
        pView->m_bdynaMode = true;
        day = LoadZstFixture("sh_day.txt");
        pView->showMinute2(day.Minutes(), &day.quote);
        Advance(0.05);
        return pView;
    }
    // Converts a configured colour to the type that getTextColor returns, so the two can be
    // compared directly.
    static tk::CColor Colour(const EQimZstView& v, const _EQIMCOLORREF& c) {
        (void)v;
        return EQimGetData::GetNSColor(c);
    }
    // A member, not a local of DayView, so the quote whose address goes to showMinute2 still
    // exists while the test body runs.
    ZstFixture day;
};

TEST_F(ZstFiguresTest, BrokerTitleLabelsAgainstTheReference) {
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
    struct Case {
        float fClose;
        int32_t nDecimals;
        float fNow;
        std::vector<std::string> texts;  // entries 10, 14, 15, 16
        _EQIMCOLORREF colour;
    };
    // The percent is the change over the previous close: 10.5 against 10 gives +0.50 and 0.50 / 10
    // = +5.00%. Decimals affect the price and the change, while the percent keeps two places even
    // in the row with 3.
    const Case cases[] = {
        {10, 2, 10.5F, {"10.50", "+0.50", "+5.00%", "▲"}, cfg.HQ_KPCOLOR},
        {10, 2, 9.5F, {"9.50", "-0.50", "-5.00%", "▼"}, cfg.HQ_KNCOLOR},
        {10, 2, 10, {"10.00", "0.00", "0.00%", ""}, cfg.HQ_LEVELCOLOR},
        // No previous close: no percent, the plus sign alone.
        {0, 2, 10.5F, {"10.50", "+10.50", "+", "▲"}, cfg.HQ_KPCOLOR},
        {0, 2, 0, {"0.00", "0.00", "", ""}, cfg.HQ_LEVELCOLOR},
        // Decimals outside 0 to 5 count as 2.
        {10, -1, 10.5F, {"10.50", "+0.50", "+5.00%", "▲"}, cfg.HQ_KPCOLOR},
        {10, 40, 10.5F, {"10.50", "+0.50", "+5.00%", "▲"}, cfg.HQ_KPCOLOR},
        {10, 3, 10.5F, {"10.500", "+0.500", "+5.00%", "▲"}, cfg.HQ_KPCOLOR},
    };
    for (const Case& c : cases) {
        v.currInfo->closeP = c.fClose;
        v.currInfo->xsflag = c.nDecimals;
        // A list of one minute, so index 0 is the only valid cursor position. The arguments are
        // minute of the day, price, average and volume; 570 is 9:30.
        v.m_MinuteData = {MinuteOf(570, c.fNow, c.fNow, 1000)};
        v.showzstDetail(0, 0);
        std::vector<std::string> texts;
        for (size_t n : {10, 14, 15, 16})
            texts.push_back(v.titleArray[n]->text());
        EXPECT_EQ(texts, c.texts) << c.fNow << " over " << c.fClose;
        // All four labels share one colour, including those whose text is empty.
        for (size_t n : {10, 14, 15, 16})
            EXPECT_EQ(v.titleArray[n]->getTextColor(), Colour(v, c.colour)) << n;
        // The detail box must receive the minute and the same previous close as the labels, even
        // when that close is 0.
        ASSERT_TRUE(v.detailComponent->minuteInfo.has_value());
        EXPECT_EQ(v.detailComponent->closep, c.fClose);
    }
}

// The broker setting in a landscape layout: a bold 28-point price sized to
// its text, the two change labels in 14 points side by side after it.
TEST_F(ZstFiguresTest, BrokerLandscapeSizesTheLabelsToTheirTexts) {
    // Has to precede DayView, so the setting is already 1 when the view is built.
    SettingScope<int8_t> brkf(*ZstTestCore()->GetCustomSetting(), &CustomSetting::bbrkfflag,
                              &CustomSetting::setBbrkfflag, 1);
    tk::TRef<EQimZstView> pView = DayView(true, true);
    EQimZstView& v = *pView;
    v.currInfo->closeP = 10;
    v.currInfo->xsflag = 2;
    v.m_MinuteData = {MinuteOf(570, 10.5F, 10.5F, 1000)};
    v.showzstDetail(0, 0);
    NSLabelEx& price = *v.titleArray[10];
    NSLabelEx& change = *v.titleArray[14];
    NSLabelEx& percent = *v.titleArray[15];
    ASSERT_TRUE(price.font().has_value());
    EXPECT_TRUE(price.font()->bold);
    EXPECT_EQ(price.font()->size, 28);
    // Five characters at half the font size of 28, plus 10 of padding, make 80.
    EXPECT_EQ(price.Frame().size.width, 5 * 14 + 10);  // "10.50"
    EXPECT_EQ(change.font()->size, 14);
    EXPECT_EQ(change.Frame().origin.x, price.Frame().origin.x - 10);
    EXPECT_EQ(change.Frame().size.width, 5 * 7 + 5);  // "+0.50"
    // The percent label follows the measured end of the change label with a gap of 2, so a longer
    // change text pushes it to the right.
    EXPECT_EQ(percent.Frame().origin.x, change.Frame().origin.x + change.Frame().size.width + 2);
    EXPECT_EQ(percent.Frame().origin.y, change.Frame().origin.y);
    EXPECT_EQ(percent.Frame().size.width, 6 * 7 + 5);  // "+5.00%"
}

// The first index picks the minute for the detail box, the second the volume. With 1 and 7 the box
// still shows minute 571, while the volume is blank because the list has two entries. 100001 is
// cut, not rounded, to 10万.
TEST_F(ZstFiguresTest, BrokerVolumeToTheWindowBlankPastTheLastMinute) {
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    v.zstCross->showFlag = true;
    v.m_MinuteData = {MinuteOf(570, 10, 10, 100001), MinuteOf(571, 0, 0, 5)};
    v.showzstDetail(0, 0);
    EXPECT_EQ(v.zstCross->Label(EQimCrossView::kTagVolume)->text(), "10万");
    // A minute with no trade takes the reference as its average.
    v.showzstDetail(1, 1);
    // showzstDetail writes the filled-in average back into the list, so a call changes
    // m_MinuteData as well as the labels.
    EXPECT_EQ(v.m_MinuteData[1].average, v.currInfo->closeP);
    v.showzstDetail(1, 7);
    EXPECT_EQ(v.zstCross->Label(EQimCrossView::kTagVolume)->text(), "");
    EXPECT_EQ(v.detailComponent->minuteInfo->minute, 571);
}

// Several days in the broker layout: each minute against its own day's
// close, 240 minutes a day when the answer gave none, and a list longer
// than five days against the last day's close (no read past the five).
TEST_F(ZstFiguresTest, BrokerMultiDayReferencePerDay) {
    tk::TRef<EQimZstView> pView = DayView(true);
    EQimZstView& v = *pView;
    v.m_bduorzst = true;
    // Closes of 10 to 14 differ by day, so the reference found reveals which day was picked.
    for (int k = 0; k < 5; ++k)
        v.m_5zstans.fClose[k] = static_cast<float>(10 + k);
    v.m_MinuteData.assign(1300, MinuteOf(570, 20, 20, 1));
    struct Case {
        int16_t nDayLength;
        int32_t nIndex;
        float fReference;
    };
    // The day is the index divided by the day length: 479 / 240 is day 1, close 11. A length of 0
    // counts as 240, so 500 falls in day 2. 1299 / 100 would be day 12 and is held at day 4, close
    // 14.
    const Case cases[] = {
        {240, 0, 10}, {240, 479, 11}, {0, 500, 12}, {100, 250, 12}, {100, 1299, 14}};
    for (const Case& c : cases) {
        v.m_5zstans.jyminlen = c.nDayLength;
        v.showzstDetail(c.nIndex, c.nIndex);
        EXPECT_EQ(v.detailComponent->closep, c.fReference) << c.nIndex;
    }
}

TEST_F(ZstFiguresTest, OrdinaryCaptionsDecimalsAndChange) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    GiveValueLabels(v);
    struct Case {
        int32_t nPre;
        float fClose;
        std::string now, ave, zaf;
    };
    // Here dataPreMac sets the decimals, not xsflag. The change is 0.345 / 12 = 2.875%, shown in
    // full with 5 and rounded to 2.88% with 3 or 2. With 5, the prices still stop at three places.
    const Case cases[] = {
        {3, 12, "12.345", "12.300", "2.88%"},
        {5, 12, "12.345", "12.300", "2.875%"},
        {2, 12, "12.35", "12.30", "2.88%"},
        {2, 0, "12.35", "12.30", ""},  // no previous close: no change
    };
    for (const Case& c : cases) {
        v.currInfo->dataPreMac = c.nPre;
        v.currInfo->closeP = c.fClose;
        v.m_MinuteData = {MinuteOf(605, 12.345F, 12.3F, 1000)};
        v.showzstDetail(0, 0);
        EXPECT_EQ(v.lTime->text(), "10:05");
        EXPECT_EQ(v.lNow->text(), c.now) << c.nPre;
        EXPECT_EQ(v.lAve->text(), c.ave) << c.nPre;
        EXPECT_EQ(v.lZaf->text(), c.zaf) << c.nPre << " " << c.fClose;
    }
}

TEST_F(ZstFiguresTest, OrdinaryVolumeTextsByMarketType) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    GiveValueLabels(v);
    v.zstCross->showFlag = true;
    struct Case {
        int32_t nSetcode;  // 1: type 100, 70: 101, 100: 102
        bool bIndex;
        uint32_t nVol;
        std::string text;
    };
    // Plain counts stay whole up to 100000 and are then cut to units, so 250000000 gives 2亿. An
    // index of type 100 keeps decimals that shrink as the number grows, and shows even 5000 as
    // 0.50万. The last row is the largest uint32_t, which would turn negative in a signed 32-bit
    // type; it also stays in 万, unlike type 101.
    const Case cases[] = {
        {70, false, 99999, "99999"},         {70, false, 100001, "10万"},
        {70, false, 250000000, "2亿"},       {1, true, 50000000, "5000万"},
        {1, true, 120000, "12.0万"},         {1, true, 5000, "0.50万"},
        {1, true, 200000000, "2.00亿"},      {1, false, 100001, "10万"},
        {100, false, 100000, "100000"},      {100, true, 100001, "10万"},
        {1, false, 4294967295U, "429496万"},
    };
    for (const Case& c : cases) {
        v.currInfo->setcode = c.nSetcode;
        v.currInfo->gpcode = std::string("00700");
        v.currInfo->zsflag = c.bIndex;
        v.m_MinuteData = {MinuteOf(600, 10, 10, c.nVol)};
        v.showzstDetail(0, 0);
        EXPECT_EQ(v.lVol->text(), c.text) << c.nSetcode << " " << c.nVol;
        // The caption and the cross-hair window must agree in every row.
        EXPECT_EQ(v.zstCross->Label(EQimCrossView::kTagVolume)->text(), c.text);
    }
    // Open interest of type 102.
    v.currInfo->setcode = 100;
    // The limit is exclusive: 100000 is written out and 100001 is shortened. The volume stays at
    // 5, so the expected text can only come from the open interest.
    for (const auto& [nHold, text] :
         std::vector<std::pair<int32_t, std::string>>{{100000, "100000"}, {100001, "10万"}}) {
        v.m_MinuteData = {MinuteOf(600, 10, 10, 5, nHold)};
        v.showzstDetail(0, 0);
        EXPECT_EQ(v.CCLValue->text(), text);
    }
}

// The first minute is measured against the first day's close, (11 - 10) / 10 = 10.00%. The second
// has no price and takes over the 10.5 average of the minute before it, where the broker layout
// would use a close.
TEST_F(ZstFiguresTest, MultiDayReferenceIsThePreviousAverage) {
    tk::TRef<EQimZstView> pView = DayView(false);
    EQimZstView& v = *pView;
    GiveValueLabels(v);
    v.m_bduorzst = true;
    v.m_5zstans.fClose[0] = 10;
    v.currInfo->dataPreMac = 2;
    v.m_MinuteData = {MinuteOf(570, 11, 10.5F, 1), MinuteOf(571, 0, 0, 0)};
    v.showzstDetail(0, 0);
    EXPECT_EQ(v.lZaf->text(), "10.00%");
    v.showzstDetail(1, 1);
    EXPECT_EQ(v.m_MinuteData[1].average, 10.5F);
}

}  // namespace
