// Local configuration files: the five kinds through one table, JSON rows and
// members, the enciphered form against an independent Blowfish, failed and
// refused writes, and damaged files that must stay as they are.
#include "SessionManager/LocalCfg.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/Profile.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchHome.h"

using namespace qim::mobile;

namespace {

// Reads through a 256-byte stack buffer, so it suits short values only. The result is copied into
// the returned string before that buffer goes out of scope. The default index of -1 is what the
// tests pass for a plain member or attribute; repeated elements and array rows need an index from
// 0.
std::string Str(ILocalCfg* pCfg, const char* pszSection, const char* pszKey, int nIndex = -1) {
    char sz[256];
    return pCfg->GetString(pszSection, pszKey, sz, sizeof(sz), nIndex, FALSE);
}

// The attribute of the element at the path below the document's root,
// through libxml2; "<none>" when missing.
std::string XmlAttr(const std::string& file, const std::vector<std::string>& path,
                    const char* pszAttr) {
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network while it parses.
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    if (doc == nullptr) return "<unreadable>";
    xmlNodePtr node = xmlDocGetRootElement(doc);
    for (const std::string& name : path) {
        xmlNodePtr child = node ? node->children : nullptr;
        // Siblings include text nodes such as the whitespace between tags, so the type is checked
        // before the name. The comparison is case-sensitive, and the first matching element wins
        // when several share a name.
        while (child && (child->type != XML_ELEMENT_NODE ||
                         name != reinterpret_cast<const char*>(child->name)))
            child = child->next;
        node = child;
    }
    std::string value = "<none>";
    if (node != nullptr) {
        // xmlGetProp hands back a copy that the caller owns. It is released with xmlFree, and the
        // document is freed only after the last use of node, which points into it.
        xmlChar* p = xmlGetProp(node, reinterpret_cast<const xmlChar*>(pszAttr));
        if (p != nullptr) {
            value = reinterpret_cast<const char*>(p);
            xmlFree(p);
        }
    }
    xmlFreeDoc(doc);
    return value;
}

// Enciphers or deciphers under the key text in force at the moment of the call, so a test that
// changes the key with CfgSetDaxKeyText changes this result too. The vector has the input's
// length, with a trailing part block passed through unchanged.
std::vector<uint8_t> OracleCipher(std::string text, bool bEncrypt) {
    char szKey[260];
    int nKey = CfgGetDaxKeyText(szKey, sizeof(szKey));
    std::vector<uint8_t> data(text.begin(), text.end());
    bforacle::Cipher cipher = bforacle::Cipher::Keyed(szKey, static_cast<size_t>(nKey));
    // Blowfish works on 8-byte blocks, so the length is rounded down: 19 bytes give 19 / 8 * 8 =
    // 16 ciphered bytes and 3 left as they were.
    size_t nWhole = data.size() / 8 * 8;
    if (bEncrypt)
        cipher.Encrypt(data.data(), nWhole);
    else
        cipher.Decrypt(data.data(), nWhole);
    return data;
}

// Built from the range, so NUL bytes survive. Callers that want only the text before the padding
// go through c_str().
std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// A JSON text as RapidJSON writes it back compactly ("<unparsable>" when it
// does not parse), so that texts compare by content.
std::string Canon(const std::string& text) {
    // Parsing stops at the first NUL. Member order is kept, so the same members in another order
    // compare as different, and two texts that both fail to parse compare as equal.
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError()) return "<unparsable>";
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

// Members are destroyed in reverse order, so the core goes while m_home is still alive. Swapping
// the two would let configurations that save on destruction outlive the directory object they
// write under.
class LocalCfgTest : public ::testing::Test {
protected:
    // The model keeps the configuration. Tests never delete the pointer, and must not use it after
    // DropModel.
    ILocalCfg* Open(const std::string& name, int nType, BOOL bNoSave = FALSE) {
        return m_core.Model().OpenCfg((m_home / name).c_str(), nType, bNoSave);
    }
    std::string PathOf(const std::string& name) { return m_home / name; }

