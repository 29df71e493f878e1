#include "net/trading/TcResultSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/net/trading/TradingFixtures.h"
#include "tests/support/VerifyCapture.h"

namespace {

constexpr WORD kPagedQuery = 1122;
constexpr WORD kPagedAnswer = 1123;

std::string Value(CTcResultSet& set, WORD wFieldID) {
    char sz[64];
    const char* psz = set.GetItemValue(wFieldID, sz, sizeof(sz));
    return psz != nullptr ? psz : "<none>";
}

// Appends a page of the paged query's answer; its rows from the page's first.
bool AppendPage(CTcResultSet& set, int nFirstRow, int nRows, const PageSummary& summary,
                int* pnRows = nullptr) {
    AnswerPage page(kPagedAnswer, AnswerText(kPagedAnswer, ColumnRows(nFirstRow, nRows), summary));
    EXPECT_TRUE(page.IsOpen());
    return set.AppendAnswer(page.IX(), true, pnRows);
}

TEST(TcResultSet, NewAndResetSetsAreEmpty) {
    CTcResultSet set;
    EXPECT_EQ(set.GetFuncType(), kTcNoFuncType);
    EXPECT_EQ(set.GetRowCount(), 0);
    EXPECT_EQ(set.GetCursor(), -1);
    DWORD dwLength = 0;
    EXPECT_STREQ(set.GetContent(&dwLength), "");
    EXPECT_EQ(dwLength, 1u);
    EXPECT_FALSE(set.MoveNext());
    EXPECT_EQ(set.GetCursor(), -1);

    CTcParameterSet params;
    params.SetLong(1226, 0);
    set.Reset(18, 2, kPagedQuery, &params);
    EXPECT_EQ(set.GetStep(), 18u);
    EXPECT_EQ(set.GetFuncType(), 2);
    EXPECT_EQ(set.GetFuncID(), kPagedQuery);
    EXPECT_EQ(set.GetParams()->GetUsedLength(), params.GetUsedLength());
    EXPECT_EQ(std::string(set.GetContent(&dwLength)), "\r\n");
    EXPECT_EQ(dwLength, 3u);
    EXPECT_FALSE(set.HasMorePages());
    char sz[16];
    set.GetNextPosition(sz, sizeof(sz));
    EXPECT_STREQ(sz, "P");
    set.SetNoPaging(true);
    set.GetNextPosition(sz, sizeof(sz));
    EXPECT_STREQ(sz, "0");
    set.Reset(18, 2, kPagedQuery, nullptr);
    EXPECT_TRUE(set.IsNoPaging());  // Reset leaves the flag alone
    EXPECT_EQ(set.GetParams()->GetUsedLength(), 6u);
}

// Paging by "P" identifiers, by counted totals and without paging: what the
// set says about the next page after each page.
TEST(TcResultSet, PagesSayWhetherMoreFollow) {
    struct Step {
        int nRows;
        PageSummary summary;
        bool bMore;
        const char* pszNext;
    };
    struct Case {
        const char* pszName;
        bool bNoPaging;
        std::vector<Step> steps;
        int nRowCount;
    } cases[] = {
        {"identifiers",
         false,
         {{3, {0, "ok", 0, "17"}, true, "P17"},
          {3, {0, "ok", 0, "33"}, true, "P33"},
          {0, {0, "ok", 0}, false, "6"}},
         6},
        {"counted",
         false,
         {{2, {0, "ok", 5}, true, "2"},
          {2, {0, "ok", 5}, true, "4"},
          {1, {0, "ok", 5}, false, "5"}},
         5},
        {"total ahead of rows", false, {{2, {0, "ok", 9}, true, "2"}}, 9},
        {"no paging",
         true,
         {{2, {0, "ok", 40, "8"}, false, "0"}, {2, {0, "ok", 40}, false, "0"}},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTcResultSet set;
        set.Reset(18, 2, kPagedQuery, nullptr);
        set.SetNoPaging(c.bNoPaging);
        int nFirst = 0;
        for (const auto& step : c.steps) {
            int nRows = -1;
            ASSERT_TRUE(AppendPage(set, nFirst, step.nRows, step.summary, &nRows));
            EXPECT_EQ(nRows, step.nRows);
            nFirst += step.nRows;
            EXPECT_EQ(set.HasMorePages(), step.bMore);
            char sz[16];
            set.GetNextPosition(sz, sizeof(sz));
            EXPECT_STREQ(sz, step.pszNext);
        }
        EXPECT_EQ(set.GetRowCount(), c.nRowCount);
        if (c.bNoPaging) {
            EXPECT_EQ(set.GetTotal(), 4);
        }
    }
}

TEST(TcResultSet, MergedPagesAreWalkedRowByRow) {
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    // Enough pages to grow the content well past its first 64 KiB.
    constexpr int kPages = 40;
    constexpr int kRowsPerPage = 25;
    for (int p = 0; p < kPages; ++p) {
        std::string next = p + 1 < kPages ? std::to_string(p + 1) : "";
        ASSERT_TRUE(AppendPage(set, p * kRowsPerPage, kRowsPerPage, {0, "ok", 0, next.c_str()}));
    }
    DWORD dwLength = 0;
    set.GetContent(&dwLength);
    EXPECT_GT(dwLength, kTcContentInitialSize);
    ASSERT_EQ(set.GetRowCount(), kPages * kRowsPerPage);
    EXPECT_FALSE(set.HasMorePages());

    int nRow = 0;
    while (set.MoveNext()) {
        ASSERT_EQ(set.GetCursor(), nRow);
        ASSERT_EQ(Value(set, kFirstColumn), std::to_string(nRow * 100)) << nRow;
        ASSERT_EQ(Value(set, kFirstColumn + 1), "r" + std::to_string(nRow) + "c1");
        ++nRow;
    }
    EXPECT_EQ(nRow, kPages * kRowsPerPage);
    EXPECT_EQ(set.GetCursor(), nRow - 1);  // stays on the last row
    set.MoveToHead();
    EXPECT_EQ(Value(set, kFirstColumn), "<none>");  // before the first row

    ASSERT_TRUE(set.MoveTo(517));
    EXPECT_EQ(Value(set, kFirstColumn), "51700");
    EXPECT_FALSE(set.MoveTo(kPages * kRowsPerPage));
    EXPECT_EQ(set.GetCursor(), kPages * kRowsPerPage - 1);
    EXPECT_TRUE(set.MoveTo(-3));
    EXPECT_EQ(set.GetCursor(), -1);
}

TEST(TcResultSet, SummaryAndErrorAnswers) {
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    // A negative return number is kept, merged and answered false.
    EXPECT_FALSE(AppendPage(set, 0, 1, {-17, "refused", 1}));
    EXPECT_EQ(set.GetReturnNo(), -17);
    char sz[8];
    set.GetErrmsg(sz, sizeof(sz));
    EXPECT_STREQ(sz, "refused");
    set.GetErrmsg(sz, 4);
    EXPECT_STREQ(sz, "ref");
    EXPECT_EQ(set.GetRowCount(), 1);
    // A long GBK message is kept in at most 259 bytes and handed on cut between
    // two characters.
    std::string gbk;
    for (int i = 0; i < 2011; ++i)
        gbk += "\xd6\xd0";
    set.Reset(18, 2, kPagedQuery, nullptr);
    EXPECT_FALSE(AppendPage(set, 0, 0, {-17, gbk, 0}));
    char szLong[1024];
    set.GetErrmsg(szLong, sizeof(szLong));
    EXPECT_TRUE(std::string(szLong) == gbk.substr(0, 258)) << std::strlen(szLong);
    set.GetErrmsg(szLong, 6);
    EXPECT_TRUE(std::string(szLong) == gbk.substr(0, 4)) << std::strlen(szLong);
    // A negative total is stored as 0.
    set.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(set, 0, 0, {0, "none", -4}));
    EXPECT_EQ(set.GetTotal(), 0);
    EXPECT_EQ(set.GetRowCount(), 0);
    EXPECT_FALSE(set.MoveNext());
}

// A stated total ahead of the rows received (a centre may state 2^31 - 1
// rows in a few bytes) is the row count, but the cursor walks only the rows
// there and reads nothing past them.
TEST(TcResultSet, CursorStaysOnTheRowsReceived) {
    for (int nTotal : {40, 2147483647}) {
        SCOPED_TRACE(nTotal);
        CTcResultSet set;
        set.Reset(18, 2, kPagedQuery, nullptr);
        ASSERT_TRUE(AppendPage(set, 0, 3, {0, "ok", nTotal}));
        EXPECT_EQ(set.GetRowCount(), nTotal);
        EXPECT_TRUE(set.HasMorePages());
        int nSteps = 0;
        while (nSteps < 100 && set.MoveNext())
            ++nSteps;
        EXPECT_EQ(nSteps, 3);
        EXPECT_EQ(set.GetCursor(), 2);
        EXPECT_EQ(Value(set, kFirstColumn), "200");
        EXPECT_FALSE(set.MoveTo(3));
        EXPECT_EQ(set.GetCursor(), 2);
        EXPECT_FALSE(set.MoveTo(nTotal - 1));
        EXPECT_TRUE(set.MoveTo(1));
        EXPECT_EQ(Value(set, kFirstColumn), "100");
        // The next page's rows are walked once they are there.
        ASSERT_TRUE(AppendPage(set, 3, 2, {0, "ok", nTotal}));
        ASSERT_TRUE(set.MoveTo(4));
        EXPECT_EQ(Value(set, kFirstColumn), "400");
        EXPECT_FALSE(set.MoveNext());
        EXPECT_EQ(set.GetCursor(), 4);
    }
}

TEST(TcResultSet, FailedChecksOfAnAppend) {
    VerifyCapture capture;
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(set, 0, 2, {0, "ok", 2}));

