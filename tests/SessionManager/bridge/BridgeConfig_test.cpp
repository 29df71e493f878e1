// Engine configuration, host queries and the text table of a data set: the
// bridge on a core started from scratch homes whose "syscfg/verav.xml",
// "syscfg.json" and "tmp/datacache.json" are the fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "SessionManager/AppCore.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "platform/desktop/Keychain.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/data/ix/IXCommonFixtures.h"
#include "tests/data/ix/IXDictFixtures.h"
#include "ui/util/QimKeychain.h"

namespace {

using qim::bridge::SessionMgr;
using qim::bridge::SessionMgrBridge;

class BridgeConfigTest : public BridgeTest {
protected:
    // A core started on the engine configuration (bytes as on disk).
    void StartOn(const std::string& verav, const std::string& syscfg = "{\"Public\":{}}") {
        SessionMgr::DestroyInstance();
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
        WriteConfig("[Frame]\n", syscfg);
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
};

std::string Verav(const std::string& clusters, const char* pszEncoding = "UTF-8") {
    return std::string("<?xml version=\"1.0\" encoding=\"") + pszEncoding +
           "\"?>\n<TAEngine><ClusterGroup>" + clusters + "</ClusterGroup></TAEngine>\n";
}

std::string HostText(const CValue& v) {
    if (v.IsNull()) return "null";
    auto s = [&](const char* k) {
        const CValue* p = v.Find(k);
        return p != nullptr ? p->AsText() : std::string("?");
    };
    return s("ip") + "," + s("port") + "," + s("name") + "," + s("id");
}

std::string HostsText(const CValue& v) {
    if (v.IsNull()) return "null";
    std::string out = "[";
    for (size_t i = 0; i < v.Count(); ++i)
        out += (i ? " " : "") + HostText(v.At(i));
    return out + "]";
}

// A session that is not open has cluster 0 and host 0: the fixtures put
// the host queries' cases into cluster 0.
TEST_F(BridgeConfigTest, HostQueriesOnVeravFixtures) {
    struct Case {
        const char* pszName;
        std::string verav;
        std::string connectAddr;
        std::string cluster0;
        std::string cluster5;
        std::vector<int64_t> ids;
    } cases[] = {
        {"GB2312 header, GBK name",
         Verav("<Cluster ID=\"0\"><Host ID=\"0\" Name=\"\xd6\xf7\xd5\xbe\" Addr=\"10.0.0.1\" "
               "Port=\"7709\"/></Cluster><Cluster ID=\"5\"><Host ID=\"1\" Name=\"a\" "
               "Addr=\"10.0.0.2\"/><Host ID=\"2\" Name=\"b\" Addr=\"10.0.0.3\" Port=\"80\"/>"
               "</Cluster>",
               "GB2312"),
         "10.0.0.1,7709,主站,0",
         "[10.0.0.1,7709,主站,0]",
         "[10.0.0.3,80,b,2]",
         {0, 5}},
        {"UseIPV6 YES takes AddrIPV6; the list keeps Addr",
         Verav("<Cluster ID=\"0\"><Host ID=\"0\" Name=\"v6\" Addr=\"10.0.0.1\" AddrIPV6=\"::1\" "
               "UseIPV6=\"YES\" Port=\"1\"/></Cluster>"),
         "::1,1,v6,0",
         "[10.0.0.1,1,v6,0]",
         "null",
         {0}},
        {"UseIPV6 1 with an empty AddrIPV6 matches nothing",
         Verav("<Cluster ID=\"0\"><Host ID=\"0\" Name=\"v6\" Addr=\"10.0.0.1\" AddrIPV6=\"\" "
               "UseIPV6=\"1\" Port=\"1\"/></Cluster>"),
         "null",
         "[10.0.0.1,1,v6,0]",
         "null",
         {0}},
        {"hosts without Port: none connected, an empty list",
         Verav("<Cluster ID=\"0\"><Host ID=\"0\" Name=\"n\" Addr=\"10.0.0.1\"/></Cluster>"
               "<Cluster ID=\"5\"/>"),
         "null",
         "[]",
         "[]",
         {0, 5}},
        {"no cluster", Verav(""), "null", "null", "null", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        StartOn(c.verav);
        EXPECT_EQ(HostText(m_bridge->GetCurentConnectAddr(0)), c.connectAddr);
        EXPECT_EQ(HostsText(m_bridge->GetCfgAddr("0")), c.cluster0);
        EXPECT_EQ(HostsText(m_bridge->GetCfgAddr("5")), c.cluster5);
        EXPECT_EQ(HostsText(m_bridge->GetCfgAddr("77")), "null");
        const CValue ids = m_bridge->GetAllClusterID();
        ASSERT_FALSE(ids.IsNull());
        std::vector<int64_t> got;
        for (size_t i = 0; i < ids.Count(); ++i)
            got.push_back(ids.At(i).AsInteger());
        EXPECT_EQ(got, c.ids);
    }
}

// The configuration is parsed once per bridge: a new text is written and
// read back, and the same bridge still answers from its first document.
TEST_F(BridgeConfigTest, VeravTextIsWrittenAndTheFirstParseIsKept) {
    StartOn(Verav("<Cluster ID=\"3\"/>"));
    EXPECT_EQ(m_bridge->GetAllClusterID().Count(), 1u);
    const std::string next = Verav("<Cluster ID=\"3\"/><Cluster ID=\"4\"/>");
    m_bridge->SetVeravXML2(next);
    EXPECT_NE(m_bridge->GetVeravXML().find("ID=\"4\""), std::string::npos);
    EXPECT_NE(ScratchDir::Read(Home() + "syscfg/verav.xml").find("ID=\"4\""), std::string::npos);
    EXPECT_EQ(m_bridge->GetAllClusterID().Count(), 1u);
    auto fresh = std::make_shared<SessionMgrBridge>();
    EXPECT_EQ(fresh->GetAllClusterID().Count(), 2u);
    // A text that does not parse changes nothing.
    m_bridge->SetVeravXML("<TAEngine><Cluster");
    EXPECT_NE(m_bridge->GetVeravXML().find("ID=\"4\""), std::string::npos);
}

// A proxy password left in clear text in verav.xml goes to the keychain when
// the bridge starts, and the file keeps every other part: the text is the
// one a file without the password gives. While the keychain cannot take it
// (its folder is a file here) the file keeps the password, and the keychain
// has none.
TEST_F(BridgeConfigTest, ProxyPasswordInTheFileMovesToTheKeychain) {
    if (platform::OpenKeychain()->Kind() != platform::KeychainStoreKind::kFileStore)
        GTEST_SKIP() << "the desktop's keychain answers; its absence cannot be made here";
    // The keychain's file store of this test's own home.
    struct UsersDir {
        std::string saved = clibGetUsersDir();
        ~UsersDir() { clibSetUsersDir(saved.c_str()); }
    } usersDir;
    clibSetUsersDir((m_home.DataHome() + "users/").c_str());
    const std::string keychain = std::string(clibGetUsersDir()) + "keychain";
    auto file = [](const char* pszPassword) {
        return "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><!-- <Proxy Password=\"x\"/> "
               "-->"
               "<Proxy Type=\"1\" Server=\"10.0.0.9\" Port=\"8080\" Authorization=\"YES\" "
               "Username=\"joe\" Password=\"" +
               std::string(pszPassword) +
               "\" Domain=\"c>rp\"/><QimProxy Type=\"0\" Server=\"q\"/><ClusterGroup>"
               "<Cluster ID=\"3\"><Host ID=\"1\" Addr=\"1.1.1.1\"/></Cluster></ClusterGroup>"
               "</TAEngine>\n";
    };
    StartOn(file(""));
    const std::string without = m_bridge->GetVeravXML();
    ASSERT_NE(without.find("Domain=\"c&#62;rp\""), std::string::npos) << without;
    EXPECT_EQ(m_bridge->MoveProxyPasswordToKeychain(), SessionMgrBridge::EProxyPasswordMove::kNone);

    // No keychain: the password stays where it is.
    clibCreatePrivateDirectories(clibGetUsersDir());
    struct stat st;
    ASSERT_NE(lstat(keychain.c_str(), &st), 0) << "no item was stored yet";
    ASSERT_TRUE(ScratchDir::Write(keychain, "not a folder"));
    StartOn(file("fi&amp;le pass"));
    EXPECT_NE(m_bridge->GetVeravXML().find("Password=\"fi&#38;le pass\""), std::string::npos)
        << m_bridge->GetVeravXML();
    EXPECT_NE(ScratchDir::Read(Home() + "syscfg/verav.xml").find("fi&amp;le pass"),
              std::string::npos);
    EXPECT_EQ(m_bridge->MoveProxyPasswordToKeychain(),
              SessionMgrBridge::EProxyPasswordMove::kKeptInFile);
    ASSERT_EQ(unlink(keychain.c_str()), 0);
    EXPECT_FALSE(QimKeychain::valueForKey(kQimProxyPasswordKey));

    // With the keychain: moved, the item there replaced.
    ASSERT_EQ(QimKeychain::setValue(CValue::Text("older"), kQimProxyPasswordKey), 1);
    StartOn(file("fi&amp;le pass"));
    EXPECT_EQ(m_bridge->GetVeravXML(), without);
    EXPECT_EQ(ScratchDir::Read(Home() + "syscfg/verav.xml").find("le pass"), std::string::npos);
    std::optional<CValue> kept = QimKeychain::valueForKey(kQimProxyPasswordKey);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->AsText(), "fi&le pass");
    EXPECT_EQ(m_bridge->MoveProxyPasswordToKeychain(), SessionMgrBridge::EProxyPasswordMove::kNone);
    QimKeychain::deleteValueForKey(kQimProxyPasswordKey);
}

TEST_F(BridgeConfigTest, SystemValuesHostSetsAndNetworkState) {
    StartOn(Verav("<Cluster ID=\"100\"><Host ID=\"2\" Name=\"n\" Addr=\"1.1.1.1\" "
                  "Port=\"1\"/></Cluster>"),
            "{\"Public\":{\"Name\":\"qim\",\"Empty\":\"\"}}");
    struct {
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;  // null: none
    } values[] = {{"Public", "Name", "qim"},
                  {"Public", "Empty", nullptr},
                  {"Public", "Missing", nullptr},
                  {"", "Name", nullptr},
                  {"Public", "", nullptr}};
    for (const auto& v : values) {
        SCOPED_TRACE(std::string(v.pszSection) + "/" + v.pszKey);
        const auto got = m_bridge->GetSystemCfg(v.pszSection, v.pszKey);
        EXPECT_EQ(got.has_value(), v.pszValue != nullptr);
        if (got && v.pszValue) {
            EXPECT_EQ(*got, v.pszValue);
        }
    }

    auto& core = SessionMgr::Instance().AppCore();
    char szHost[16] = "";
    bool bBalance = false;
    m_bridge->SetSessionPolicy("", true, "2");
    EXPECT_FALSE(core.GetHostSet("", szHost, sizeof(szHost), &bBalance));
    m_bridge->SetSessionPolicy("100", false, "2");
    ASSERT_TRUE(core.GetHostSet("100", szHost, sizeof(szHost), &bBalance));
    EXPECT_STREQ(szHost, "2");
    EXPECT_FALSE(bBalance);

    struct {
        int nIn;
        int nType;
        const char* pszName;
    } nets[] = {{0, 0, "Unknow"}, {2, 6, "ReachableViaWWAN"}, {1, 1, "unknown"}, {7, 7, "Unknow"}};
    for (const auto& n : nets) {
        m_bridge->QIMSetNetworkStatus(n.nIn);
        int nType = -1;
        TClibStr strName;
        core.GetNetworkStatus(&nType, &strName);
        EXPECT_EQ(nType, n.nType) << n.nIn;
        EXPECT_STREQ(strName.Str(), n.pszName) << n.nIn;
    }
    EXPECT_EQ(SessionMgrBridge::getTelecomOperators(), 6);
}

TEST_F(BridgeConfigTest, HostSetFileMember) {
    StartOn(Verav(""));
    const std::string path = Home() + "tmp/datacache.json";
    std::remove(path.c_str());
    EXPECT_TRUE(m_bridge->GetVeravSetJson().IsNull());
    struct {
        std::string bytes;
        const char* pszName;  // the member's "name", null: no answer
    } files[] = {
        {"{\"VeravSet\":{\"name\":\"\xd6\xf7\xd5\xbe\"},\"x\":1}", "主站"},
        {"{\"x\":1}", nullptr},
        {"{\"VeravSet\":", nullptr},
        {"", nullptr},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.bytes);
        ASSERT_TRUE(ScratchDir::Write(path, f.bytes));
        const CValue set = m_bridge->GetVeravSetJson();
        if (f.pszName == nullptr) {
            EXPECT_TRUE(set.IsNull());
            continue;
        }
        const CValue* pName = set.Find("name");
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->AsText(), f.pszName);
    }
}

