// usersvc_peer's cloud store without the process: the data codings, the
// block-group records, the differences of incremental uploads applied to
// lists and groups, the whole upload, query and delete with their pushes.
#include "tests/peers/usersvc_peer/CloudStore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using usersvc::CloudAnswer;
using usersvc::CloudItem;
using usersvc::CloudStore;
using usersvc::Fields;
using usersvc::JValue;

// Returns the value of the first field with this key. A missing key gives "(none)" instead of an
// empty text, so a check can tell an absent field from an empty one. It reads answer rows and
// request fields alike, as both are Fields.
std::string FieldOf(const Fields& row, const std::string& key) {
    for (const auto& [k, v] : row) {
        if (k == key) return v;
    }
    return "(none)";
}

// A "PData.SynchCloud" body as the client writes it.
std::string SynchBody(const std::string& user, int nType, const std::string& title,
                      const std::string& dataId, const std::string& sort, const std::string& add,
                      const std::string& del, bool bFront, bool bZip = false) {
    // The body is nested JSON: the difference is written to text, that text becomes the string
    // "Data" of the content, and the content is again written to text as the string "Content" of
    // the request object. Each WriteJson call escapes the level below it, so a reader has to parse
    // three times.
    JValue diff = JValue::Object();
    diff.Set("sort", JValue::String(sort));
    diff.Set("add", JValue::String(add));
    diff.Set("del", JValue::String(del));
    const std::string diffText = usersvc::WriteJson(diff);
    JValue content = JValue::Object();
    // Only the difference text is zipped. The content object around it stays readable JSON, and
    // "StorageType" tells the store which form "Data" has.
    content.Set("Data", JValue::String(bZip ? usersvc::ZipBase64(diffText) : diffText));
    content.Set("FileName", JValue::String(nType == 2 ? "blocknew.cfg" : title + ".blk"));
    JValue o = JValue::Object();
    o.Set("DataType", JValue::Number(nType));
    o.Set("Title", JValue::String(title));
    o.Set("QIMID", JValue::String(user));
    o.Set("DataID", JValue::String(dataId));
    o.Set("StorageType", JValue::String(bZip ? "4" : "1"));
    o.Set("Content", JValue::String(usersvc::WriteJson(content)));
    // The flag travels as the string "true" or "false", not as a JSON boolean.
    o.Set("AddType", JValue::String(bFront ? "true" : "false"));
    JValue body = JValue::Array();
    body.items.push_back(o);
    return usersvc::WriteJson(body);
}

