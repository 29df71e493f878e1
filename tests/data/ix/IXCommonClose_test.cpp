#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/WtCache.h"
#include "tests/data/ix/IXCommonFixtures.h"

namespace {

// Structure 7 of the fields 5 and 6, for answers in the dictionary form.
const CIXDict* Dict7() {
    static CIXDict s_Dict(1, 1);
    static const bool s_bFilled = [] {
        std::vector<IXFieldInfo> fields = CommonFields(5, 2);
        s_Dict.RegisterFieldInfos(fields.data(), 2, false);
        const WORD awIDs[] = {5, 6};
        return s_Dict.RegisterStruct(7, awIDs, 2, false);
    }();
    return s_bFilled ? &s_Dict : nullptr;
}

// An answer of structure 7 (fields 5 and 6) with the rows given.
std::string HeadedAnswer(const std::vector<std::vector<const char*>>& rows, DWORD dwPkgOpt,
                         char* pBuffer, DWORD dwCapacity, CIXCommon* pIx) {
    pIx->SetDict(Dict7());
    EXPECT_TRUE(pIx->CreateStruct(7, pBuffer, 0, dwCapacity, IXSTYLE_WRITE, dwPkgOpt));
    pIx->AddField(5, nullptr, 0);
    pIx->AddField(6, nullptr, 0);
    for (const auto& row : rows) {
        for (const char* pszValue : row)
            pIx->AddItemValue(pszValue);
        pIx->AddEOL();
    }
    return TextOf(*pIx);
}

TEST(IXCommonClose, DictionaryFormRequestIsTheBareRows) {
    CIXDict dict(1, 1);
    FillTestDict(dict);
    char sz[128];
    CIXCommon ix(&dict);
    ASSERT_TRUE(ix.CreateStructToNodeWrite(100, sz, sizeof(sz)));
    ASSERT_TRUE(ix.SetItemValue(11, "b"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetEOR());
    EXPECT_EQ(TextOf(ix), "|b||\r\n");
    // Fields the dictionary does not name are refused.
    EXPECT_FALSE(ix.SetItemValue(99, "x"));
    EXPECT_EQ(ix.GetLastErrorCode(), IXERR_FIELD_MISSING);
}

TEST(IXCommonClose, HeadedAnswerLayoutAndSummaryColumns) {
    struct Case {
        DWORD dwPkgOpt;
        const char* pszMessage;
        const char* pszCookies;
        const char* pszNextPage;
        std::string expected;
    } cases[] = {
        {0x922, "ok", nullptr, nullptr,
         "IX,SPEC=2338,STRUCT=7\r\n0|ok|2|||\r\n5|6|\r\na|b|\r\nc|d|\r\n"},
        {0x922, "", "12=ab&7=x", "12",
         "IX,SPEC=2338,STRUCT=7\r\n0||2|12=ab&7=x|P12|\r\n5|6|\r\na|b|\r\nc|d|\r\n"},
        {0x922, "a|b", nullptr, "",
         "IX,SPEC=2338,STRUCT=7\r\n0|a\\sb|2||P|\r\n5|6|\r\na|b|\r\nc|d|\r\n"},
        {0x1922, "ok", nullptr, nullptr, "IX,SPEC=6434,STRUCT=7\n0|ok|2|||\n5|6|\na|b|\nc|d|\n"},
        // The dictionary form: the summary line comes first.
        {0x821, "ok", nullptr, nullptr, "0|ok|2|||\r\na|b|\r\nc|d|\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        char sz[512];
        CIXCommon ix;
        HeadedAnswer({{"a", "b"}, {"c", "d"}}, c.dwPkgOpt, sz, sizeof(sz), &ix);
        ASSERT_TRUE(ix.SetReturn3(0, c.pszMessage, 2, c.pszCookies,
                                  c.pszCookies ? static_cast<DWORD>(std::strlen(c.pszCookies)) : 0,
                                  c.pszNextPage));
        EXPECT_EQ(TextOf(ix), c.expected);
    }

    // And read back.
    char sz[512];
    CIXCommon writer;
    HeadedAnswer({{"a", "b"}}, 0x922, sz, sizeof(sz), &writer);
    CWtCookies cookies;
    cookies.Add(12, "ab");
    cookies.Add(7, "x");
    ASSERT_TRUE(writer.SetReturn2(-3, G("失败|原因").c_str(), 40, &cookies, "page2"));
    Received text(TextOf(writer));
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToNodeRead(7, text.Data(), text.Size()));
    char szColumn[64];
    EXPECT_EQ(reader.GetReturnNo(), -3);
    EXPECT_EQ(std::string(reader.GetErrmsg(szColumn, sizeof(szColumn))), G("失败|原因"));
    EXPECT_EQ(reader.GetTotalReturn(), 40);
    EXPECT_STREQ(reader.GetCookies(szColumn, sizeof(szColumn)), "12=ab&7=x");
    EXPECT_STREQ(reader.GetNextPageID(szColumn, sizeof(szColumn)), "Ppage2");
}

TEST(IXCommonClose, UnderUtf8TheMessageIsWrittenInUtf8) {
    char sz[512];
    CIXCommon ix;
    HeadedAnswer({{G("值").c_str(), "b"}}, 0x4922, sz, sizeof(sz), &ix);
    ASSERT_TRUE(ix.SetReturn(0, G("成功").c_str(), 1));
    EXPECT_EQ(TextOf(ix), "IX,SPEC=18722,STRUCT=7\r\n0|成功|1|||\r\n5|6|\r\n值|b|\r\n");
}

// Answers whose writing broke become error answers: -2, the fatal text with
// its code, no rows.
TEST(IXCommonClose, FatalErrorsTurnAnswersIntoErrorAnswers) {
    char sz[96];
    CIXCommon ix;
    HeadedAnswer({{"a", "b"}}, 0x922, sz, sizeof(sz), &ix);
    EXPECT_FALSE(ix.AddItemValue(std::string(100, 'x').c_str()));
    ASSERT_EQ(ix.GetFatalError(), IXFATAL_BUFFER_FULL);
    ASSERT_TRUE(ix.SetReturn(0, "ok", 1));
    EXPECT_EQ(ix.GetFatalError(), 0u);
    // -2|数据字典缓冲区溢出!(1)|0|||
    EXPECT_EQ(TextOf(ix),
              "IX,SPEC=2338,STRUCT=7\r\n-2|"
              "\xca\xfd\xbe\xdd\xd7\xd6\xb5\xe4\xbb\xba\xb3\xe5\xc7\xf8\xd2\xe7\xb3\xf6"
              "!(1)|0|||\r\n5|6|\r\n");

    // Every code has its text.
    struct Case {
        DWORD dwFatal;
        const char* pszText;
    } cases[] = {
        {1, "数据字典缓冲区溢出!"},     {2, "数据字典加密失败!"},
        {3, "数据字典BASE64编码错误!"}, {4, "数据字典转义字编码错误!"},
        {5, "数据字典堆栈溢出!"},       {6, "数据字典插入过长数据!"},
        {7, "数据字典返回信息溢出!"},   {8, "数据字典返回附件溢出!"},
        {602, "其他致命错误!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CIXCommon::GetFatalErrorText(c.dwFatal)), G(c.pszText));

    // A message too long for its line: code 7.
    char szBig[4096];
    CIXCommon dict;
    HeadedAnswer({{"a", "b"}}, 0x821, szBig, sizeof(szBig), &dict);
    std::string next(1200, 'n');
    ASSERT_TRUE(dict.SetReturn3(0, "m", 1, nullptr, 0, next.c_str()));
    EXPECT_EQ(TextOf(dict), "-2|" + G("数据字典返回信息溢出!") + "(7)|0|||\r\n");
}

TEST(IXCommonClose, RequestAttachments) {
    const char abyAttach[] = "\x00\r\n\x0c|bin";
    DWORD dwAttach = sizeof(abyAttach) - 1;
    char sz[128];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStructToNodeWrite(9, sz, sizeof(sz)));
    ASSERT_TRUE(ix.SetItemValue(1, "a"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetAttachAndEOR(abyAttach, dwAttach));
    std::string text = TextOf(ix);
    std::string trailer =
        std::string(1, '\0') + std::string(abyAttach, dwAttach) + std::string("\x08\0\0\0\x0c", 5);
    EXPECT_EQ(text, "IX,SPEC=2322,STRUCT=9\r\n1|\r\na|\r\n" + trailer);

    // The reader finds the attachment; its line ends are no rows.
    Received received(text);
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToHostRead(9, received.Data(), received.Size()));
    EXPECT_EQ(reader.GetAttachSize(), dwAttach);
    EXPECT_EQ(reader.GetAttachTrailerSize(), dwAttach + 6);
    ASSERT_NE(reader.GetAttachPtr(), nullptr);
    EXPECT_EQ(std::memcmp(reader.GetAttachPtr(), abyAttach, dwAttach), 0);
    EXPECT_EQ(reader.GetTextLength(), text.size() - trailer.size());
    EXPECT_EQ(reader.GetRowCount(), 1u);
    EXPECT_EQ(reader.GetLineCount(), 3u);
    EXPECT_EQ(ReadRows(reader), (std::vector<std::vector<std::string>>{{"a"}}));

    // An attachment that does not fit a caller's buffer.
    char szSmall[48];
    CIXCommon small;
    ASSERT_TRUE(small.CreateStructToNodeWrite(9, szSmall, sizeof(szSmall)));
    ASSERT_TRUE(small.SetItemValue(1, "a"));
    ASSERT_TRUE(small.AddEOL());
    IXTraceCapture trace;
    EXPECT_FALSE(small.SetAttachAndEOR("0123456789abcdef", 16));
    EXPECT_EQ(small.GetFatalError(), IXFATAL_ATTACH);
    EXPECT_TRUE(trace.Saw("CIXCommon::AddAttach:附件溢出"));
}

TEST(IXCommonClose, AnswerAttachments) {
    char sz[128];
    CIXCommon ix;
    HeadedAnswer({{"a", "b"}}, 0x922, sz, sizeof(sz), &ix);
    ASSERT_TRUE(ix.SetAttachAndReturn(0, "ok", 1, nullptr, 0, nullptr, "xyz", 3));
    Received text(TextOf(ix));
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToNodeRead(7, text.Data(), text.Size()));
    EXPECT_EQ(reader.GetAttachSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.GetAttachPtr()), 3), "xyz");
    EXPECT_EQ(std::string(reader.GetContentPtr(), reader.GetContentLength()), "a|b|\r\n");

