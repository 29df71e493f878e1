#include "ui/quote/TradeSiteHq.h"

#include <optional>

#include "ui/quote/QimKeyedCoder.h"

namespace {

constexpr char kTradeverKey[] = "TradeSitetradever";
constexpr char kPortKey[] = "TradeSitenport";
constexpr char kWeightKey[] = "TradeSiteweight";
constexpr char kHostTypeKey[] = "TradeSitehosttype";
constexpr char kSiteNameKey[] = "TradeSitesname";
constexpr char kIpKey[] = "TradeSiteip";
constexpr char kBranchesKey[] = "TradeSiteyybids";

// An empty text is the record's none, which a keyed archive leaves out.
std::optional<std::string> TextOrNone(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

void TradeSiteHq::encodeWithCoder(QimKeyedCoder& coder) const {
    coder.encodeBool(tradever, kTradeverKey);
    coder.encodeInt32(nport, kPortKey);
    coder.encodeInt32(weight, kWeightKey);
    coder.encodeInt32(hosttype, kHostTypeKey);
    coder.encodeObject(TextOrNone(sname), kSiteNameKey);
    coder.encodeObject(TextOrNone(ip), kIpKey);
    coder.encodeObject(TextOrNone(yybids), kBranchesKey);
}

TradeSiteHq TradeSiteHq::initWithCoder(const QimKeyedCoder& coder) {
    TradeSiteHq site;
    site.tradever = coder.decodeBoolForKey(kTradeverKey);
    site.nport = coder.decodeInt32ForKey(kPortKey);
    site.weight = coder.decodeInt32ForKey(kWeightKey);
    site.hosttype = coder.decodeInt32ForKey(kHostTypeKey);
    site.sname = coder.decodeStringForKey(kSiteNameKey).value_or(std::string());
    site.ip = coder.decodeStringForKey(kIpKey).value_or(std::string());
    site.yybids = coder.decodeStringForKey(kBranchesKey).value_or(std::string());
    site.ntime = 0;
    site.stime = 0;
    return site;
}
