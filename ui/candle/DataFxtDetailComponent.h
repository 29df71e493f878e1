// DataFxtDetailComponent: the box the candlestick chart shows beside its
// cross-hair with the fields of the bar under the cursor: time, open, high,
// low, close, volume, amount, change, amplitude, turnover and float shares,
// the prices coloured against the previous bar's close.
//
// Geometry: not flipped (y grows upwards); row i is the band 20 high from
// H − 20 − 20·i, titles at the left, values right-aligned, cut at the tail.
//
// Ownership: copies of the bars and the snapshot; the hub is not owned.
// Main thread only.
//
// clang-format off
// Selector                                          Method
// initWithFrame:                                    DataFxtDetailComponent(...)
// showDetail:preInfo:, setCurrInfo:, setShowType:   showDetail, setCurrInfo, setShowType
// getAttributes:fontSize:theColor:theAliment:       getAttributes
// getTimeFromMinute:, getDateFromMinute:theType:    getTimeFromMinute, getDateFromMinute
// drawRect:                                         DrawRect
// clang-format on
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

class ColourInfo;
class CustomSetting;
class QIMCoreSDKDelegateios;

class DataFxtDetailComponent : public tk::CView {
public:
    static constexpr double kRowHeight = 20;
    static constexpr double kFontSize = 12;

    // pSdk may be null (no scheme: texts in black, the defaults' settings).
    DataFxtDetailComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk);

    bool IsFlipped() const override { return false; }
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;

    void showDetail(const Analyse_Unit& bar, const Analyse_Unit& pre);
    void setCurrInfo(const EQimSinHqInfo& info) { currInfo = info.deepCopy(); }
    void setShowType(int32_t nType) { showType = nType; }
    // The system font of that size, the colour, the alignment (0 left,
    // 1 right) and truncation at the tail.
    static tk::CTextStyle getAttributes(const std::string& font, double fSize,
                                        const tk::CColor& colour, int32_t nAlign);
    // Seconds since midnight as "hh:mm".
    static std::string getTimeFromMinute(int32_t nSeconds);
    static std::string getDateFromMinute(int32_t nDate, int32_t nType);
    // The value texts of the eleven rows (an empty text draws nothing).
    std::vector<std::string> RowValues() const;

    std::vector<std::string> titleArray;
    std::optional<Analyse_Unit> analyseInfo;
    std::optional<Analyse_Unit> analyseInfoEx;
    std::optional<EQimSinHqInfo> currInfo;
    int32_t showType = 4;
    QIMCoreSDKDelegateios* m_SDKDelegateios = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<ColourInfo> m_ColourInfo;

private:
    std::optional<tk::CColor> PriceColour(float fValue) const;
    // The float capital in 10,000 shares; none when there is none.
    std::optional<double> Capital() const;
};
