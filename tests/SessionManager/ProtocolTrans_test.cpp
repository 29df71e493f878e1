#include "SessionManager/ProtocolTrans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/json/Json.h"
#include "data/json/JsonRef.h"

using namespace qim::mobile;

namespace {

JsonNode* Parse(const char* pszText) {
    return JsonParseText(pszText, 936, 936);
}

// The compact text without the writer's blank after a colon and its
// escaped slashes, so that cases read as plain JSON.
std::string Compact(JsonNode* h) {
    TClibStr str;
    JsonToText(h, TRUE, str);
    std::string text = str.Str(), out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, ": ") == 0) {
            out += ':';
            ++i;
        } else if (text.compare(i, 2, "\\/") == 0) {
            out += '/';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void PutLE(std::string& s, size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(ProtocolTrans, RequestRecordsByteForByte) {
    CProtocolTrans trans;
    struct Case {
        uint16_t nFunc;
        const char* pszJson;
        int nSize;
        std::vector<std::pair<int, std::string>> fields;  // offset, bytes
    } cases[] = {
        {4611,
         "{\"setcode\":1,\"code\":\"60000012\",\"reserved\":-1}",
         14,
         {{0, "\x03\x12"},
          {2, std::string("\x01\x00", 2)},
          {4, std::string("6000001\0", 8)},
          {12, "\xff"}}},
        {4612,
         "{\"setcode\":0,\"code\":\"000001\",\"sFilePath\":\"f10/a.txt\",\"nOffset\":70000,"
         "\"nLength\":-2,\"whichjbm\":3}",
         104,
         {{0, "\x04\x12"},
          {4, std::string("000001\0\0", 8)},
          {12, std::string("f10/a.txt\0", 10)},
          {92, std::string("\x70\x11\x01\x00", 4)},
          {96, "\xfe\xff\xff\xff"},
          {100, std::string("\x03\x00", 2)}}},
        {4630,
         "{\"search_type\":2,\"from_order\":5,\"wantnum\":20,\"setcode\":1,\"code\":"
         "\"600000\",\"fl_str\":\"0123456789AB\",\"type_id\":9}",
         74,
         {{0, "\x16\x12"},
          {2, "\x02"},
          {3, std::string("\x05\x00\x00\x00", 4)},
          {7, std::string("\x14\x00", 2)},
          {11, std::string("600000\0", 7)},
          {33, std::string("0123456789\0", 11)},
          {44, "\x09"}}},
        {4631,
         "{\"flag\":1,\"pos\":2,\"wantlen\":3,\"filename\":\"a.xml\"}",
         114,
         {{2, std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00", 12)},
          {14, std::string("a.xml\0", 6)}}},
        {4632,
         "{\"setcode\":0,\"code\":\"000001\",\"blocktype\":-3,\"blockid\":\"B1\"}",
         49,
         {{0, "\x18\x12"}, {26, "\xfd"}, {27, std::string("\0", 1)}, {28, std::string("B1\0", 3)}}},
        {4612, "{}", 104, {{4, std::string("<null>\0", 7)}}},  // a missing text
    };
    for (const Case& c : cases) {
        CJsonRef h(Parse(c.pszJson));
        std::vector<BYTE> buf(256, 0xAA);
        ASSERT_EQ(trans.JsonToReq(h, c.nFunc, buf.data(), 256), c.nSize) << c.pszJson;
        std::string rec(reinterpret_cast<const char*>(buf.data()), c.nSize);
        for (const auto& field : c.fields)
            EXPECT_EQ(rec.substr(field.first, field.second.size()), field.second)
                << c.pszJson << " at " << field.first;
        EXPECT_EQ(buf[c.nSize], 0xAA) << "written past the record";
        // Too small a buffer: nothing written, -1.
        std::vector<BYTE> small(c.nSize - 1, 0xAA);
        EXPECT_EQ(trans.JsonToReq(h, c.nFunc, small.data(), c.nSize - 1), -1);
        EXPECT_EQ(small[0], 0xAA);
    }
    BYTE buf[256];
    EXPECT_EQ(trans.JsonToReq(nullptr, 4650, buf, sizeof(buf)), -1);
}

TEST(ProtocolTrans, AnswersAsJsonWithSignedFields) {
    CProtocolTrans trans;
    std::string a4630(10 + 372, '\0');
    PutLE(a4630, 0, 99, 4);
    PutLE(a4630, 4, 5, 4);
    PutLE(a4630, 8, 1, 2);
    PutLE(a4630, 10, 77, 4);
    std::memcpy(&a4630[10 + 12], "TITLE", 5);
    a4630[10 + 133] = static_cast<char>(-1);
    std::memcpy(&a4630[10 + 171], "http://x", 8);
    std::string a4632(27 + 4, '\0');
    a4632[0] = static_cast<char>(-2);
    a4632[1] = 3;
    std::memcpy(&a4632[2], "BLOCK", 5);
    PutLE(a4632, 23, 4, 4);
    std::memcpy(&a4632[27], "<a/>", 4);
    std::string a4630zero(10, '\0');
    PutLE(a4630zero, 0, 7, 4);
    struct Case {
        uint16_t nFunc;
        std::string body;
        const char* pszExpected;
    } cases[] = {
        {4630, a4630,
         "{\"totalnum\":99,\"from_order\":5,\"titlenum\":1,\"list\":[{\"rec_id\":77,\"time_ymd\":0,"
         "\"time_hms\":0,\"title\":\"TITLE\",\"delflag\":-1,\"unused\":\"\",\"show_id\":0,"
         "\"proc_id\":0,\"info_src\":\"\",\"info_format\":0,\"info_url\":\"http://x\"}]}"},
        {4630, a4630zero, "{\"totalnum\":7,\"from_order\":0,\"titlenum\":0,\"list\":[]}"},
        {4632, a4632,
         "{\"blocktype\":-2,\"blockstyle\":3,\"blockid\":\"BLOCK\",\"num\":4,\"buf\":\"<a/>\"}"},
        {4631, std::string("\x01\0\0\0\x02\0\0\0hi", 10), "{\"flag\":1,\"num\":2,\"buf\":\"hi\"}"},
    };
    for (const Case& c : cases) {
        CJsonRef h(JsonCreateChild(nullptr, "", JT_OBJECT));
        ASSERT_EQ(trans.AnsToJson(c.nFunc, reinterpret_cast<const BYTE*>(c.body.data()),
                                  static_cast<int>(c.body.size()), h),
                  0);
        EXPECT_EQ(Compact(h), c.pszExpected);
    }
}

TEST(ProtocolTrans, ShortAndOverCountedAnswersStayInsideTheBody) {
    CProtocolTrans trans;
    // 4611 claiming three titles with room for one and a half.
    std::string over(2 + 150, 'x');
    PutLE(over, 0, 3, 2);
    // 4612 cut inside its text: no terminator before the end.
    std::string cut = std::string(
                          "\x01\x00"
                          "000001\0\0"
                          "\x05\x00",
                          12) +
                      "abc";
    struct Case {
        uint16_t nFunc;
        std::string body;
        int nResult;
        const char* pszExpected;
    } cases[] = {
        {4611, over, 0, nullptr},
        {4612, cut, 0, "{\"setcode\":1,\"code\":\"000001\",\"num\":5,\"buf\":\"abc\"}"},
        {4612, cut.substr(0, 11), -1, "{}"},
        {4630, std::string(9, '\0'), -1, "{}"},
        {4632, std::string(26, '\0'), -1, "{}"},
        {4611, std::string(1, '\0'), -1, "{}"},
        {4650, std::string(100, '\0'), -1, "{}"},
    };
    for (const Case& c : cases) {
        // A heap copy of exactly the body, so that ASan sees any read past it.
        std::vector<BYTE> body(c.body.begin(), c.body.end());
        CJsonRef h(JsonCreateChild(nullptr, "", JT_OBJECT));
        EXPECT_EQ(trans.AnsToJson(c.nFunc, body.data(), static_cast<int>(body.size()), h),
                  c.nResult);
        if (c.pszExpected != nullptr) {
            EXPECT_EQ(Compact(h), c.pszExpected);
        }
        if (c.nFunc == 4611 && c.nResult == 0) {
            // Only the whole item.
            EXPECT_EQ(JsonGetCount(CJsonRef(JsonGetChild(h, "list", FALSE))), 1);
        }
    }
}

}  // namespace
