// The bar request's bytes and the answer reader over answers laid out by
// the tests' own writer: bar fields, the low rule, volumes in hundreds,
// open interest, counts beyond the body, negative counts, a cut quote
// block and the code read within its field.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/candle/FxtAnswerWriter.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/quote/QimBytes.h"

namespace {

template <class T>
T AnswerAt(const std::string& s, size_t n) {
    T v{};
    std::memcpy(&v, s.data() + n, sizeof(v));
    return v;
}

TEST(FxtRequest, BytesAsTheWireTableLaysThemOut) {
    FxtRequest r;
    r.nMarket = 1;
    r.code = "600000";
    r.nPeriod = 4;
    r.nMulnum = 1;
    r.nStart = 0;
    r.nCount = 240;
    r.nFqFlag = 0;
    r.nVolFlag = 1;
    const std::string b = FxtRequestBody(r);
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(AnswerAt<uint16_t>(b, 0), 4654);
    EXPECT_EQ(AnswerAt<int16_t>(b, 2), 1);
    EXPECT_EQ(std::string(b.data() + 4, 6), "600000");
    EXPECT_EQ(b[10], '\0');
    EXPECT_EQ(AnswerAt<uint16_t>(b, 26), 4);
    EXPECT_EQ(AnswerAt<uint16_t>(b, 28), 1);
    EXPECT_EQ(AnswerAt<uint32_t>(b, 30), 0u);
    EXPECT_EQ(AnswerAt<uint16_t>(b, 34), 240);
    EXPECT_EQ(AnswerAt<uint16_t>(b, 36), 0);
    EXPECT_EQ(b[38], 1);
    EXPECT_EQ(b[39], 1);
    EXPECT_EQ(b[40], 1);
    EXPECT_EQ(b[41], 1);
    EXPECT_EQ(std::string(b.data() + 42, 6), std::string(6, '\0'));

    // A code longer than its field keeps 21 bytes and a terminator.
    r.code = std::string(30, '7');
    const std::string c = FxtRequestBody(r);
    EXPECT_EQ(std::string(c.data() + 4, 21), std::string(21, '7'));
    EXPECT_EQ(c[25], '\0');
    EXPECT_EQ(AnswerAt<uint16_t>(c, 26), 4);
}

TEST(FxtAnswerReader, AnswersAsTable) {
    using fxttest::Answer;
    using fxttest::Bar;
    const Bar lowAbove{20240301, 0, 10, 11, 10.5F, 10.2F, 5000, 12.5F, 3};
    const Bar plain{20240302, 0, 10, 11, 9, 10.5F, 6000, 20, 0};
    fxttest::Quote q;
    q.decimals = 3;
    q.now = 10.5F;
    q.volume = 123;
    q.amount = 4567;
    q.date = 20240302;

    struct Case {
        const char* name;
        std::string body;
        bool bVolInStock;
        bool bHundreds;
        size_t nBars;
        int16_t nCount;
        bool bQuote;
        float fNow;  // of the quote block
    };
    std::string cut = Answer(1, "600000", {plain, plain}, &q);
    cut.resize(33 + 72 + 60);  // inside the quote block, before the latest price
    std::string cutBar = Answer(1, "600000", {plain, plain});
    cutBar.resize(33 + 36 + 20);
    const Case cases[] = {
        {"two bars and a quote", Answer(1, "600000", {lowAbove, plain}, &q), false, false, 2, 2,
         true, 10.5F},
        {"count above the body", Answer(1, "600000", {plain}, nullptr, 5), false, false, 1, 5,
         false, 0},
        {"count above the body, bar cut", cutBar, false, false, 1, 2, false, 0},
        {"negative count", Answer(1, "600000", {plain, plain}, &q, -3), false, false, 0, -3, true,
         10.5F},
        {"body cut inside the quote block", cut, false, false, 2, 2, true, 0},
        {"head only", std::string(10, '\0'), false, false, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FxtAnswer a = ReadFxtAnswer(QimByteSpan(c.body), c.bVolInStock, c.bHundreds);
        EXPECT_EQ(a.bars.size(), c.nBars);
        EXPECT_EQ(a.nCount, c.nCount);
        EXPECT_EQ(a.bQuote, c.bQuote);
        EXPECT_FLOAT_EQ(a.quote.nowP, c.fNow);
        for (const Analyse_Unit& u : a.bars)
            EXPECT_NE(u.date, 0) << "no bar of zeros";
    }

    // The fields of one bar; the low above the close is the close.
    const FxtAnswer a =
        ReadFxtAnswer(QimByteSpan(Answer(1, "600000", {lowAbove}, &q)), false, false);
    ASSERT_EQ(a.bars.size(), 1u);
    const Analyse_Unit& u = a.bars[0];
    EXPECT_EQ(a.nMarket, 1);
    EXPECT_EQ(a.code, "600000");
    EXPECT_EQ(a.nOffset, 7u);
    EXPECT_EQ(u.date, 20240301);
    EXPECT_FLOAT_EQ(u.openp, 10);
    EXPECT_FLOAT_EQ(u.highp, 11);
    EXPECT_FLOAT_EQ(u.lowp, 10.2F);
    EXPECT_FLOAT_EQ(u.closep, 10.2F);
    EXPECT_FLOAT_EQ(u.amount, 5000);
    EXPECT_FLOAT_EQ(u.fVolInStock, 0);
    EXPECT_FLOAT_EQ(u.volumn, 12.5F);
    EXPECT_FLOAT_EQ(u.fSettle, 3);
    EXPECT_EQ(a.quote.xsflag, 3);
    EXPECT_EQ(a.quote.hqdate, 20240302);
    EXPECT_FLOAT_EQ(a.quote.volume, 123);
    EXPECT_FLOAT_EQ(a.quote.amount, 4567);

    // Week to year: volumes in hundreds. Futures: offset 24 is the open
    // interest and the amount stays 0.
    const std::string one = Answer(1, "600000", {lowAbove});
    EXPECT_FLOAT_EQ(ReadFxtAnswer(QimByteSpan(one), false, true).bars[0].volumn, 1250);
    const Analyse_Unit f = ReadFxtAnswer(QimByteSpan(one), true, false).bars[0];
    EXPECT_FLOAT_EQ(f.fVolInStock, 5000);
    EXPECT_FLOAT_EQ(f.amount, 0);

    // Decimals from the answer outside 0 to 5 count as 2.
    for (int8_t nDecimals : {int8_t{-1}, int8_t{12}}) {
        fxttest::Quote bad = q;
        bad.decimals = nDecimals;
        EXPECT_EQ(ReadFxtAnswer(QimByteSpan(Answer(1, "600000", {plain}, &bad)), false, false)
                      .quote.xsflag,
                  2);
    }
}

TEST(FxtAnswerReader, CodeIsReadWithinItsField) {
    // A code field of 24 bytes without a terminator, followed by non-zero
    // bytes: the code is those 24 bytes, nothing behind them.
    std::string body = fxttest::Answer(1, std::string(24, 'A'), {});
    body[26] = 1;  // the quote flag right behind the field
    const FxtAnswer a = ReadFxtAnswer(QimByteSpan(body), false, false);
    EXPECT_EQ(a.code, std::string(24, 'A'));
}

}  // namespace
