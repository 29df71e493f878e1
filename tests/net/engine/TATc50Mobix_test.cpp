#include "net/engine/families/TATc50Mobix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcParameterSet.h"
#include "net/trading/TcResultSet.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

constexpr BYTE kDictType = 4;    // a function type the client has a dictionary for
constexpr BYTE kNoDictType = 5;  // one it has none for
constexpr WORD kCallID = 1200;   // the 20-field call of the fixture dictionary
constexpr WORD kPagedID = 1123;  // the 20 columns of the paged query
constexpr char kMobixFailed[] = "MobIX\xbd\xe2\xce\xf6\xca\xa7\xb0\xdc\xa1\xa3";
constexpr char kNoParams[] = "\xb2\xce\xca\xfd\xce\xaa\xbf\xd5\xa1\xa3";
constexpr char kMixFailed[] = "\xca\xfd\xbe\xdd\xd7\xaa\xbb\xbb\xca\xa7\xb0\xdc";

// A trading client with the fixture dictionary as its function dictionary
// of type 4, and a parameter set to fill.
class MobixLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRegistry = clibGetRegistryDir();
        ASSERT_EQ(mkdir((m_dir / "registry").c_str(), 0700), 0);
        clibSetRegistryDir((m_dir / "registry/").c_str());
        m_pModel = new CTcCliModel((m_dir / "home").c_str(), nullptr, nullptr, nullptr, 1, 14, 1);
        m_pClient = new CTcClient(m_pModel, 0);
        std::vector<BYTE> dict = FixtureDictBuffer();
        ASSERT_TRUE(
            m_pClient->SetFuncDict(kDictType, dict.data(), static_cast<DWORD>(dict.size())));
    }
    void TearDown() override {
        if (m_pDictRef != nullptr) m_pDictRef->Release();
        m_pClient->Release(nullptr, 0);
        m_pModel->Release();
        clibSetRegistryDir(m_savedRegistry.c_str());
    }
    TcMobixOutcome Load(const std::string& text, BYTE cType = kDictType, WORD wID = kCallID) {
        Received body(text);
        return LoadParamsFromMOBIX(m_pClient, cType, wID, body.Data(),
                                   static_cast<int>(body.Size()), &m_pDictRef, &m_params);
    }
    // The item's text and encipher flag; false when the set has none.
    bool Item(WORD wID, std::string* pValue, bool* pbEncipher) {
        const BYTE* pData = nullptr;
        const BYTE* pHead = m_params.FindItem(wID, &pData);
        if (pHead == nullptr) return false;
        EXPECT_EQ(pHead[0], TCPARAM_STRING) << wID;
        *pbEncipher = (pHead[1] & 1) != 0;
        char sz[1100];
        *pValue = m_params.GetString(wID, sz, sizeof(sz), nullptr);
        return true;
    }

    ScratchDir m_dir;
    std::string m_savedRegistry;
    CTcCliModel* m_pModel = nullptr;
    CTcClient* m_pClient = nullptr;
    CTcDict* m_pDictRef = nullptr;
    CTcParameterSet m_params;
};

// The passwords, and only they, are handed on enciphered; values come back
// decoded, and the request counts as protected.
TEST_F(MobixLoadTest, EnciphersThePasswordFieldsOnly) {
    TcMobixOutcome r = Load(
        "F120=880001&F133=x&F134=p%26w&F135=b&F136=c&F137=d&F138=e&F139=f&"
        "F1237=g&F1238=h&F1239=i%3D&F1240=j");
    ASSERT_TRUE(r.bOk) << r.szErrInfo;
    EXPECT_TRUE(r.bProtected);
    const struct {
        WORD wID;
        const char* pszValue;
        bool bEncipher;
    } cases[] = {
        {120, "880001", false}, {133, "x", false}, {134, "p&w", true}, {135, "b", true},
        {136, "c", true},       {137, "d", true},  {138, "e", true},   {139, "f", false},
        {1237, "g", false},     {1238, "h", true}, {1239, "i=", true}, {1240, "j", false},
    };
    for (const auto& c : cases) {
        std::string strValue;
        bool bEncipher = false;
        ASSERT_TRUE(Item(c.wID, &strValue, &bEncipher)) << c.wID;
        EXPECT_EQ(strValue, c.pszValue) << c.wID;
        EXPECT_EQ(bEncipher, c.bEncipher) << c.wID;
    }
    // The dictionary the request was read with stays referenced for the job.
    CTcDict* pDict = m_pClient->GetFuncDict(kDictType);
    EXPECT_EQ(m_pDictRef, pDict);
    pDict->Release();
}

