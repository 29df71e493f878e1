// Indicator computation through the formula engine: the panes to compute,
// the host bar records, one run per distinct formula, the conversion into
// drawing records (shared with the intraday chart) and the data callback.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "base/clib/CodePage.h"
#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

constexpr int kPanes = EQimFxtView::kPaneCount;
// The order in which panes are run; a formula shown by a later pane of
// this order is converted into it from the same run.
constexpr std::array<int32_t, kPanes> kRunOrder = {2, 0, 1, 3, 4, 5};
constexpr int32_t kCalcMode = 1;
constexpr int32_t kMainOverlay = 1;
constexpr int32_t kMainReplace = 512;
constexpr float kTenThousand = 10000.0F;
constexpr int32_t kFirstCountedYear = 1990;

struct Pane {
    int32_t& nIndex;
    int32_t& nSavedIndex;
    int32_t& nSavedCount;
    std::vector<zb_Unit>& list;
    bool bShown;
};

Pane PaneOf(EQimFxtView& v, int32_t k) {
    switch (k) {
        case 0:
            return {v.m_ntopzbindex, v.m_nlasttopindex, v.m_nlastzbtopcount, v.m_ZbDataTop,
                    v.m_bshowtopzbflag};
        case 1:
            return {v.m_nmidzbindex, v.m_nlastmidindex, v.m_nlastzbmidcount, v.m_ZbDataMid,
                    v.m_bshowmidzbflag};
        case 2:
            return {v.m_nbotzbindex, v.m_nlastbotindex, v.m_nlastzbbotcount, v.m_ZbData,
                    v.m_bshowbotzbflag};
        case 3:
            return {v.m_nf3zbindex, v.m_nlastf3index, v.m_nlastzbf3count, v.m_ZbDataf3,
                    v.m_bshowf3zbflag};
        case 4:
            return {v.m_nf4zbindex, v.m_nlastf4index, v.m_nlastzbf4count, v.m_ZbDataf4,
                    v.m_bshowf4zbflag};
        default:
            return {v.m_nf5zbindex, v.m_nlastf5index, v.m_nlastzbf5count, v.m_ZbDataf5,
                    v.m_bshowf5zbflag};
    }
}

std::string CodeName(const tag_INDEXINFO& formula) {
    return zst::EngineText(formula.acCode, sizeof(formula.acCode));
}

const tag_INDEXINFO* FindByName(const CMainCalcInterface* pCalc, const std::string& name) {
    return ZstFindFormula(pCalc, name);
}

// Today's date of the wall clock as yyyymmdd.
int64_t Today() {
    const std::time_t nNow = static_cast<std::time_t>(platform::CurrentClock().WallMs() / 1000);
    std::tm local{};
    localtime_r(&nNow, &local);
    return static_cast<int64_t>(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
           local.tm_mday;
}

template <class T>
void Put(uint8_t* p, size_t nAt, T value) {
    std::memcpy(p + nAt, &value, sizeof(value));
}

// A bar's capital pair: the total capital and the bar's own tradable
// capital when it has one, else the snapshot's.
void PutCapital(uint8_t* p, size_t nAt, const EQimSinHqInfo& q, const Analyse_Unit* pBar) {
    Put(p, nAt, q.J_zgb * kTenThousand);
    const float fActive =
        pBar != nullptr && pBar->fSettle > kUsable ? pBar->fSettle : q.ActiveCapital;
    Put(p, nAt + 4, fActive * kTenThousand);
}

// The engine's yyyymmdd with the counted years starting at 1990.
// A name in GB18030 within nWidth bytes of the record, cut after a whole
// character (one byte below 0x80, four when the second is a digit, else
// two), so the engine never reads half of one.
void PutGbName(uint8_t* p, size_t nAt, size_t nWidth, const std::optional<std::string>& text) {
    std::memset(p + nAt, 0, nWidth);
    if (!text || text->empty()) return;
    std::string gb(text->size() + 1, '\0');
    const int nLen = clibUtf8ToAnsiEx(text->data(), static_cast<int>(text->size()), CP_GB18030,
                                      gb.data(), static_cast<int>(gb.size()));
    if (nLen <= 0) return;
    const auto* b = reinterpret_cast<const uint8_t*>(gb.data());
    const size_t n = static_cast<size_t>(nLen);
    size_t nCut = 0;
    while (nCut < n) {
        size_t nChar = 1;
        if (b[nCut] >= 0x80)
            nChar = nCut + 1 < n && b[nCut + 1] >= '0' && b[nCut + 1] <= '9' ? 4 : 2;
        if (nCut + nChar > nWidth || nCut + nChar > n) break;
        nCut += nChar;
    }
    std::memcpy(p + nAt, b, nCut);
}

// The session bounds of kind 105 (minutes of the day), markets 0 to 2 only.
constexpr std::array<int16_t, 8> kSessionBounds = {570, 690, 780, 900, 900, 900, 900, 900};
constexpr int16_t kLastBoundsMarket = 2;

int32_t CountedDate(int32_t nDate) {
    const int32_t nYear = nDate / 10000;
    if (nYear == 0) return 0;
    if (nYear >= 1 && nYear < kFirstCountedYear) return kFirstCountedYear * 10000 + nDate % 10000;
    return nDate;
}

}  // namespace

