// User formulas through the hub with the real formula engine: the formula
// file is made by a second engine before the hub opens it, and every import
// and deletion is checked in a fresh engine opened on the saved file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/BridgeText.h"
#include "formula/MainCalcInterface.h"
#include "platform/Value.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// Drives the hub's formula calls with dictionaries made from JSON text: ImportGs turns one into
// the engine's packed record and saves the file, and the tests read the result back with Reopen or
// through the hub's own lists. Records hold GB18030 while the hub's interface takes and gives
// UTF-8, so OracleGb and Utf8 convert between the two for the comparisons. The fixture leaves FIXA
// and FIXB in the file before each of its tests, and the later counts and positions build on these
// two.
constexpr char kMa5[] = "X:MA(CLOSE,5);";

CValue Json(const std::string& text) {
    CValue value = qim::bridge::JsonTextToValue(text);
    EXPECT_TRUE(value.IsDictionary()) << text;
    return value;
}

// The text in GB18030 as glibc's iconv writes it.
std::string OracleGb(const std::string& utf8) {
    iconvoracle::CIconv cv("GB18030", "UTF-8");
    std::string out;
    EXPECT_TRUE(cv.Convert(utf8.data(), utf8.size(), out)) << utf8;
    return out;
}

std::string Utf8(const std::string& gb) {
    iconvoracle::CIconv cv("UTF-8", "GB18030");
    std::string out;
    EXPECT_TRUE(cv.Convert(gb.data(), gb.size(), out));
    return out;
}

// A record's text field up to its zero; a field without one fails the test.
std::string Field(const char* pField, size_t nField) {
    // The search stays within the width of the field, so a field filled to its last byte is
    // reported and returned whole instead of being read into its neighbour.
    const void* pZero = std::memchr(pField, 0, nField);
    EXPECT_NE(pZero, nullptr) << std::string(pField, nField);
    return std::string(pField,
                       pZero != nullptr ? static_cast<const char*>(pZero) - pField : nField);
}

// Adds a formula straight to an engine, without the hub, so that a file can be prepared or changed
// from outside. Codes and names passed here are plain ASCII, so they need no conversion.
bool AddDirect(CMainCalcInterface& calc, const char* pszCode, const char* pszName) {
    // The record starts as zeros and the copies stop one byte short of each field, which together
    // guarantee the closing zero.
    tag_INDEXINFO record{};
    std::strncpy(record.acCode, pszCode, sizeof(record.acCode) - 1);
    std::strncpy(record.acName, pszName, sizeof(record.acName) - 1);
    // The record takes a writable pointer, so the constant is copied into a string, which must
    // live until the engine is done with the record.
    std::string text = kMa5;
    record.lpszDefTxt = text.data();
    const bool bAdded = calc.AddUserFormula(&record) == 1;
    FmlReleaseProgram(&record);
    return bAdded;
}

// The hub with its report window replaced by a recorder.
class RecordingHub : public QimCore {
public:
    using QimCore::QimCore;
    void showTextOnly(const std::string& text) override { m_shown.push_back(text); }
    std::vector<std::string> m_shown;
};