TEST(CloudStoreCodings, Base64AndZipRoundTripAndRefuseDamage) {
    struct Case {
        const char* pszPlain;
        const char* pszBase64;
    };
    // Lengths 0 to 4 go through each padding case: "f" needs two "=", "fo" one and "foo" none. The
    // last case has bytes above 127 and a zero byte, and its result contains "/".
    const Case cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                          {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\x00", "//4A"}};
    for (const Case& c : cases) {
        // strlen would stop at the zero byte of the last case and give 2, so its length of 3 is
        // set by hand.
        const std::string plain(c.pszPlain, c.pszPlain[0] == '\xff' ? 3 : std::strlen(c.pszPlain));
        EXPECT_EQ(usersvc::Base64Encode(plain), c.pszBase64);
        std::string back;
        EXPECT_TRUE(usersvc::Base64Decode(c.pszBase64, &back));
        EXPECT_EQ(back, plain);
    }
    std::string out;
    // In order: a length that is no multiple of 4, too much padding, a byte outside the alphabet,
    // padding in the middle of the text, and padding at the start.
    for (const char* pszBad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="})
        EXPECT_FALSE(usersvc::Base64Decode(pszBad, &out)) << pszBad;
    const std::string list(5000, 'x');
    ASSERT_TRUE(usersvc::UnzipBase64(usersvc::ZipBase64(list), &out));
    EXPECT_EQ(out, list);
    // Base64 that holds no zlib stream, and a cut stream.
    EXPECT_FALSE(usersvc::UnzipBase64(usersvc::Base64Encode("not zlib"), &out));
    std::string cut = usersvc::ZipBase64(list);
    // Dividing by 4 and multiplying again rounds down to whole Base64 groups, for example 44 / 2 =
    // 22 becomes 20. The cut text is therefore still valid Base64, and it is the zlib step that
    // has to notice the missing end.
    cut.resize(cut.size() / 2 / 4 * 4);
    EXPECT_FALSE(usersvc::UnzipBase64(cut, &out));
}

TEST(CloudStoreGroups, RecordsAndItemsConvertBothWays) {
    // The second group has a name of non-ASCII bytes and an empty cloud id; both must come back
    // unchanged.
    const std::vector<std::vector<std::string>> groups = {{"AB", "Name A", "c7"},
                                                          {"CD", "\xb0\xe5\xbf\xe9", ""}};
    const std::string raw = usersvc::GroupsToRecords(groups);
    ASSERT_EQ(raw.size(), 2 * usersvc::kGroupRecordSize);
    // The order within a record differs from that of an item: the name is at offset 0, the code at
    // 50 and the cloud id at 100, while the item is code, name, cloud id.
    EXPECT_EQ(raw.substr(0, 6), "Name A");
    EXPECT_EQ(raw.substr(50, 2), "AB");
    EXPECT_EQ(raw.substr(100, 2), "c7");
    EXPECT_EQ(usersvc::RecordsToGroups(raw), groups);
    // A partial record is not a record.
    EXPECT_EQ(usersvc::RecordsToGroups(raw + "tail").size(), 2u);
}

// Runs each case twice, with a plain and a zipped difference, against a fresh store. It then
// compares three things with the expected result: the stored data, the data in the answer and the
// push.
TEST(CloudStoreSynch, DifferencesApplyToListsAndGroups) {
    struct Case {
        const char* pszName;
        int nType;
        std::string before;  // list text or "code,code" of groups
        std::string sort, add, del;
        bool bFront;
        std::string after;
    };
    const std::string kNone;
    // Lines added in front keep their own order, so "1C", "1D" before "1A", "1B" gives 1C, 1D, 1A,
    // 1B. Added text may lack the last line end; the stored list has one after every line.
    const Case cases[] = {
        {"add behind", 3, "1A\r\n1B\r\n", kNone, "1C", kNone, false, "1A\r\n1B\r\n1C\r\n"},
        {"add in front", 3, "1A\r\n1B\r\n", kNone, "1C\r\n1D", kNone, true,
         "1C\r\n1D\r\n1A\r\n1B\r\n"},
        {"delete", 1, "1A\r\n1B\r\n1C\r\n", kNone, kNone, "1B", false, "1A\r\n1C\r\n"},
        {"sort replaces", 3, "1A\r\n1B\r\n", "1B\r\n1A\r\n", kNone, kNone, false, "1B\r\n1A\r\n"},
        {"known add kept once", 1, "1A\r\n", kNone, "1A\r\n1B", kNone, false, "1A\r\n1B\r\n"},
        {"first upload", 3, "", "1A\r\n1B", kNone, kNone, false, "1A\r\n1B\r\n"},
        {"groups add", 2, "AA,BB", kNone, R"([["CC","nc",""]])", kNone, false, "AA,BB,CC"},
        {"groups add in front", 2, "AA,BB", kNone, R"([["CC","nc",""]])", kNone, true, "CC,AA,BB"},
        {"groups delete", 2, "AA,BB,CC", kNone, kNone, R"([["BB","nb",""]])", false, "AA,CC"},
        {"groups sort", 2, "AA,BB", R"([["BB","nb",""],["AA","na",""]])", kNone, kNone, false,
         "BB,AA"},
    };
    for (const bool bZip : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pszName) + (bZip ? " zipped" : ""));
            CloudStore store;
            std::string push, user, dataId;
            // With nothing stored before, dataId stays empty and the store has to create the item
            // itself.
            if (!c.before.empty()) {
                CloudItem item;
                item.dataId = "d1";
                item.nType = c.nType;
                item.title = c.nType == 2 ? "blocknew.cfg" : "AB";
                std::string plain = c.before;
                if (c.nType == 2) {
                    std::vector<std::vector<std::string>> groups;
                    // Works only for codes of two characters: a step of 3 skips the comma, so
                    // "AA,BB,CC" is read at 0, 3 and 6. Every group is named "n" while the delete
                    // case sends "nb", so removing a group must not depend on equal names.
                    for (size_t n = 0; n < plain.size(); n += 3)
                        groups.push_back({plain.substr(n, 2), "n", ""});
                    plain = usersvc::GroupsToRecords(groups);
                }
                JValue content = JValue::Object();
                // Group data is coded twice: records to Base64, then zlib and Base64 again. Lists
                // are stored as they are. nStorage keeps its default of 1 in both cases.
                content.Set(
                    "Data",
                    JValue::String(c.nType == 2 ? usersvc::ZipBase64(usersvc::Base64Encode(plain))
                                                : plain));
                item.content = usersvc::WriteJson(content);
                // Starting at 4 makes a changed item (v5) distinct from a newly created one (v1).
                item.nVersion = 4;
                store.Put("u1", item);
                dataId = "d1";
            }
            const std::string title = c.nType == 2 ? "blocknew.cfg" : "AB";
            CloudAnswer a = store.Synch(
                SynchBody("u1", c.nType, title, dataId, c.sort, c.add, c.del, c.bFront, bZip), 1000,
                &user, &push);
            ASSERT_EQ(a.nReturn, 0) << a.message;
            ASSERT_EQ(a.rows.size(), 1u);
            EXPECT_EQ(user, "u1");
            // The id is taken from the answer because a created item gets its id from the store.
            const std::string id = FieldOf(a.rows[0], "DataID");
            EXPECT_EQ(FieldOf(a.rows[0], "Version"), c.before.empty() ? "v1" : "v5");
            std::string plain;
            ASSERT_TRUE(CloudStore::PlainData(*store.Find("u1", id), &plain));
            // The answer carries the same data: the list text itself for the
            // own stocks, a JSON text otherwise (group records as Base64).
            std::string answered = FieldOf(a.rows[0], "Content");
            // Type 1 answers the list text directly; for the other types the list or records must
            // first be taken out of "Data".
            if (c.nType != 1) {
                JValue v;
                ASSERT_TRUE(usersvc::ParseJson(answered, &v));
                answered = v.Get("Data")->Str();
            }
            // The answer is plain even when the request was zipped.
            EXPECT_EQ(FieldOf(a.rows[0], "StorageType"), "1");
            if (c.nType == 2) {
                std::string codes;
                // Only codes are compared, in order, since seeded and added groups have different
                // names.
                for (const auto& g : usersvc::RecordsToGroups(plain))
                    codes += (codes.empty() ? "" : ",") + g[0];
                EXPECT_EQ(codes, c.after);
                EXPECT_EQ(answered, usersvc::Base64Encode(plain));
            } else {
                EXPECT_EQ(plain, c.after);
                EXPECT_EQ(answered, plain);
            }
            EXPECT_NE(push.find("\"type\":4"), std::string::npos);
            EXPECT_NE(push.find("\"DeleteFlag\":0"), std::string::npos);
        }
    }
}

