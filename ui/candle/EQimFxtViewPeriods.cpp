// Periods, security classes and the view's queries.
#include <algorithm>
#include <array>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

namespace {

bool PeriodIs(int32_t nPeriod, std::initializer_list<EFxtPeriod> periods) {
    return std::any_of(periods.begin(), periods.end(),
                       [nPeriod](EFxtPeriod e) { return static_cast<int32_t>(e) == nPeriod; });
}

struct PeriodLabel {
    const char* label;
    EFxtPeriod period;
    int32_t nMulnum;  // -1: the tool bar's multiple
};
// In the order the labels are compared.
constexpr PeriodLabel kPeriodLabels[] = {
    {"LAB_FXT_1", EFxtPeriod::k1Min, 0},
    {"LAB_FXT_5", EFxtPeriod::k5Min, 0},
    {"LAB_FXT_15", EFxtPeriod::k15Min, 0},
    {"LAB_FXT_30", EFxtPeriod::k30Min, 0},
    {"LAB_FXT_60", EFxtPeriod::k60Min, 0},
    {"LAB_FXT_120", EFxtPeriod::kNMin, 120},
    {"LAB_FXT_MINN_120", EFxtPeriod::kNMin, 120},
    {"LAB_FXT", EFxtPeriod::kDay, 0},
    {"LAB_FXT_Z", EFxtPeriod::kWeek, 0},
    {"LAB_FXT_Y", EFxtPeriod::kMonth, 0},
    {"LAB_FXT_3Y", EFxtPeriod::kQuarter, 0},
    {"LAB_FXT_12Y", EFxtPeriod::kYear, 0},
    {"LAB_FXT_CUSTOM_MINUTE", EFxtPeriod::kNMin, -1},
    {"LAB_FXT_CUSTOM_DAY", EFxtPeriod::kNDay, -1},
};

const PeriodLabel* FindLabel(const std::string& label, bool bCustom) {
    for (const PeriodLabel& p : kPeriodLabels) {
        if (!bCustom && p.nMulnum < 0) continue;
        if (label == p.label) return &p;
    }
    return nullptr;
}

}  // namespace

bool EQimFxtView::IsRightPeriod(const std::string& label) const {
    const PeriodLabel* p = FindLabel(label, false);
    const int32_t nPeriod =
        p != nullptr ? static_cast<int32_t>(p->period) : static_cast<int32_t>(EFxtPeriod::kDay);
    return nPeriod == periodIndex;
}

// The multiple of a label; a custom label beyond the tool bar's multiples
// has none.
static int32_t LabelMultiple(const PeriodLabel* p, const platform::CValue& values, int32_t nIndex) {
    if (p == nullptr) return 0;
    if (p->nMulnum >= 0) return p->nMulnum;
    if (nIndex < 0 || !values.IsArray() || static_cast<size_t>(nIndex) >= values.Count()) return 0;
    return static_cast<int32_t>(
        std::strtol(values.At(static_cast<size_t>(nIndex)).AsText().c_str(), nullptr, 10));
}

void EQimFxtView::ResetPeriod(const std::string& label, int32_t nIndex) {
    const PeriodLabel* p = FindLabel(label, true);
    if (p != nullptr) periodIndex = static_cast<int32_t>(p->period);
    m_nmulnum = LabelMultiple(p, m_fzvaluearr, nIndex);
}

void EQimFxtView::ResetPeriod2(const std::string& label, int32_t nIndex) {
    const PeriodLabel* p = FindLabel(label, true);
    const int32_t nPeriod =
        p != nullptr ? static_cast<int32_t>(p->period) : static_cast<int32_t>(EFxtPeriod::kDay);
    const int32_t nMulnum = LabelMultiple(p, m_fzvaluearr, nIndex);
    if (m_zstdelegate == nullptr) return;
    const bool bMultiple = p != nullptr && (p->nMulnum != 0);
    if (bMultiple)
        m_zstdelegate->switchToFxt3(nPeriod, nMulnum);
    else
        m_zstdelegate->switchToFxt2(nPeriod);
}

bool EQimFxtView::IsJjzqflag() const {
    for (const char* p :
         {"JYSJJ", "ZQHG", "ABOTHER", "FUND", "BFUND", "SMFUND", "QSFUND", "QSBFUND"})
        if (m_gglb == p) return true;
    return false;
}

