// The candlestick chart seam: the pages' containers come from the installed
// maker, and without one (or from a maker that makes nothing) there is no
// container at all.
#include <gtest/gtest.h>

#include "tests/ui/stock/StockFixture.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/stock/QimFxtView.h"

namespace {

// A container as a candlestick library would supply it.
class MadeChart : public IQimFxtView {
public:
    MadeChart(const tk::CRect& frame, QIMCoreSDKDelegateios* pHub, bool bGgflag)
        : IQimFxtView(frame), pHub(pHub), bGgflag(bGgflag) {}
    void SetFxtMode(int32_t) override {}
    void HideFtflag(bool) override {}
    void setVcdelegate(QimVCProtocol*) override {}
    void changeScheme() override {}
    void cleanscreen() override {}
    void InitWithGGInfos(const platform::CValue&) override {}
    void SwitchFxt(int32_t, int32_t) override {}
    bool callfunc(const platform::CValue&) override { return true; }
    void ProcessTimer(bool) override {}

    QIMCoreSDKDelegateios* pHub;
    bool bGgflag;
};

class FxtSeamTest : public StockTest {
protected:
    void TearDown() override {
        SetFxtViewMaker(nullptr);
        StockTest::TearDown();
    }
};

TEST_F(FxtSeamTest, TheInstalledMakerSuppliesTheContainerAndNoneGivesNone) {
    SetFxtViewMaker(nullptr);
    EXPECT_FALSE(GetFxtViewMaker());
    EXPECT_EQ(MakeFxtView(tk::CRect(0, 0, 10, 10), &Hub(), &shell, true), nullptr);

    int nMade = 0;
    SetFxtViewMaker([&](const tk::CRect& frame, QIMCoreSDKDelegateios* pHub,
                        QIMCoreSDKDelegate* pSdk, bool bGgflag) -> tk::TRef<IQimFxtView> {
        ++nMade;
        EXPECT_EQ(pSdk, &shell);
        return tk::MakeRef<MadeChart>(frame, pHub, bGgflag);
    });
    EXPECT_TRUE(GetFxtViewMaker());
    tk::TRef<IQimFxtView> pMade = MakeFxtView(tk::CRect(0, 0, 10, 20), &Hub(), &shell, true);
    auto* pChart = dynamic_cast<MadeChart*>(pMade.get());
    ASSERT_NE(pChart, nullptr);
    EXPECT_EQ(nMade, 1);
    EXPECT_EQ(pChart->Frame(), tk::CRect(0, 0, 10, 20));
    EXPECT_EQ(pChart->pHub, &Hub());
    EXPECT_TRUE(pChart->bGgflag);

    // A maker that makes nothing: no container either.
    SetFxtViewMaker([&](const tk::CRect&, QIMCoreSDKDelegateios*, QIMCoreSDKDelegate*,
                        bool) -> tk::TRef<IQimFxtView> {
        ++nMade;
        return nullptr;
    });
    EXPECT_EQ(MakeFxtView(tk::CRect(), &Hub(), &shell, false), nullptr);
    EXPECT_EQ(nMade, 2);
    // Cleared again.
    SetFxtViewMaker(nullptr);
    EXPECT_EQ(MakeFxtView(tk::CRect(), &Hub(), &shell, false), nullptr);
    EXPECT_EQ(nMade, 2);
}

}  // namespace