    ScratchHome m_home;
    FakeAppCore m_core;
};

// One table over the kinds: what a typed write stores, what the hooks see,
// what flush and reload answer and what lands in the file.
TEST_F(LocalCfgTest, KindsShareOneInterfaceAndDifferWhereTheKindSays) {
    enum FileCheck { kJsonFile, kXmlFile, kIniFile, kNoFile };
    struct Case {
        int nType;
        const char* pszFile;
        // When false, even the getters with a default answer 0 or 0.0 instead of the caller's
        // default.
        bool bValues;  // typed values are kept
        // The two answers are not comparable across kinds: JSON, XML and the memory cache answer 0
        // where INI and Other answer 1, in the same successful run.
        int nFlush, nReload;
        // For XML these are the indexes of the new elements, 0 then 1, and the count is 2. For
        // JSON the second call leaves the one empty object in place, and its count is that of its
        // members, 0.
        int nAddNode1, nAddNode2, nCount;  // AddNode twice, then GetCount
        FileCheck eFile;
    } cases[] = {
        {CfgType_Json, "a.json", true, 0, 0, 1, 1, 0, kJsonFile},
        {CfgType_MemCache, "m.json", true, 0, 0, 1, 1, 0, kNoFile},
        {CfgType_Xml, "a.xml", true, 0, 0, 0, 1, 2, kXmlFile},
        {CfgType_INI, "a.ini", true, 1, 1, 0, 0, 0, kIniFile},
        {CfgType_Other, "a.other", false, 1, 1, 0, 0, 0, kNoFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszFile);
        ILocalCfg* pCfg = Open(c.pszFile, c.nType);
        ASSERT_NE(pCfg, nullptr);
        // Lives for one turn of the loop while the configuration lives on in the model, hence the
        // ClearCfgHook at the end of the turn. Leaving it out would leave a pointer to a dead
        // hook.
        RecordingHook hook;
        pCfg->RegCfgHook(&hook);
        pCfg->RegCfgHook(&hook);  // once only

        EXPECT_EQ(pCfg->SetInt("Public", "LogLevel", 3, -1, FALSE), c.bValues ? 0 : kCfgNotStored);
        EXPECT_EQ(pCfg->SetInt("Public", "LogLevel", 4, -1, FALSE), c.bValues ? 0 : kCfgNotStored);
        pCfg->SetString("Public", "Name", "qim", -1, FALSE);
        // 1.5 has an exact binary form, so the float, the JSON double and the text "1.500000" can
        // all be compared without rounding.
        pCfg->SetFloat("Public", "Rate", 1.5f, -1, FALSE);
        EXPECT_EQ(pCfg->GetInt("Public", "LogLevel", -1, FALSE), c.bValues ? 4 : 0);
        EXPECT_EQ(pCfg->GetIntDef("Public", "Missing", 7, -1, FALSE), c.bValues ? 7 : 0);
        EXPECT_EQ(Str(pCfg, "Public", "Name"), c.bValues ? "qim" : "");
        EXPECT_FLOAT_EQ(pCfg->GetFloat("Public", "Rate", -1, FALSE), c.bValues ? 1.5f : 0.0f);
        EXPECT_FLOAT_EQ(pCfg->GetFloatDef("Public", "None", 2.5f, -1, FALSE),
                        c.bValues ? 2.5f : 0.0f);

        if (c.bValues) {
            // Told before each change, with the new value as text.
            ASSERT_GE(hook.Calls().size(), 4u);
            // One call per write, in order: 0 is LogLevel 3, 1 is LogLevel 4, 2 is Name, 3 is
            // Rate. Had the second RegCfgHook added the hook again, index 1 would repeat the first
            // write with the value "3".
            EXPECT_EQ(hook.Calls()[1].what, "set");
            EXPECT_EQ(hook.Calls()[1].value, "4");
            // The hook is told while the old value is still stored, so the second write shows 3
            // here.
            EXPECT_EQ(hook.Calls()[1].before, "3");
            EXPECT_EQ(hook.Calls()[3].value, "1.500000");
        } else {
            EXPECT_TRUE(hook.Calls().empty());
        }

        EXPECT_EQ(pCfg->AddNode("Hosts", "Host", FALSE), c.nAddNode1);
        EXPECT_EQ(pCfg->AddNode("Hosts", "Host", FALSE), c.nAddNode2);
        EXPECT_EQ(pCfg->GetCount("Hosts", "Host", FALSE), c.nCount);

        EXPECT_EQ(pCfg->FlushCfg(TRUE), c.nFlush);
        switch (c.eFile) {
            case kJsonFile: {
                rapidjson::Document doc;
                doc.Parse(ScratchDir::Read(PathOf(c.pszFile)).c_str());
                ASSERT_FALSE(doc.HasParseError());
                EXPECT_EQ(doc["Public"]["LogLevel"].GetInt(), 4);
                EXPECT_STREQ(doc["Public"]["Name"].GetString(), "qim");
                EXPECT_DOUBLE_EQ(doc["Public"]["Rate"].GetDouble(), 1.5);
                EXPECT_TRUE(doc["Hosts"]["Host"].IsObject());
                break;
            }
            case kXmlFile:
                EXPECT_EQ(XmlAttr(PathOf(c.pszFile), {"Public"}, "LogLevel"), "4");
                EXPECT_EQ(XmlAttr(PathOf(c.pszFile), {"Public"}, "Rate"), "1.500000");
                break;
            case kIniFile:
                // Read back through the profile function, not through pCfg, so the check rests on
                // the file and not on what the object holds.
                EXPECT_EQ(GetPrivateProfileInt("Public", "LogLevel", 0, PathOf(c.pszFile).c_str()),
                          4);
                EXPECT_NE(ScratchDir::Read(PathOf(c.pszFile)).find("Rate=1.500000"),
                          std::string::npos);
                break;
            case kNoFile:
                // For the memory cache this holds although FlushCfg has just answered 0: success
                // there does not mean that a file exists.
                EXPECT_FALSE(ScratchDir::Exists(PathOf(c.pszFile)));
                break;
        }
        // The file kinds find the 4 again because the flush came first. The memory cache has no
        // file to go back to and must keep its values across the reload.
        EXPECT_EQ(pCfg->ReloadCfg(TRUE), c.nReload);
        EXPECT_EQ(pCfg->GetInt("Public", "LogLevel", -1, FALSE), c.bValues ? 4 : 0);
        pCfg->ClearCfgHook();
    }
}

TEST_F(LocalCfgTest, MissingEmptyOrNullJsonLoadsAsAnEmptyObject) {
    const char* texts[] = {nullptr, "", "null"};
    int n = 0;
    for (const char* pszText : texts) {
        std::string name = "c" + std::to_string(n++) + ".json";
        // The null entry writes no file, so c0.json stands for the missing case. Each text gets
        // its own file name, so no case meets the state of the one before.
        if (pszText != nullptr) {
            ASSERT_TRUE(ScratchDir::Write(PathOf(name), pszText));
        }
        ILocalCfg* pCfg = Open(name, CfgType_Json);
        EXPECT_EQ(pCfg->GetIntDef("Public", "LogLevel", 7, -1, FALSE), 7) << name;
        EXPECT_EQ(pCfg->GetInt("Public", "LogLevel", -1, FALSE), 0) << name;
        EXPECT_EQ(std::string(pCfg->GetCfgText().Str()), "{}") << name;
    }
}

TEST_F(LocalCfgTest, JsonValuesRowsAndMembers) {
    ASSERT_TRUE(ScratchDir::Write(
        PathOf("d.json"),
        R"({"Public":{"Null":null,"Word":"null","N":12},"Rows":[["a"],["b","c"]],)"
        R"("BestHost":{"x":1,"y":2,"z":3}})"));
    ILocalCfg* pCfg = Open("d.json", CfgType_Json);
    char sz[64];
    EXPECT_STREQ(pCfg->GetStringDef("Public", "Null", "dflt", sz, sizeof(sz), -1, FALSE), "dflt");
    EXPECT_STREQ(pCfg->GetStringDef("Public", "Gone", "dflt", sz, sizeof(sz), -1, FALSE), "dflt");
    EXPECT_EQ(Str(pCfg, "Public", "Word"), "");  // a stored "null" reads as empty
    EXPECT_EQ(Str(pCfg, "Public", "N"), "12");
    // In an array section the index picks the row and the key the cell: index 1 is ["b","c"], key
    // "1" is "c". With both at 1 the order does not show; the write to key "2", index 3 below
    // tells them apart.
    EXPECT_EQ(Str(pCfg, "Rows", "1", 1), "c");
    // The section "/" is the document's root, so BestHost is looked up as a top-level member. An
    // object counts its members, here x, y and z.
    EXPECT_EQ(pCfg->GetCount("/", "BestHost", FALSE), 3);
    // A one-byte buffer holds the terminator alone.
    EXPECT_STREQ(pCfg->GetString("Rows", "0", sz, 1, 1, FALSE), "");

    // Rows and cells padded with nulls up to the written position.
    EXPECT_EQ(pCfg->SetString("Rows", "2", "v", 3, FALSE), 0);
    // Index 3 with key "2" on a two-row array: row 2 is filled with null, row 3 is created, and
    // its cells 0 and 1 become null before "v" lands in cell 2.
    EXPECT_NE(
        Canon(pCfg->GetCfgText().Str()).find(R"("Rows":[["a"],["b","c"],null,[null,null,"v"]])"),
        std::string::npos)
        << pCfg->GetCfgText().Str();
    // A new section path is created by a write, never by a read.
    EXPECT_EQ(Str(pCfg, "New/Deep", "k"), "");
    EXPECT_EQ(std::string(pCfg->GetCfgText().Str()).find("New"), std::string::npos);
    EXPECT_EQ(pCfg->SetInt("New/Deep", "k", 5, -1, FALSE), 0);
    EXPECT_EQ(pCfg->GetInt("New/Deep", "k", -1, FALSE), 5);

    // Array items: an array section grows, an object member becomes [[]].
    EXPECT_EQ(pCfg->AddArrayItem("Rows", "ignored", FALSE), 4);
    // The call above answers 4 because the rows already took indexes 0 to 3. Public is an object,
    // so here the key counts: List is created with one empty row, at index 0.
    EXPECT_EQ(pCfg->AddArrayItem("Public", "List", FALSE), 0);
    EXPECT_EQ(Str(pCfg, "Public", "List"), "[[]]");
    // Deleting blanks the place without removing it. The member N stays with an empty object as
    // its value, and a deleted cell becomes an empty array, so the cells after it keep their
    // positions.
    pCfg->DeleteData("Public", "N", -1, FALSE);
    EXPECT_EQ(Str(pCfg, "Public", "N"), "{}");
    pCfg->DeleteData("Rows", "0", 1, FALSE);
    EXPECT_EQ(Str(pCfg, "Rows", "0", 1), "[]");
}

TEST_F(LocalCfgTest, FlushFlagWritesAtOnceOtherwiseAtFlushOrDestruction) {
    ILocalCfg* pCfg = Open("syscfg.json", CfgType_Json);
    EXPECT_EQ(pCfg->SetInt("Public", "LogLevel", 2, -1, TRUE), 0);
    EXPECT_EQ(ScratchDir::Read(PathOf("syscfg.json")).find('\n'), std::string::npos);  // compact
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("syscfg.json"))),
              Canon(R"({"Public":{"LogLevel":2}})"));
    // Without the flush flag the change lives in memory alone; the file must still show 2.
    pCfg->SetInt("Public", "LogLevel", 3, -1, FALSE);
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("syscfg.json"))),
              Canon(R"({"Public":{"LogLevel":2}})"));
    // A read with the reload flag drops what was not flushed.
    EXPECT_EQ(pCfg->GetInt("Public", "LogLevel", -1, TRUE), 2);
    pCfg->SetInt("Public", "LogLevel", 4, -1, FALSE);
    // Destroys the configuration, which saves the pending 4 on its way out. pCfg dangles from here
    // on, so only the file is looked at.
    m_core.DropModel();
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("syscfg.json"))),
              Canon(R"({"Public":{"LogLevel":4}})"));
}

