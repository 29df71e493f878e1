// What every form shares: values, messages, cookies and next pages of any
// length the data set can carry come through every form whole, and a value
// no form can carry fails its writer loudly instead of being cut.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "tests/data/ix/IXFormFixtures.h"

namespace {

constexpr WORD kStruct = 300;  // fields 5 and 6

const CIXDict& Dict() {
    static CIXDict s_Dict(1, 1);
    static const bool s_bFilled = [] {
        std::vector<IXFieldInfo> fields = CommonFields(5, 2);
        s_Dict.RegisterFieldInfos(fields.data(), 2, false);
        const WORD awIDs[] = {5, 6};
        return s_Dict.RegisterStruct(kStruct, awIDs, 2, false);
    }();
    EXPECT_TRUE(s_bFilled);
    return s_Dict;
}

// One form: how a data set is written into it and read back from it.
struct Form {
    const char* pszName;
    bool bRequest;
    std::function<bool(CIXCommon&, std::string*)> save;
    std::function<bool(CIXCommon&, std::string&)> load;
    bool bKeepsCookies;  // the form carries cookies and the next page
};

bool SaveBuffer(const std::function<bool(char*, DWORD*)>& fn, std::string* pOut) {
    std::vector<char> buffer(1 << 20);
    DWORD dwSize = static_cast<DWORD>(buffer.size());
    if (!fn(buffer.data(), &dwSize)) return false;
    pOut->assign(buffer.data(), dwSize);
    return true;
}

std::vector<Form> Forms() {
    std::vector<Form> forms;
    for (bool bRequest : {true, false}) {
        forms.push_back({"JSONMIX", bRequest,
                         [bRequest](CIXCommon& ix, std::string* p) {
                             TClibStr str;
                             if (!ix.SaveToJSONMIX(bRequest, "1", str)) return false;
                             p->assign(str.Str(), static_cast<size_t>(str.GetLength()));
                             return true;
                         },
                         [bRequest](CIXCommon& ix, std::string& text) {
                             return ix.LoadFromJSONMIX(bRequest, "1", text.data(),
                                                       static_cast<DWORD>(text.size()));
                         },
                         true});
        forms.push_back(
            {"XMLMIX", bRequest,
             [bRequest](CIXCommon& ix, std::string* p) {
                 return SaveBuffer(
                     [&](char* b, DWORD* n) { return ix.SaveToXMLMIX(bRequest, nullptr, b, n); },
                     p);
             },
             [bRequest](CIXCommon& ix, std::string& text) {
                 return ix.LoadFromXMLMIX(bRequest, "1", text.data(),
                                          static_cast<DWORD>(text.size()));
             },
             true});
        forms.push_back(
            {"MOBIX", bRequest,
             [bRequest](CIXCommon& ix, std::string* p) {
                 return SaveBuffer(
                     [&](char* b, DWORD* n) { return ix.SaveToMIX(bRequest, nullptr, b, n); }, p);
             },
             [bRequest](CIXCommon& ix, std::string& text) {
                 return ix.LoadFromMOBIX(bRequest, "1", text.data(),
                                         static_cast<DWORD>(text.size()));
             },
             false});
        forms.push_back({"IX", bRequest,
                         [bRequest](CIXCommon& ix, std::string* p) {
                             return SaveBuffer(
                                 [&](char* b, DWORD* n) {
                                     return ix.SaveToIX(bRequest, &Dict(), kStruct, b, n);
                                 },
                                 p);
                         },
                         [bRequest](CIXCommon& ix, std::string& text) {
                             return ix.LoadFromIX(bRequest, &Dict(), kStruct, text.data(),
                                                  static_cast<DWORD>(text.size()));
                         },
                         true});
    }
    forms.push_back(
        {"MIX copy", true,
         [](CIXCommon& ix, std::string* p) {
             return SaveBuffer([&](char* b, DWORD* n) { return ix.SaveToMIX(b, n); }, p);
         },
         [](CIXCommon& ix, std::string& text) {
             return ix.LoadFromMIX(true, "1", text.data(), static_cast<DWORD>(text.size()));
         },
         false});
    return forms;
}

// Fields 5 and 6 holding the values, as a request or an answer.
bool Build(CIXCommon& ix, bool bRequest, const Rows& rows, const std::string& message,
           const std::string& cookies, const std::string& nextPage) {
    if (!bRequest) {
        return BuildAnswer(ix, "1", {"5", "6"}, rows, 0, message.c_str(), cookies.c_str(),
                           nextPage.c_str());
    }
    if (!ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB12)) return false;
    for (const auto& row : rows) {
        if (!ix.SetItemValue(WORD{5}, row[0].c_str()) ||
            !ix.SetItemValue(WORD{6}, row[1].c_str()) || !ix.AddEOL()) {
            return false;
        }
    }
    return ix.SetEOR();
}

