// Breed menu lists from menu files of the data folder; the quote host's
// address put into section 2's pages with the hub's bridge connected to
// quote_peer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/quote/hub/HubDictFixture.h"
#include "ui/config/EQimSegDict.h"

using platform::CValue;

namespace {

class QimCoreMenusTest : public HubDictTest {
protected:
    // The base fixture is torn down while the peer still runs, and the peer is stopped last. A
    // test that has not started the peer passes through Stop() too, so that call has to accept an
    // idle peer.
    void TearDown() override {
        HubDictTest::TearDown();
        m_peer.Stop();
    }
    QuotePeer m_peer;
};

// The host marker stands twice and the port marker once, so a replacement that stops at the first
// match is caught: the host has to appear both before the port and after "ip=".
constexpr char kWebpage[] = "http://#HQIP#:#HQPORT#/f10?ip=#HQIP#";

// A section: its first node has no menu; the second one's menus count, the
// third node's do not.
std::string MenuFile() {
    const std::string page = kWebpage;
    const std::string info =
        "<Menu Name=\"oem\" OemAction=\"LAB_X\" TypeID=\"5\" Webpage=\"w\"/>"
        "<Menu Name=\"oemEmpty\" OemAction=\"\"/>"
        "<Menu Name=\"page\" TypeID=\"12\" Webpage=\"" +
        page +
        "\"/>"
        "<Menu Name=\"type\" TypeID=\"13\"/>"
        "<Menu Name=\"ggyd\" Action=\"LAB_GGYD\" ReqNum=\"4\"/>"
        "<Menu Name=\"act\" Action=\"LAB_F10\" ReqNum=\"7\"/>"
        "<Menu Name=\"plain\" Webpage=\"p.html\"/>"
        "<Menu Name=\"sub\" TypeID=\"99\"><SecMenu Name=\"s1\" TypeID=\"3\" Webpage=\"" +
        page + "\"/><SecMenu Name=\"s2\" Action=\"LAB_GGYD\"/><SecMenu Name=\"s3\"/></Menu>";
    // ShowType decides what enters the chart list: "four" lies above the kept values 1 to 3 and
    // "zero" has no ShowType, so three of the five entries remain. Cw3Nodes sits one level too
    // deep, inside Other, and therefore leaves the fourth list empty.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nodes>"
           "<FxNodes><Menu Name=\"分时\" ShowType=\"1\" Action=\"LAB_ZST_DR\"/>"
           "<Menu Name=\"k\" ShowType=\"2\" Action=\"LAB_FXT_DUORZST\"/>"
           "<Menu Name=\"four\" ShowType=\"4\" Action=\"a\"/>"
           "<Menu Name=\"zero\" Action=\"b\"/>"
           "<Menu Name=\"three\" ShowType=\"3\" Action=\"LAB_ZST\"/></FxNodes>"
           "<Cw1Nodes/><Cw1Nodes>" +
           info +
           "</Cw1Nodes><Cw1Nodes><Menu Name=\"late\"/></Cw1Nodes>"
           "<Cw2Nodes>" +
           info +
           "</Cw2Nodes>"
           "<Other><Cw3Nodes><Menu Name=\"deep\"/></Cw3Nodes></Other>"
           "</Nodes>\n";
}

struct Seg {
    const char* pszName;
    int32_t nType;
    const char* pszHtml;  // null: none
    const char* pszOem;   // null: none
    bool bOem;
    bool bCfg;
};

void ExpectSeg(const EQimSegDict& seg, const Seg& e) {
    SCOPED_TRACE(e.pszName);
    EXPECT_EQ(seg.name(), e.pszName);
    EXPECT_EQ(seg.ntypeid(), e.nType);
    // An absent field and an empty one must not pass for each other: "type" expects an empty page,
    // "oem" none at all. The filler text keeps them apart in a single comparison.
    EXPECT_EQ(seg.html().value_or("<none>"), e.pszHtml != nullptr ? e.pszHtml : "<none>");
    EXPECT_EQ(seg.stroemaction().value_or("<none>"), e.pszOem != nullptr ? e.pszOem : "<none>");
    EXPECT_EQ(seg.boemaction(), e.bOem);
    EXPECT_EQ(seg.bcfgflag(), e.bCfg);
}

// The information list of a section; the page of "page" and "s1" given.
void ExpectInfoList(const std::vector<EQimSegDictPtr>& list, bool bSection2,
                    const std::string& page) {
    // The size is asserted since the lines below index the list. In a helper a failed ASSERT
    // leaves just the helper, and the calling test goes on.
    ASSERT_EQ(list.size(), 8u);
    // OemAction decides first: TypeID 5 and the Webpage are dropped and the type stays -1. The
    // attribute's presence is enough, because the empty one below gives the same shape with an
    // empty text and its flag off.
    ExpectSeg(*list[0], {"oem", -1, nullptr, "LAB_X", true, false});
    ExpectSeg(*list[1], {"oemEmpty", -1, nullptr, "", false, false});
    ExpectSeg(*list[2], {"page", 12, page.c_str(), nullptr, false, false});
    // A TypeID without a Webpage yields an empty page; "plain" is the reverse, a page with the
    // type left at -1.
    ExpectSeg(*list[3], {"type", 13, "", nullptr, false, false});
    if (bSection2) {
        // In section 2 LAB_GGYD turns into an OEM action and its ReqNum 4 is lost. In section 3 it
        // is an ordinary action, so the type is 4 and the text goes to html. LAB_F10 takes that
        // second way in both sections, with its ReqNum 7 as type.
        ExpectSeg(*list[4], {"ggyd", -1, nullptr, "LAB_GGYD", true, false});
    } else {
        ExpectSeg(*list[4], {"ggyd", 4, "LAB_GGYD", nullptr, false, true});
    }
    ExpectSeg(*list[5], {"act", 7, "LAB_F10", nullptr, false, true});
    ExpectSeg(*list[6], {"plain", -1, "p.html", nullptr, false, false});
    const EQimSegDict& sub = *list[7];
    EXPECT_TRUE(sub.bsecflag());
    EXPECT_EQ(sub.ntypeid(), -1);  // the entry itself gets no action
    EXPECT_FALSE(sub.html().has_value());
    ASSERT_NE(sub.psegarr(), nullptr);
    ASSERT_EQ(sub.psegarr()->size(), 3u);
    ExpectSeg(*(*sub.psegarr())[0], {"s1", 3, page.c_str(), nullptr, false, false});
    if (bSection2) {
        ExpectSeg(*(*sub.psegarr())[1], {"s2", -1, nullptr, "LAB_GGYD", true, false});
    } else {
        // Without a ReqNum the action's type is 0 here, whereas s3, with neither action nor
        // TypeID, keeps -1.
        ExpectSeg(*(*sub.psegarr())[1], {"s2", 0, "LAB_GGYD", nullptr, false, true});
    }
    ExpectSeg(*(*sub.psegarr())[2], {"s3", -1, "", nullptr, false, false});
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        EXPECT_FALSE(list[i]->bsecflag());
        EXPECT_EQ(list[i]->psegarr(), nullptr);
    }
}

