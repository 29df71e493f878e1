// DataDetailComponent: the small box the intraday chart shows beside its
// cursor with the figures of one minute: time, price, average, change,
// change rate, volume and amount (an index shows its amount in the volume's
// place and is one row shorter).
//
// The chart makes the box 80 × 280, attaches it to its cross-hair window
// and calls showDetail whenever the cursor moves to another minute.
//
// Geometry: not flipped (y grows upwards); every text sits in a row 20
// high, 5 points in from the left and w − 10 wide.
//
// Ownership: the hub is not owned; colours are shared. Main thread only.
//
// clang-format off
// Selector                                          Method
// initWithFrame:                                    DataDetailComponent(...)
// showDetail:zsFlag:dataPre:closeP:                 showDetail
// getTimeFromMinute:, drawRect:, rightMouseDown:    getTimeFromMinute, DrawRect, RightMouseDown
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "ui/quote/SeriesUnits.h"

class ColourInfo;
class QIMCoreSDKDelegateios;

class DataDetailComponent : public tk::CView {
public:
    static constexpr double kRowHeight = 20;
    static constexpr double kFontSize = 12;

    // pSdk may be null (no colour scheme: only the texts are drawn).
    DataDetailComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk);

    bool IsFlipped() const override { return false; }
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    // Swallowed: a right click on the box opens nothing.
    void RightMouseDown(const tk::CEvent& e) override;

    // Keeps the minute and its reference and redraws.
    void showDetail(const Minute_Unit& minute, bool bZsflag, int32_t nDataPre, float fClosep);
    std::string getTimeFromMinute(int32_t nMinute);

    std::optional<Minute_Unit> minuteInfo;
    std::vector<std::string> titleArray;
    bool zsflag = false;
    int32_t dataPre = 0;
    float closep = 0;
    QIMCoreSDKDelegateios* m_SDKDelegateios = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;

private:
    std::optional<tk::CColor> PriceColour(float fValue) const;
};
