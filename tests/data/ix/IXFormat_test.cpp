#include "data/ix/IXFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/data/ix/IXTraceCapture.h"

namespace {

struct Opened {
    const char* pszError;
    DWORD dwPkgOpt;
    std::string name;
};

Opened Open(const std::string& text, DWORD dwPkgOpt = IXPKGTYPE_REQUEST) {
    char szName[kIXStructNameSize] = "given";
    const char* pszError =
        IXReadHeader(text.data(), static_cast<int>(text.size()), &dwPkgOpt, szName);
    return {pszError, dwPkgOpt, szName};
}

std::vector<std::string> Items(const std::string& text, DWORD dwPkgOpt, int nLine) {
    IXLineEnd eol = IXGetLineEnd(dwPkgOpt);
    int nOffset = IXFindLine(text.data(), static_cast<int>(text.size()), eol, nLine);
    std::vector<std::string> items;
    const char* pItem = nullptr;
    int nItem = 0;
    for (int i = 0; nOffset >= 0 && IXFindItem(text.data(), static_cast<int>(text.size()), eol,
                                               nOffset, i, &pItem, &nItem);
         ++i) {
        items.emplace_back(pItem, static_cast<size_t>(nItem));
    }
    return items;
}

TEST(IXFormat, LineLayoutByFormAndKind) {
    struct Case {
        DWORD dwPkgOpt;
        int nFirstRow;
        int nSummary;
        int nFieldLine;
    } cases[] = {
        {0x11, 0, -1, -1}, {0x21, 1, 0, -1}, {0x31, 1, 0, -1},
        {0x12, 2, -1, 1},  {0x22, 3, 1, 2},  {0x32, 3, 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IXFirstRowLine(c.dwPkgOpt), c.nFirstRow);
        EXPECT_EQ(IXSummaryLine(c.dwPkgOpt), c.nSummary);
        EXPECT_EQ(IXFieldLine(c.dwPkgOpt), c.nFieldLine);
    }
    EXPECT_STREQ(IXGetLineEnd(0).psz, "\r\n");
    EXPECT_STREQ(IXGetLineEnd(IXPKGOPT_CR).psz, "\r");
    EXPECT_STREQ(IXGetLineEnd(IXPKGOPT_LF | IXPKGOPT_CR).psz, "\n");
}

TEST(IXFormat, HeadedRequestOpens) {
    for (const char* pszEol : {"\r\n", "\n"}) {
        SCOPED_TRACE(pszEol[0] == '\r' ? "CR LF" : "LF");
        std::string eol = pszEol;
        // SPEC asks for CR line ends; the text decides.
        std::string options = eol == "\n" ? "10514" : "2322";
        std::string text =
            "IX,SPEC=" + options + ",STRUCT=1108" + eol + "12|34|" + eol + "a|b|" + eol;
        Opened o = Open(text);
        ASSERT_EQ(o.pszError, nullptr);
        EXPECT_EQ(o.name, "1108");
        EXPECT_EQ(o.dwPkgOpt & ~IXPKGOPT_LINEENDS, 0x912u);
        EXPECT_EQ(o.dwPkgOpt & IXPKGOPT_LINEENDS, eol == "\n" ? IXPKGOPT_LF : 0u);

        IXLineEnd lineEnd = IXGetLineEnd(o.dwPkgOpt);
        IXFieldList fields;
        int nFieldLine = IXFindLine(text.data(), static_cast<int>(text.size()), lineEnd,
                                    IXFieldLine(o.dwPkgOpt));
        ASSERT_EQ(IXReadFieldLine(text.data(), static_cast<int>(text.size()), lineEnd, nFieldLine,
                                  o.dwPkgOpt, &fields),
                  nullptr);
        ASSERT_EQ(fields.nCount, 2);
        EXPECT_EQ(fields.awFieldID[0], 12);
        EXPECT_EQ(fields.awFieldID[1], 34);
        EXPECT_EQ(Items(text, o.dwPkgOpt, IXFirstRowLine(o.dwPkgOpt)),
                  (std::vector<std::string>{"a", "b"}));
        // Nothing after the one row.
        EXPECT_EQ(IXFindLine(text.data(), static_cast<int>(text.size()), lineEnd, 3),
                  static_cast<int>(text.size()));
        EXPECT_EQ(IXFindLine(text.data(), static_cast<int>(text.size()), lineEnd, 4), -1);
    }
}

TEST(IXFormat, HeaderTokens) {
    struct Case {
        std::string text;
        const char* pszError;
        DWORD dwPkgOpt;
        const char* pszName;
    } cases[] = {
        {"IX,STRUCT=1108,SPEC=2322\r\n", nullptr, 0x912, "1108"},
        {"IX,struct=1108,spec=2322\r\n", nullptr, 0x912, "1108"},
        {"ix,SPEC=2322,STRUCT=1108\r\n", nullptr, 0x11, "given"},  // dictionary form
        {"IX,SPEC=18,STRUCT=" + std::string(25, 'n') + "\r\n", nullptr, 18, "given"},
        {"IX,SPEC=18,STRUCT=" + std::string(24, 'n') + "\r\n", nullptr, 18, ""},
        {"IX,SPEC=18,STRUCT=,X\r\n", nullptr, 18, "given"},
        {"IX,,SPEC= +34,OTHER\r\n", nullptr, 34, "given"},
        {"IX,SPEC=19\r\n", "CIXCommon::CreateStructAs:数据版本不支持", 19, nullptr},
        {"IX,SPEC=2322", "CIXCommon::CreateStructAs:版本标记不存在", 0, nullptr},
        {"IX,SPEC\r\n", "CIXCommon::CreateStructAs:头信息定义(SPEC)错误", 0, nullptr},
        {"IX,SPEC=18,STRUCT\r\n", "CIXCommon::CreateStructAs:头信息定义(STRUCT)错误", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Opened o = Open(c.text, 0x10);
        if (c.pszError) {
            ASSERT_NE(o.pszError, nullptr);
            EXPECT_EQ(std::string(o.pszError), IXTraceCapture::Gbk(c.pszError));
            continue;
        }
        EXPECT_EQ(o.pszError, nullptr);
        EXPECT_EQ(o.dwPkgOpt, c.dwPkgOpt);
        if (std::string(c.pszName).empty()) {
            EXPECT_EQ(o.name, std::string(24, 'n'));
        } else {
            EXPECT_EQ(o.name, c.pszName);
        }
    }
}

TEST(IXFormat, HeaderIsWrittenAsSpecAndStruct) {
    char sz[kIXHeaderSize];
    EXPECT_EQ(IXFormatHeader(sz, sizeof(sz), 0x912, "1108"), 26);
    EXPECT_STREQ(sz, "IX,SPEC=2322,STRUCT=1108\r\n");
    EXPECT_EQ(IXFormatHeader(sz, sizeof(sz), 0x1922, "7"), 22);
    EXPECT_STREQ(sz, "IX,SPEC=6434,STRUCT=7\n");
    EXPECT_EQ(IXFormatHeader(sz, 10, 0x912, "1108"), -1);
}

TEST(IXFormat, HeadedAnswerSummary) {
    std::string text = "IX,SPEC=2338,STRUCT=7\r\n0|ok|2|||\r\n5|\r\nx|\r\ny|\r\n";
    Opened o = Open(text, 0x20);
    ASSERT_EQ(o.pszError, nullptr);
    EXPECT_EQ(Items(text, o.dwPkgOpt, IXSummaryLine(o.dwPkgOpt)),
              (std::vector<std::string>{"0", "ok", "2", "", ""}));
    EXPECT_EQ(Items(text, o.dwPkgOpt, IXFieldLine(o.dwPkgOpt)), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Items(text, o.dwPkgOpt, IXFirstRowLine(o.dwPkgOpt)), (std::vector<std::string>{"x"}));
}

std::string Repeat(const std::string& piece, int nTimes) {
    std::string text;
    for (int i = 0; i < nTimes; ++i)
        text += piece;
    return text;
}

TEST(IXFormat, SummaryLines) {
    struct Case {
        DWORD dwPkgOpt;
        int nReturn;
        std::string message;
        const char* pszCookies;
        const char* pszNextPage;
        std::string expected;
    } cases[] = {
        {0x22, 0, "ok", "", nullptr, "0|ok|2|||\r\n"},
        {0x22, 0, "", "", "abc", "0||2||Pabc|\r\n"},
        {0x22, 0, "", nullptr, "", "0||2||P|\r\n"},
        {0x1022, -5, "a|b\r\n", "101=A&102=B", nullptr, "-5|a\\sb\\r\\n|2|101=A&102=B||\n"},
        // Every byte of a message may be escaped.
        {0x22, -1, std::string(2000, '|'), "", nullptr, "-1|" + Repeat("\\s", 2000) + "|2|||\r\n"},
    };
    for (const auto& c : cases) {
        char sz[8192];
        int n = IXFormatSummary(sz, sizeof(sz), c.dwPkgOpt, c.nReturn, c.message.c_str(), 2,
                                c.pszCookies, c.pszNextPage);
        EXPECT_EQ(std::string(sz, n < 0 ? 0 : static_cast<size_t>(n)), c.expected);
    }
    char szSmall[8];
    EXPECT_EQ(IXFormatSummary(szSmall, sizeof(szSmall), 0x22, 0, "message", 0, "", nullptr), -1);
    // UTF-8 texts: the message is converted before it is escaped.
    char szUtf8[64];
    std::string gbk = IXTraceCapture::Gbk("成功");
    int n = IXFormatSummary(szUtf8, sizeof(szUtf8), 0x4022, 0, gbk.c_str(), 0, "", nullptr);
    EXPECT_EQ(std::string(szUtf8, static_cast<size_t>(n)), "0|成功|0|||\r\n");
}

TEST(IXFormat, FieldDescriptionItems) {
    struct Case {
        DWORD dwPkgOpt;
        std::string line;
        const char* pszError;
    } cases[] = {
        {0x600, "7,,Name,10,2,8,0,1|\r\n", nullptr},
        {0x400, "7,key,Name,10,2,8,0,1|\r\n", nullptr},
        {0x400, "7|\r\n", nullptr},
        {0x200, "7,,x|9|9,k|\r\n", nullptr},
        {0, "0|\r\n", "CIXCommon::CreateStructAs:字段定义错误,ID为空"},
        {0, std::string(33, ',') + "|\r\n", "CIXCommon::CreateStructAs:字段定义信息缺失"},
    };
    IXLineEnd eol = IXGetLineEnd(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        IXFieldList list;
        const char* pszError = IXReadFieldLine(c.line.data(), static_cast<int>(c.line.size()), eol,
                                               0, c.dwPkgOpt, &list);
        if (c.pszError) {
            ASSERT_NE(pszError, nullptr);
            EXPECT_EQ(std::string(pszError), IXTraceCapture::Gbk(c.pszError));
            continue;
        }
        ASSERT_EQ(pszError, nullptr);
        ASSERT_GE(list.nCount, 1);
        EXPECT_EQ(list.awFieldID[0], 7);
    }
    // The long form of the example: ID 7, empty key, description Name,
    // string, right-aligned, width 8, visible, cached.
    IXFieldList list;
    std::string line = "7,,Name,10,2,8,0,1|\r\n";
    ASSERT_EQ(IXReadFieldLine(line.data(), static_cast<int>(line.size()), eol, 0, 0x600, &list),
              nullptr);
    const IXFieldInfo& info = list.aInfo[0];
    EXPECT_EQ(+info.m_wFieldID, 7);
    EXPECT_STREQ(list.Key(0), "");
    EXPECT_STREQ(info.m_szCaption, "Name");
    EXPECT_EQ(+info.m_cDataType, QIM_DT_STRING);
    EXPECT_EQ(+info.m_cDisplay, QIM_DISP_RIGHT);
    EXPECT_EQ(+info.m_wWidth, 8);
    EXPECT_EQ(+info.m_cHidden, 0);
    EXPECT_EQ(+info.m_cCache, 1);
    EXPECT_EQ(+info.m_wStructID, 0);
    // Missing tokens take the defaults; without keys there is no key.
    line = "9|";
    ASSERT_EQ(IXReadFieldLine(line.data(), 2, eol, 0, 0x400, &list), nullptr);
    EXPECT_EQ(+list.aInfo[0].m_cDataType, QIM_DT_STRING);
    EXPECT_EQ(+list.aInfo[0].m_cDisplay, QIM_DISP_RIGHT);
    EXPECT_EQ(list.Key(0), nullptr);
    // Keys of the short form.
    line = "7,,x|9|9,k|\r\n";
    ASSERT_EQ(IXReadFieldLine(line.data(), static_cast<int>(line.size()), eol, 0, 0x200, &list),
              nullptr);
    ASSERT_EQ(list.nCount, 3);
    EXPECT_STREQ(list.Key(0), "");
    EXPECT_EQ(list.Key(1), nullptr);
    EXPECT_STREQ(list.Key(2), "k");
}

TEST(IXFormat, FieldLineLimits) {
    IXLineEnd eol = IXGetLineEnd(0);
    std::string line;
    for (int i = 1; i <= 129; ++i)
        line += std::to_string(i) + "|";
    IXFieldList list;
    EXPECT_EQ(
        std::string(IXReadFieldLine(line.data(), static_cast<int>(line.size()), eol, 0, 0, &list)),
        IXTraceCapture::Gbk("CIXCommon::CreateStructAs:字段太多,不支持"));

    // Keys of 2048 bytes in all fit the pool; one more byte does not.
    std::string keys = "1," + std::string(1023, 'k') + "|2," + std::string(1023, 'k') + "|";
    EXPECT_EQ(IXReadFieldLine(keys.data(), static_cast<int>(keys.size()), eol, 0, 0x200, &list),
              nullptr);
    keys = "1," + std::string(1023, 'k') + "|2," + std::string(1024, 'k') + "|";
    EXPECT_EQ(std::string(IXReadFieldLine(keys.data(), static_cast<int>(keys.size()), eol, 0, 0x200,
                                          &list)),
              IXTraceCapture::Gbk("CIXCommon::CreateStructAs:字段太多,缓冲不足"));

    // 128 fields can be read, but at most 127 described in a headed text.
    list.nCount = 0;
    list.nKeyPoolUsed = 0;
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(list.Add(static_cast<WORD>(i + 1), nullptr, nullptr));
    EXPECT_FALSE(list.Add(129, nullptr, nullptr));
    char sz[kIXFieldLineSize];
    EXPECT_EQ(IXFormatFieldLine(sz, sizeof(sz), 0x12, list), -1);
    list.nCount = 127;
    EXPECT_GT(IXFormatFieldLine(sz, sizeof(sz), 0x12, list), 0);
}

TEST(IXFormat, FieldLinesRoundTrip) {
    IXFieldList list;
    IXFieldInfo info{};
    info.m_wFieldID = 12;
    info.m_cDataType = QIM_DT_LONG;
    info.m_cDisplay = QIM_DISP_CENTER;
    info.m_wWidth = 6;
    std::strcpy(info.m_szCaption, IXTraceCapture::Gbk("代码|a").c_str());
    info.m_cCache = 1;
    std::string key = IXTraceCapture::Gbk("名称");
    ASSERT_TRUE(list.Add(12, key.c_str(), &info));
    info.m_wFieldID = 34;
    ASSERT_TRUE(list.Add(34, nullptr, &info));

    struct Case {
        DWORD dwPkgOpt;
        const char* pszLine;
    } cases[] = {
        {0x12, "12|34|\r\n"},
        {0x212, nullptr},
        {0x4612, nullptr},
        {0x1612, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwPkgOpt);
        char sz[kIXFieldLineSize];
        int n = IXFormatFieldLine(sz, sizeof(sz), c.dwPkgOpt, list);
        ASSERT_GT(n, 0);
        if (c.pszLine) {
            EXPECT_STREQ(sz, c.pszLine);
        }
        if (c.dwPkgOpt & IXPKGOPT_UTF8) {
            EXPECT_NE(std::string(sz).find("名称"), std::string::npos);
        }
        IXFieldList back;
        ASSERT_EQ(IXReadFieldLine(sz, n, IXGetLineEnd(c.dwPkgOpt), 0, c.dwPkgOpt, &back), nullptr);
        ASSERT_EQ(back.nCount, 2);
        EXPECT_EQ(back.awFieldID[1], 34);
        if (c.dwPkgOpt & IXPKGOPT_FIELDKEYS) {
            EXPECT_EQ(std::string(back.Key(0)), key);
        }
        if (c.dwPkgOpt & IXPKGOPT_FIELDINFOS) {
            EXPECT_EQ(std::memcmp(&back.aInfo[0], &list.aInfo[0], sizeof(IXFieldInfo)), 0);
        }
    }
}

TEST(IXFormat, AttachmentTrailer) {
    char sz[64] = "0|ok|0|||\r\n";
    int nText = static_cast<int>(std::strlen(sz));
    int n = IXAppendAttachment(sz, nText, sizeof(sz), "\x01\x0c|", 3);
    ASSERT_EQ(n, nText + 9);
    EXPECT_EQ(std::string(sz + nText, 9), std::string("\0\x01\x0c|\x03\0\0\0\x0c", 9));
    const BYTE* pData = nullptr;
    DWORD dwCount = 0;
    EXPECT_EQ(IXTextLength(sz, n, &pData, &dwCount), nText);
    EXPECT_EQ(dwCount, 3u);
    EXPECT_EQ(std::memcmp(pData, "\x01\x0c|", 3), 0);
    // Items are looked for only before the trailer.
    EXPECT_EQ(
        Items(std::string(sz, static_cast<size_t>(IXTextLength(sz, n, nullptr, nullptr))), 0x21, 0)
            .size(),
        5u);

    int nEmpty = IXAppendAttachment(sz, nText, sizeof(sz), nullptr, 0);
    EXPECT_EQ(nEmpty, nText + 6);
    // An empty trailer is still no part of the rows.
    EXPECT_EQ(IXTextLength(sz, nEmpty, &pData, &dwCount), nText);
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(dwCount, 0u);
    EXPECT_EQ(IXAppendAttachment(sz, nText, nText + 9, "abc", 3), -1);
    // A count the text cannot hold is no trailer.
    const char bogus[] = "ab\0\xff\xff\0\0\x0c";
    EXPECT_EQ(IXTextLength(bogus, 8, nullptr, nullptr), 8);
}

}  // namespace
