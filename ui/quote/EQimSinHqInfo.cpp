#include "ui/quote/EQimSinHqInfo.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Level entries are texts the views show as they stand.
std::string PriceText(float f) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%f", static_cast<double>(f));
    return sz;
}

// A volume is a count: written whole and unsigned, so a count above 2^31
// does not show as a negative number.
std::string VolumeText(uint32_t n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%u", n);
    return sz;
}

float AsFloat(uint32_t nRaw) {
    return std::bit_cast<float>(nRaw);
}

// Each level list keeps the one value a mask bit carries.
void SetOnly(std::vector<std::string>& list, std::string text) {
    list.clear();
    list.push_back(std::move(text));
}

// The level bits as numbers; false for the other bits.
bool StoreBestLevel(int nBit, uint32_t nRaw, HqBestLevels* p) {
    switch (nBit) {
        case 17:
            p->buyP = AsFloat(nRaw);
            p->bBuyP = true;
            return true;
        case 18:
            p->sellP = AsFloat(nRaw);
            p->bSellP = true;
            return true;
        case 24:
            p->buyV = nRaw;
            p->bBuyV = true;
            return true;
        case 25:
            p->sellV = nRaw;
            p->bSellV = true;
            return true;
        default:
            return false;
    }
}

constexpr int kMaxDecimals = 5;
constexpr int32_t kDefaultDecimals = 2;

#define HQ_FLOAT(name)                                                 \
    {                                                                  \
#name, HqMaskWire::kFloat, false,                              \
            [](EQimSinHqInfo & r, uint32_t v) { r.name = AsFloat(v); } \
    }
#define HQ_COUNT(name, zero)                                                                 \
    {                                                                                        \
#name, HqMaskWire::kUint32, zero,                                                    \
            [](EQimSinHqInfo & r, uint32_t v) { r.name = static_cast<decltype(r.name)>(v); } \
    }
#define HQ_NONE \
    { nullptr, HqMaskWire::kNone, false, nullptr }
#define HQ_SKIP \
    { nullptr, HqMaskWire::kSkip, false, nullptr }

}  // namespace

const std::array<HqMaskField, 64> kHqMaskTable = {{
    HQ_FLOAT(closeP),  // 0
    HQ_FLOAT(openP),
    HQ_FLOAT(maxP),
    HQ_FLOAT(minP),
    HQ_FLOAT(nowP),
    // 5: a count on the wire, kept as a float.
    {"volume", HqMaskWire::kUint32, false,
     [](EQimSinHqInfo& r, uint32_t v) { r.volume = static_cast<float>(v); }},
    HQ_FLOAT(liangbi),
    HQ_FLOAT(amount),
    HQ_COUNT(inside, false),
    HQ_COUNT(outside, false),
    HQ_FLOAT(J_zgb),  // 10
    HQ_FLOAT(ActiveCapital),
    HQ_FLOAT(J_jly),
    HQ_FLOAT(J_jzc),
    HQ_FLOAT(jjjz),
    HQ_FLOAT(J_zsz),  // 15
    HQ_FLOAT(J_syl),
    {"buyP", HqMaskWire::kFloat, false,
     [](EQimSinHqInfo& r, uint32_t v) { SetOnly(r.buyP, PriceText(AsFloat(v))); }},
    {"sellP", HqMaskWire::kFloat, false,
     [](EQimSinHqInfo& r, uint32_t v) { SetOnly(r.sellP, PriceText(AsFloat(v))); }},
    HQ_COUNT(hqdate, false),
    HQ_COUNT(hqtime, false),  // 20
    HQ_COUNT(preVolInstock, false),
    HQ_COUNT(volInstock, false),
    HQ_FLOAT(clearPrice),
    {"buyV", HqMaskWire::kUint32, false,
     [](EQimSinHqInfo& r, uint32_t v) { SetOnly(r.buyV, VolumeText(v)); }},
    {"sellV", HqMaskWire::kUint32, false,  // 25
     [](EQimSinHqInfo& r, uint32_t v) { SetOnly(r.sellV, VolumeText(v)); }},
    HQ_COUNT(nowVol, false),
    HQ_FLOAT(hsl),
    HQ_COUNT(belonghy, false),
    HQ_FLOAT(hyzaf),
    HQ_COUNT(zqflag, false),  // 30
    {"xsflag", HqMaskWire::kUint32, false,
     [](EQimSinHqInfo& r, uint32_t v) {
         r.xsflag = v > kMaxDecimals ? kDefaultDecimals : static_cast<int32_t>(v);
         r.dataPreMac = r.xsflag;
     }},
    HQ_FLOAT(fztj),
    HQ_FLOAT(fdtj),
    HQ_COUNT(ndelaymin, false),
    HQ_COUNT(nmsgs, false),  // 35
    HQ_FLOAT(zkts),
    HQ_FLOAT(fzangs),
    HQ_FLOAT(fjj),
    HQ_FLOAT(fiopv),
    HQ_NONE,  // 40
    HQ_NONE,
    HQ_NONE,
    HQ_COUNT(dspectype, true),
    HQ_COUNT(dspecstatus, true),
    HQ_NONE,  // 45
    {"fphvol", HqMaskWire::kFloat, true,
     [](EQimSinHqInfo& r, uint32_t v) { r.fphvol = AsFloat(v); }},
    HQ_NONE,
    HQ_FLOAT(J_syl_sta),
    HQ_FLOAT(J_syl_tim),
    HQ_FLOAT(qq_xqj),  // 50
    HQ_COUNT(qq_expiredate, true),
    HQ_COUNT(qq_bddm, true),
    HQ_SKIP,
    HQ_SKIP,
    HQ_FLOAT(zs_sjl_ttm),  // 55
    HQ_SKIP,
    HQ_FLOAT(wb),
    HQ_COUNT(ksszt, false),
    HQ_NONE,
    HQ_NONE,  // 60
    HQ_NONE,
    HQ_NONE,
    HQ_NONE,
}};