    // Too big for the buffer: the error answer of code 8.
    char szSmall[80];
    CIXCommon small;
    HeadedAnswer({{"a", "b"}}, 0x922, szSmall, sizeof(szSmall), &small);
    std::string big(40, 'z');
    ASSERT_TRUE(small.SetAttachAndReturn(0, "ok", 1, nullptr, 0, nullptr, big.data(), 40));
    EXPECT_EQ(TextOf(small),
              "IX,SPEC=2338,STRUCT=7\r\n-2|" + G("数据字典返回附件溢出!") + "(8)|0|||\r\n5|6|\r\n");

    // A growable buffer takes it.
    CIXCommon grown;
    ASSERT_TRUE(grown.CreateStruct(9, nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE, 0x912));
    ASSERT_TRUE(grown.SetItemValue(1, "a"));
    ASSERT_TRUE(grown.AddEOL());
    ASSERT_TRUE(grown.SetEOR());
    std::string large(100000, 'L');
    ASSERT_TRUE(grown.AddAttach(large.data(), static_cast<DWORD>(large.size())));
    Received received(TextOf(grown));
    CIXCommon request;
    ASSERT_TRUE(request.CreateStructToHostRead(9, received.Data(), received.Size()));
    EXPECT_EQ(request.GetAttachSize(), large.size());
    EXPECT_EQ(ReadRows(request), (std::vector<std::vector<std::string>>{{"a"}}));
}