// A whole-text edit holds the object from its read to its write: a value
// another thread sets while the edit runs lands after it, not under it.
TEST_F(LocalCfgTest, WholeTextEditsKeepWhatOtherThreadsSetMeanwhile) {
    ILocalCfg* pCfg = Open("datacache.json", CfgType_Json);
    pCfg->SetInt("PriChange/Status/ONE_3", "Change", 0, -1, TRUE);
    // Declared outside the edit so that it can be joined after EditCfgText returns. Joining inside
    // the edit would deadlock: the writer waits for the object that the edit holds.
    std::thread writer;
    const std::function<bool(std::string&)> edit = [&](std::string& text) {
        EXPECT_EQ(Canon(text), Canon(R"({"PriChange":{"Status":{"ONE_3":{"Change":0}}}})"));
        // The writer starts now and waits for the object.
        writer =
            std::thread([pCfg] { pCfg->SetInt("PriChange/Status/UNO_3", "Change", 1, -1, TRUE); });
        // Drops ONE_3 and replaces the whole text. If the writer could get in between the read and
        // this write, its UNO_3 would vanish too; the final file holding UNO_3 alone shows it came
        // afterwards.
        text = R"({"PriChange":{"Status":{}}})";
        return true;
    };
    EXPECT_EQ(pCfg->EditCfgText(edit), 0);
    writer.join();
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("datacache.json"))),
              Canon(R"({"PriChange":{"Status":{"UNO_3":{"Change":1}}}})"));
    // An edit that declines, or a text that does not parse, changes nothing.
    const std::function<bool(std::string&)> declined = [](std::string& text) {
        // The text is changed and then declined, to show that the return value decides and not
        // whether the string was touched.
        text = "{}";
        return false;
    };
    const std::function<bool(std::string&)> broken = [](std::string& text) {
        text = "{\"PriChange\":";
        return true;
    };
    EXPECT_EQ(pCfg->EditCfgText(declined), qim::mobile::kCfgNotStored);
    EXPECT_EQ(pCfg->EditCfgText(broken), qim::mobile::kCfgLoadFailed);
    EXPECT_EQ(pCfg->GetInt("PriChange/Status/UNO_3", "Change", -1, FALSE), 1);
}