TEST(CloudStoreSynch, BadRequestsAreRefusedAndChangeNothing) {
    CloudStore store;
    CloudItem item;
    item.dataId = "d1";
    item.nType = 3;
    item.title = "AB";
    // Storage type 4 makes the store unzip the data, which fails here; as type 1 the same text
    // would pass for a plain list.
    item.nStorage = 4;
    item.content = R"({"Data":"bm90IHpsaWI="})";  // Base64, no zlib
    store.Put("u1", item);
    // The first three are no JSON array of one object. The rest lack a user, name type 5, meet the
    // undecodable item, or carry a group list that does not parse.
    const std::string cases[] = {
        "",
        "[]",
        "{}",
        SynchBody("", 3, "AB", "", "", "1A", "", false),
        SynchBody("u1", 5, "AB", "", "", "1A", "", false),
        SynchBody("u1", 3, "AB", "d1", "", "1A", "", false),  // stored data undecodable
        SynchBody("u1", 2, "blocknew.cfg", "", "", "[[oops", "", false),
    };
    for (const std::string& body : cases) {
        SCOPED_TRACE(body);
        std::string user, push;
        CloudAnswer a = store.Synch(body, 1, &user, &push);
        EXPECT_EQ(a.nReturn, -1);
        EXPECT_TRUE(push.empty());
    }
    // Requests without an id could have created an item, so the id list is checked as well as the
    // version of the stored one.
    EXPECT_EQ(store.Ids("u1"), std::vector<std::string>{"d1"});
    EXPECT_EQ(store.Find("u1", "d1")->nVersion, 0);
}