TEST_F(MobixLoadTest, TakesTheFirstRowOnly) {
    TcMobixOutcome r = Load("F2001=1&F2002=first\r\nF2001=2&F2002=second&F2003=3.5\r\n");
    ASSERT_TRUE(r.bOk) << r.szErrInfo;
    EXPECT_FALSE(r.bProtected);
    std::string strValue;
    bool bEncipher = true;
    ASSERT_TRUE(Item(2001, &strValue, &bEncipher));
    EXPECT_EQ(strValue, "1");
    ASSERT_TRUE(Item(2002, &strValue, &bEncipher));
    EXPECT_EQ(strValue, "first");
    EXPECT_FALSE(bEncipher);
    // A field that only a later row names is no part of the first.
    EXPECT_FALSE(Item(2003, &strValue, &bEncipher));

    // A password in a later row still makes the body a protected one.
    m_params.CopyFrom(nullptr);
    r = Load("F2001=1\r\nF2001=2&F134=secret\r\n");
    ASSERT_TRUE(r.bOk) << r.szErrInfo;
    EXPECT_TRUE(r.bProtected);
    EXPECT_FALSE(Item(134, &strValue, &bEncipher));
}

// Function types beyond the six dictionaries fail before any dictionary is
// looked up: the job's reference stays as it was.
TEST_F(MobixLoadTest, RefusesTypesBeyondTheDictionaries) {
    m_pDictRef = m_pClient->GetFuncDict(kDictType);
    CTcDict* pHeld = m_pDictRef;
    for (BYTE cType : {BYTE{6}, BYTE{7}, BYTE{255}}) {
        VerifyCapture capture;
        TcMobixOutcome r = Load("F120=1", cType);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.nErrType, 7);
        EXPECT_EQ(r.nErrCode, 10013);
        EXPECT_STREQ(r.szErrInfo, kMobixFailed);
        EXPECT_TRUE(capture.Saw("cFuncType < ARRAYSIZE(m_apDicts)"));
        EXPECT_EQ(m_pDictRef, pHeld);
        EXPECT_EQ(m_params.GetBuffer(), nullptr);
    }
    // Still the client's reference and ours, no more.
    EXPECT_EQ(pHeld->AddRef(), pHeld);
    EXPECT_EQ(pHeld->Release(), 2);
}

TEST_F(MobixLoadTest, FailsWithoutDictionaryOrParameterSet) {
    m_pDictRef = m_pClient->GetFuncDict(kDictType);
    {
        VerifyCapture capture;
        TcMobixOutcome r = Load("F120=1", kNoDictType);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.nErrCode, 10013);
        EXPECT_STREQ(r.szErrInfo, kMobixFailed);
        EXPECT_TRUE(capture.Saw("m_pDictRef!=__null"));
        // The earlier reference is given back.
        EXPECT_EQ(m_pDictRef, nullptr);
    }
    {
        TcMobixOutcome r =
            LoadParamsFromMOBIX(nullptr, kDictType, kCallID, "F120=1", 6, &m_pDictRef, &m_params);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.nErrCode, 10013);
    }
    TcMobixOutcome r =
        LoadParamsFromMOBIX(m_pClient, kDictType, kCallID, "F120=1", 6, &m_pDictRef, nullptr);
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.nErrType, 7);
    EXPECT_EQ(r.nErrCode, 10002);
    EXPECT_STREQ(r.szErrInfo, kNoParams);
    EXPECT_TRUE(r.bProtected);
}