    // No answer: stops with false and leaves the content as it was.
    DWORD dwBefore = 0;
    set.GetContent(&dwBefore);
    int nRows = 7;
    EXPECT_FALSE(set.AppendAnswer(nullptr, true, &nRows));
    EXPECT_EQ(nRows, 0);
    EXPECT_TRUE(capture.Saw("pTIXCommon != NULL"));
    DWORD dwAfter = 0;
    set.GetContent(&dwAfter);
    EXPECT_EQ(dwAfter, dwBefore);
    ASSERT_TRUE(set.MoveNext());
    EXPECT_EQ(Value(set, kFirstColumn), "0");

    // A page of another structure is reported and still merged.
    AnswerPage other(1201, AnswerText(1201, ColumnRows(2, 1), {0, "ok", 3}));
    ASSERT_TRUE(other.IsOpen());
    EXPECT_TRUE(set.AppendAnswer(other.IX(), true, &nRows));
    EXPECT_TRUE(capture.Saw("pTIXCommon->GetStructID() == m_wFuncID + 1"));
    EXPECT_EQ(nRows, 1);
    EXPECT_EQ(set.GetRowCount(), 3);

    // A page whose text has no line end cannot be merged: false, and the
    // rows so far stay readable.
    Received broken("0|ok|1|||");
    CIXCommon naked(&FixtureDict());
    ASSERT_TRUE(naked.CreateStructNaked(broken.Data(), broken.Size()));
    naked.SetDict(&FixtureDict());
    EXPECT_FALSE(set.AppendAnswer(&naked, false, &nRows));
    EXPECT_EQ(set.GetRowCount(), 3);
    ASSERT_TRUE(set.MoveTo(2));
    EXPECT_EQ(Value(set, kFirstColumn), "200");
}