TEST_F(LocalCfgTest, MemCacheIsNeverReadButSetCfgTextWritesIt) {
    ASSERT_TRUE(ScratchDir::Write(PathOf("memcache.json"), R"({"Network":{"WeakNetwork":1}})"));
    ILocalCfg* pCfg = Open("memcache.json", CfgType_MemCache);
    EXPECT_EQ(pCfg->GetInt("Network", "WeakNetwork", -1, FALSE), 0);
    pCfg->SetInt("Network", "WeakNetwork", 2, -1, FALSE);
    EXPECT_EQ(pCfg->FlushCfg(TRUE), 0);
    EXPECT_EQ(pCfg->ReloadCfg(TRUE), 0);
    // The 2 survives a reload although a file of that name holds 1, and the flush before it left
    // that file alone.
    EXPECT_EQ(pCfg->GetInt("Network", "WeakNetwork", -1, FALSE), 2);
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("memcache.json"))),
              Canon(R"({"Network":{"WeakNetwork":1}})"));
    EXPECT_EQ(pCfg->SetCfgText(R"({"a":1})"), 0);
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("memcache.json"))), Canon(R"({"a":1})"));
}

TEST_F(LocalCfgTest, XmlRepeatedElementsAndCounts) {
    ILocalCfg* pCfg = Open("v.xml", CfgType_Xml);
    EXPECT_EQ(pCfg->AddNode("TAEngine/Hosts", "Host", FALSE), 0);
    EXPECT_EQ(pCfg->AddNode("TAEngine/Hosts", "Host", FALSE), 1);
    EXPECT_EQ(pCfg->AddNode("TAEngine/Hosts", "Host", FALSE), 2);
    // The elements were added as "Host", so the count matches names without regard to case.
    EXPECT_EQ(pCfg->GetCount("TAEngine/Hosts", "HOST", FALSE), 3);
    EXPECT_EQ(pCfg->GetCount("Nowhere", "Host", FALSE), 0);
    pCfg->SetString("TAEngine/Hosts/Host", "IP", "10.0.0.2", 1, FALSE);
    EXPECT_EQ(Str(pCfg, "TAEngine/Hosts/Host", "IP", 1), "10.0.0.2");
    EXPECT_EQ(pCfg->GetIntDef("TAEngine/Hosts/Host", "Port", 7709, 1, FALSE), 7709);
    pCfg->DeleteData("TAEngine/Hosts", "Host", 1, FALSE);
    // The third Host never had an IP, so this reads empty even if it has moved up to index 1.
    EXPECT_EQ(Str(pCfg, "TAEngine/Hosts/Host", "IP", 1), "");
    EXPECT_EQ(pCfg->FlushCfg(TRUE), 0);
    // The IP was set on a Host element and must not have ended up on its parent.
    EXPECT_EQ(XmlAttr(PathOf("v.xml"), {"TAEngine", "Hosts"}, "IP"), "<none>");

    // A text that does not parse keeps the document.
    pCfg->SetInt("TAEngine/Log", "Level", 3, -1, FALSE);
    // The tags cross, so the parse fails. The Level set just before must still be there, which
    // shows that the new text is parsed before the old document is given up.
    EXPECT_EQ(pCfg->SetCfgText("<a><b></a>"), kCfgLoadFailed);
    EXPECT_EQ(pCfg->GetInt("TAEngine/Log", "Level", -1, FALSE), 3);
}