// Texts that give no first row, or a row that cannot be taken whole.
TEST_F(MobixLoadTest, RefusesTextsWithoutAWholeFirstRow) {
    std::string strFull;  // more than the parameter set's 4096 bytes
    for (int i = 0; i < 5; ++i)
        strFull += "F" + std::to_string(2002 + 2 * i) + "=" + std::string(1000, 'a' + i) + "&";
    const struct {
        std::string text;
        bool bUnreadable;  // then it counts as holding credentials
    } cases[] = {
        {"", true},
        {"\r\n\r\n", true},
        {std::string("F120=1&F134=pw\0F135=x", 21), true},  // a zero byte inside the text
        {"F120=" + std::string(1024, 'v'), false},          // longer than a value is read
        {strFull, false},
    };
    for (const auto& c : cases) {
        m_params.CopyFrom(nullptr);
        TcMobixOutcome r = Load(c.text);
        EXPECT_FALSE(r.bOk) << c.text.size();
        EXPECT_EQ(r.nErrType, 7);
        EXPECT_EQ(r.nErrCode, 10013);
        EXPECT_STREQ(r.szErrInfo, kMobixFailed);
        EXPECT_EQ(r.bProtected, c.bUnreadable) << c.text.size();
    }
    // The longest value that is read whole.
    m_params.CopyFrom(nullptr);
    TcMobixOutcome r = Load("F120=" + std::string(1023, 'v'));
    ASSERT_TRUE(r.bOk);
    std::string strValue;
    bool bEncipher = true;
    ASSERT_TRUE(Item(120, &strValue, &bEncipher));
    EXPECT_EQ(strValue.size(), 1023u);
}

// --- The MIX answer -----------------------------------------------------------

// The MIX text of an answer, written by the data set with room to spare.
std::string DirectMix(CIXCommon* pIX, WORD wID) {
    std::vector<char> out(2u << 20);
    DWORD dwSize = static_cast<DWORD>(out.size());
    if (!pIX->SaveToMIX(false, std::to_string(wID).c_str(), out.data(), &dwSize)) return "";
    return std::string(out.data(), dwSize);
}

// A job body holding a request, as "Body" leaves it.
struct JobBody {
    explicit JobBody(const std::string& text) : buffer(text.begin(), text.end()) {
        pBody = buffer.data();
        nBody = static_cast<int>(buffer.size());
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(pBody), nBody); }
    std::vector<BYTE> buffer;
    BYTE* pBody;
    int nBody;
};

// Answers below, at and far over the first buffer's 65,535 bytes: the body
// is exactly the text, however often the buffer had to double.
TEST(MobixSaveTest, BodyHoldsExactlyTheText) {
    for (int nRows : {0, 1, 300, 1200, 5000}) {
        AnswerPage page(kPagedID, AnswerText(kPagedID, ColumnRows(1, nRows), {0, "ok", nRows}));
        ASSERT_TRUE(page.IsOpen()) << nRows;
        std::string strExpected = DirectMix(page.IX(), kPagedID);
        ASSERT_FALSE(strExpected.empty());
        JobBody body("F2001=1");
        TcMobixOutcome r =
            SaveResultToMIX(page.IX(), kPagedID, body.buffer, body.pBody, body.nBody);
        ASSERT_TRUE(r.bOk) << nRows << " " << r.szErrInfo;
        EXPECT_EQ(body.pBody, body.buffer.data());
        EXPECT_EQ(body.Text(), strExpected) << nRows;
        EXPECT_EQ(body.buffer[static_cast<size_t>(body.nBody)], 0);
        if (nRows == 5000) {
            EXPECT_GT(body.nBody, 4 * 65535);
        }
        if (nRows > 0) {
            EXPECT_EQ(body.Text().rfind("0|" + std::to_string(nRows) + "|ok|", 0), 0u);
        }
    }
}

// Pages merged as a paged call collects them become one MIX text of all
// their rows.
TEST(MobixSaveTest, MergedPagesBecomeOneText) {
    constexpr int kPages = 6, kRows = 200;
    CTcResultSet set;
    set.Reset(18, kDictType, kPagedID - 1, nullptr);
    for (int p = 0; p < kPages; ++p) {
        std::string next = p + 1 < kPages ? std::to_string((p + 1) * kRows) : "";
        AnswerPage page(kPagedID, AnswerText(kPagedID, ColumnRows(p * kRows, kRows),
                                             {0, "ok", 0, next.empty() ? nullptr : next.c_str()}));
        ASSERT_TRUE(page.IsOpen());
        ASSERT_TRUE(set.AppendAnswer(page.IX(), true, nullptr));
    }
    JobBody body("F1207=P");
    TcMobixOutcome r = SaveResultToMIX(set.GetIX(), kPagedID, body.buffer, body.pBody, body.nBody);
    ASSERT_TRUE(r.bOk) << r.szErrInfo;
    EXPECT_GT(body.nBody, 65535);
    EXPECT_EQ(body.Text(), DirectMix(set.GetIX(), kPagedID));
    EXPECT_EQ(body.Text().rfind("0|" + std::to_string(kPages * kRows) + "|", 0), 0u);
    // The last row of the last page closes the text.
    const std::string strLast = ColumnRows(kPages * kRows - 1, 1)[0].back();
    EXPECT_NE(body.Text().find(strLast), std::string::npos);
}