TEST(TcResultSet, RawAnswersReplaceTheContent) {
    CTcResultSet set;
    set.Reset(16, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(set, 0, 3, {0, "ok", 3}));
    ASSERT_TRUE(set.MoveNext());

    std::string big(kTcContentInitialSize + 100, 'b');
    set.SetRawAnswer(16, 4200, -3, big.data(), static_cast<DWORD>(big.size()));
    EXPECT_EQ(set.GetFuncType(), kTcNoFuncType);
    EXPECT_EQ(set.GetFuncID(), 4200);
    EXPECT_EQ(set.GetReturnNo(), -3);
    DWORD dwLength = 0;
    const char* p = set.GetContent(&dwLength);
    EXPECT_TRUE(std::string(p, dwLength) == big);
    // The data set no longer reads the old buffer.
    EXPECT_EQ(set.GetIX()->GetRowCount(), 0u);
    set.SetRawAnswer(16, 4200, 0, "xy", 2);
    p = set.GetContent(&dwLength);
    EXPECT_EQ(std::string(p, dwLength), "xy");
    set.SetRawAnswer(16, 4200, 0, nullptr, 0);
    set.GetContent(&dwLength);
    EXPECT_EQ(dwLength, 0u);
    // And the set takes pages again afterwards.
    set.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(set, 5, 1, {0, "ok", 1}));
    ASSERT_TRUE(set.MoveNext());
    EXPECT_EQ(Value(set, kFirstColumn), "500");
}

