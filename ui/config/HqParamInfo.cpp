/*
 * Archives, restores and copies the quote parameters. One table of keys and member pointers drives
 * the four ints in all three operations, while the two booleans are handled by hand beside it.
 */
#include "ui/config/HqParamInfo.h"

namespace {

constexpr char kAutoCheckFastKey[] = "HqParamInfobautocheckfast";
constexpr char kAutoRefreshKey[] = "HqParamInfobautorefreshhq";

// The lock interval is never below one.
int32_t AtLeastOne(int32_t n) {
    return n <= 0 ? 1 : n;
}

}  // namespace

// A new int field needs a row here, or it is neither archived nor copied; the array size in the
// class must grow with it.
const ArchivedInt<HqParamInfo> HqParamInfo::kInts[4] = {
    {"HqParamInfonhqrefreshspan", &HqParamInfo::m_nhqrefreshspan},
    {"HqParamInfonsortrefreshspan", &HqParamInfo::m_nsortrefreshspan},
    {"HqParamInfonfontsize", &HqParamInfo::m_nfontsize},
    {"HqParamInfonjylockspan", &HqParamInfo::m_njylockspan},
};

void HqParamInfo::encodeWithCoder(QimKeyedCoder& coder) const {
    coder.encodeBool(m_bautocheckfast, kAutoCheckFastKey);
    coder.encodeBool(m_bautorefreshhq, kAutoRefreshKey);
    EncodeArchivedInts<HqParamInfo>(*this, kInts, coder);
}

HqParamInfo HqParamInfo::initWithCoder(const QimKeyedCoder& coder) {
    HqParamInfo info = DecodeArchivedInts<HqParamInfo>(coder, kInts);
    info.m_bautocheckfast = coder.decodeBoolForKey(kAutoCheckFastKey);
    info.m_bautorefreshhq = coder.decodeBoolForKey(kAutoRefreshKey);
    info.m_njylockspan = AtLeastOne(info.m_njylockspan);
    return info;
}

std::shared_ptr<HqParamInfo> HqParamInfo::deepcopy() const {
    std::shared_ptr<HqParamInfo> p = CopyArchivedInts<HqParamInfo>(*this, kInts);
    p->setBautocheckfast(m_bautocheckfast);
    p->setBautorefreshhq(m_bautorefreshhq);
    // The setter does not clamp, so a source holding 0 gives a copy holding 1 and itself stays at
    // 0.
    p->setNjylockspan(AtLeastOne(p->njylockspan()));
    return p;
}