// The cap stops the doubling: a text needs its length and a NUL.
TEST(MobixSaveTest, StopsAtTheCap) {
    AnswerPage page(kPagedID, AnswerText(kPagedID, ColumnRows(1, 1200), {0, "ok", 1200}));
    ASSERT_TRUE(page.IsOpen());
    const DWORD dwLength = static_cast<DWORD>(DirectMix(page.IX(), kPagedID).size());
    ASSERT_GT(dwLength, 2 * 65535u);
    const struct {
        DWORD dwCap;
        bool bOk;
    } cases[] = {
        {dwLength + 1, true}, {dwLength, false}, {100000, false}, {65535, false}, {1000, false}};
    for (const auto& c : cases) {
        JobBody body("F2001=1");
        TcMobixOutcome r =
            SaveResultToMIX(page.IX(), kPagedID, body.buffer, body.pBody, body.nBody, c.dwCap);
        EXPECT_EQ(r.bOk, c.bOk) << c.dwCap;
        if (c.bOk) {
            EXPECT_EQ(static_cast<DWORD>(body.nBody), dwLength);
            continue;
        }
        EXPECT_EQ(r.nErrType, 7);
        EXPECT_EQ(r.nErrCode, 10002);
        EXPECT_STREQ(r.szErrInfo, kMixFailed);
        // Nothing of the request is lost.
        EXPECT_EQ(body.Text(), "F2001=1");
    }
}

// An answer whose rows fit the first 65,535 bytes while its MIX text, with
// the status and description lines, does not: the writer fails there and
// the doubled buffer takes it.
TEST(MobixSaveTest, DoublesWhenOnlyTheLinesOverflow) {
    auto contentOf = [](int nRows) {
        AnswerPage page(kPagedID, AnswerText(kPagedID, ColumnRows(1, nRows), {0, "ok", nRows}));
        return page.IsOpen() ? page.IX()->GetContentLength() : 0;
    };
    // The most rows whose text stays below the first buffer: a row's text
    // is shorter than the two lines the MIX text adds.
    int nLow = 1, nHigh = 2000;
    while (nHigh - nLow > 1) {
        int nMid = (nLow + nHigh) / 2;
        (contentOf(nMid) < kTcMixInitialSize ? nLow : nHigh) = nMid;
    }
    AnswerPage page(kPagedID, AnswerText(kPagedID, ColumnRows(1, nLow), {0, "ok", nLow}));
    ASSERT_TRUE(page.IsOpen());
    const std::string strExpected = DirectMix(page.IX(), kPagedID);
    ASSERT_GT(strExpected.size(), kTcMixInitialSize);
    JobBody body("F2001=1");
    TcMobixOutcome r = SaveResultToMIX(page.IX(), kPagedID, body.buffer, body.pBody, body.nBody,
                                       kTcMixInitialSize);
    EXPECT_EQ(r.nErrCode, 10002);
    EXPECT_EQ(body.Text(), "F2001=1");
    r = SaveResultToMIX(page.IX(), kPagedID, body.buffer, body.pBody, body.nBody);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(body.Text(), strExpected);
}

// The server's message is the error text as it stands, '%' and all.
TEST(MobixSaveTest, NegativeReturnKeepsTheMessageLiterally) {
    const char* const messages[] = {"100% done %s %n %d%%", "%", ""};
    for (const char* pszMessage : messages) {
        AnswerPage page(kPagedID, AnswerText(kPagedID, {}, {-9, pszMessage, 0}));
        ASSERT_TRUE(page.IsOpen());
        JobBody body("F2001=1");
        TcMobixOutcome r =
            SaveResultToMIX(page.IX(), kPagedID, body.buffer, body.pBody, body.nBody);
        EXPECT_FALSE(r.bOk);
        EXPECT_EQ(r.nErrType, 7);
        EXPECT_EQ(r.nErrCode, -9);
        EXPECT_STREQ(r.szErrInfo, pszMessage);
        EXPECT_EQ(body.Text(), "F2001=1");
    }
}

}  // namespace