TEST(IXCommonForms, LongValuesSurviveEveryForm) {
    // Beyond every fixed buffer the forms once read into, up to the
    // longest value a data set takes.
    const Rows kRows = {{std::string(3000, 'a'), std::string(kIXMaxValueLength, 'b')},
                        {std::string(40000, 'c') + "|\\", G("长") + std::string(2100, 'd')}};
    const std::string kMessage(5000, 'm');
    const std::string kCookies = "12=" + std::string(5000, 'k');
    const std::string kNextPage(300, 'n');
    for (const Form& form : Forms()) {
        SCOPED_TRACE(std::string(form.pszName) + (form.bRequest ? " request" : " answer"));
        CIXCommon ix;
        ASSERT_TRUE(Build(ix, form.bRequest, kRows, kMessage, kCookies, kNextPage));
        std::string text;
        ASSERT_TRUE(form.save(ix, &text));
        CIXCommon back;
        ASSERT_TRUE(form.load(back, text));
        if (!back.IsContentEmpty() && (back.GetStyle() & IXSTYLE_MODEMASK) == IXSTYLE_WRITE) {
            // The MIX copy stays in the write mode: read its text in place.
            std::string own = TextOf(back);
            CIXCommon reader;
            ASSERT_TRUE(reader.LoadFromMIX(false, "1", own.data(), static_cast<DWORD>(own.size())));
            EXPECT_EQ(RowsOf(reader), kRows);
            continue;
        }
        EXPECT_EQ(RowsOf(back), kRows);
        if (form.bRequest) continue;
        Summary summary = SummaryOf(back);
        EXPECT_EQ(summary.message, kMessage);
        if (form.bKeepsCookies) {
            EXPECT_EQ(summary.cookies, kCookies);
            EXPECT_EQ(summary.nextPage, "P" + kNextPage);
        }
    }
}

TEST(IXCommonForms, EveryCharacterSurvivesEveryForm) {
    // The separators and escapes of every form, control bytes and GBK text.
    const std::string kValues[] = {
        "a|b",          "back\\slash", "\"quoted\" <&'>", "line\r\nend\ttab",
        "\x01\x1f\x0c", "50%=&F1=9",   G("中文值")};
    for (const Form& form : Forms()) {
        for (const auto& value : kValues) {
            SCOPED_TRACE(std::string(form.pszName) + (form.bRequest ? " request " : " answer ") +
                         value);
            CIXCommon ix;
            ASSERT_TRUE(Build(ix, form.bRequest, {{value, "x"}}, value, value, value));
            std::string text;
            // The status line of a MOBIX answer carries its message as it
            // stands: one that would break the line fails the writer.
            if (!form.bRequest && !form.bKeepsCookies &&
                value.find_first_of("|\r\n") != std::string::npos) {
                IXTraceCapture trace;
                EXPECT_FALSE(form.save(ix, &text));
                EXPECT_TRUE(trace.Saw("CIXCommon::SaveToMIX:编码失败"));
                continue;
            }
            ASSERT_TRUE(form.save(ix, &text));
            CIXCommon back;
            ASSERT_TRUE(form.load(back, text)) << text;
            std::string own = TextOf(back);
            CIXCommon reader;
            CIXCommon& read = (back.GetStyle() & IXSTYLE_MODEMASK) == IXSTYLE_WRITE ? reader : back;
            if (&read == &reader) {
                ASSERT_TRUE(
                    reader.LoadFromMIX(false, "1", own.data(), static_cast<DWORD>(own.size())));
            }
            EXPECT_EQ(RowsOf(read), (Rows{{value, "x"}}));
            if (!form.bRequest && form.bKeepsCookies) {
                EXPECT_EQ(SummaryOf(read), (Summary{0, value, 1, value, "P" + value}));
            }
        }
    }
}

// Field 5's bytes of the first row, read by ID without conversion.
std::string BytesOf5(CIXCommon& ix) {
    std::vector<BYTE> buffer(0xFFFF);
    WORD wLength = 0;
    if (!ix.MoveToLine(1) ||
        !ix.GetItemRawBinaryValueFromID(5, 0xFFFF, buffer.data(), &wLength, false, false)) {
        return "<null>";
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), wLength);
}