TEST_F(LocalCfgTest, IniKeepsItsOwnRules) {
    ILocalCfg* pCfg = Open("q.ini", CfgType_INI);
    pCfg->SetString("Public", "A", "1", -1, FALSE);
    // For INI this leaves the value as it is, and GetCount answers 0 even for a key that exists.
    // Code that works across kinds cannot rely on either.
    pCfg->DeleteData("Public", "A", -1, FALSE);
    EXPECT_EQ(Str(pCfg, "Public", "A"), "1");
    EXPECT_EQ(pCfg->GetCount("Public", "A", FALSE), 0);
    // Success is 1 here, not the 0 of JSON. The text replaces the whole file: the [Public] section
    // is gone from what GetCfgText returns below.
    EXPECT_EQ(pCfg->SetCfgText("[S]\r\nk=v\r\n"), 1);
    EXPECT_EQ(Str(pCfg, "S", "k"), "v");
    EXPECT_EQ(std::string(pCfg->GetCfgText().Str()), "[S]\r\nk=v\r\n");
}

// Copies the names into strings that outlive the array, and checks that the returned count agrees
// with the list.
std::vector<std::string> Names(ILocalCfg* pCfg, const char* pszSection, BOOL bReload = FALSE) {
    TClibArray<TClibStr> arr;
    arr.Add("stale");  // the list is emptied first
    int n = pCfg->GetMemberNames(pszSection, arr, bReload);
    std::vector<std::string> out;
    for (int i = 0; i < arr.GetSize(); ++i)
        out.emplace_back(arr[i].Str());
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

TEST_F(LocalCfgTest, MemberNamesOfASectionInFileOrder) {
    using V = std::vector<std::string>;
    ASSERT_TRUE(ScratchDir::Write(
        PathOf("m.json"),
        R"({"Up":{"b.zip":{"CurMD5":"1"},"a":{},"n":null,"s":"t"},"Deep":{"In":{"x":1,"y":2}},)"
        R"("Rows":[{"r":1}],"Text":"abc","Empty":{}})"));
    ILocalCfg* pJson = Open("m.json", CfgType_Json);
    // The value does not matter: objects, a null and a string are all listed, in file order and
    // not sorted.
    EXPECT_EQ(Names(pJson, "Up"), (V{"b.zip", "a", "n", "s"}));
    EXPECT_EQ(Names(pJson, "Deep/In"), (V{"x", "y"}));
    EXPECT_EQ(Names(pJson, "/"), (V{"Up", "Deep", "Rows", "Text", "Empty"}));
    // In turn: an array, a string, an object without members, a missing name, a missing name below
    // an empty object, and a path of eleven names, one more than a path may have.
    for (const char* psz : {"Rows", "Text", "Empty", "Gone", "Up/a/none", "a/b/c/d/e/f/g/h/i/j/k"})
        EXPECT_EQ(Names(pJson, psz), V{}) << psz;
    // A read creates nothing.
    EXPECT_EQ(std::string(pJson->GetCfgText().Str()).find("Gone"), std::string::npos);
    // With reload the file's current members count.
    ASSERT_TRUE(ScratchDir::Write(PathOf("m.json"), R"({"Up":{"c":{}}})"));
    EXPECT_EQ(Names(pJson, "Up"), (V{"b.zip", "a", "n", "s"}));
    EXPECT_EQ(Names(pJson, "Up", TRUE), V{"c"});

    // INI: keys with values, in file order, however many there are.
    std::string text = "[Other]\r\nz=1\r\n[Up]\r\nk2=a\r\nk1=\r\nnovalue\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(ScratchDir::Write(PathOf("m.ini"), text));
    ILocalCfg* pIni = Open("m.ini", CfgType_INI);
    V ini = Names(pIni, "Up");
    // 3000 generated keys plus k2 and k1. An empty value still counts, but "novalue" has no equals
    // sign and is left out, as is z from the other section.
    ASSERT_EQ(ini.size(), 3002u);
    EXPECT_EQ((V{ini[0], ini[1], ini[2], ini.back()}), (V{"k2", "k1", "key0", "key2999"}));
    EXPECT_EQ(Names(pIni, "Gone"), V{});
    EXPECT_EQ(Names(pIni, ""), V{});

    // Kinds without named members give none.
    EXPECT_EQ(Names(Open("m.xml", CfgType_Xml), "TAEngine"), V{});
    EXPECT_EQ(Names(Open("m.txt", CfgType_Other), "Up"), V{});
}

TEST_F(LocalCfgTest, DataModelMakesDaxEncipheredOnlyForTheExactExtension) {
    auto* pLower = dynamic_cast<CLocalCfgBase*>(Open("x.dax", CfgType_Json));
    auto* pUpper = dynamic_cast<CLocalCfgBase*>(Open("x.DAX", CfgType_Json));
    ASSERT_NE(pLower, nullptr);
    ASSERT_NE(pUpper, nullptr);
    EXPECT_TRUE(pLower->IsEncrypted());
    EXPECT_FALSE(pUpper->IsEncrypted());
}

TEST_F(LocalCfgTest, DaxFilesAreBlowfishUnderTheKeySetting) {
    // Six text bytes go out as 16 enciphered bytes and come back.
    ILocalCfg* pOther = Open("six.dax", CfgType_Other);
    EXPECT_EQ(pOther->SetCfgText("abcdef"), 1);
    std::string file = ScratchDir::Read(PathOf("six.dax"));
    // The padded length is (6 + 10) / 8 * 8 = 16, not the next multiple of 8. By this rule at
    // least 3 and at most 10 NULs follow the text, so a deciphered file always ends in a
    // terminator.
    ASSERT_EQ(file.size(), 16u);
    EXPECT_EQ(Bytes(OracleCipher(file, false)), std::string("abcdef") + std::string(10, '\0'));
    char buf[32] = {};
    EXPECT_EQ(pOther->GetCfgData(buf, sizeof(buf)), 1);
    EXPECT_STREQ(buf, "abcdef");

    // A file of the independent encoder reads; a part block at the end is
    // left out.
    std::string text = R"({"Public":{"CfgEncrypt":1}})";
    // The same padding rule on the encoder's side: 27 characters give 37 / 8 * 8 = 32 bytes, the
    // last 5 of them NUL.
    text.resize((text.size() + 10) / 8 * 8, '\0');
    std::string enciphered = Bytes(OracleCipher(text, true)) + "xyz";
    ASSERT_TRUE(ScratchDir::Write(PathOf("syscfg.dax"), enciphered));
    ILocalCfg* pJson = Open("syscfg.dax", CfgType_Json);
    EXPECT_EQ(pJson->GetInt("Public", "CfgEncrypt", -1, FALSE), 1);
    EXPECT_EQ(pJson->SetInt("Public", "CfgEncrypt", 2, -1, TRUE), 0);
    // The deciphered bytes end in padding; c_str() below cuts the text at the first NUL.
    std::string written = Bytes(OracleCipher(ScratchDir::Read(PathOf("syscfg.dax")), false));
    EXPECT_EQ(Canon(written.c_str()), Canon(R"({"Public":{"CfgEncrypt":2}})"));

    // Another key text deciphers nothing sensible; the default comes back.
    CfgSetDaxKeyText("another key");
    EXPECT_EQ(Open("other.dax", CfgType_Other)->SetCfgText("abcdef"), 1);
    // OracleCipher asks for the key text anew, so it follows the change and can read what was just
    // written.
    EXPECT_EQ(Bytes(OracleCipher(ScratchDir::Read(PathOf("other.dax")), false)).substr(0, 6),
              "abcdef");
    // The key text is set through a free function and not held by the fixture, so it must be put
    // back or later tests in the same process would run under the other key.
    CfgSetDaxKeyText(nullptr);
    EXPECT_NE(Bytes(OracleCipher(ScratchDir::Read(PathOf("other.dax")), false)).substr(0, 6),
              "abcdef");
}

TEST_F(LocalCfgTest, FailedSavesKeepTheOldFileAndTheChange) {
    const std::string before = R"({"BestHost":[],"Public":{"LogLevel":1}})";
    struct Case {
        const char* pszName;
        bool bReadOnly;  // else a lowered file-size limit
    } cases[] = {{"full.json", false}, {"readonly.json", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ScratchDir::Write(PathOf(c.pszName), before));
        auto* pCfg = dynamic_cast<CLocalCfgBase*>(Open(c.pszName, CfgType_Json));
        ASSERT_NE(pCfg, nullptr);
        {
            // Scoped to the inner block: leaving it lifts the limit before the final flush, which
            // has to succeed. It stays null in the read-only case.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.bReadOnly) {
                ASSERT_EQ(chmod(PathOf(c.pszName).c_str(), 0444), 0);
            } else {
                // Every text saved below is longer than 16 bytes, the shortest being the 23 bytes
                // of {"Public":{"Name":"y"}}, so no save can fit.
                limit = std::make_unique<FileSizeLimit>(16);
                ASSERT_TRUE(limit->Ok());
            }
            EXPECT_EQ(pCfg->SetString("Public", "Name", std::string(64, 'x').c_str(), -1, TRUE),
                      kCfgSaveFailed);
            EXPECT_EQ(pCfg->FlushCfg(TRUE), kCfgSaveFailed);
            // The save fails but the text is taken into memory. That is why the last flush writes
            // Name alone, without BestHost, LogLevel or the 64 x's.
            EXPECT_EQ(pCfg->SetCfgText(R"({"Public":{"Name":"y"}})"), kCfgSaveFailed);
            EXPECT_TRUE(pCfg->IsModified());
        }
        EXPECT_EQ(ScratchDir::Read(PathOf(c.pszName)), before);
        if (c.bReadOnly) {
            // Write permission has to return before the flush below can succeed.
            ASSERT_EQ(chmod(PathOf(c.pszName).c_str(), 0644), 0);
        }
        EXPECT_EQ(pCfg->FlushCfg(TRUE), 0);
        EXPECT_FALSE(pCfg->IsModified());
        EXPECT_EQ(Canon(ScratchDir::Read(PathOf(c.pszName))), Canon(R"({"Public":{"Name":"y"}})"));
    }
}