TEST(IXCommonClose, EmptyAttachmentIsNoRow) {
    char sz[128];
    CIXCommon ix;
    HeadedAnswer({{"a", "b"}}, 0x922, sz, sizeof(sz), &ix);
    ASSERT_TRUE(ix.SetAttachAndReturn(0, "ok", 1, nullptr, 0, nullptr, nullptr, 0));
    std::string text = TextOf(ix);
    EXPECT_EQ(text.substr(text.size() - 6), std::string("\0\0\0\0\0\x0c", 6));
    EXPECT_EQ(ix.GetAttachPtr(), nullptr);
    EXPECT_EQ(ix.GetAttachSize(), 0u);
    EXPECT_EQ(ix.GetAttachTrailerSize(), 6u);
    EXPECT_EQ(ix.GetDataLength(), text.size());

    Received received(text);
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToNodeRead(7, received.Data(), received.Size()));
    EXPECT_EQ(reader.GetRowCount(), 1u);
    EXPECT_EQ(ReadRows(reader), (std::vector<std::vector<std::string>>{{"a", "b"}}));
    EXPECT_FALSE(reader.HasMoreData());
}

TEST(IXCommonClose, ContentOfDictionaryFormAnswer) {
    char sz[128];
    CIXCommon ix;
    HeadedAnswer({{"a", "b"}, {"c", "d"}}, 0x821, sz, sizeof(sz), &ix);
    ASSERT_TRUE(ix.SetReturn(0, "", 2));
    EXPECT_EQ(std::string(ix.GetContentPtr()), "a|b|\r\nc|d|\r\n");
    EXPECT_EQ(ix.GetContentLength(), 12u);
    EXPECT_EQ(ix.GetSummaryLineNo(), 0u);
}