bool EQimFxtView::IsRightLay() const {
    if (!m_blayflaggn || !currInfo.gpcode) return false;
    // A security is not laid over itself.
    if (currInfo.zscode_fxt && *currInfo.gpcode == *currInfo.zscode_fxt)
        return currInfo.setcode != currInfo.zssetcode_fxt;
    return true;
}

std::vector<std::vector<EQimSegDict1>> EQimFxtView::GetBreedsArr(const std::string& breed) {
    std::vector<std::vector<EQimSegDict1>> lists(2);
    const std::string name = breed == "AGG" || breed == "BGG" ? "ABGG" : breed;
    std::unique_ptr<platform::CXmlDocument> pDoc =
        ParseUtf8XmlFile(QimUtil::GetHomePath() + "config/breedlable_" + name + ".xml");
    if (pDoc) {
        const platform::CXmlNode root = pDoc->RootElement();
        for (const platform::CXmlNode& bar : root.NodesForXPath("/Nodes/V2Mode/Item")) {
            const std::vector<platform::CXmlNode> items = bar.NodesForXPath("./Item");
            if (GetAttributeStringValue(bar, "ID") != "FXTBAR1" || items.empty()) continue;
            const std::string runParam = GetAttributeStringValue(bar, "RunParam");
            const size_t nColon = runParam.find(':');
            if (nColon != std::string::npos)
                m_nmidzqcount =
                    static_cast<int32_t>(std::strtol(runParam.c_str() + nColon + 1, nullptr, 10));
            for (const platform::CXmlNode& item : items) {
                const std::string type = GetAttributeStringValue(item, "Type");
                EQimSegDict1 entry;
                entry.name = GetAttributeStringValue(item, "Title");
                if (type == "Command") {
                    entry.html = GetAttributeStringValue(item, "RunTag");
                    lists[0].push_back(entry);
                } else if (type == "More" && lists[1].empty()) {
                    entry.html = "More";
                    lists[0].push_back(entry);
                    for (const platform::CXmlNode& sub : item.NodesForXPath("./Item")) {
                        if (GetAttributeStringValue(sub, "Type") != "Command") continue;
                        EQimSegDict1 more;
                        more.name = GetAttributeStringValue(sub, "Title");
                        more.html = GetAttributeStringValue(sub, "RunTag");
                        lists[1].push_back(more);
                    }
                }
            }
            break;
        }
    }
    m_bvert_midzq = (!lists[0].empty() || !lists[1].empty()) && !m_bdgtlmode;
    return lists;
}

int32_t EQimFxtView::GetZqIndex(const std::string& html) const {
    if (m_vertbreedsarr.empty()) return -1;
    const std::vector<EQimSegDict1>& first = m_vertbreedsarr[0];
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].html.value_or("") == html) return static_cast<int32_t>(i);
    return -1;
}

void EQimFxtView::cleanlaydata() {
    std::lock_guard<std::mutex> lock(dataCondition);
    m_AnalyseData_LayZs.clear();
}

float EQimFxtView::GetZbBot() const {
    double fBottom = 0;
    for (const tk::CRect* r : {&kLineRect, &volRect, &zbRect, &zbf3Rect, &zbf4Rect, &zbf5Rect})
        fBottom = std::max(fBottom, r->origin.y + r->size.height);
    return static_cast<float>(fBottom);
}

bool EQimFxtView::IsMinutePeriod() const {
    using P = EFxtPeriod;
    return PeriodIs(periodIndex, {P::k5Min, P::k15Min, P::k30Min, P::k60Min, P::k1Min, P::kNMin});
}

bool EQimFxtView::IsDayPeriod() const {
    return periodIndex >= static_cast<int32_t>(EFxtPeriod::kDay) && !IsMinutePeriod() &&
           periodIndex <= static_cast<int32_t>(EFxtPeriod::kYear);
}

bool EQimFxtView::IsFqPeriod() const {
    using P = EFxtPeriod;
    return !m_bhideftflag && m_bhasfqlabel &&
           PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth, P::kQuarter, P::kYear});
}

bool EQimFxtView::IsCqcxPeriod() const {
    using P = EFxtPeriod;
    return m_custom && m_custom->bfxt_cqcx() != 0 && QimQuoteHosts::IsHsjSc(m_nsetcode) &&
           PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth});
}