int32_t FxtCalcDataCallback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                            int32_t nCount, uint64_t nStart, uint64_t nEnd, uint8_t nHostFlag,
                            uintptr_t nDates) {
    (void)nStart, (void)nEnd, (void)nHostFlag;
    const std::shared_ptr<const EQimSinHqInfo> pInfo = EQimFxtView::SharedSnapshot();
    if (!pInfo || pBuffer == nullptr || pszCode == nullptr) return 0;
    const EQimSinHqInfo q = pInfo->deepCopy();
    if (q.setcode != nMarket || !q.gpcode || *q.gpcode != pszCode) return 0;
    auto* p = static_cast<uint8_t*>(pBuffer);
    switch (nKind) {
        case kFmlHostCapital: {
            const std::vector<Analyse_Unit>* pBars = EQimFxtView::SharedBars();
            const auto* pnDates = reinterpret_cast<const int32_t*>(nDates);
            const size_t nHeld = pBars != nullptr ? pBars->size() : 0;
            if (pnDates != nullptr) {
                // One pair per date asked for: the bar of that date.
                for (int32_t i = 0; i < nCount; ++i) {
                    const int32_t nWanted = CountedDate(pnDates[i]);
                    const Analyse_Unit* pBar = nullptr;
                    for (size_t j = 0; j < nHeld && pBar == nullptr; ++j)
                        if ((*pBars)[j].date == nWanted) pBar = &(*pBars)[j];
                    Put(p, 8 * static_cast<size_t>(i), q.J_zgb * kTenThousand);
                    Put(p, 8 * static_cast<size_t>(i) + 4,
                        (pBar != nullptr ? pBar->fSettle : q.ActiveCapital) * kTenThousand);
                }
                return 1;
            }
            // By bar index, never more than the count.
            const size_t nPairs = std::min(static_cast<size_t>(std::max(nCount, 0)), nHeld);
            for (size_t i = 0; i < nPairs; ++i)
                PutCapital(p, 8 * i, q, &(*pBars)[i]);
            return 1;
        }
        case kFmlHostQuoteDate: {
            std::memset(p, 0, 112);
            p[0] = q.hqdate != Today() ? 1 : 0;
            p[9] = 1;
            Put(p, 64, 6.8F);
            Put(p, 68, 0.88F);
            Put(p, 72, int16_t{4});
            Put(p, 76, static_cast<int64_t>(q.hqdate));
            Put(p, 84, static_cast<int64_t>(q.hqtime));
            p[106] = 1;
            p[110] = 1;
            return 1;
        }
        case kFmlHostSecurityInfo:
            // The intraday record, with the chart's session bounds and its
            // name cut on a whole character.
            ZstAnswerQuoteKind(q, nKind, pBuffer);
            PutGbName(p, 0, 8, q.gpname);
            if (nMarket >= 0 && nMarket <= kLastBoundsMarket)
                for (size_t i = 0; i < kSessionBounds.size(); ++i)
                    Put(p, 15 + 2 * i, kSessionBounds[i]);
            return 1;
        case kFmlHostExtInfo: {
            // The intraday record; the chart's circulating value is not
            // scaled, and its names are cut on a whole character.
            ZstAnswerQuoteKind(q, nKind, pBuffer);
            PutGbName(p, 8, 20, q.gpname);
            PutGbName(p, 81, 20, q.hyname);
            float fCirculating = 0;
            if (q.nowP > kUsable)
                fCirculating = q.ActiveCapital * q.nowP;
            else if (q.closeP > kUsable)
                fCirculating = q.ActiveCapital * q.closeP;
            Put(p, 147, fCirculating);
            return 1;
        }
        default:
            return ZstAnswerQuoteKind(q, nKind, pBuffer);
    }
}