// A binary value may hold zero bytes, which the JSON and XML texts and the
// MOBIX request lines cannot carry: their writers fail instead of cutting
// the value (and, in a MOBIX line, the fields behind it).
TEST(IXCommonForms, ZeroBytesTravelWholeOrFailLoudly) {
    const std::string kValue("ab\0cd", 5);
    for (const Form& form : Forms()) {
        SCOPED_TRACE(std::string(form.pszName) + (form.bRequest ? " request" : " answer"));
        CIXCommon ix;
        bool bBuilt;
        if (form.bRequest) {
            bBuilt = ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB12) &&
                     ix.SetItemBinaryValue(WORD{5}, kValue.data(), 5, false, false) &&
                     ix.SetItemValue(WORD{6}, "x") && ix.AddEOL() && ix.SetEOR();
        } else {
            bBuilt = ix.CreateStructAs("1", nullptr, 0, 0, 0x12, 0xB22) && ix.AddField("5") &&
                     ix.AddField("6") && ix.AddItemBinaryValue(kValue.data(), 5, false, false) &&
                     ix.AddItemValue("x") && ix.AddEOL() && ix.SetReturn(0, "ok", 1);
        }
        ASSERT_TRUE(bBuilt);
        ix.ModifyStyle(IXSTYLE_READ, IXSTYLE_MODEMASK);
        std::string name = form.pszName;
        bool bCarried = name == "IX" || name == "MIX copy" || (name == "MOBIX" && !form.bRequest);
        IXTraceCapture trace;
        std::string text;
        if (!bCarried) {
            EXPECT_FALSE(form.save(ix, &text));
            EXPECT_TRUE(trace.Saw("编码失败")) << trace.Text();
            continue;
        }
        ASSERT_TRUE(form.save(ix, &text));
        CIXCommon back;
        ASSERT_TRUE(form.load(back, text));
        std::string own = TextOf(back);
        CIXCommon reader;
        CIXCommon& read = (back.GetStyle() & IXSTYLE_MODEMASK) == IXSTYLE_WRITE ? reader : back;
        if (&read == &reader) {
            ASSERT_TRUE(reader.LoadFromMIX(false, "1", own.data(), static_cast<DWORD>(own.size())));
        }
        EXPECT_EQ(BytesOf5(read), kValue);
    }

    // A received summary whose texts hold zero bytes: the answer forms, which
    // write the summary from texts, refuse it.
    for (const Form& form : Forms()) {
        if (form.bRequest) continue;
        SCOPED_TRACE(form.pszName);
        Received answer("IX,SPEC=546,STRUCT=300\r\n0|m\\0x|1|c\\0d|Pn\\0p|\r\n5|6|\r\nv|w|\r\n");
        CIXCommon ix;
        ASSERT_TRUE(ix.CreateStructToNodeRead("300", answer.Data(), answer.Size()));
        IXTraceCapture trace;
        std::string text;
        EXPECT_FALSE(form.save(ix, &text));
        EXPECT_TRUE(trace.Saw("编码失败")) << trace.Text();
    }
}

// A received answer of fields 5 and 6 whose field 6 is longer than any
// value the data set hands out.
class OverlongAnswer {
public:
    OverlongAnswer()
        : m_Text("IX,SPEC=546,STRUCT=300\r\n0|ok|1|||\r\n5|6|\r\nv|" +
                 std::string(kIXMaxValueLength + 2, 'x') + "|\r\n") {}
    bool Open(CIXCommon& ix) {
        return ix.CreateStructToNodeRead("300", m_Text.Data(), m_Text.Size());
    }

private:
    Received m_Text;
};

TEST(IXCommonForms, ValuesTooLongForTheDataSetFailLoudly) {
    for (const Form& form : Forms()) {
        SCOPED_TRACE(std::string(form.pszName) + (form.bRequest ? " request" : " answer"));
        OverlongAnswer answer;
        CIXCommon ix;
        ASSERT_TRUE(answer.Open(ix));
        std::string text;
        IXTraceCapture trace;
        bool bSaved = form.save(ix, &text);
        if (!bSaved) {
            EXPECT_TRUE(trace.Saw("字段太长")) << trace.Text();
            continue;
        }
        // Writers that pass the row text on as it is (the MOBIX answer, the
        // MIX text) keep the value whole; their readers then refuse it.
        EXPECT_NE(text.find(std::string(kIXMaxValueLength + 2, 'x')), std::string::npos);
        CIXCommon back;
        EXPECT_FALSE(form.load(back, text));
    }
}

}  // namespace
