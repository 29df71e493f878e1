// The minute detail box through the draw recorder: its titles and value
// rows for a stock and an index, the empty box, and a reference price of 0.
#include "ui/intraday/DataDetailComponent.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/ui/intraday/ZstViewFixture.h"

namespace {

// The texts drawn right-aligned (the values) by the y of their row, and the
// count of all texts.
struct DrawnBox {
    std::map<double, std::string> values;
    size_t nTexts = 0;
};

DrawnBox Draw(DataDetailComponent& box) {
    tk::CDrawRecorder rec;
    box.DrawRect(rec, box.Bounds());
    DrawnBox out;
    for (const tk::CDrawCall& c : rec.Calls()) {
        if (c.op != "DrawText") continue;
        ++out.nTexts;
        // args: x, y, w, h, font size, bold, alignment, line break, colour
        if (c.args.size() > 6 && c.args[6] == static_cast<double>(tk::kAlignRight))
            out.values[c.args[1]] = c.text;
    }
    return out;
}

using DetailBoxTest = ZstViewTest;

TEST_F(DetailBoxTest, StockAndIndexRows) {
    auto box = tk::MakeRef<DataDetailComponent>(tk::CRect(0, 0, 80, 280), ZstTestCore());
    // Titles only until a minute arrives: five rows, volume and amount.
    EXPECT_EQ(Draw(*box).nTexts, 7U);
    EXPECT_TRUE(Draw(*box).values.empty());

    struct Case {
        const char* name;
        Minute_Unit minute;
        bool bIndex;
        int32_t nPre;
        float fClose;
        std::map<double, std::string> values;  // by the row's y (from the bottom)
    };
    const Case cases[] = {
        {"stock",
         MinuteOf(570, 10, 9.95F, 1000),
         false,
         2,
         9.5F,
         {{240, "09:30"},
          {200, "10.00"},
          {160, "9.95"},
          {120, "0.50"},
          {80, "5.26%"},
          {40, "1000"},
          {0, "100.0万"}}},
        {"index after midnight, three decimals",
         MinuteOf(1470, 10, 9.95F, 1000),
         true,
         3,
         9.5F,
         {{240, "00:30"},
          {200, "10.000"},
          {160, "9.950"},
          {120, "0.500"},
          {80, "5.263%"},
          {40, "10万"}}},
        {"no reference: no rate",
         MinuteOf(605, 10, 9.95F, 1000),
         false,
         2,
         0,
         {{240, "10:05"},
          {200, "10.00"},
          {160, "9.95"},
          {120, "10.00"},
          {80, ""},
          {40, "1000"},
          {0, "100.0万"}}},
        {"small amount",
         MinuteOf(780, 0.5F, 0.5F, 100),
         false,
         2,
         0.5F,
         {{240, "13:00"},
          {200, "0.50"},
          {160, "0.50"},
          {120, "0.00"},
          {80, "0.00%"},
          {40, "100"},
          {0, "5000.0"}}},
    };
    for (const Case& c : cases) {
        box->showDetail(c.minute, c.bIndex, c.nPre, c.fClose);
        EXPECT_EQ(Draw(*box).values, c.values) << c.name;
    }
    // The volume counts unsigned.
    box->showDetail(MinuteOf(605, 10, 10, 4294967295U), false, 2, 10);
    EXPECT_EQ(Draw(*box).values[40], "4294967295");
}

}  // namespace
