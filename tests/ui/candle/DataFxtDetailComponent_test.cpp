// The bar detail box: the row texts as a table (decimals, volumes of a
// stock and an index, amounts, capitals, the time of a minute bar, the
// first bar as its own previous bar, an index without the last two values,
// a previous close of 0), and the colours and layout through the recorder.
#include <gtest/gtest.h>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstContainerFixture.h"
#include "ui/candle/DataFxtDetailComponent.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

Analyse_Unit DetailBar(float o, float h, float l, float c, float vol, float amount) {
    Analyse_Unit u;
    u.date = 20240305;
    u.openp = o;
    u.highp = h;
    u.lowp = l;
    u.closep = c;
    u.volumn = vol;
    u.amount = amount;
    return u;
}

}  // namespace

class FxtDetailTest : public ZstContainerTest {
protected:
    void SetUp() override {
        ZstContainerTest::SetUp();
        box = tk::MakeRef<DataFxtDetailComponent>(tk::CRect(0, 0, 120, 240), ZstTestCore());
        box->m_custom->setBvolTQ(0);
    }
    void TearDown() override {
        box = nullptr;
        ZstContainerTest::TearDown();
    }
    tk::TRef<DataFxtDetailComponent> box;
};

TEST_F(FxtDetailTest, RowTexts) {
    struct Case {
        const char* name;
        Analyse_Unit bar;
        float fPre;       // the previous close
        int32_t nXsflag;  // -1: no snapshot
        bool bIndex;
        float fCapital;  // the snapshot's ActiveCapital
        int32_t nPeriod;
        size_t nRow;
        const char* pszWant;
    };
    const Analyse_Unit plain = DetailBar(10, 10.5F, 9.5F, 10.2F, 12345600, 1e8F);
    const Case cases[] = {
        {"two decimals", plain, 10, 2, false, 0, 4, 1, "10.00"},
        {"three decimals", plain, 10, 3, false, 0, 4, 4, "10.200"},
        {"any other count", plain, 10, 7, false, 0, 4, 4, "10.200"},
        {"stock volume in hands", plain, 10, 2, false, 0, 4, 5, "12.3万"},
        {"index volume", plain, 10, 2, true, 0, 4, 5, "1234.6万"},
        {"amount of one yi", plain, 10, 2, false, 0, 4, 6, "1.00亿"},
        {"amount of 100 wan", DetailBar(10, 10, 10, 10, 0, 1e6F), 10, 2, false, 0, 4, 6,
         "100.00万"},
        {"amount of 101 wan", DetailBar(10, 10, 10, 10, 0, 1010000), 10, 2, false, 0, 4, 6,
         "101.0万"},
        {"volume 0", DetailBar(10, 10, 10, 10, 0, 0), 10, 2, false, 0, 4, 5, "0"},
        {"capital 10 yi", plain, 10, 2, false, 100000, 4, 10, "10.00亿"},
        {"capital 100 yi", plain, 10, 2, false, 1000000, 4, 10, "100.0亿"},
        {"turnover", plain, 10, 2, false, 100000, 4, 9, "1.23%"},
        {"no capital", plain, 10, 2, false, 0, 4, 10, "0万"},
        {"index: no turnover", plain, 10, 2, true, 100000, 4, 9, ""},
        {"index: no capital", plain, 10, 2, true, 100000, 4, 10, ""},
        {"change", plain, 10, 2, false, 0, 4, 7, "0.20(2.00%)"},
        {"amplitude", plain, 10, 2, false, 0, 4, 8, "1.00(10.00%)"},
        {"its own previous bar", plain, 10.2F, 2, false, 0, 4, 7, "0.00(0.00%)"},
        {"previous close 0: no change", plain, 0, 2, false, 0, 4, 7, ""},
        {"previous close 0: no amplitude", plain, 0, 2, false, 0, 4, 8, ""},
        {"day bar date", plain, 10, 2, false, 0, 4, 0, "2024/3/5"},
    };
    for (const Case& c : cases) {
        EQimSinHqInfo info;
        info.xsflag = c.nXsflag;
        info.zsflag = c.bIndex;
        info.ActiveCapital = c.fCapital;
        box->setCurrInfo(info);
        box->setShowType(c.nPeriod);
        Analyse_Unit pre = c.bar;
        pre.closep = c.fPre;
        box->showDetail(c.bar, pre);
        EXPECT_EQ(box->RowValues()[c.nRow], c.pszWant) << c.name;
    }
    // A 5-minute bar of minute 575 shows 09:35.
    Analyse_Unit minute = plain;
    minute.time = 575;
    box->setShowType(0);
    box->showDetail(minute, minute);
    EXPECT_EQ(box->RowValues()[0], "3/5 09:35");
    EXPECT_EQ(DataFxtDetailComponent::getTimeFromMinute(34500), "09:35");
    EXPECT_EQ(DataFxtDetailComponent::getDateFromMinute(99, 1), "-");
    // The bar's own capital while bvolTQ is off, the snapshot's when on.
    EQimSinHqInfo info;
    info.ActiveCapital = 1000000;
    box->setCurrInfo(info);
    box->setShowType(4);
    Analyse_Unit settled = plain;
    settled.fSettle = 100000;
    box->showDetail(settled, settled);
    EXPECT_EQ(box->RowValues()[10], "10.00亿");
    box->m_custom->setBvolTQ(1);
    EXPECT_EQ(box->RowValues()[10], "100.0亿");
    box->m_custom->setBvolTQ(0);
}

TEST_F(FxtDetailTest, DrawnRowsAndColours) {
    tk::CDrawRecorder empty;
    box->DrawRect(empty, box->Bounds());
    EXPECT_TRUE(empty.StringsOf("DrawText").empty());

    EQimSinHqInfo info;
    info.xsflag = 2;
    box->setCurrInfo(info);
    box->showDetail(DetailBar(10, 10.5F, 9.5F, 10.2F, 1000, 1e6F), DetailBar(10, 10, 10, 10, 0, 0));
    tk::CDrawRecorder rec;
    box->DrawRect(rec, box->Bounds());
    std::vector<const tk::CDrawCall*> texts;
    for (const tk::CDrawCall& c : rec.Calls())
        if (c.op == "DrawText") texts.push_back(&c);
    ASSERT_EQ(texts.size(), 22U);
    auto colourOf = [](const tk::CDrawCall& c) {
        return tk::CColor::Rgb(c.args[8], c.args[9], c.args[10], c.args[11]);
    };
    const ColourInfo& ci = *box->m_ColourInfo;
    // Title and value of row 1 (open 10 on a previous close of 10: level),
    // row 2 (high above: up), row 3 (low below: down).
    EXPECT_EQ(texts[2]->text, "开盘价");
    EXPECT_EQ(texts[3]->text, "10.00");
    EXPECT_EQ(colourOf(*texts[3]), *ci.GGK_Level());
    EXPECT_EQ(colourOf(*texts[5]), *ci.GGK_Up());
    EXPECT_EQ(colourOf(*texts[7]), *ci.GGK_Down());
    // Row 0 at the top of the unflipped box, right-aligned values.
    EXPECT_EQ(texts[0]->args[1], 240 - 20);
    EXPECT_EQ(texts[3]->args[1], 240 - 40);
    EXPECT_EQ(texts[3]->args[6], tk::kAlignRight);
    EXPECT_EQ(texts[3]->args[7], tk::kBreakTruncateTail);
}