bool EQimFxtView::IsLayPeriod() const {
    if (m_bnolayflag) return false;
    using P = EFxtPeriod;
    return PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth}) && m_custom &&
           m_custom->blayzs_gnflag() != 0 &&
           (QimQuoteHosts::IsHsjSc(m_nsetcode) ||
            ((m_gglb == "HKGG" || m_gglb == "SBGG") && m_custom->m_bgggzlayflag() != 0));
}

int32_t EQimFxtView::GetCursor() const {
    int32_t n = m_DrawNum;
    int32_t s = 0;
    if (m_fklineoffset > 0 && m_LeftNum > 0) {
        s = -1;
        if (!m_bzoomflag) ++n;
    } else if (m_fklineoffset < 0 && !m_bzoomflag) {
        ++n;
    }
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    int32_t i = s;
    while (i < n && m_LeftNum >= 0 && nBars > m_LeftNum + i)
        ++i;
    return m_LeftNum + std::max(i, 1) - 1;
}

bool EQimFxtView::IsPtInRect(const tk::CPoint& pt, const tk::CRect& rect) {
    constexpr double kMinSide = 0.0001;
    if (rect.size.width < kMinSide || rect.size.height < kMinSide) return false;
    return pt.x >= rect.origin.x && pt.x <= rect.origin.x + rect.size.width &&
           pt.y >= rect.origin.y && pt.y <= rect.origin.y + rect.size.height;
}

int16_t EQimFxtView::getMarketTypeFromSetCode(int16_t nSetcode) const {
    constexpr int16_t kMainland = 100, kHk = 101, kOther = 102, kUs = 103;
    if (nSetcode == 70) return m_zqdm.rfind("US", 0) == 0 ? kUs : kHk;
    bool bFlag = true;
    if (m_nsetcode >= 10 && m_nsetcode <= 20)
        bFlag = !m_zqdm.empty() && (m_zqdm[0] == '0' || m_zqdm[0] == '6' || m_zqdm[0] == '3');
    if (nSetcode == 12) return bFlag ? kMainland : 105;
    if (nSetcode >= 13 && nSetcode <= 20) return bFlag ? kMainland : kOther;
    if (nSetcode == 10 || nSetcode == 11) return bFlag ? kMainland : 104;
    const uint16_t m = static_cast<uint16_t>(nSetcode);
    if (m > 76) return kOther;
    auto in = [m](std::initializer_list<std::array<uint16_t, 2>> ranges) {
        return std::any_of(ranges.begin(), ranges.end(), [m](const std::array<uint16_t, 2>& r) {
            return m >= r[0] && m <= r[1];
        });
    };
    if (in({{0, 1}, {4, 9}, {33, 34}, {38, 38}, {44, 44}, {56, 58}})) return kMainland;
    if (in({{22, 22}, {27, 27}, {31, 32}, {43, 43}, {48, 49}, {71, 71}})) return kHk;
    if (in({{37, 37}, {40, 41}, {74, 76}})) return kUs;
    return kOther;
}

void EQimFxtView::ReInitInfo(const std::string& zqdm, const std::string& zqmc, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD();
    if (zqdm == m_zqdm && nSetcode == m_nsetcode) return;
    m_zqdm = zqdm;
    m_zqmc = zqmc;
    m_nsetcode = nSetcode;
    m_zsname.clear();
    m_zscode.clear();
    m_nzssetcode = 0;
    const int16_t nMarket = static_cast<int16_t>(nSetcode);
    m_gglb = m_SDKDelegate != nullptr ? std::string(m_SDKDelegate->GetBreedTypeStr2(nMarket, zqdm))
                                      : std::string();
    m_fvolunit = 1;
    if (!zqdm.empty() && m_tcalc != nullptr)
        m_fvolunit = std::max(1.0F, m_tcalc->GetVolUnitOfSecurity(nMarket, zqdm.c_str()));
    m_vertbreedsarr = GetBreedsArr(m_gglb);
    // The title reset marks the fixed bar's day item and gives the middle bar
    // its first period; the chart keeps the user's period across securities,
    // so that one is restored and marked.
    const int32_t nPeriod = periodIndex;
    const int32_t nMul = m_nmulnum;
    ResetZqTitle(m_bhave5zstflag);
    periodIndex = nPeriod;
    m_nmulnum = nMul;
    ResetZqSegment();
    cleanDataAndZb();
    ResetMenu();
}

