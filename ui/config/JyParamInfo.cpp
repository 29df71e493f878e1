/*
 * Archives, restores and copies the lock-screen interval through a one-row table, so the key and
 * the field are paired in a single place for all three operations.
 */
#include "ui/config/JyParamInfo.h"

const ArchivedInt<JyParamInfo> JyParamInfo::kInts[1] = {
    {"JyParamInfonhqrefreshspan", &JyParamInfo::m_nlockscreenspan},
};

void JyParamInfo::encodeWithCoder(QimKeyedCoder& coder) const {
    EncodeArchivedInts<JyParamInfo>(*this, kInts, coder);
}

JyParamInfo JyParamInfo::initWithCoder(const QimKeyedCoder& coder) {
    return DecodeArchivedInts<JyParamInfo>(coder, kInts);
}

std::shared_ptr<JyParamInfo> JyParamInfo::deepcopy() const {
    return CopyArchivedInts<JyParamInfo>(*this, kInts);
}