TEST_F(LocalCfgTest, DamagedJsonIsNeverWrittenOver) {
    const std::string damaged = R"({"BestHost":[1,2,)";
    ASSERT_TRUE(ScratchDir::Write(PathOf("datacache.json"), damaged));
    auto* pCfg = dynamic_cast<CCfgJson*>(Open("datacache.json", CfgType_Json));
    ASSERT_NE(pCfg, nullptr);
    EXPECT_TRUE(pCfg->IsDamaged());
    EXPECT_EQ(pCfg->GetIntDef("VeravSet", "HostSet", 9, -1, FALSE), 9);
    // A single value is refused outright while the file is damaged, whereas SetCfgText below does
    // replace the content in memory and still answers with a failure.
    EXPECT_EQ(pCfg->SetInt("VeravSet", "HostSet", 1, -1, TRUE), kCfgNotStored);
    EXPECT_EQ(pCfg->FlushCfg(TRUE), kCfgLoadFailed);
    EXPECT_EQ(pCfg->SetCfgText(R"({"a":1})"), kCfgLoadFailed);
    EXPECT_EQ(pCfg->GetInt("/", "a", -1, FALSE), 1);  // held in memory
    EXPECT_EQ(ScratchDir::Read(PathOf("datacache.json")), damaged);

    // Once repaired and reloaded, it is written again.
    ASSERT_TRUE(ScratchDir::Write(PathOf("datacache.json"), R"({"BestHost":[]})"));
    // A reload that parses ends the damaged state and also drops the {"a":1} held in memory, so
    // "a" is absent from the file written next.
    EXPECT_EQ(pCfg->ReloadCfg(TRUE), 0);
    EXPECT_EQ(pCfg->SetInt("VeravSet", "HostSet", 1, -1, TRUE), 0);
    EXPECT_EQ(Canon(ScratchDir::Read(PathOf("datacache.json"))),
              Canon(R"({"BestHost":[],"VeravSet":{"HostSet":1}})"));

    // Destruction writes nothing over a file that did not parse.
    ASSERT_TRUE(ScratchDir::Write(PathOf("damaged2.json"), damaged));
    // Leaves a pending text in memory, so that the destruction in DropModel has something it could
    // wrongly save.
    Open("damaged2.json", CfgType_Json)->SetCfgText(R"({"b":2})");
    m_core.DropModel();
    EXPECT_EQ(ScratchDir::Read(PathOf("damaged2.json")), damaged);
}