// Data sets read from answer texts with a dictionary of two fields (GBK
// captions, show flags 1 and 0).
class IXStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<IXFieldInfo> fields = {MakeField(0, 5, "\xb4\xfa\xc2\xeb"),
                                           MakeField(0, 6, "Name")};
        fields[0].m_cHidden = 1;
        m_dict.RegisterFieldInfos(fields.data(), 2, false);
        const WORD awIDs[] = {5, 6};
        m_dict.RegisterStruct(99, awIDs, 2, false);
    }
    std::string Table(const std::string& text) {
        Received received(text);
        CIXCommon ix(&m_dict);
        EXPECT_TRUE(ix.CreateStructToNodeRead(99, received.Data(), received.Size()));
        EXPECT_TRUE(ix.InitFieldInfosFromDict());
        return SessionMgrBridge::GetIXString(&ix);
    }
    CIXDict m_dict{1, 1};
};

TEST_F(IXStringTest, TableLinesEscapesAndCounts) {
    const std::string head = HeaderLine(2338, "99");
    const std::string fieldLine = "F5|代码|1|F6|Name|0|\r\n";
    struct {
        const char* pszName;
        std::string answer;
        std::string table;
    } cases[] = {
        {"no rows", head + "0|\xb3\xc9\xb9\xa6|0|||\r\n5|6|\r\n", "0|0|成功\r\n" + fieldLine},
        {"rows and escapes",
         head + "0||2|||\r\n5|6|\r\n600000|a\\sb\\r\\n|\r\n000001|\xc6\xbd\xb0\xb2|\r\n",
         "0|2|\r\n" + fieldLine + "600000|ab<vyo&br1><vyo%br2>|\r\n000001|平安|\r\n"},
        {"error answer", head + "-5|bad|0|||\r\n5|6|\r\n", "-5|0|bad\r\n" + fieldLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(Table(c.answer), c.table);
    }
    EXPECT_EQ(SessionMgrBridge::GetIXString(nullptr), "");
}

// Rows stop once the text has reached 920,000 characters; the head line
// counts the rows written.
TEST_F(IXStringTest, LongAnswersStopAtTheCap) {
    const std::string value(1000, 'x');
    const int nRows = 1000;
    std::string answer = HeaderLine(2338, "99") + "0||" + std::to_string(nRows) + "|||\r\n5|6|\r\n";
    for (int i = 0; i < nRows; ++i)
        answer += value + "|" + std::to_string(i) + "|\r\n";
    const std::string table = Table(answer);
    const size_t nFirst = table.find("\r\n");
    const int nCounted = std::atoi(table.c_str() + 2);
    int nLines = 0;
    for (size_t n = table.find("\r\n", nFirst + 2); n != std::string::npos;
         n = table.find("\r\n", n + 2))
        ++nLines;
    EXPECT_EQ(nCounted, nLines - 1);  // less the field line
    EXPECT_LT(nCounted, nRows);
    EXPECT_GE(table.size(), 920000u);
    EXPECT_LT(table.size(), 920000u + 1100u);
}

}  // namespace
