// TradeSite: one host of a cluster as the host speed test times it (and as
// the broker list names it): address, port, weight, host type, the trading
// version flag and the branch identifiers, with the speed test's three
// results. The quote side's twin, TradeSiteHq, serves the login window and
// keeps an empty text for none; here none stays apart from the empty text.
//
// Keyed archive (QimKeyedCoder), seven fields:
//   "TradeSitenport" int, "TradeSiteweight" int, "TradeSitehosttype" int,
//   "TradeSitetradever" boolean, "TradeSitesname", "TradeSiteip" and
//   "TradeSiteyybids" texts (none is not written).
// bfindbest, ntime and stime are not archived: a decoded record has false,
// 0.0 and 0.0 (decoding skips the initialiser), a new or copied one false,
// -1.0 and -1.0.
//
// clang-format off
// Selector              Method
// init                  TradeSite()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// deepcopy              deepcopy
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QimKeyedCoder;

class TradeSite {
public:
    TradeSite() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    // A missing key, or one holding another kind, reads as 0, false or none.
    static TradeSite initWithCoder(const QimKeyedCoder& coder);
    // A new record with the seven archived fields; the speed test's results
    // start afresh.
    std::shared_ptr<TradeSite> deepcopy() const;

    int32_t nport() const { return m_nport; }
    void setNport(int32_t n) { m_nport = n; }
    int32_t weight() const { return m_weight; }
    void setWeight(int32_t n) { m_weight = n; }
    int32_t hosttype() const { return m_hosttype; }
    void setHosttype(int32_t n) { m_hosttype = n; }
    bool tradever() const { return m_tradever; }
    void setTradever(bool b) { m_tradever = b; }
    // Whether the probe of the host has started.
    bool bfindbest() const { return m_bfindbest; }
    void setBfindbest(bool b) { m_bfindbest = b; }
    // Seconds the TCP connection took; -1 not measured.
    double ntime() const { return m_ntime; }
    void setNtime(double f) { m_ntime = f; }
    // Seconds from the request to the whole answer; -1 not measured or failed.
    double stime() const { return m_stime; }
    void setStime(double f) { m_stime = f; }
    const std::optional<std::string>& sname() const { return m_sname; }
    void setSname(std::optional<std::string> s) { m_sname = std::move(s); }
    const std::optional<std::string>& ip() const { return m_ip; }
    void setIp(std::optional<std::string> s) { m_ip = std::move(s); }
    const std::optional<std::string>& yybids() const { return m_yybids; }
    void setYybids(std::optional<std::string> s) { m_yybids = std::move(s); }

private:
    int32_t m_nport = 0;
    int32_t m_weight = 0;
    int32_t m_hosttype = 0;
    bool m_tradever = false;
    bool m_bfindbest = false;
    double m_ntime = -1.0;
    double m_stime = -1.0;
    std::optional<std::string> m_sname;
    std::optional<std::string> m_ip;
    std::optional<std::string> m_yybids;
};