TEST(IXCommonClose, SummaryOfARequestGoesToTheEnd) {
    char sz[128];
    CIXCommon ix;
    ASSERT_TRUE(ix.CreateStruct(9, sz, 0, sizeof(sz), IXSTYLE_WRITE, 0x812));
    ASSERT_TRUE(ix.SetReturn(1, "x", 0));
    EXPECT_EQ(TextOf(ix), "IX,SPEC=2066,STRUCT=9\r\n\r\n1|x|0|||\r\n");
}

TEST(IXCommonClose, HostAnswersOfHeadedRequestsDescribeTheirFields) {
    CIXDict dict(1, 1);
    FillTestDict(dict);
    char sz[512];
    CIXCommon ix(&dict);
    ASSERT_TRUE(ix.CreateStructToHostWrite(101, sz, sizeof(sz), 0x912, true));
    ASSERT_EQ(ix.GetPkgOpt(), 0x522u);
    ASSERT_EQ(ix.GetFieldNum(), 3);
    ASSERT_TRUE(ix.AddItemValue("x"));
    ASSERT_TRUE(ix.AddItemValue("y"));
    ASSERT_TRUE(ix.AddItemValue("z"));
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetReturn(0, "ok", 1));
    EXPECT_EQ(TextOf(ix),
              "IX,SPEC=1314,STRUCT=101\r\n0|ok|1|||\r\n20,,F20,10,2,8,0,0|21,,F21,10,2,8,0,0|"
              "22,,F22,10,2,8,0,0|\r\nx|y|z|\r\n");

    // Read without dictionary, the descriptions come from the text.
    Received text(TextOf(ix));
    CIXCommon reader;
    ASSERT_TRUE(reader.CreateStructToNodeRead(101, text.Data(), text.Size()));
    ASSERT_EQ(reader.GetFieldNum(), 3);
    EXPECT_STREQ(reader.GetFieldInfoByID(21)->m_szCaption, "F21");
    EXPECT_EQ(+reader.GetFieldInfoAt(2)->m_wWidth, 8);
}

