// tpjy_peer's desk with the requests a client writes (headed data sets
// without dictionary, fields by ID, cache fields filled from a trade cache)
// and its answers read back the client's way: the cache fields handed out
// reach the cache, the checks of request 112 and of the re-login refuse what
// they should, the calls after a login need their cache fields.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/WtCache.h"
#include "tests/peers/tpjy_peer/TpjyDesk.h"

namespace {

using tpjypeer::Desk;
using tpjypeer::Link;
using tpjypeer::Reply;

using Fields = std::vector<std::pair<std::string, std::string>>;

// A request as the client writes it; with a cache, its cache fields go
// into the row.
std::string Request(const char* pszStructure, const Fields& fields, CWtCache* pCache = nullptr) {
    std::vector<char> buffer(8192);
    CIXCommon ix(nullptr, pCache, 0);
    EXPECT_TRUE(
        ix.CreateStructToNodeWrite(pszStructure, buffer.data(), static_cast<DWORD>(buffer.size())));
    ix.ModifyPkgOpt(0x902, 0x1);
    ix.ModifyPkgOpt(0x200, 0);
    ix.InitBuffer();
    for (const auto& [name, value] : fields) {
        const bool bId = name.find_first_not_of("0123456789") == std::string::npos;
        EXPECT_TRUE(bId ? ix.SetItemValue(static_cast<WORD>(std::stoi(name)), value.c_str())
                        : ix.SetItemValue(name.c_str(), value.c_str()))
            << name;
    }
    if (pCache != nullptr) ix.SetCacheAndCookiesItems();
    EXPECT_TRUE(ix.AddEOL());
    EXPECT_TRUE(ix.SetEOR());
    return std::string(ix.GetBufferPtr(), ix.GetDataLength());
}

// An answer read as the client reads it: the return number, the first
// row's fields by ID, the cache fields stored in the cache.
struct Answer {
    int nReturnNo = -100;
    std::string message;
    std::map<WORD, std::string> row;
};

Answer Read(const Reply& reply, CWtCache* pCache = nullptr) {
    Answer a;
    EXPECT_EQ(reply.action, Reply::kAnswer);
    std::vector<char> text(reply.body.begin(), reply.body.end());
    text.push_back('\0');
    CIXCommon ix(nullptr, pCache, 0);
    if (!ix.CreateStructToNodeRead("", text.data(), static_cast<DWORD>(reply.body.size())))
        return a;
    if (pCache != nullptr) {
        EXPECT_TRUE(ix.SaveCacheFields());
    }
    a.nReturnNo = ix.GetReturnNo();
    char szMessage[256] = "";
    if (ix.GetErrmsg(szMessage, sizeof(szMessage)) != nullptr) a.message = szMessage;
    if (ix.GetRowCount() >= 1 && ix.MoveToLine(1)) {
        char szValue[512];
        for (WORD w = 0; w < ix.GetFieldNum(); ++w) {
            if (ix.GetItemValueByExtIndex(w, szValue, sizeof(szValue)) != nullptr)
                a.row[ix.GetFieldIDAt(w)] = szValue;
        }
    }
    return a;
}

std::string Cached(const CWtCache& cache, WORD wField) {
    char sz[256] = "";
    WORD wLength = 0;
    if (!cache.GetItem(wField, sizeof(sz) - 1, sz, &wLength)) return "<none>";
    return std::string(sz, wLength);
}

Fields LoginFields(const std::string& account, const std::string& password = "") {
    return {{"120", account},
            {"134", password.empty() ? "pw-" + account : password},
            {"1210", "2"},
            {"1235", "term;***wwipreplaceflag****;end"}};
}

Fields FetchFields(const std::string& account) {
    return {{"120", account},
            {"125", "9"},
            {"134", "pw-" + account},
            {"1235", "term;127.0.0.1;end"},
            {"1210", "2"}};
}

Reply Call(Desk& desk, const std::string& name, const std::string& body, Link* pLink) {
    peer::DataRow row;
    Reply reply = desk.Call(name, body, pLink, &row);
    EXPECT_FALSE(row.empty());
    if (!row.empty()) {
        EXPECT_EQ(row[0], std::make_pair(std::string("@call"), name));
    }
    return reply;
}

TEST(TpjyDesk, LoginFetchAndCallsCarryTheCacheFieldsHandedOut) {
    Desk desk;
    Link link;
    CWtCache cache;
    Answer login = Read(Call(desk, "tp:100", Request("100", LoginFields("A1")), &link), &cache);
    ASSERT_EQ(login.nReturnNo, 0) << login.message;
    EXPECT_EQ(login.row[120], "A1");
    const std::string token = login.row[1248];
    EXPECT_FALSE(token.empty());
    // Only the session field is a cache field.
    EXPECT_EQ(Cached(cache, tpjypeer::kSessionField), login.row[tpjypeer::kSessionField]);
    EXPECT_EQ(Cached(cache, 1248), "<none>");

    Answer fetch =
        Read(Call(desk, "tp:112", Request("112", FetchFields("A1"), &cache), &link), &cache);
    ASSERT_EQ(fetch.nReturnNo, 0) << fetch.message;
    EXPECT_EQ(Cached(cache, tpjypeer::kFetchField), fetch.row[tpjypeer::kFetchField]);

    // A later call with the cache is answered with its own row; without the
    // cache fields it is refused.
    Answer call =
        Read(Call(desk, "tp:query", Request("300", {{"120", "A1"}, {"300", "x"}}, &cache), &link));
    ASSERT_EQ(call.nReturnNo, 0) << call.message;
    EXPECT_EQ(call.row[300], "x");
    EXPECT_EQ(call.row[tpjypeer::kFetchField], fetch.row[tpjypeer::kFetchField]);
    EXPECT_EQ(Read(Call(desk, "tp:query", Request("300", {{"300", "x"}}), &link)).nReturnNo,
              tpjypeer::kCacheFieldNo);

    // The single-sign-on login reads its named field.
    Link other;
    Answer signOn = Read(Call(desk, "tp:login", Request("0", {{"user_id", "u1"}}), &other));
    EXPECT_EQ(signOn.nReturnNo, 0) << signOn.message;
    EXPECT_EQ(Read(Call(desk, "tp:login", Request("0", {{"120", "A1"}}), &other)).nReturnNo,
              tpjypeer::kBadPasswordNo);
}

// Request 112 with one thing wrong at a time.
TEST(TpjyDesk, FetchChecksEachField) {
    struct Case {
        const char* pszName;
        std::string field;  // replaced or added ("" value: removed)
        std::string value;
    };
    const Case cases[] = {
        {"account", "120", "A2"},
        {"kind", "125", "1"},
        {"password", "134", "pw-x"},
        {"mode", "1210", "3"},
        {"terminal not the login's", "1235", "other;1.2.3.4;end"},
        {"placeholder left", "1235", "term;***wwipreplaceflag****;end"},
        {"both terminal fields", "1292", "x"},
        {"extra field missing", "4000", ""},
        {"stale fetch field", "1213", "F999"},
        {"session field of another login", "1211", "S999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Desk desk;
        ASSERT_TRUE(desk.TakeOption("--expect112", "4000=x"));
        Link link;
        CWtCache cache;
        ASSERT_EQ(
            Read(Call(desk, "tp:100", Request("100", LoginFields("A1")), &link), &cache).nReturnNo,
            0);
        Fields fields = FetchFields("A1");
        fields.emplace_back("4000", "x");
        bool bReplaced = false;
        for (auto& [name, value] : fields) {
            if (name == c.field) {
                value = c.value;
                bReplaced = true;
            }
        }
        if (!bReplaced) fields.emplace_back(c.field, c.value);
        if (c.value.empty()) {
            Fields kept;
            for (const auto& f : fields)
                if (f.first != c.field) kept.push_back(f);
            fields = kept;
        }
        // The session field from the cache, unless the case gives its own.
        Answer a = Read(Call(desk, "tp:112",
                             Request("112", fields, c.field == "1211" ? nullptr : &cache), &link));
        EXPECT_EQ(a.nReturnNo, tpjypeer::kFetchCheckNo);
        EXPECT_EQ(a.message.rfind("112: ", 0), 0u) << a.message;
    }
}

TEST(TpjyDesk, ReloginNeedsTheLastTokenAndNoHandedOutField) {
    Desk desk;
    Link first;
    Answer a = Read(Call(desk, "tp:100", Request("100", LoginFields("A1")), &first));
    ASSERT_EQ(a.nReturnNo, 0);
    const std::string token = a.row[1248];
    const std::string session = a.row[tpjypeer::kSessionField];
    struct Case {
        const char* pszName;
        Fields extra;
        int nReturnNo;
    };
    const Case cases[] = {
        {"wrong password", {{"134", "pw-x"}}, tpjypeer::kBadPasswordNo},
        {"flag without a token", {{"1214", "1"}}, tpjypeer::kReloginNo},
        {"another token", {{"1214", "1"}, {"1248", "T0"}}, tpjypeer::kReloginNo},
        {"a field handed out",
         {{"1214", "1"}, {"1248", token}, {"1211", session}},
         tpjypeer::kStaleFieldNo},
        {"the token", {{"1214", "1"}, {"1248", token}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        Fields fields = LoginFields("A1");
        for (const auto& [name, value] : c.extra) {
            bool bSet = false;
            for (auto& f : fields)
                if (f.first == name) bSet = (f.second = value, true);
            if (!bSet) fields.emplace_back(name, value);
        }
        Link link;
        EXPECT_EQ(Read(Call(desk, "tp:100", Request("100", fields), &link)).nReturnNo, c.nReturnNo);
    }
    // In the strict mode a login of an account known before must be a
    // re-login; an account never seen logs in with its password.
    Desk strict;
    ASSERT_TRUE(strict.TakeOption("--relogin", "token"));
    Link link;
    ASSERT_EQ(Read(Call(strict, "tp:100", Request("100", LoginFields("A1")), &link)).nReturnNo, 0);
    EXPECT_EQ(Read(Call(strict, "tp:100", Request("100", LoginFields("A1")), &link)).nReturnNo,
              tpjypeer::kReloginNo);
}

TEST(TpjyDesk, RulesByCallName) {
    Desk desk;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"--fail", "a:100,-4"},
                                                          {"--error", "b:100,-7"},
                                                          {"--silent", "c:100"},
                                                          {"--drop", "d:100"}})
        ASSERT_TRUE(desk.TakeOption(key, value)) << key;
    EXPECT_FALSE(desk.TakeOption("--fail", "nocomma"));
    EXPECT_FALSE(desk.TakeOption("--expect112", "x=1"));
    const std::string body = Request("100", LoginFields("A1"));
    Link link;
    EXPECT_EQ(Read(Call(desk, "a:100", body, &link)).nReturnNo, -4);
    Reply error = Call(desk, "b:100", body, &link);
    EXPECT_EQ(error.action, Reply::kError);
    EXPECT_EQ(error.nCode, -7);
    EXPECT_EQ(Call(desk, "c:100", body, &link).action, Reply::kSilent);
    EXPECT_EQ(Call(desk, "d:100", body, &link).action, Reply::kDrop);
    // A body that is no data set.
    EXPECT_EQ(Read(Call(desk, "e:query", "q", &link)).nReturnNo, tpjypeer::kBadRequestNo);
    EXPECT_TRUE(link.account.empty());
}

}  // namespace
