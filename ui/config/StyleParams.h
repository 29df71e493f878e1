// StyleParams: style numbers: the colour style, the scrolling-notice style,
// the language style and the background style, with two reserved numbers.
// All 0 when new.
//
// Keyed archive (QimKeyedCoder), all ints; the keys begin with "StyleParam"
// (no final s): "StyleParamcolorStyle", "StyleParampaomaStyle",
// "StyleParamlanStyle", "StyleParambackStyle", "StyleParamblzdone",
// "StyleParamblzdtwo". A missing key reads as 0.
//
// clang-format off
// Selector              Method
// init                  StyleParams()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// deepcopy              deepcopy
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>

#include "ui/config/ArchivedInts.h"

class StyleParams {
public:
    StyleParams() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static StyleParams initWithCoder(const QimKeyedCoder& coder);
    std::shared_ptr<StyleParams> deepcopy() const;

    int32_t colorStyle() const { return m_colorStyle; }
    void setColorStyle(int32_t n) { m_colorStyle = n; }
    int32_t paomaStyle() const { return m_paomaStyle; }
    void setPaomaStyle(int32_t n) { m_paomaStyle = n; }
    int32_t lanStyle() const { return m_lanStyle; }
    void setLanStyle(int32_t n) { m_lanStyle = n; }
    int32_t backStyle() const { return m_backStyle; }
    void setBackStyle(int32_t n) { m_backStyle = n; }
    int32_t blzdone() const { return m_blzdone; }
    void setBlzdone(int32_t n) { m_blzdone = n; }
    int32_t blzdtwo() const { return m_blzdtwo; }
    void setBlzdtwo(int32_t n) { m_blzdtwo = n; }

private:
    static const ArchivedInt<StyleParams> kInts[6];

    int32_t m_colorStyle = 0;
    int32_t m_paomaStyle = 0;
    int32_t m_lanStyle = 0;
    int32_t m_backStyle = 0;
    int32_t m_blzdone = 0;  // reserved
    int32_t m_blzdtwo = 0;  // reserved
};