// ---------------------------------------------------------------------------
// Choosing a pane's formula.

const char* EQimFxtView::PaneDefaultName(int32_t nPane) const {
    switch (nPane) {
        case 0:
            return "MA";
        case 1:
            return "VOL";
        case 2:
            return m_btwomode ? "VOL" : "MACD";
        case 3:
            return "KDJ";
        case 4:
            return "RSI";
        case 5:
            return "BOLL";
        default:
            return "MACD";
    }
}

void EQimFxtView::TakeFormula(int32_t nPane, const tag_INDEXINFO& formula) {
    if (nPane < 0 || nPane >= kPanes) return;
    PaneOf(*this, nPane).nIndex = formula.nIndexNo;
    // The caption name follows at once, so the renumbering check never
    // takes the choice back.
    m_zbcaptions[static_cast<size_t>(nPane)] = CodeName(formula);
}

void EQimFxtView::ChooseFormula(const tag_INDEXINFO* pCandidate, int32_t nPane) {
    if (nPane < 0 || nPane >= kPanes) return;
    if (pCandidate != nullptr) {
        const bool bMain =
            pCandidate->nDrawMode == kMainOverlay || pCandidate->nDrawMode == kMainReplace;
        if (bMain == (nPane == 0)) {
            TakeFormula(nPane, *pCandidate);
            return;
        }
    }
    if (const tag_INDEXINFO* pDefault = FindByName(m_tcalc, PaneDefaultName(nPane)))
        TakeFormula(nPane, *pDefault);
}

void EQimFxtView::SetInitZb(const std::string& name, int32_t nPane) {
    ChooseFormula(FindByName(m_tcalc, name), nPane);
}

void EQimFxtView::SetInitZb2(int32_t nFormula, int32_t nPane) {
    const tag_INDEXINFO* pCandidate = nullptr;
    if (nFormula != -1 && m_tcalc != nullptr)
        pCandidate = m_tcalc->GetFormulaAt(kFmlGroupIndicator, nFormula);
    ChooseFormula(pCandidate, nPane);
}

int32_t EQimFxtView::GetFtZbIndex(int32_t nPane) const {
    switch (nPane) {
        case 1:
            return m_nmidzbindex;
        case 3:
            return m_nf3zbindex;
        case 4:
            return m_nf4zbindex;
        case 5:
            return m_nf5zbindex;
        default:
            return m_nbotzbindex;
    }
}

std::string EQimFxtView::BreedDefault(int32_t nPane) const {
    std::shared_ptr<ZbxxInfo> pZbxx = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!pZbxx) return {};
    switch (nPane) {
        case 0:
            return pZbxx->GetFxtZtZb_Def(m_strbreedlb).value_or("");
        case 1:
            return pZbxx->GetFxtFt1Zb_Def(m_strbreedlb).value_or("");
        case 2:
            return pZbxx->GetFxtFt2Zb_Def(m_strbreedlb).value_or("");
        case 3:
            return pZbxx->GetFxtFt3Zb_Def(m_strbreedlb).value_or("");
        case 4:
            return pZbxx->GetFxtFt4Zb_Def(m_strbreedlb).value_or("");
        default:
            return pZbxx->GetFxtFt5Zb_Def(m_strbreedlb).value_or("");
    }
}

const tag_INDEXINFO* EQimFxtView::PaneFormula(int32_t nPane) {
    if (nPane < 0 || nPane >= kPanes) return nullptr;
    int32_t& nIndex = PaneOf(*this, nPane).nIndex;
    std::string& caption = m_zbcaptions[static_cast<size_t>(nPane)];
    const tag_INDEXINFO* pFormula = nullptr;
    const ZbPaneLookup eFound = ZbFindPaneFormula(m_tcalc, nIndex, caption, &pFormula);
    if (eFound == ZbPaneLookup::kByName) caption = CodeName(*pFormula);
    if (eFound != ZbPaneLookup::kGone) return pFormula;
    // The formula was deleted: the breed's default of the pane.
    SetInitZb(BreedDefault(nPane), nPane);
    if (ZbFindPaneFormula(m_tcalc, nIndex, caption, &pFormula) == ZbPaneLookup::kGone)
        return nullptr;
    return pFormula;
}

