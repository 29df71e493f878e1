// Indicator formula texts of typical shape for the formula benchmarks:
// statements of moving averages, crossings, ratios and bands, each able to
// refer to the variables before it.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace benchtexts {

constexpr int kFormulas = 500;
constexpr int kMinStatements = 5;
constexpr int kMaxStatements = 30;

inline std::string Pick(std::mt19937& rng, std::initializer_list<const char*> choices) {
    std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
    return *(choices.begin() + pick(rng));
}

// One statement of a typical indicator; variables refer to earlier ones.
inline std::string Statement(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> period(2, 120);
    std::uniform_int_distribution<int> earlier(0, n > 0 ? n - 1 : 0);
    char acBuffer[256];
    std::string strSeries = Pick(rng, {"CLOSE", "HIGH", "LOW", "OPEN", "VOL", "(HIGH+LOW)/2"});
    char acPrev[16] = "CLOSE";
    if (n > 0) std::snprintf(acPrev, sizeof(acPrev), "V%d", earlier(rng));
    std::string strPrev = acPrev;
    switch (rng() % 6) {
        case 0:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:=MA(%s,%d);", n, strSeries.c_str(),
                          period(rng));
            break;
        case 1:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:EMA(%s,%d)-EMA(%s,%d),COLORRED;", n,
                          strSeries.c_str(), period(rng), strSeries.c_str(), period(rng));
            break;
        case 2:
            std::snprintf(acBuffer, sizeof(acBuffer),
                          "V%d:=IF(CROSS(%s,MA(CLOSE,%d)),HIGH,LOW)*1.01;", n, strPrev.c_str(),
                          period(rng));
            break;
        case 3:
            std::snprintf(
                acBuffer, sizeof(acBuffer),
                "V%d:SMA(MAX(CLOSE-REF(CLOSE,1),0),%d,1)/SMA(ABS(CLOSE-REF(CLOSE,1)),%d,1)*100;", n,
                period(rng), period(rng));
            break;
        case 4:
            std::snprintf(acBuffer, sizeof(acBuffer),
                          "V%d:=(CLOSE-LLV(LOW,%d))/(HHV(HIGH,%d)-LLV(LOW,%d))*100;", n,
                          period(rng), period(rng), period(rng));
            break;
        default:
            std::snprintf(acBuffer, sizeof(acBuffer), "V%d:%s+2*STD(CLOSE,%d),LINETHICK2;", n,
                          strPrev.c_str(), period(rng));
            break;
    }
    return acBuffer;
}

// A formula of n statements and one output.
inline std::string Formula(std::mt19937& rng, int nStatements) {
    std::string strText;
    for (int s = 0; s < nStatements; ++s)
        strText += Statement(rng, s) + "\r\n";
    return strText + "OUT:V0;";  // every formula has an output
}

}  // namespace benchtexts
