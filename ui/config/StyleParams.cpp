/*
 * Archives, restores and copies the style numbers through one table that pairs each key with its
 * member, so the three operations cover the same fields.
 */
#include "ui/config/StyleParams.h"

// The bound 6 is repeated in the class declaration; a new field needs both changed.
const ArchivedInt<StyleParams> StyleParams::kInts[6] = {
    {"StyleParamcolorStyle", &StyleParams::m_colorStyle},
    {"StyleParampaomaStyle", &StyleParams::m_paomaStyle},
    {"StyleParamlanStyle", &StyleParams::m_lanStyle},
    {"StyleParambackStyle", &StyleParams::m_backStyle},
    {"StyleParamblzdone", &StyleParams::m_blzdone},
    {"StyleParamblzdtwo", &StyleParams::m_blzdtwo},
};

void StyleParams::encodeWithCoder(QimKeyedCoder& coder) const {
    EncodeArchivedInts<StyleParams>(*this, kInts, coder);
}

StyleParams StyleParams::initWithCoder(const QimKeyedCoder& coder) {
    return DecodeArchivedInts<StyleParams>(coder, kInts);
}

std::shared_ptr<StyleParams> StyleParams::deepcopy() const {
    return CopyArchivedInts<StyleParams>(*this, kInts);
}