TEST_F(LocalCfgTest, OverlongSectionPathsChangeNothing) {
    // The key k sits at the root on purpose: if a refused path fell back to the root, the reads
    // would answer 5 instead of 7 and the writes would replace it.
    ASSERT_TRUE(ScratchDir::Write(PathOf("p.json"), R"({"k":5})"));
    auto* pCfg = dynamic_cast<CLocalCfgBase*>(Open("p.json", CfgType_Json));
    RecordingHook hook;
    pCfg->RegCfgHook(&hook);
    const char* pszEleven = "a/b/c/d/e/f/g/h/i/j/k";
    // One name of 300 characters, so it is the length that is refused here and not the number of
    // names.
    const std::string overlong(300, 'a');
    for (const char* pszSection : {pszEleven, overlong.c_str()}) {
        EXPECT_EQ(pCfg->GetIntDef(pszSection, "k", 7, -1, FALSE), 7);
        EXPECT_EQ(pCfg->SetInt(pszSection, "k", 1, -1, TRUE), kCfgNotStored);
        // The 0 from these three calls is no sign of success. AddArrayItem also answers 0 for a
        // first row, so only the checks after the loop show that nothing happened.
        EXPECT_EQ(pCfg->AddNode(pszSection, "k", TRUE), 0);
        EXPECT_EQ(pCfg->AddArrayItem(pszSection, "k", TRUE), 0);
        EXPECT_EQ(pCfg->DeleteData(pszSection, "k", -1, TRUE), 0);
    }
    EXPECT_TRUE(hook.Calls().empty());
    EXPECT_FALSE(pCfg->IsModified());
    EXPECT_EQ(Canon(pCfg->GetCfgText().Str()), R"({"k":5})");
    // Ten members are still a path.
    EXPECT_EQ(pCfg->SetInt("a/b/c/d/e/f/g/h/i/j", "k", 1, -1, FALSE), 0);
    EXPECT_EQ(pCfg->GetInt("a/b/c/d/e/f/g/h/i/j", "k", -1, FALSE), 1);
    // The hook is on this function's stack, while the configuration lives until the fixture goes.
    pCfg->ClearCfgHook();
}

TEST_F(LocalCfgTest, ReadWholeFileSizesTheBufferToTheFile) {
    TClibArray<BYTE> data;
    EXPECT_FALSE(ReadWholeFile(data, nullptr));
    EXPECT_FALSE(ReadWholeFile(data, PathOf("none").c_str()));
    // The explicit length of 3 is needed: built from the literal alone, the string would stop at
    // the NUL and hold just "a".
    ASSERT_TRUE(ScratchDir::Write(PathOf("bin"), std::string("a\0b", 3)));
    EXPECT_TRUE(ReadWholeFile(data, PathOf("bin").c_str()));
    // Exactly the file's bytes, with no terminator added, so the buffer must not be used as a C
    // string.
    ASSERT_EQ(data.GetSize(), 3);
    EXPECT_EQ(std::memcmp(data.GetData(), "a\0b", 3), 0);
}

}  // namespace