TEST(TcResultSet, MergeResultTakesRowsWithoutSummary) {
    CTcResultSet first;
    first.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(first, 0, 2, {0, "first", 2}));
    CTcResultSet second;
    second.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(second, 2, 3, {0, "second", 3}));
    CTcResultSet failed;
    failed.Reset(18, 2, kPagedQuery, nullptr);
    EXPECT_FALSE(AppendPage(failed, 9, 1, {-1, "bad", 1}));

    EXPECT_FALSE(first.MergeResult(nullptr));
    EXPECT_FALSE(first.MergeResult(&failed));
    EXPECT_TRUE(first.MergeResult(&second));
    char sz[16];
    first.GetErrmsg(sz, sizeof(sz));
    EXPECT_STREQ(sz, "first");
    ASSERT_EQ(first.GetRowCount(), 5);
    ASSERT_TRUE(first.MoveTo(4));
    EXPECT_EQ(Value(first, kFirstColumn), "400");
}

TEST(TcResultSet, TypedValuesOfTheCurrentRow) {
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    std::vector<std::string> row(kColumns, "");
    row[0] = "-1";
    row[1] = "300";
    row[2] = "70000.5";
    row[3] = "4294967295";
    AnswerPage page(kPagedAnswer, AnswerText(kPagedAnswer, {row}, {0, "ok", 1}));
    ASSERT_TRUE(set.AppendAnswer(page.IX(), true, nullptr));

    BYTE cBool = 9;
    EXPECT_FALSE(set.GetItemBool(kFirstColumn, &cBool));  // before the first row
    EXPECT_EQ(set.GetItemInt(kFirstColumn), 0);
    ASSERT_TRUE(set.MoveNext());

    const WORD a = kFirstColumn, b = kFirstColumn + 1, c = kFirstColumn + 2, d = kFirstColumn + 3;
    EXPECT_EQ(set.GetItemChar(a), -1);
    EXPECT_EQ(set.GetItemByte(a), 255);
    EXPECT_EQ(set.GetItemByte(b), 44);  // 300 cut to 8 bits
    EXPECT_EQ(set.GetItemChar(b), 44);
    EXPECT_EQ(set.GetItemShort(c), 4464);  // 70000 cut to 16 bits
    EXPECT_EQ(set.GetItemWord(c), 4464);
    EXPECT_EQ(set.GetItemInt(c), 70000);
    EXPECT_EQ(set.GetItemInt(d), -1);
    EXPECT_EQ(set.GetItemDword(d), 4294967295u);
    EXPECT_EQ(set.GetItemDword(a), 4294967295u);
    EXPECT_FLOAT_EQ(set.GetItemFloat(c), 70000.5f);
    EXPECT_DOUBLE_EQ(set.GetItemDouble(c), 70000.5);
    EXPECT_TRUE(set.GetItemBool(b, &cBool));
    EXPECT_EQ(cBool, 44);
    EXPECT_EQ(set.GetItemInt(120), 0);  // not a field of the answer
    EXPECT_FALSE(set.HasItem(120));
    EXPECT_TRUE(set.HasItem(a));
}

TEST(TcResultSet, FieldDescriptionsComeFromTheDictionary) {
    CTcResultSet set;
    set.Reset(18, 2, kPagedQuery, nullptr);
    ASSERT_TRUE(AppendPage(set, 0, 1, {0, "ok", 1}));
    EXPECT_EQ(set.GetFieldNum(), kColumns);
    WORD wID = 0, wWidth = 0;
    BYTE cType = 0, cDisplay = 0, cShow = 0;
    char szName[32];
    ASSERT_TRUE(
        set.GetFieldInfo(0, &wID, &cType, &cDisplay, &wWidth, &cShow, szName, sizeof(szName)));
    EXPECT_EQ(wID, kFirstColumn);
    EXPECT_EQ(cType, QIM_DT_LONG);
    EXPECT_EQ(cDisplay, QIM_DISP_RIGHT);
    EXPECT_EQ(wWidth, 10);
    EXPECT_EQ(cShow, 0);
    EXPECT_STREQ(szName, "Column 1");
    EXPECT_FALSE(set.GetFieldInfo(kColumns, &wID, &cType, &cDisplay, &wWidth, &cShow, szName,
                                  sizeof(szName)));
    EXPECT_EQ(wID, 0);
    EXPECT_EQ(cType, 10);
    EXPECT_EQ(cDisplay, 2);
    EXPECT_EQ(wWidth, 0);
    EXPECT_EQ(cShow, 1);
    EXPECT_STREQ(szName, "");
}

}  // namespace
