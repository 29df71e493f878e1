// What the drawing of one output line of an indicator pane reads, shared by
// the drawing view's pane, shape and text files. Internal to the library.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/DrawContext.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"

struct tagEQIMCLRCFG;

// Neither coordinate NaN, the engine's marker or infinite: a point the
// context may take. The test is made whatever the settings' version says.
inline bool FxtDrawable(float x, float y) {
    return FxtIsValid(x) && FxtIsValid(y) && std::isfinite(x) && std::isfinite(y);
}

inline bool FxtDrawable(float y) {
    return FxtIsValid(y) && std::isfinite(y);
}

// One pass over an output line: what every style reads.
struct FxtZbLine {
    DataFxtDrawViewEx* pView;
    const EQimFxtView* pOwner;
    tk::IDrawContext* pCtx;
    const std::vector<zb_Unit>* pData;
    tk::CRect rect;
    int32_t nIndex, nPane, nLine, nMode, nThick, nType;
    int32_t s0, n;
    float half, fMax, fMin;
    bool bVolPane;

    int32_t Bars() const { return static_cast<int32_t>(pOwner->m_AnalyseData.size()); }
    bool HasRecord(int32_t i) const {
        const int32_t k = pOwner->m_LeftNum + i;
        return k >= 0 && k < static_cast<int32_t>(pData->size());
    }
    const zb_Unit& Record(int32_t i) const {
        return (*pData)[static_cast<size_t>(pOwner->m_LeftNum + i)];
    }
    float X(int32_t i) const {
        return static_cast<float>(rect.origin.x) + half + pOwner->dPer * static_cast<float>(i) + 2 +
               pOwner->m_fklineoffset;
    }
    float Value(int32_t i) const { return DataFxtDrawViewEx::GetZbValue(Record(i), nLine); }
    bool Missing(int32_t i) const { return DataFxtDrawViewEx::IsNanZb(Record(i), nLine); }
    float Y(float v) const { return pView->getZBYPos(v, nMode, nIndex, nPane); }
    float Bottom() const { return static_cast<float>(rect.origin.y + rect.size.height); }
    bool Flat() const { return std::fabs(fMax - fMin) < 0.0001F; }
};

// The records of kinds 1 (candles), 2 (stick lines), 5 (bands) and 20
// (slope lines) of line L.nLine.
void FxtDrawCandleRecords(const FxtZbLine& L, const tagEQIMCLRCFG& c, int32_t nStyle);
void FxtDrawStickRecords(const FxtZbLine& L);
void FxtDrawBandRecords(const FxtZbLine& L);
void FxtDrawSlopeRecords(const FxtZbLine& L);
// The records of kinds 4, 6, 7, 8 (texts and numbers), 10 (pane fill) and
// 11 (relative rectangle): texts of kind 4 in the line's own packed colour,
// the others in the line colour; numbers with the security's decimals.
void FxtDrawTextRecords(const FxtZbLine& L, int32_t nKind, uint32_t nLineColour,
                        const tk::CColor& colour, float fIos, int32_t nXsflag);
