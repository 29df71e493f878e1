// EQimBaseInfoView_mini: the compact base-information panel. Whatever the
// security's class it shows the same eight items in two columns of four
// rows, each cell a caption at its left and the value at its right (the
// full panel's value texts): limit-up and limit-down price, turnover and
// total market value, volume and amount, P/E and price-to-book ratio.
//
// Tags 2k (caption) and 2k + 1 (value) belong to position 7 + k; the cell
// of position 7 + k lies in row k / 2, left column for even k.
//
// clang-format off
// Selector                                        Method
// initWithFrame:sdkdelegatei:ZQCode:ZQSetcode:…  EQimBaseInfoView_mini(…)
// GenPzxx, initlabelEx, setFrame:                 GenPzxx, initlabelEx, SetFrame
// showBase:gglb:zqlb:, showlabel:                 showBase, showlabel
// IsGetLableInfo:, GetPosFromIndex:, SetTop:      the same
// changeScheme                                    changeScheme
// clang-format on
//
// Threads: main thread only.
#pragma once

#include "ui/stock/EQimBaseInfoView.h"

class EQimBaseInfoView_mini : public EQimBaseInfoView {
public:
    static constexpr int kLabels = 16;
    static constexpr float kMarketZeroTop = 14;
    static constexpr double kMinRow = 10;
    static constexpr double kColumnGap = 5;
    static constexpr int kSmallestTried = 9;
    static constexpr int kFallbackSize = 8;

    EQimBaseInfoView_mini(const tk::CRect& frame, QimCore* hub, const std::string& code,
                          int64_t nSetcode, int32_t defnum, int32_t resnum, QimGgBaseDelegate* dele,
                          QIMCoreSDKDelegate* sdk);

    void GenPzxx();
    void initlabelEx() override;
    void SetFrame(const tk::CRect& frame) override;
    void showBase(const EQimSinHqInfo& info, const std::string& gglb,
                  const std::string& zqlb) override;
    void showlabel(const EQimSinHqInfo& info);
    bool IsGetLableInfo(int32_t nTag) const override {
        return nTag >= 0 && nTag <= 14 && nTag % 2 == 0;
    }
    int32_t GetPosFromIndex(int32_t nTag) const override {
        return nTag >= 0 && nTag < kLabels ? 7 + nTag / 2 : -1;
    }
    void SetTop(float f) { m_ftop = f; }
    void changeScheme() override;

    float m_ftop = 0;

private:
    // Lays the labels out with the row height.
    void Place(double fRow);
};
