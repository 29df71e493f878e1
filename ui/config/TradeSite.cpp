/*
 * Writes a host record to a keyed archive, reads it back and copies it, with the same seven fields
 * listed by hand in each of the three functions, so a new archived field has to be added to all of
 * them.
 */
#include "ui/config/TradeSite.h"

#include "ui/quote/QimKeyedCoder.h"

namespace {

constexpr char kPortKey[] = "TradeSitenport";
constexpr char kWeightKey[] = "TradeSiteweight";
constexpr char kHostTypeKey[] = "TradeSitehosttype";
constexpr char kTradeverKey[] = "TradeSitetradever";
constexpr char kNameKey[] = "TradeSitesname";
constexpr char kIpKey[] = "TradeSiteip";
constexpr char kBranchesKey[] = "TradeSiteyybids";

}  // namespace

void TradeSite::encodeWithCoder(QimKeyedCoder& coder) const {
    coder.encodeInt32(m_nport, kPortKey);
    coder.encodeInt32(m_weight, kWeightKey);
    coder.encodeInt32(m_hosttype, kHostTypeKey);
    coder.encodeBool(m_tradever, kTradeverKey);
    coder.encodeObject(m_sname, kNameKey);
    coder.encodeObject(m_ip, kIpKey);
    coder.encodeObject(m_yybids, kBranchesKey);
}

TradeSite TradeSite::initWithCoder(const QimKeyedCoder& coder) {
    // The constructor sets both times to -1.0, which is why they are overwritten next; m_bfindbest
    // is false already.
    TradeSite site;
    // Fields without a key keep the zero values of a record that never ran
    // its initialiser.
    site.m_ntime = 0.0;
    site.m_stime = 0.0;
    site.m_nport = coder.decodeInt32ForKey(kPortKey);
    site.m_weight = coder.decodeInt32ForKey(kWeightKey);
    site.m_hosttype = coder.decodeInt32ForKey(kHostTypeKey);
    site.m_tradever = coder.decodeBoolForKey(kTradeverKey);
    site.m_sname = coder.decodeStringForKey(kNameKey);
    site.m_ip = coder.decodeStringForKey(kIpKey);
    site.m_yybids = coder.decodeStringForKey(kBranchesKey);
    return site;
}

std::shared_ptr<TradeSite> TradeSite::deepcopy() const {
    // The new record keeps its constructor's -1.0 times and false m_bfindbest, because the calls
    // below leave those three out.
    auto p = std::make_shared<TradeSite>();
    p->setNport(m_nport);
    p->setWeight(m_weight);
    p->setHosttype(m_hosttype);
    p->setTradever(m_tradever);
    p->setSname(m_sname);
    p->setIp(m_ip);
    p->setYybids(m_yybids);
    return p;
}