// Each test gets a new hub of the recording type. m_pHub keeps that type, so that the shown texts
// can be read.
class QimCoreFormulasTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // The shipped user formula file, as the unpack folder holds it before
        // the hub's first start.
        CMainCalcInterface maker;
        const std::string unzip = QimUtil::GetUnZipPath();
        std::filesystem::create_directories(unzip);
        // The engine works on scratch.dat, and only the finished set is saved as PriGS.dat, the
        // file the hub is expected to open.
        ASSERT_EQ(maker.OpenFormulaFile((unzip + "scratch.dat").c_str()), 1);
        ASSERT_TRUE(AddDirect(maker, "FIXA", "first"));
        ASSERT_TRUE(AddDirect(maker, "FIXB", "second"));
        ASSERT_EQ(maker.SaveFormulaFileAs((unzip + "PriGS.dat").c_str()), 1);

        // The case's hub, made and configured as MakeHub makes one.
        m_services = std::make_unique<HubServices>(m_bridge, m_hosts.get());
        auto pHub = std::make_unique<RecordingHub>();
        // Taken before the move, which leaves pHub empty.
        m_pHub = pHub.get();
        m_hub = std::move(pHub);
        m_pHub->setMaccoresdk(m_services.get());
        m_pHub->InitAfterCfg();
        m_pHub->InitEGetData(m_pHub);
        ASSERT_NE(m_pHub->GetTCalc(), nullptr);
        m_path = m_pHub->GetTCalc()->GetFormulaFilePath();
        ASSERT_EQ(m_path.substr(m_path.rfind('/') + 1), "PriGS.dat");
    }

    // A fresh engine on the saved file.
    std::unique_ptr<CMainCalcInterface> Reopen() const {
        // Shows just what was saved to disk, not what the hub holds in memory. The tests keep this
        // engine as long as they use a record found in it.
        auto pCalc = std::make_unique<CMainCalcInterface>();
        EXPECT_EQ(pCalc->OpenFormulaFile(m_path.c_str()), 1);
        return pCalc;
    }

    RecordingHub* m_pHub = nullptr;  // owned by m_hub
    std::string m_path;
};

