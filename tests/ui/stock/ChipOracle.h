// The chip rules written once more, for the tests alone: the records of
// every bar (spread, decay, bucket grid), the distribution summed into a
// sorted map and the band walk, in double precision except the bucket grid,
// which the chart keeps in 32-bit floats.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/quote/SeriesUnits.h"

namespace chiporacle {

// Works out from plain bars what a chip view should show, without using that view. Expected turns
// the bars into one list of records per bar, Sum folds a range of those lists into volume per
// rounded price, and Walk reads the bands off that map. The functions share no state, but the xs
// given to each must agree, since it sets both the bucket grid and the keys.
struct Rec {
    double price;
    double vol;
};

// method 0 spreads a bar's volume evenly, other values peak it in the middle. fenb is the most
// buckets a bar may have, with 85 used for values outside 1 to 999. index wins over volTQ, and
// capital counts in ten thousands, as fSettle does.
struct Case {
    std::string name;
    int32_t method;
    int32_t fenb;
    bool volTQ;
    bool index;
    int32_t period;
    float capital;
};

inline Analyse_Unit Bar(int32_t date, float lo, float hi, float close, float vol, float settle) {
    Analyse_Unit b;
    b.date = date;
    b.lowp = lo;
    b.highp = hi;
    b.openp = lo;
    b.closep = close;
    b.volumn = vol;
    b.fSettle = settle;
    return b;
}

// The records of every bar, from the rules in double precision; the bucket
// grid in 32-bit floats as the chart keeps it.
inline std::vector<std::vector<Rec>> Expected(const std::vector<Analyse_Unit>& bars, int32_t xs,
                                              const Case& c, double sjxs) {
    // A skipped bar keeps an empty list, so an index into the result is still an index into bars.
    std::vector<std::vector<Rec>> out(bars.size());
    const float U = xs == 0 ? 1.0f : xs == 1 ? 0.1f : xs == 3 ? 0.001f : 0.01f;
    float K = static_cast<float>(std::pow(10.0, xs));
    const int32_t V = c.fenb >= 1 && c.fenb <= 999 ? c.fenb : 85;
    for (size_t j = 0; j < bars.size(); ++j) {
        const Analyse_Unit& b = bars[j];
        // Negating the whole test also skips a NaN price.
        if (!(b.highp >= 0.00001 && b.lowp >= 0.00001)) continue;
        double Q = b.volumn;
        // Only later bars wear a volume down: 1000 followed by turnovers of 0.1 and 0.5, with sjxs
        // 1, leaves 900 and then 450.
        for (size_t k = j + 1; k < bars.size(); ++k) {
            const double v = bars[k].volumn;
            const double s = std::fabs(static_cast<double>(bars[k].fSettle));
            double x;
            if (c.index)
                x = s > 0.00001 ? v / (s * 10000) : v / 1e12;
            else if (c.volTQ)
                x = c.capital > 0.00001 ? v / (c.capital * 10000.0) : 0.01;
            else
                x = s > 0.00001 ? v / (s * 10000)
                                : (c.capital > 0.00001 ? v / (c.capital * 10000.0) : 0.01);
            if (c.period == 5 || c.period == 6) x /= 100;
            Q *= 1 - sjxs * (x < 1 ? x : 1);
        }
        // The added unit counts both end prices: 10.00 to 10.10 in cents gives 11 buckets. The
        // result is cut, not rounded, so 10.22 to 10.24, whose float difference falls just short
        // of 0.02, gives 2.
        int32_t W = static_cast<int32_t>((b.highp - b.lowp + U) * K);
        int32_t m = W;
        if (V < W) {
            K = K / (static_cast<float>(W - V + 1) / static_cast<float>(V));
            m = V;
        }
        if (m == 0) m = 1;
        const double q = Q / m;
        if (q < 0.00001) continue;
        if (c.method == 0) {
            for (int32_t i = 0; i < m; ++i)
                out[j].push_back({b.lowp + static_cast<float>(i) / K, q});
        } else {
            // The bucket of the peak. With 5 buckets l is 2 and the weights are 0, Q/4, Q/2, Q/4
            // and 0.
            const int32_t l = (m - 1) / 2;
            // Here l is 0, which the weights below would divide by, so the whole Q goes into one
            // record at the high.
            if (m < 3) {
                const float p = b.highp - static_cast<float>(l) / K;
                if (p >= b.lowp) out[j].push_back({p, Q});
                continue;
            }
            for (int32_t i = 0; i < m; ++i) {
                const double w =
                    i < l ? i * Q / (double(l) * l) : Q / l * double(m - 1 - i) / double(m - 1 - l);
                out[j].push_back({b.lowp + static_cast<float>(i) / K, w});
            }
        }
    }
    return out;
}

// The distribution of the bars [nFirst, nLast] of the records, keyed by
// price in cents rounded.
inline std::map<int64_t, double> Sum(const std::vector<std::vector<Rec>>& recs, size_t nFirst,
                                     size_t nLast, int32_t xs = 2) {
    std::map<int64_t, double> m;
    // nLast is inclusive; the size check also stops an empty recs whose size() - 1 has wrapped
    // round.
    for (size_t j = nFirst; j <= nLast && j < recs.size(); ++j)
        for (const Rec& r : recs[j])
            m[std::llround(static_cast<double>(static_cast<float>(r.price)) *
                           std::pow(10.0, xs))] += r.vol;
    return m;
}

// NAN means not found yet, which lets Walk keep the first crossing.
struct Bands {
    double lo90 = NAN, hi90 = NAN, lo70 = NAN, hi70 = NAN, avg = NAN;
};

// The walk up to the 5%, 15% and 50% shares and down to the mirrored ones.
inline Bands Walk(const std::map<int64_t, double>& m, int32_t xs = 2) {
    Bands b;
    double V = 0;
    for (const auto& [k, v] : m)
        V += v;
    // Picks the neighbour whose share is nearer the target: for 0.05 with shares 0.04 and 0.08,
    // the earlier price. A tie goes to the current one.
    auto Take = [](bool bPrev, double prev, double p, double r, double rp, double t) {
        return bPrev && std::fabs(r - t) > std::fabs(rp - t) ? prev : p;
    };
    double C = 0, prev = 0, r90 = 0, r70 = 0;
    bool bPrev = false;
    for (const auto& [k, v] : m) {
        if (v < 0.00001) continue;
        const double p = k / std::pow(10.0, xs);
        C += v;
        const double r = C / V, rp = (C - v) / V;
        if (r >= 0.05 && std::isnan(b.lo90)) {
            b.lo90 = Take(bPrev, prev, p, r, rp, 0.05);
            r90 = b.lo90 == p ? r : rp;
        }
        if (r >= 0.15 && std::isnan(b.lo70)) {
            b.lo70 = Take(bPrev, prev, p, r, rp, 0.15);
            r70 = b.lo70 == p ? r : rp;
        }
        if (r >= 0.5) {
            b.avg = Take(bPrev, prev, p, r, rp, 0.5);
            break;
        }
        bPrev = true;
        prev = p;
    }
    // The tails together make 10% and 30%: a lower one that ended at 0.04 leaves 0.06 above. A
    // single bucket has share 1, so the targets turn negative and its price is taken at once.
    const double t90 = 0.1 - r90, t70 = 0.3 - r70;
    C = 0;
    bPrev = false;
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
        if (it->second < 0.00001) continue;
        const double p = it->first / std::pow(10.0, xs);
        C += it->second;
        const double r = C / V, rp = (C - it->second) / V;
        if (r >= t90 && std::isnan(b.hi90)) b.hi90 = Take(bPrev, prev, p, r, rp, t90);
        if (r >= t70) {
            b.hi70 = Take(bPrev, prev, p, r, rp, t70);
            break;
        }
        bPrev = true;
        prev = p;
    }
    return b;
}

}  // namespace chiporacle