TEST_F(QimCoreMenusTest, SectionsEntriesAndActionsWithoutAConnection) {
    WriteHome("config/breedmenu.xml", MenuFile());
    QimBreedsArr answer = Core().GetBreedsArr("config/breedmenu.xml");
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->size(), 4u);
    const std::vector<EQimSegDictPtr>& charts = (*answer)[0];
    ASSERT_EQ(charts.size(), 3u);
    // ShowType becomes the type. LAB_ZST_DR and LAB_FXT_DUORZST are both rewritten to
    // LAB_ZST_DUORZST, while LAB_ZST passes unchanged.
    ExpectSeg(*charts[0], {"分时", 1, "LAB_ZST_DUORZST", nullptr, false, false});
    ExpectSeg(*charts[1], {"k", 2, "LAB_ZST_DUORZST", nullptr, false, false});
    ExpectSeg(*charts[2], {"three", 3, "LAB_ZST", nullptr, false, false});
    // No quote connection: the markers stay in section 2 as in section 3.
    ExpectInfoList((*answer)[1], true, kWebpage);
    ExpectInfoList((*answer)[2], false, kWebpage);
    EXPECT_TRUE((*answer)[3].empty());

    // The same answer object, without reading the changed file again.
    RemoveHome("config/breedmenu.xml");
    EXPECT_EQ(Core().GetBreedsArr("config/breedmenu.xml").get(), answer.get());

    // Missing and broken files: four empty lists, cached as well.
    WriteHome("config/broken.xml", "<Nodes><FxNodes>");
    for (const char* pszName : {"config/absent.xml", "config/broken.xml"}) {
        SCOPED_TRACE(pszName);
        QimBreedsArr empty = Core().GetBreedsArr(pszName);
        ASSERT_NE(empty, nullptr);
        ASSERT_EQ(empty->size(), 4u);
        for (const auto& list : *empty)
            EXPECT_TRUE(list.empty());
        // A good file now stands under the name, so a second read would fill the lists; the equal
        // pointers show that a failed load is kept like a successful one.
        WriteHome(pszName, MenuFile());
        EXPECT_EQ(Core().GetBreedsArr(pszName).get(), empty.get());
    }
}

