// What the two marker layers of the intraday chart (signal markers and
// trade marks) share: the x of a minute index and the y of a price as the
// paint pass places its lines, computed afresh at each call, and the test
// of a point a marker may stand on. Internal to ui/intraday.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"
#include "ui/intraday/EQimZstView.h"

class CZstMarkerGeometry {
public:
    // Reads the strip state (which may lay the view out again when its
    // setting changed) and the minute step once.
    explicit CZstMarkerGeometry(EQimZstView& v)
        : m_v(v), m_bJhjj(v.IsJhjjFlag()), m_fStep(v.GetZstMinuteStep(m_bJhjj)) {}

    bool Jhjj() const { return m_bJhjj; }
    // Width of the call-auction strip left of the day's first minute.
    float Strip() const { return m_bJhjj ? m_v.mySecWidth * m_v.m_fbaserate : 0.0F; }
    float X(int32_t nIndex) const { return m_v.GetXFromMinuteIndex(nIndex, m_bJhjj, m_fStep); }
    // The y of a price in the price pane; multi-day mode maps it over the
    // days' common range.
    float Y(float fPrice) const {
        return m_v.m_bduorzst ? m_v.getYFromValue1(fPrice, 1, 0) : m_v.getYFromValue(fPrice, 1);
    }
    // A point is no number or the invalid-value marker when its minute or
    // price cannot be placed.
    static bool IsValid(float x, float y) { return FmlIsValid(x) && FmlIsValid(y); }

private:
    EQimZstView& m_v;
    bool m_bJhjj;
    float m_fStep;
};
