/*
 * Supplies the indicator tests with repeatable input and something to compare against: a synthetic
 * 240-minute day with its quote, and a direct engine run whose lines can be set beside the view's.
 * SetUp puts a counting engine between the view and the real one, Give sets a pane's formula, and
 * Feed sends the day through showMinute. The view holds the counting engine by raw pointer, so
 * TearDown clears that pointer before it lets the view go, and puts back the two sub-pane counts
 * while the view still exists.
 */
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::vector<Minute_Unit> ZstCalcDay(bool bMidGap) {
    std::vector<Minute_Unit> day;
    for (int i = 0; i < 240; ++i) {
        Minute_Unit m;
        // Minutes count from midnight: i = 119 gives 689 (11:29), i = 120 gives 780 (13:00), and
        // the last one is 899 (14:59).
        m.minute = static_cast<int16_t>(i < 120 ? 570 + i : 780 + i - 120);
        m.now = 10.0F + 0.01F * static_cast<float>(i % 37) - 0.02F * static_cast<float>(i % 11);
        m.average = 10.0F + 0.001F * static_cast<float>(i % 23);
        m.nowvol = static_cast<uint32_t>(100 + (i * 37) % 500);
        m.volinstock = 5000 + i;
        day.push_back(m);
    }
    day[0].nowvol = 0;
    if (bMidGap) {
        day[130].nowvol = 0;
        day[130].now = 0;
    }
    return day;
}

EQimSinHqInfo ZstCalcQuote(int32_t nSetcode, const char* pszCode) {
    EQimSinHqInfo q;
    q.setcode = nSetcode;
    q.gpcode = pszCode;
    q.gpname = "测试";
    q.closeP = 10.0F;
    q.openP = 10.0F;
    q.nowP = 10.1F;
    q.maxP = 10.4F;
    q.minP = 9.7F;
    q.volume = 70000;
    q.xsflag = 2;
    q.dataPreMac = 2;
    return q;
}

std::vector<std::vector<float>> ZstRunDirect(CMainCalcInterface& calc, const std::string& code,
                                             int16_t nMarket, const std::vector<uint8_t>& records,
                                             int32_t n, const tag_INDEXINFO& formula) {
    std::vector<std::vector<float>> lines;
    CCalcBase* pCalc = calc.CreateIndexCalc(1);
    pCalc->SetData(code.c_str(), nMarket, 7, records.data(), n, 0);
    float* apOut[kFmlMaxLines] = {};
    const int nLines = std::min<int>(formula.nLineNum, kFmlMaxLines);
    for (int p = 0; p < nLines; ++p)
        apOut[p] = pCalc->AllocResult(n);
    pCalc->CalcByIndex(0, formula.nIndexNo, apOut, 0);
    for (int p = 0; p < nLines; ++p) {
        // Copies n floats out before the buffer goes back to the calculator that allocated it, so
        // the returned lines outlive both.
        lines.emplace_back(apOut[p], apOut[p] + n);
        pCalc->FreeResult(apOut[p]);
    }
    calc.ReleaseIndexCalc(&pCalc);
    return lines;
}

int32_t ZstAddUserFormula(CMainCalcInterface& calc, const char* pszCode, const char* pszText) {
    // The record takes a writable pointer, hence this copy, which has to live until the record is
    // released below.
    std::string text = pszText;
    tag_INDEXINFO record{};
    // Copies at most one byte less than the field holds; the zeroed record supplies the
    // terminator, so a longer code is cut.
    std::strncpy(record.acCode, pszCode, sizeof(record.acCode) - 1);
    std::strcpy(record.acName, "test");
    record.lpszDefTxt = text.data();
    const bool bAdded = calc.AddUserFormula(&record) == 1;
    FmlReleaseProgram(&record);
    if (!bAdded) return -1;
    const tag_INDEXINFO* p = calc.FindFormula(0, pszCode);
    return p ? p->nIndexNo : -1;
}

void ZstCalcTest::SetUp() {
    ZstViewTest::SetUp();
    view = MakeView({800, 600, "000002", 0});
    ASSERT_TRUE(view);
    ASSERT_NE(view->m_tcalc, nullptr);
    m_nFtNum = view->m_custom->nftnum_zst();
    m_nGgFtNum = view->m_custom->nftnum_ggzst();
    m_pEngine = std::make_unique<ZstCountingEngine>(view->m_tcalc);
    engine = m_pEngine.get();
    view->m_calcengine = engine;
    minutes = ZstCalcDay(true);
    quote = ZstCalcQuote(0, "000002");
}

void ZstCalcTest::TearDown() {
    view->m_custom->setNftnum_zst(m_nFtNum);
    view->m_custom->setNftnum_ggzst(m_nGgFtNum);
    view->m_calcengine = nullptr;
    view = nullptr;
    ZstSetCalcSnapshot(nullptr);
    ZstViewTest::TearDown();
}

int32_t ZstCalcTest::IndexOf(const char* pszCode) {
    const tag_INDEXINFO* p = Calc().FindFormula(0, pszCode);
    EXPECT_NE(p, nullptr) << pszCode;
    return p ? p->nIndexNo : -1;
}

// Sets number and caption name together, since the view can look a formula up again by that name.
// nPane indexes both tables unchecked and has to be 0 to 5.
void ZstCalcTest::Give(int32_t nPane, const char* pszCode) {
    const int32_t n = IndexOf(pszCode);
    std::string name;
    if (const tag_INDEXINFO* p = Calc().GetFormulaAt(0, n))
        name.assign(p->acCode, strnlen(p->acCode, kFmlCodeBytes));
    int32_t* apIndex[] = {&view->m_ntopzbindex, &view->m_nmidzbindex, &view->m_nbotzbindex,
                          &view->m_nf3zbindex,  &view->m_nf4zbindex,  &view->m_nf5zbindex};
    NSLabelEx* apLabel[] = {view->m_topzblabel.get(), view->m_midzblabel.get(),
                            view->m_zblabel.get(),    view->m_f3zblabel.get(),
                            view->m_f4zblabel.get(),  view->m_f5zblabel.get()};
    *apIndex[nPane] = n;
    if (apLabel[nPane]) apLabel[nPane]->textgs = name;
}

void ZstCalcTest::Feed(bool bMidGap) {
    minutes = ZstCalcDay(bMidGap);
    view->showMinute(minutes, &quote);
}