TEST(IXCommonClose, CachedAndCookieFieldsJoinTheRequest) {
    CWtCache cache;
    cache.SetField(30, "c30", 3);
    cache.SetField(31, "c31", 3);
    // Two cookie records: 31 (already cached) and 40.
    BYTE abyCookies[64];
    const BYTE abyRecords[] = {31, 0, 2, 0, 'k', '1', 40, 0, 3, 0, 'k', '4', '0'};
    std::memcpy(abyCookies, abyRecords, sizeof(abyRecords));
    char sz[256];
    CIXCommon ix(nullptr, &cache);
    ix.SetCookiesBuffer(abyCookies, sizeof(abyCookies), sizeof(abyRecords));
    ASSERT_TRUE(ix.CreateStructToNodeWrite(9, sz, sizeof(sz)));
    ASSERT_TRUE(ix.SetItemValue(1, "a"));
    ASSERT_TRUE(ix.SetCacheAndCookiesItems());
    ASSERT_TRUE(ix.AddEOL());
    ASSERT_TRUE(ix.SetEOR());
    EXPECT_EQ(TextOf(ix), "IX,SPEC=2322,STRUCT=9\r\n1|30|31|40|\r\na|c30|c31|k40|\r\n");

    // A record cut short.
    IXTraceCapture trace;
    ix.SetCookiesBuffer(abyCookies, sizeof(abyCookies), sizeof(abyRecords) - 1);
    ASSERT_TRUE(ix.CreateStructToNodeWrite(9, sz, sizeof(sz)));
    EXPECT_FALSE(ix.SetCacheAndCookiesItems());
    EXPECT_TRUE(trace.Saw("CIXCommon::SetCacheAndCookiesItems:缓存缓冲区异常"));

    // The dictionary form takes the fields marked for the cache.
    CIXDict dict(1, 1);
    FillTestDict(dict);
    CWtCache cached;
    cached.SetField(12, "v12", 3);
    CIXCommon dictForm(&dict, &cached);
    ASSERT_TRUE(dictForm.CreateStructToNodeWrite(100, sz, sizeof(sz)));
    ASSERT_TRUE(dictForm.SetCacheAndCookiesItems());
    ASSERT_TRUE(dictForm.AddEOL());
    EXPECT_EQ(TextOf(dictForm), "||v12|\r\n");

    CIXCommon bare;
    ASSERT_TRUE(bare.CreateStructToNodeWrite(9, sz, sizeof(sz)));
    EXPECT_FALSE(bare.SetCacheAndCookiesItems());
    EXPECT_TRUE(trace.Saw("CIXCommon::SetCacheAndCookiesItems:缓存实例或缓冲区为空"));
}

TEST(IXCommonClose, AnsweredCookiesAreSavedWhenTheAnswerIsOpened) {
    Received text("IX,SPEC=2338,STRUCT=7\r\n0||1|12=ab&7=x&junk|\r\n5|\r\nv|\r\n");
    CWtCache cache;
    CIXCommon reader(nullptr, &cache);
    ASSERT_TRUE(reader.CreateStructToNodeRead(7, text.Data(), text.Size()));
    char sz[8];
    WORD wLength = 0;
    ASSERT_TRUE(cache.GetField(12, sizeof(sz), sz, &wLength));
    EXPECT_EQ(std::string(sz, wLength), "ab");
    ASSERT_TRUE(cache.GetField(7, sizeof(sz), sz, &wLength));
    EXPECT_EQ(std::string(sz, wLength), "x");
    EXPECT_EQ(cache.GetCount(), 2);

    // Into a cookie-field buffer: one record per pair; a pair already held
    // fails unless duplicates are ignored.
    BYTE abyBuffer[64] = {};
    CIXCommon buffered(nullptr, abyBuffer, sizeof(abyBuffer), 0, 0);
    ASSERT_TRUE(buffered.CreateStructToNodeRead(7, text.Data(), text.Size()));
    ASSERT_TRUE(buffered.SaveCookiesFields());
    EXPECT_EQ(buffered.GetCookiesBufferUsed(), 11u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abyBuffer), 11),
              std::string("\x0c\0\x02\0ab\x07\0\x01\0x", 11));
    IXTraceCapture trace;
    EXPECT_FALSE(buffered.SaveCookiesFields(false));
    EXPECT_TRUE(trace.Saw("CIXCommon::SaveCookiesFields:缓存字段ID重复"));
    EXPECT_TRUE(buffered.SaveCookiesFields(true));
    EXPECT_EQ(buffered.GetCookiesBufferUsed(), 11u);
}

}  // namespace
