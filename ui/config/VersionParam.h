// VersionParam: version numbers of the broker's data: the version itself
// and the update marks of the host list, the risk data, the services and
// the news links, with two reserved numbers. All 0 when new.
//
// Keyed archive (QimKeyedCoder), all ints, each key "VersionParam" and the
// field's name: "VersionParamversionID", "VersionParamhostUpdate",
// "VersionParamriskUpdate", "VersionParamserviceUpdate",
// "VersionParamzxUpdate", "VersionParamblzdone", "VersionParamblzdtwo". A
// missing key reads as 0.
//
// clang-format off
// Selector              Method
// init                  VersionParam()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// deepcopy              deepcopy
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>

#include "ui/config/ArchivedInts.h"

class VersionParam {
public:
    VersionParam() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static VersionParam initWithCoder(const QimKeyedCoder& coder);
    std::shared_ptr<VersionParam> deepcopy() const;

    int32_t versionID() const { return m_versionID; }
    void setVersionID(int32_t n) { m_versionID = n; }
    int32_t hostUpdate() const { return m_hostUpdate; }
    void setHostUpdate(int32_t n) { m_hostUpdate = n; }
    int32_t riskUpdate() const { return m_riskUpdate; }
    void setRiskUpdate(int32_t n) { m_riskUpdate = n; }
    int32_t serviceUpdate() const { return m_serviceUpdate; }
    void setServiceUpdate(int32_t n) { m_serviceUpdate = n; }
    int32_t zxUpdate() const { return m_zxUpdate; }
    void setZxUpdate(int32_t n) { m_zxUpdate = n; }
    int32_t blzdone() const { return m_blzdone; }
    void setBlzdone(int32_t n) { m_blzdone = n; }
    int32_t blzdtwo() const { return m_blzdtwo; }
    void setBlzdtwo(int32_t n) { m_blzdtwo = n; }

private:
    static const ArchivedInt<VersionParam> kInts[7];

    int32_t m_versionID = 0;
    int32_t m_hostUpdate = 0;
    int32_t m_riskUpdate = 0;
    int32_t m_serviceUpdate = 0;
    int32_t m_zxUpdate = 0;
    int32_t m_blzdone = 0;  // reserved
    int32_t m_blzdtwo = 0;  // reserved
};