TEST(CloudStoreCalls, UploadQueryAndDeleteKeepEachUserApart) {
    CloudStore store;
    auto upload = [&](const std::string& user, const char* pszType, const char* pszTitle,
                      const char* pszId, std::string* pPush) {
        return store.Upload({{"DataType", pszType},
                             {"Title", pszTitle},
                             {"Explain", "x"},
                             {"QIMID", user},
                             {"StorageType", "1"},
                             {"DataID", pszId},
                             {"Content", R"({"Data":"1A\r\n","FileName":"AB.blk"})"}},
                            86400 * 365, pPush);
    };
    std::string push;
    CloudAnswer a = upload("u1", "3", "AB", "", &push);
    ASSERT_EQ(a.nReturn, 0);
    EXPECT_EQ(a.columns, (std::vector<std::string>{"DataID", "Verson"}));
    const std::string id = FieldOf(a.rows[0], "DataID");
    EXPECT_EQ(FieldOf(a.rows[0], "Verson"), "v1");
    EXPECT_NE(push.find("\"Title\":\"AB\""), std::string::npos);
    // The same title again, without its id: the same item, a new version.
    store.SetVersionField("Version");
    a = upload("u1", "3", "AB", "", &push);
    EXPECT_EQ(FieldOf(a.rows[0], "DataID"), id);
    EXPECT_EQ(FieldOf(a.rows[0], "Version"), "v2");
    EXPECT_EQ(FieldOf(a.rows[0], "Verson"), "(none)");
    // A second type for u1, so that the queries below can tell a filter by type from one by user:
    // "0,2,3,5" finds both items, "2,3," only one.
    upload("u1", "0", "MA_2", "", &push);
    upload("u2", "3", "AB", "", &push);
    EXPECT_EQ(store.Ids("u1").size(), 2u);
    EXPECT_EQ(store.Ids("u2").size(), 1u);
    // An upload without a title or content is refused.
    EXPECT_EQ(store.Upload({{"QIMID", "u1"}, {"DataType", "3"}}, 0, &push).nReturn, -1);

    struct Query {
        Fields req;
        size_t nRows;
    };
    // The item of id is at v2 after its two uploads. A trailing comma in the type list is
    // accepted, and an unknown id or user gives no rows but still nReturn 0.
    const Query queries[] = {
        {{{"QIMID", "u1"}, {"DataID", id}, {"QueryType", "0"}, {"DataType", "3"}}, 1},
        {{{"QIMID", "u1"}, {"DataID", "nope"}, {"QueryType", "0"}}, 0},
        {{{"QIMID", "u1"}, {"DataType", "0,2,3,5"}, {"QueryType", "1"}, {"Condition", ""}}, 2},
        {{{"QIMID", "u1"}, {"DataType", "2,3,"}, {"QueryType", "1"}, {"Condition", ""}}, 1},
        // A known version is not sent again; an old one is.
        {{{"QIMID", "u1"}, {"DataType", "3"}, {"QueryType", "1"}, {"Condition", id + ":v2,"}}, 0},
        {{{"QIMID", "u1"}, {"DataType", "3"}, {"QueryType", "1"}, {"Condition", id + ":v1,"}}, 1},
        {{{"QIMID", "u3"}, {"DataType", "3"}, {"QueryType", "1"}}, 0},
    };
    for (const Query& q : queries) {
        CloudAnswer answer = store.Query(q.req);
        EXPECT_EQ(answer.nReturn, 0);
        EXPECT_EQ(answer.rows.size(), q.nRows)
            << FieldOf(q.req, "DataType") << FieldOf(q.req, "Condition");
    }
    CloudAnswer detail =
        store.Query({{"QIMID", "u1"}, {"DataID", id}, {"QueryType", "0"}, {"DataType", "3"}});
    EXPECT_EQ(FieldOf(detail.rows[0], "Content"), R"({"Data":"1A\r\n","FileName":"AB.blk"})");
    // DateText gives local time, so the expected text is computed instead of written out, which
    // keeps the test independent of the time zone.
    EXPECT_EQ(FieldOf(detail.rows[0], "CloudDate"), usersvc::DateText(86400 * 365));
    EXPECT_EQ(FieldOf(detail.rows[0], "Title"), "AB");
    EXPECT_EQ(store.Query({{"QIMID", "u1"}, {"QueryType", "2"}}).nReturn, -1);

    // Without clearing, push would still hold the text of the last upload.
    push.clear();
    EXPECT_EQ(store.Delete({{"QIMID", "u1"}, {"DataID", id}}, &push).nReturn, 0);
    EXPECT_NE(push.find("\"DeleteFlag\":1"), std::string::npos);
    EXPECT_EQ(store.Find("u1", id), nullptr);
    // Deleting an id that is already gone is an error, unlike querying one.
    EXPECT_EQ(store.Delete({{"QIMID", "u1"}, {"DataID", id}}, &push).nReturn, -1);
    EXPECT_NE(store.Find("u2", store.Ids("u2")[0]), nullptr);
}

}  // namespace