TEST_F(QimCoreMenusTest, QuoteHostAddressGoesIntoSectionTwoPages) {
    // The peer is started with the client's own packet key, so both ends of the connection work
    // with the same one.
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    ASSERT_TRUE(m_peer.Start("cluster 100\n", {std::string("--packet-key=") + szKey}));
    for (const char* pszFile : peer::kRootCertFiles)
        WriteHome(std::string("cert/") + pszFile,
                  ScratchDir::Read(KeyedPeer::KeyFolder() + pszFile));
    WriteHome("syscfg/verav.xml",
              "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
              "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                  m_peer.ClusterElements() + "</ClusterGroup></TAEngine>\n");
    WriteHome("syscfg.json", "{\"Public\":{}}");
    WriteHome("syscfg/qscfg.ini", "[Frame]\n");
    WriteHome("config/breedmenu.xml", MenuFile());

    auto* pBridge = Core().sessionmgrPro();
    ASSERT_NE(pBridge, nullptr);
    ASSERT_TRUE(pBridge->Init("7.05"));
    bool bConnected = false;
    struct Done {
        bool* pFlag;
        // A null first argument counts as success. Otherwise the flag stays false and the
        // RunUntil() below fails the test.
        void OnCall(CValue* pFirst, CValue*) { *pFlag = pFirst == nullptr; }
    };
    auto done = std::make_shared<Done>(Done{&bConnected});
    ASSERT_TRUE(
        pBridge->ConnectSession(0, qim::bridge::SessionCallParam::Make(done, &Done::OnCall)));
    ASSERT_TRUE(RunUntil([&] { return bConnected; }));

    const std::string port = std::to_string(m_peer.Port("100.1"));
    ASSERT_NE(port, "0");
    // The file is asked for after the connection stands. GetBreedsArr() returns the same object on
    // later calls, so an earlier request could have left the markers in it.
    QimBreedsArr answer = Core().GetBreedsArr("config/breedmenu.xml");
    ASSERT_EQ(answer->size(), 4u);
    ExpectInfoList((*answer)[1], true, "http://127.0.0.1:" + port + "/f10?ip=127.0.0.1");
    ExpectInfoList((*answer)[2], false, kWebpage);
    pBridge->HQQuit();
}

}  // namespace