bool EQimFxtView::IsBuySellType(int32_t nKind) {
    return zb_Unit::IsBuySellType(nKind);
}

void EQimFxtView::ProcessCalc(const tag_INDEXINFO* pFormula, float* const* ppOut, int32_t n,
                              std::vector<zb_Unit>& list) {
    // The icon kind is read at the last bar in view, kept within the bars.
    const int32_t nIconAt = std::min(std::max(m_DrawNum - 1, 0), n - 1);
    ZstProcessOutputs(m_tcalc, pFormula, ppOut, n, nIconAt, list);
}

// ---------------------------------------------------------------------------
// The run.

void EQimFxtView::calZB2() {
    (void)calZBFromTcalc();
}

std::vector<HostBarRecord> EQimFxtView::HostRecords(size_t n) const {
    std::vector<HostBarRecord> records(n);
    std::memset(records.data(), 0, records.size() * sizeof(HostBarRecord));
    const bool bOpenInterest = QimFxtView::IsVolInStock(m_gglb);
    const bool bIndex = (m_gglb == "JYSZS" || m_gglb == "BKZS" || m_gglb == "HYBKZS") &&
                        QimQuoteHosts::IsHsjSc(m_nsetcode);
    // The engine reads seconds after midnight; minute bars carry the minute.
    const bool bMinutes = IsMinutePeriod();
    int16_t anIssues[2] = {};
    if (bIndex) {
        if (!currInfo.buyV.empty())
            anIssues[0] = static_cast<int16_t>(std::atoi(currInfo.buyV[0].c_str()));
        if (!currInfo.sellV.empty())
            anIssues[1] = static_cast<int16_t>(std::atoi(currInfo.sellV[0].c_str()));
    }
    for (size_t i = 0; i < n; ++i) {
        const Analyse_Unit& b = m_AnalyseData[i];
        HostBarRecord& r = records[i];
        r.nDate = b.date;
        r.nSeconds = bMinutes ? static_cast<int64_t>(b.time) * 60 : 0;
        r.fOpen = b.openp;
        r.fHigh = b.highp;
        r.fLow = b.lowp;
        r.fClose = b.closep;
        r.fAmount = bOpenInterest ? b.fVolInStock : b.amount;
        r.fVolume = b.volumn;
        if (bIndex) {
            std::memcpy(r.abExtra, anIssues, sizeof(anIssues));
        } else {
            const float fSettle = std::fabs(b.fSettle);
            std::memcpy(r.abExtra, &fSettle, sizeof(fSettle));
        }
    }
    return records;
}