EQimSinHqInfo::EQimSinHqInfo(ZeroTag)
    : setcode(0), xsflag(0), zkts(0), zssetcode_fxt(0), zssetcode_zst(0), nmsgs(0) {}

void EQimSinHqInfo::dataCopy(const EQimSinHqInfo& other) {
    if (&other == this) return;
    std::vector<std::string> levels[4] = {std::move(buyP), std::move(buyV), std::move(sellP),
                                          std::move(sellV)};
    const std::vector<std::string>* pSources[4] = {&other.buyP, &other.buyV, &other.sellP,
                                                   &other.sellV};
    for (int i = 0; i < 4; ++i) {
        size_t n = std::min(levels[i].size(), pSources[i]->size());
        std::copy_n(pSources[i]->begin(), n, levels[i].begin());
    }
    // Every scalar and text at once; the lists are put back after.
    EQimSinHqInfo copy = other;
    copy.buyP = std::move(levels[0]);
    copy.buyV = std::move(levels[1]);
    copy.sellP = std::move(levels[2]);
    copy.sellV = std::move(levels[3]);
    *this = std::move(copy);
}

EQimSinHqInfo EQimSinHqInfo::initWithInfo(const EQimSinHqInfo& o) {
    EQimSinHqInfo r{ZeroTag{}};
    r.zssetcode_fxt = o.zssetcode_fxt;
    r.zscode_fxt = o.zscode_fxt;
    r.zsname_fxt = o.zsname_fxt;
    r.zssetcode_zst = o.zssetcode_zst;
    r.zscode_zst = o.zscode_zst;
    r.zsname_zst = o.zsname_zst;
    r.setcode = o.setcode;
    r.gpcode = o.gpcode;
    r.gpname = o.gpname;
    r.hyname = o.hyname;
    r.hycode = o.hycode;
    r.closeP = o.closeP;
    r.openP = o.openP;
    r.maxP = o.maxP;
    r.minP = o.minP;
    r.nowP = o.nowP;
    r.volume = o.volume;
    r.nowVol = o.nowVol;
    r.amount = o.amount;
    r.inside = o.inside;
    r.outside = o.outside;
    r.ndelaymin = o.ndelaymin;
    r.nmsgs = o.nmsgs;
    r.zkts = o.zkts;
    r.ghjg = o.ghjg;
    r.fztj = o.fztj;
    r.fdtj = o.fdtj;
    r.fzangs = o.fzangs;
    r.fjj = o.fjj;
    r.fiopv = o.fiopv;
    r.dspectype = o.dspectype;
    r.dspecstatus = o.dspecstatus;
    r.stocktype = o.stocktype;
    r.qq_xqj = o.qq_xqj;
    r.qq_expiredate = o.qq_expiredate;
    r.qq_bddm = o.qq_bddm;
    r.zs_sjl_ttm = o.zs_sjl_ttm;
    r.wb = o.wb;
    r.fphvol = o.fphvol;
    r.ksszt = o.ksszt;
    r.zaf = o.zaf;
    r.zsflag = o.zsflag;
    r.dataPreMac = o.dataPreMac;
    r.xsflag = o.xsflag;
    r.hyzaf = o.hyzaf;
    r.zqflag = o.zqflag;
    r.belonghy = o.belonghy;
    r.clearPrice = o.clearPrice;
    r.hsl = o.hsl;
    r.jjjz = o.jjjz;
    r.lead = o.lead;
    r.faverage = o.faverage;
    r.buyP = o.buyP;
    r.buyV = o.buyV;
    r.sellP = o.sellP;
    r.sellV = o.sellV;
    return r;
}

void EQimSinHqInfo::releaseAllString() {
    buyP.clear();
    buyV.clear();
    sellP.clear();
    sellV.clear();
}

size_t HqMaskValueBytes(uint64_t nMask) {
    return 4 * static_cast<size_t>(std::popcount(nMask));
}

bool ReadHqMaskValues(uint64_t nMask, std::span<const uint8_t> values, EQimSinHqInfo* pInfo,
                      HqClearRule eRule) {
    return ReadHqMaskValues(nMask, values, pInfo, eRule, nullptr);
}

bool ReadHqMaskValues(uint64_t nMask, std::span<const uint8_t> values, EQimSinHqInfo* pInfo,
                      HqClearRule eRule, HqBestLevels* pLevels) {
    if (pInfo == nullptr || values.size() < HqMaskValueBytes(nMask)) return false;
    if (pLevels != nullptr) *pLevels = HqBestLevels{};
    size_t nPos = 0;
    for (int nBit = 0; nBit < 64; ++nBit) {
        const HqMaskField& field = kHqMaskTable[nBit];
        if ((nMask >> nBit & 1) == 0) {
            if (eRule == HqClearRule::kZeroMarked && field.bZeroWhenClear)
                field.pfnStore(*pInfo, 0);
            continue;
        }
        // The size was checked above: every value lies within the bytes.
        const uint8_t* b = values.data() + nPos;
        nPos += 4;
        uint32_t nRaw = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        if (pLevels != nullptr && StoreBestLevel(nBit, nRaw, pLevels)) continue;
        if (field.pfnStore != nullptr) field.pfnStore(*pInfo, nRaw);
    }
    return true;
}
