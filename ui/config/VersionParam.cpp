/*
 * Archives, restores and copies the version numbers by handing one table of keys and members to
 * the shared list helpers.
 */
#include "ui/config/VersionParam.h"

// Existing archives are read by these texts, so renaming a member must leave its string alone. A
// row left out drops the field from archives and copies alike.
const ArchivedInt<VersionParam> VersionParam::kInts[7] = {
    {"VersionParamversionID", &VersionParam::m_versionID},
    {"VersionParamhostUpdate", &VersionParam::m_hostUpdate},
    {"VersionParamriskUpdate", &VersionParam::m_riskUpdate},
    {"VersionParamserviceUpdate", &VersionParam::m_serviceUpdate},
    {"VersionParamzxUpdate", &VersionParam::m_zxUpdate},
    {"VersionParamblzdone", &VersionParam::m_blzdone},
    {"VersionParamblzdtwo", &VersionParam::m_blzdtwo},
};

void VersionParam::encodeWithCoder(QimKeyedCoder& coder) const {
    EncodeArchivedInts<VersionParam>(*this, kInts, coder);
}

VersionParam VersionParam::initWithCoder(const QimKeyedCoder& coder) {
    return DecodeArchivedInts<VersionParam>(coder, kInts);
}

std::shared_ptr<VersionParam> VersionParam::deepcopy() const {
    return CopyArchivedInts<VersionParam>(*this, kInts);
}