void EQimFxtView::cleanDataAndZb() {
    ResetFlags();
    InitDrawNum();
    m_ReadNum = 0;
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        m_AnalyseData.clear();
        m_nZoomfreshConunt = 0;
    }
    for (auto* pArr :
         {&m_ZbData, &m_ZbDataMid, &m_ZbDataTop, &m_ZbDataf3, &m_ZbDataf4, &m_ZbDataf5})
        pArr->clear();
}

void EQimFxtView::ResetFlags() {
    for (int32_t* p :
         {&m_nlastfqflag, &m_nlastfqflag2, &m_nlastfqflag3, &m_nlastfqindex, &m_nlastperiodindex,
          &m_nlastmulnum, &m_nlastperiod, &m_nlastperiod3, &m_nlastperiod4, &m_fmaxtot_lastperiod,
          &m_fmaxtot_lastfqflag, &m_fmintot_lastperiod, &m_fmintot_lastfqflag})
        *p = -1;
    for (float* p : {&m_maxchipprice, &m_minchipprice, &m_maxprice_tot, &m_minprice_tot})
        *p = FxtInvalidValue();
}

float EQimFxtView::Get5Rate(float fValue) {
    return EQimZstView::Get5Rate(fValue);
}

std::optional<tk::CColor> EQimFxtView::GetLineColor(const tag_INDEXINFO* pFormula, int32_t nLine,
                                                    int32_t nStart) const {
    if (pFormula == nullptr) return tk::CColor::Clear();
    const int32_t nLines = std::min<int32_t>(pFormula->nLineNum, kFmlMaxLines);
    int32_t k = 0;
    for (int32_t p = std::max(nStart, 0); p < nLines; ++p) {
        const tag_LineInfo& line = pFormula->aLine[p];
        const bool bOwn =
            EQimGetData::IsRgbColor(static_cast<uint32_t>(line.nLineColor)) && line.nLineThick > 0;
        if (p == nLine) {
            if (bOwn) return EQimGetData::GetNSColor2(static_cast<uint32_t>(line.nLineColor));
            if (!eGetData) return EQimGetData::GetNSColor(_EQIMCOLORREF{});
            const auto palette = eGetData->colorcfg().HQ_ZBCOLOR;
            if (palette.empty()) return EQimGetData::GetNSColor(_EQIMCOLORREF{});
            // Past the palette's end the entries repeat.
            const auto nAt = static_cast<size_t>(nStart + k) % palette.size();
            return EQimGetData::GetNSColor(palette[nAt]);
        }
        if (!bOwn) ++k;
    }
    return std::nullopt;
}

void EQimFxtView::handleLongPressGestures(const tk::CPoint& pt) {
    TK_CHECK_MAIN_THREAD();
    if (m_bhideftflag || m_bdgtlmode || !m_bqimvertmode || !m_custom ||
        m_custom->b3zstfxtflag() == 0)
        return;
    struct Candidate {
        const tk::CRect* pRect;
        bool bShown;
    };
    const Candidate panes[] = {{&kLineRect, true},           {&volRect, m_bshowmidzbflag},
                               {&zbRect, m_bshowbotzbflag},  {&zbf3Rect, m_bshowf3zbflag},
                               {&zbf4Rect, m_bshowf4zbflag}, {&zbf5Rect, m_bshowf5zbflag}};
    int32_t nPane = -1;
    for (int32_t k = 0; k < kPaneCount && nPane < 0; ++k)
        if (panes[k].bShown && IsPtInRect(pt, *panes[k].pRect)) nPane = k;
    if (nPane < 0) return;
    int32_t* apSaved[] = {&m_nlastmidindex, &m_nlastbotindex, &m_nlastf3index, &m_nlastf4index,
                          &m_nlastf5index};
    if (nPane == 0) {
        if (!m_bftmaxflag || m_nftmaxindex != 0) {
            m_nftmaxindex = 0;
            m_bftmaxflag = true;
        } else {
            m_bftmaxflag = false;
            for (int32_t* p : apSaved)
                *p = -1;
        }
    } else if (m_bftmaxflag) {
        // Restored: the panes hidden meanwhile compute again.
        m_bftmaxflag = false;
        for (int32_t k = 1; k < kPaneCount; ++k)
            if (k != nPane) *apSaved[k - 1] = -1;
    } else {
        m_nftmaxindex = nPane;
        m_bftmaxflag = true;
    }
    SetFrame(Frame());
    calIt();
    display11();
}