TEST_F(QimCoreFormulasTest, ImportedFormulasReachTheSavedFile) {
    // The code is what the record must hold after cutting, so it can be shorter than the acCode of
    // the JSON. A case without a check tests the code alone.
    struct Case {
        const char* pszWhat;
        std::string json;
        std::string code;  // UTF-8, as stored
        std::function<void(const tag_INDEXINFO&)> check;
    };
    auto para = [](const tag_INDEXINFO& r, int i, const std::string& name, float fMin, float fMax,
                   float fStep, float fDefault) {
        const tag_ParaInfo& p = r.aPara[i];
        EXPECT_EQ(Field(p.acParaName, sizeof(p.acParaName)), OracleGb(name)) << i;
        // Copies: the record is packed.
        const float afGot[] = {p.nMin, p.nMax, p.nStep, p.nDefault};
        EXPECT_EQ(afGot[0], fMin) << i;
        EXPECT_EQ(afGot[1], fMax) << i;
        EXPECT_EQ(afGot[2], fStep) << i;
        EXPECT_EQ(afGot[3], fDefault) << i;
    };
    auto zeroPara = [](const tag_INDEXINFO& r, int i) {
        const tag_ParaInfo& p = r.aPara[i];
        const tag_ParaInfo zero{};
        EXPECT_EQ(std::memcmp(&p, &zero, sizeof(zero)), 0) << i;
    };
    auto text = [](const tag_INDEXINFO& r, const std::string& expected) {
        const char* pszText = r.lpszDefTxt;
        ASSERT_NE(pszText, nullptr);
        EXPECT_EQ(std::string(pszText), expected);
    };
    auto name = [](const tag_INDEXINFO& r, const std::string& expected) {
        EXPECT_EQ(Field(r.acName, sizeof(r.acName)), OracleGb(expected));
    };
    // A bare pair without braces; each case adds the rest around it. The formula uses N, so the
    // case with the four-entry parameter, which loses N, brings its own text with M.
    const std::string ma = R"("lpszDefTxt":"X:MA(CLOSE,N);")";
    // 24 characters of two bytes make 48 bytes, so one or two bytes more bring a name to the edge
    // of the 50-byte acName.
    const std::string rep24 = [] {
        std::string s;
        for (int i = 0; i < 24; ++i)
            s += "名";
        return s;
    }();
    // A code has 14 bytes, so 13 remain beside the zero: A, six two-byte characters and B lose the
    // B; seven two-byte characters keep six; ten letters and a four-byte character keep just the
    // letters. A long name of 50 bytes keeps 49, or 48 when the 49th would be half a character.
    const Case cases[] = {
        {"count below the array",
         R"({"acCode":"PCOUNT2","nParaNum":2,)" + ma +
             R"(,"aPara":[["N",1,10,1,3],["M",2,20,2,4],["K",3,30,3,5]]})",
         "PCOUNT2",
         [&](const tag_INDEXINFO& r) {
             // The count limits what is taken: K is complete in the JSON but lies past the count
             // of 2.
             EXPECT_EQ(r.nParaNum, 2);
             para(r, 0, "N", 1, 10, 1, 3);
             para(r, 1, "M", 2, 20, 2, 4);
             zeroPara(r, 2);
         }},
        {"array below the count",
         R"({"acCode":"PCOUNT3","nParaNum":3,)" + ma +
             R"(,"aPara":[["N",1,10,1,3],["M",2,20,2,4]]})",
         "PCOUNT3",
         [&](const tag_INDEXINFO& r) {
             // The count stays at 3 though only two entries came; the third is left as zeros.
             EXPECT_EQ(r.nParaNum, 3);
             para(r, 1, "M", 2, 20, 2, 4);
             zeroPara(r, 2);
         }},
        {"count cut to its byte",
         R"({"acCode":"PCOUNT258","nParaNum":258,)" + ma +
             R"(,"aPara":[["N",1,10,1,3],["M",2,20,2,4],["K",3,30,3,5]]})",
         "PCOUNT258",
         [&](const tag_INDEXINFO& r) {
             // 258 is 256 + 2 and leaves 2 in one byte. The entries follow the cut count, so K is
             // not taken.
             EXPECT_EQ(r.nParaNum, 2);
             zeroPara(r, 2);
         }},
        {"a four-entry parameter",
         R"({"acCode":"PFOUR","nParaNum":2,"lpszDefTxt":"X:MA(CLOSE,M);",)"
         R"("aPara":[["N",1,10,1],["M",2,20,2,4]]})",
         "PFOUR",
         [&](const tag_INDEXINFO& r) {
             // A parameter needs five values. The short one is dropped whole but keeps its slot,
             // so M stays at index 1.
             zeroPara(r, 0);
             para(r, 1, "M", 2, 20, 2, 4);
         }},
        {"dictionary parameters",
         R"({"acCode":"PDICT","nParaNum":2,)" + ma +
             R"(,"aPara":[{"acParaName":"N","nMin":1,"nMax":9,"nStep":0.5,"nDefault":7},)"
             R"({"acParaName":"M","nMin":1}]})",
         "PDICT",
         [&](const tag_INDEXINFO& r) {
             // The dictionary form is read by key. M lacks three of its values and is left out
             // whole, its name included.
             para(r, 0, "N", 1, 9, 0.5f, 7);
             zeroPara(r, 1);
         }},
        {"line breaks",
         R"({"acCode":"BREAKS","lpszDefTxt":)"
         R"("X:MA(CLOSE,5);<br>Y:MA(CLOSE,10);/nZ:MA(CLOSE,20);/r/nW1:OPEN;\r\nU1:HIGH;",)"
         R"("lpszHelp":"a<br>b/nc"})",
         "BREAKS",
         [&](const tag_INDEXINFO& r) {
             // The br tag, /n, /r/n and a real carriage return with line feed each become one line
             // feed. The help text below gets no such treatment.
             text(r, "X:MA(CLOSE,5);\nY:MA(CLOSE,10);\nZ:MA(CLOSE,20);\nW1:OPEN;\nU1:HIGH;");
             const char* pszHelp = r.lpszHelp;
             ASSERT_NE(pszHelp, nullptr);
             EXPECT_EQ(std::string(pszHelp), "a<br>b/nc");
         }},
        {"missing keys", R"({"acCode":"BARE","lpszDefTxt":"X:CLOSE;"})", "BARE",
         [&](const tag_INDEXINFO& r) {
             name(r, "");
             EXPECT_EQ(r.nParaNum, 0);
             EXPECT_EQ(int32_t{r.nDrawMode}, 0);
             EXPECT_TRUE(r.lpszHelp == nullptr || r.lpszHelp[0] == '\0');
         }},
        {"numbers",
         R"({"acCode":"NUMS","nDrawMode":4294967301,"nDelStatus":1,"nIndexNo":7,)"
         R"("nType":3,"nSet":2,"lpszDefTxt":"X:CLOSE;"})",
         "NUMS",
         [&](const tag_INDEXINFO& r) {
             // 4294967301 is 4294967296 + 5, so the low 32 bits leave 5.
             EXPECT_EQ(int32_t{r.nDrawMode}, 5);
             EXPECT_EQ(uint32_t{r.nDelStatus} & 0x1u, 0x1u);
             // The engine numbers, marks and files the formula itself.
             EXPECT_NE(int16_t{r.nIndexNo}, 7);
             EXPECT_EQ(r.nType, 15);
             EXPECT_EQ(r.nSet, 0);
         }},
        // Names that fill their fields are cut at a whole character so that a
        // zero follows them; shorter ones are kept.
        {"14 ASCII bytes", R"({"acCode":"ABCDEFGHIJKLMN","lpszDefTxt":"X:CLOSE;"})",
         "ABCDEFGHIJKLM", nullptr},
        {"13 bytes kept", R"({"acCode":"CDEFGHIJKLMNO","lpszDefTxt":"X:CLOSE;"})", "CDEFGHIJKLMNO",
         nullptr},
        {"seven two-byte characters", R"({"acCode":"指数指数指数指","lpszDefTxt":"X:CLOSE;"})",
         "指数指数指数", nullptr},
        {"a two-byte character across the cut",
         R"({"acCode":"A指数指数指数B","lpszDefTxt":"X:CLOSE;"})", "A指数指数指数", nullptr},
        {"a four-byte character across the cut",
         R"({"acCode":"QRSTUVWXYZ😀","lpszDefTxt":"X:CLOSE;"})", "QRSTUVWXYZ", nullptr},
        {"50-byte long names",
         R"({"acCode":"LNAME1","lpszDefTxt":"X:CLOSE;","acName":"X)" + rep24 + R"(Y"})", "LNAME1",
         [&](const tag_INDEXINFO& r) { name(r, "X" + rep24); }},
        {"a 50-byte name of two-byte characters",
         R"({"acCode":"LNAME2","lpszDefTxt":"X:CLOSE;","acName":")" + rep24 + R"(名"})", "LNAME2",
         [&](const tag_INDEXINFO& r) { name(r, rep24); }},
        {"a 49-byte name kept",
         R"({"acCode":"LNAME3","lpszDefTxt":"X:CLOSE;","acName":"X)" + rep24 + R"("})", "LNAME3",
         [&](const tag_INDEXINFO& r) { name(r, "X" + rep24); }},
        {"16-byte parameter names",
         R"({"acCode":"PNAMES","nParaNum":3,"lpszDefTxt":"X:CLOSE;",)"
         R"("aPara":[["参数参数参数参数",1,2,1,1],["P参数参数参数参X",1,2,1,1],)"
         R"(["N参数参数参数参",1,10,1,3]]})",
         "PNAMES",
         [&](const tag_INDEXINFO& r) {
             // The same cut at 16 bytes: eight two-byte characters keep seven, P with seven of
             // them loses its closing X, and N with seven fills 15 bytes and stays whole.
             para(r, 0, "参数参数参数参", 1, 2, 1, 1);
             para(r, 1, "P参数参数参数参", 1, 2, 1, 1);
             para(r, 2, "N参数参数参数参", 1, 10, 1, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const CValue dict = Json(c.json);
        EXPECT_TRUE(m_pHub->ImportGs(&dict));
        EXPECT_TRUE(m_pHub->IsUserGsExist(c.code));
        EXPECT_TRUE(m_pHub->m_shown.empty()) << m_pHub->m_shown.front();

        auto pCalc = Reopen();
        // The engine is asked in the encoding of its records, while the hub above took UTF-8. The
        // 0 is the formula group.
        const tag_INDEXINFO* pRecord = pCalc->FindFormula(0, OracleGb(c.code).c_str());
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(Field(pRecord->acCode, sizeof(pRecord->acCode)), OracleGb(c.code));
        EXPECT_EQ(pCalc->GetFormulaAt(0, pRecord->nIndexNo), pRecord);
        if (c.check) c.check(*pRecord);

        // The record handed to the engine is numbered -1 whatever the
        // dictionary said.
        tag_INDEXINFO scratch;
        std::string defTxt;
        std::string help;
        // ReadGsDict alone shows the record before the engine numbers it: for NUMS the dictionary
        // says 7 and the record still has -1.
        ASSERT_TRUE(QimCore::ReadGsDict(dict, &scratch, &defTxt, &help));
        EXPECT_EQ(scratch.nIndexNo, -1);
    }
}

TEST(QimCoreGsDict, ParametersStayInTheRecordsSixteenEntries) {
    // A count and an array beyond the record's 16 parameters: the rest is
    // dropped, the output lines after them stay untouched.
    std::string json = R"({"acCode":"MANY","nParaNum":20,"lpszDefTxt":"X:CLOSE;","aPara":[)";
    for (int i = 0; i < 20; ++i)
        json += std::string(i > 0 ? "," : "") + R"(["P)" + std::to_string(i) + R"(",1,2,1,1])";
    json += "]}";
    auto pRecord = std::make_unique<tag_INDEXINFO>();
    std::string text;
    std::string help;
    ASSERT_TRUE(QimCore::ReadGsDict(Json(json), pRecord.get(), &text, &help));
    // The count is stored as given, while the entries end at index 15 with P15; P16 to P19 are not
    // written.
    EXPECT_EQ(pRecord->nParaNum, 20);
    EXPECT_EQ(Field(pRecord->aPara[15].acParaName, kFmlNameBytes), "P15");
    EXPECT_EQ(pRecord->nLineNum, 0);
    const tag_LineInfo zero{};
    EXPECT_EQ(std::memcmp(&pRecord->aLine[0], &zero, sizeof(zero)), 0);
}

TEST_F(QimCoreFormulasTest, RefusedImportShowsTheDecodedReportAndSavesNothing) {
    const std::string before = ScratchDir::Read(m_path);
    // The second argument of MA is missing, so the formula does not compile.
    const CValue dict = Json(R"({"acCode":"坏公式","lpszDefTxt":"X:MA(CLOSE,;"})");
    EXPECT_FALSE(m_pHub->ImportGs(&dict));
    ASSERT_EQ(m_pHub->m_shown.size(), 1u);

    // The buffer is zeroed and two bytes larger than the size passed on, so a report that fills
    // this size still ends in a zero.
    char acReport[1024] = {};
    int16_t nStart = 0;
    int16_t nLength = 0;
    // The engine still holds the error of the refused import, which gives the raw text to compare
    // with what the hub showed.
    ASSERT_NE(m_pHub->GetTCalc()->GetCompileError(&nStart, &nLength, acReport, 1022), 0);
    EXPECT_EQ(m_pHub->m_shown[0], Utf8(acReport));
    EXPECT_NE(m_pHub->m_shown[0].find("坏公式"), std::string::npos) << m_pHub->m_shown[0];
    EXPECT_FALSE(m_pHub->IsUserGsExist("坏公式"));
    EXPECT_EQ(ScratchDir::Read(m_path), before);

    // No dictionary: refused before the engine, nothing shown.
    EXPECT_FALSE(m_pHub->ImportGs(nullptr));
    const CValue notDict = CValue::Text("x");
    // A value of another kind is refused like a null, and the one report from the compile error
    // stays the only one.
    EXPECT_FALSE(m_pHub->ImportGs(&notDict));
    EXPECT_EQ(m_pHub->m_shown.size(), 1u);
}

TEST_F(QimCoreFormulasTest, DeletionResetsTheBreedsDefaultsThatNameIt) {
    auto pZbxx = m_pHub->GetZbxxInfo();
    ASSERT_NE(pZbxx, nullptr);
    // The setters take the formula first and the breed second. FIXA goes into panes and breeds
    // that the deletion resets and into some that it leaves alone, so that both sides show.
    pZbxx->SetFxtFt1Zb_Def("FIXA", "BREED_HK");
    pZbxx->SetFxtZtZb_Def("KDJ", "BREED_HK");
    pZbxx->SetFxtFt3Zb_Def("FIXA", "BREED_HK");  // a pane a deletion leaves alone
    for (auto set : {&ZbxxInfo::SetFxtZtZb_Def, &ZbxxInfo::SetFxtFt1Zb_Def,
                     &ZbxxInfo::SetFxtFt2Zb_Def, &ZbxxInfo::SetZstFtZb_Def}) {
        ((*pZbxx).*set)("FIXA", "BREED_SZSH");
    }
    pZbxx->SetZstFtZb_Def("FIXA", "BREED_OT");
    pZbxx->SetFxtZtZb_Def("FIXA", "BREED_US");     // not a breed of the reset
    pZbxx->SetFxtFt2Zb_Def("FIXAB", "BREED_IDX");  // equal names only
    pZbxx->SetFxtFt2Zb_Def("fixa", "BREED_QH");

    EXPECT_TRUE(m_pHub->DeleteGs("FIXA"));

    struct Default {
        std::optional<std::string> (ZbxxInfo::*get)(const std::string&) const;
        const char* pszBreed;
        const char* pszExpected;
    };
    // MACD replaces the deleted name. The entries that stay mark the limits of the reset: another
    // formula, the pane Ft3, the breed BREED_US, a longer name and a name in other case.
    const Default defaults[] = {
        {&ZbxxInfo::GetFxtFt1Zb_Def, "BREED_HK", "MACD"},
        {&ZbxxInfo::GetFxtZtZb_Def, "BREED_HK", "KDJ"},
        {&ZbxxInfo::GetFxtFt3Zb_Def, "BREED_HK", "FIXA"},
        {&ZbxxInfo::GetFxtZtZb_Def, "BREED_SZSH", "MACD"},
        {&ZbxxInfo::GetFxtFt1Zb_Def, "BREED_SZSH", "MACD"},
        {&ZbxxInfo::GetFxtFt2Zb_Def, "BREED_SZSH", "MACD"},
        {&ZbxxInfo::GetZstFtZb_Def, "BREED_SZSH", "MACD"},
        {&ZbxxInfo::GetZstFtZb_Def, "BREED_OT", "MACD"},
        {&ZbxxInfo::GetFxtZtZb_Def, "BREED_US", "FIXA"},
        {&ZbxxInfo::GetFxtFt2Zb_Def, "BREED_IDX", "FIXAB"},
        {&ZbxxInfo::GetFxtFt2Zb_Def, "BREED_QH", "fixa"},
    };
    for (const Default& d : defaults) {
        // Compared as optionals, so a default that is not set fails the expectation instead of
        // being dereferenced.
        EXPECT_EQ(((*pZbxx).*d.get)(d.pszBreed), std::optional<std::string>(d.pszExpected))
            << d.pszBreed << " " << d.pszExpected;
    }

    // Gone from the saved file; the other formula stays.
    auto pCalc = Reopen();
    EXPECT_EQ(pCalc->FindFormula(0, "FIXA"), nullptr);
    EXPECT_NE(pCalc->FindFormula(0, "FIXB"), nullptr);
    EXPECT_FALSE(m_pHub->IsUserGsExist("FIXA"));

    // A name that is no user formula answers false, its defaults reset all the same.
    pZbxx->SetFxtZtZb_Def("NOSUCH", "BREED_FE");
    EXPECT_FALSE(m_pHub->DeleteGs("NOSUCH"));
    EXPECT_EQ(pZbxx->GetFxtZtZb_Def("BREED_FE"), std::optional<std::string>("MACD"));
    EXPECT_FALSE(m_pHub->DeleteGs("FIXA"));
    EXPECT_FALSE(m_pHub->DeleteGs("MA"));  // a built-in formula is not deleted
}

TEST_F(QimCoreFormulasTest, ListsAndDescriptions) {
    CMainCalcInterface* pCalc = m_pHub->GetTCalc();
    // Taken before the import: group 0 then ends with FIXA and FIXB, and the new formula goes to
    // position nCount.
    const int nCount = pCalc->GetFormulaCount(0);
    // NOPUSHMSGFLAG has no place in the described form; it must not hinder the import and does not
    // return among the keys below.
    const CValue dict = Json(R"({"acCode":"我的线","acName":"我的指标线","nParaNum":1,)"
                             R"("lpszDefTxt":"X:MA(CLOSE,N);","lpszHelp":"帮助",)"
                             R"("nDrawMode":2,"aPara":[["N",1,100,1,5]],"NOPUSHMSGFLAG":1})");
    ASSERT_TRUE(m_pHub->ImportGs(&dict));

    const CValue list = m_pHub->GetUserGsArr();
    ASSERT_EQ(list.Count(), 3u);
    const char* const codes[] = {"FIXA", "FIXB", "我的线"};
    const char* const names[] = {"first", "second", "我的指标线"};
    for (size_t i = 0; i < 3; ++i) {
        const CValue& entry = list.At(i);
        EXPECT_EQ(entry.Count(), 3u);
        EXPECT_EQ(entry.Get("acCode").AsText(), codes[i]);
        EXPECT_EQ(entry.Get("acName").AsText(), names[i]);
        // If group 0 held 100 formulas before the import, the three would stand at 98, 99 and 100.
        EXPECT_EQ(entry.Get("nIndexNo").AsInteger(), nCount - 2 + static_cast<int>(i));
    }

    // The whole dictionary form of the imported formula, keys in record order.
    const auto info = m_pHub->GetUserGsInfo2("我的线");
    ASSERT_TRUE(info.has_value());
    const char* const keys[] = {"nIndexNo",   "nSet",         "acCode",     "acName",
                                "nType",      "nDrawMode",    "nParaNum",   "aPara",
                                "nAxisType",  "nAddXAxisNum", "afAddXAxis", "fAxisValue",
                                "nZBXSFlag",  "nZBShowXS",    "nFlag_Ver",  "lpszPassword",
                                "lpszDefTxt", "lpszHelp",     "nDelStatus"};
    // The exact count is checked before the keys are walked, which also rules out an extra key at
    // the end.
    ASSERT_EQ(info->Count(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(info->KeyAt(i), keys[i]);
    EXPECT_EQ(info->Get("nIndexNo").AsInteger(), nCount);
    EXPECT_EQ(info->Get("acName").AsText(), "我的指标线");
    EXPECT_EQ(info->Get("nType").AsInteger(), 15);
    EXPECT_EQ(info->Get("nDrawMode").AsInteger(), 2);
    // The expected form is one array per parameter: the name, then minimum, maximum, step and
    // default as singles, like the floats of the record.
    CValue para = CValue::Array();
    para.Append(CValue::Text("N"));
    for (float f : {1.0f, 100.0f, 1.0f, 5.0f})
        para.Append(CValue::Single(f));
    CValue paras = CValue::Array();
    paras.Append(para);
    EXPECT_EQ(info->Get("aPara"), paras);
    EXPECT_EQ(info->Get("afAddXAxis").Count(), 4u);
    EXPECT_EQ(info->Get("fAxisValue").Count(), 6u);
    EXPECT_EQ(info->Get("nFlag_Ver").Count(), 2u);
    EXPECT_EQ(info->Get("lpszDefTxt").AsText(), "X:MA(CLOSE,N);");
    EXPECT_EQ(info->Get("lpszHelp").AsText(), "帮助");
    EXPECT_EQ(info->Get("lpszPassword").AsText(), "");
    // This bit was not in the dictionary, so it is set during the import. The mask leaves the
    // other bits of the status open.
    EXPECT_EQ(info->Get("nDelStatus").AsInteger() & 0x2, 0x2);

    // By position in the group: the same form; past the group, none.
    const auto byIndex = m_pHub->GetUserGsInfo(nCount);
    ASSERT_TRUE(byIndex.has_value());
    EXPECT_EQ(*byIndex, *info);
    EXPECT_TRUE(m_pHub->GetUserGsInfo(0).has_value());  // a built-in one
    // The import raised the count by one, so nCount is now the last valid position and nCount + 1
    // the first past it.
    EXPECT_FALSE(m_pHub->GetUserGsInfo(nCount + 1).has_value());
    EXPECT_FALSE(m_pHub->GetUserGsInfo(-1).has_value());
    EXPECT_FALSE(m_pHub->GetUserGsInfo2("NOSUCH").has_value());
    EXPECT_FALSE(m_pHub->GetUserGsInfo2("").has_value());

    // A null record gives an empty dictionary, where a failed lookup above answers with no value
    // at all.
    const CValue none = m_pHub->GetGsDicts(nullptr);
    EXPECT_TRUE(none.IsDictionary());
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(QimCoreFormulasTest, DescriptionReadsEachFieldWithinItsWidth) {
    // Fields filled to the last byte, as an older file may hold them; one
    // ends in half a character.
    tag_INDEXINFO record{};
    // No closing zero follows, so just the width of the field can end the reading.
    std::memset(record.acCode, 'A', sizeof(record.acCode));
    // 2 + 47 + 1 bytes fill the 50, the last being the first half of a character; the description
    // drops that half and keeps the 49 bytes before it.
    const std::string name = OracleGb("名") + std::string(47, 'B') + OracleGb("名").substr(0, 1);
    ASSERT_EQ(name.size(), sizeof(record.acName));
    std::memcpy(record.acName, name.data(), name.size());
    std::memset(record.lpszPassword, 'P', sizeof(record.lpszPassword));
    record.nParaNum = 1;
    std::memset(record.aPara[0].acParaName, 'N', sizeof(record.aPara[0].acParaName));
    record.aPara[0].nMin = 1;

    const CValue dict = m_pHub->GetGsDicts(&record);
    EXPECT_EQ(dict.Get("acCode").AsText(), std::string(14, 'A'));
    EXPECT_EQ(dict.Get("acName").AsText(), "名" + std::string(47, 'B'));
    EXPECT_EQ(dict.Get("lpszPassword").AsText(), std::string(20, 'P'));
    EXPECT_EQ(dict.Get("aPara").At(0).At(0).AsText(), std::string(16, 'N'));
    // The record began as zeros, so this pointer is null and reads as an empty text.
    EXPECT_EQ(dict.Get("lpszDefTxt").AsText(), "");
}

TEST_F(QimCoreFormulasTest, ExistenceIsAnExactCodeOfGroupZero) {
    // The match is by whole name and exact case. MA is built in and still answers true, so this
    // call alone does not tell a user formula from a built-in one.
    const struct {
        const char* pszName;
        bool bExists;
    } cases[] = {{"", false}, {"FIXA", true}, {"fixa", false}, {"FIX", false}, {"MA", true}};
    for (const auto& c : cases)
        EXPECT_EQ(m_pHub->IsUserGsExist(c.pszName), c.bExists) << c.pszName;
}

TEST_F(QimCoreFormulasTest, ReloadReadsTheFileAnotherEngineChanged) {
    auto pOther = Reopen();
    ASSERT_TRUE(AddDirect(*pOther, "LATER", "added elsewhere"));
    ASSERT_EQ(pOther->SaveFormulaFile(), 1);
    // The file has changed, but the hub's engine still works with what it loaded before.
    EXPECT_FALSE(m_pHub->IsUserGsExist("LATER"));

    EXPECT_TRUE(m_pHub->ReloadGs());
    EXPECT_TRUE(m_pHub->IsUserGsExist("LATER"));
    // FIXA and FIXB are read anew and not added a second time, so LATER makes three.
    EXPECT_EQ(m_pHub->GetUserGsArr().Count(), 3u);
}

}  // namespace
