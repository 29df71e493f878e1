/*
 * Checks that a bar's deep copy loses no field and that new series records start out empty.
 */
#include "ui/quote/SeriesUnits.h"

#include <gtest/gtest.h>

namespace {

TEST(SeriesUnits, BarDeepCopyCarriesAllFifteenFields) {
    Analyse_Unit bar;
    // The thirteen floats get 1.25, 2.25 and so on, all different, so swapped fields would show;
    // fSettle, the last, gets 1.25 + 12 = 13.25.
    float f = 1.25f;
    for (float* p :
         {&bar.openp, &bar.highp, &bar.lowp, &bar.closep, &bar.amount, &bar.volumn, &bar.maFive,
          &bar.maTen, &bar.maTwn, &bar.zaf, &bar.zad, &bar.fVolInStock, &bar.fSettle}) {
        *p = f;
        f += 1.0f;
    }
    bar.date = 20261215;
    bar.time = 1430;
    Analyse_Unit copy = bar.deepCopy();
    EXPECT_EQ(copy, bar);
    EXPECT_EQ(copy.fSettle, 13.25f);
    EXPECT_EQ(copy.time, 1430);
}

TEST(SeriesUnits, NewRecordsStartEmpty) {
    DDE_Unit dde;
    EXPECT_EQ(dde.fvalue, 0.f);
    EXPECT_TRUE(dde.wRatearr.empty());
    // Room is reserved in advance, though the size is still 0.
    EXPECT_GE(dde.wRatearr.capacity(), DDE_Unit::kRateCapacity);
    Signal_Unit signal;
    EXPECT_FALSE(signal.name.has_value());
    EXPECT_EQ(signal.SignalTime, 0);
    // A call-auction point is 16 bytes of answer, four fields in order.
    static_assert(sizeof(Jhjj_Unit) == 16);
}

}  // namespace