bool EQimFxtView::calZBFromTcalc() {
    TK_CHECK_MAIN_THREAD(false);
    if (m_ReadNum <= 0 || !currInfo.gpcode || currInfo.gpcode->empty()) return false;
    const int32_t n = std::min(m_ReadNum, static_cast<int32_t>(m_AnalyseData.size()));

    // 1. Which panes: shown, not cached, allowed by the layout.
    std::array<bool, kPanes> abRun{};
    for (int32_t k = 0; k < kPanes; ++k) {
        abRun[k] = PaneOf(*this, k).bShown;
        // The number follows the caption first, so that a renumbered or
        // deleted formula misses the cache.
        if (abRun[k]) PaneFormula(k);
    }
    if (fqFlag == m_nlastfqflag && periodIndex == m_nlastperiod && n == m_nlastdatanum &&
        (currInfo.volume == m_nlastvol || m_bpaningflag)) {
        for (int32_t k = 0; k < kPanes; ++k) {
            Pane p = PaneOf(*this, k);
            if (p.nIndex == p.nSavedIndex && static_cast<int32_t>(p.list.size()) == p.nSavedCount &&
                p.nSavedCount > 0)
                abRun[k] = false;
        }
    }
    if (!m_bqimvertmode) {
        abRun[3] = abRun[4] = abRun[5] = false;
    } else if (m_bftmaxflag) {
        for (int32_t k = 1; k < kPanes; ++k)
            if (k != m_nftmaxindex) abRun[k] = false;
    } else if (m_nftnum >= 1 && m_nftnum <= 4) {
        for (int32_t k = m_nftnum + 1; k < kPanes; ++k)
            abRun[k] = false;
    }
    m_nlastfqflag = fqFlag;
    m_nlastperiod = periodIndex;
    m_nlastdatanum = n;
    m_nlastvol = currInfo.volume;
    for (int32_t k = 0; k < kPanes; ++k) {
        Pane p = PaneOf(*this, k);
        p.nSavedIndex = p.nIndex;
    }

    // 2. The line arrays: one empty unit per bar held.
    // Units kept from the last run are emptied in place (no allocation per
    // bar at every run), each pane just before its fill, while it is in cache.
    const bool bAny = std::any_of(abRun.begin(), abRun.end(), [](bool b) { return b; });
    std::array<size_t, kPanes> anKept{};
    for (int32_t k = 0; k < kPanes; ++k) {
        if (!abRun[k]) continue;
        std::vector<zb_Unit>& list = PaneOf(*this, k).list;
        const auto nBars = static_cast<size_t>(std::max(m_ReadNum, 0));
        anKept[k] = std::min(list.size(), nBars);
        list.resize(nBars);
    }
    auto empty = [&](int32_t k) {
        std::vector<zb_Unit>& list = PaneOf(*this, k).list;
        for (size_t i = 0; i < anKept[k]; ++i)
            list[i].Clear();
        anKept[k] = 0;
    };
    if (n < 1) {
        for (int32_t k = 0; k < kPanes; ++k)
            empty(k);
        return false;
    }

    if (bAny) {
        // The engine's slots point at this view for its runs.
        const std::vector<HostBarRecord> records = HostRecords(static_cast<size_t>(n));
        ClaimSharedBars();
        ZstCalcEngine plain(m_tcalc);
        ZstCalcEngine& engine = m_calcengine != nullptr ? *m_calcengine : plain;
        engine.SetDataCallback(&FxtCalcDataCallback);
        std::array<float*, kFmlMaxLines> apOut{};
        const std::string code = currInfo.gpcode.value_or("");

        // 3. One run per distinct formula.
        for (const int32_t k : kRunOrder) {
            if (!abRun[k]) continue;
            CCalcBase* pCalc = engine.CreateIndexCalc(kCalcMode);
            if (pCalc == nullptr) continue;
            pCalc->SetData(code.c_str(), static_cast<int16_t>(m_nsetcode),
                           static_cast<int16_t>(periodIndex), records.data(), n, 0);
            auto* pFormula = const_cast<tag_INDEXINFO*>(PaneFormula(k));
            if (pFormula != nullptr) {
                const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
                apOut.fill(nullptr);
                for (int32_t j = 0; j < nLines; ++j)
                    apOut[static_cast<size_t>(j)] = pCalc->AllocResult(n);
                // The user's parameters (else the defaults) for this period.
                QIMCoreSDKDelegateios::ZbxxmxPtr pParams =
                    m_SDKDelegate ? m_SDKDelegate->GetZbmx(pFormula->nIndexNo) : nullptr;
                const int32_t nParams = std::min<int32_t>(pFormula->nParaNum, kFmlMaxParams);
                const auto nSlot = static_cast<size_t>(std::clamp(periodIndex, 0, 11));
                for (int32_t i = 0; i < nParams; ++i) {
                    tag_ParaInfo& para = pFormula->aPara[i];
                    para.afValue[nSlot] =
                        pParams ? static_cast<float>(pParams->GetParam(i)) : para.nDefault;
                }
                const int32_t nIndex = PaneOf(*this, k).nIndex;
                pCalc->CalcByIndex(kFmlGroupIndicator, nIndex, apOut.data(), 0);
                empty(k);
                ProcessCalc(pFormula, apOut.data(), n, PaneOf(*this, k).list);
                // Later panes showing the same formula take this run.
                bool bLater = false;
                for (const int32_t j : kRunOrder) {
                    if (j == k) {
                        bLater = true;
                        continue;
                    }
                    if (!bLater || !abRun[j] || PaneOf(*this, j).nIndex != nIndex) continue;
                    empty(j);
                    ProcessCalc(pFormula, apOut.data(), n, PaneOf(*this, j).list);
                    abRun[j] = false;
                }
                for (int32_t j = 0; j < nLines && apOut[static_cast<size_t>(j)] != nullptr; ++j)
                    pCalc->FreeResult(apOut[static_cast<size_t>(j)]);
            }
            engine.ReleaseIndexCalc(&pCalc);
        }
    }
    for (int32_t k = 0; k < kPanes; ++k) {
        empty(k);  // a pane whose run could not be made
        Pane p = PaneOf(*this, k);
        p.nSavedCount = static_cast<int32_t>(p.list.size());
    }
    CalcMaxMin();
    return true;
}
