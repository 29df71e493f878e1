/*
 * Exercises the client model, the object that holds options, folders, server key checks, site
 * groups, clients and peers for trading connections. The tests get their models from NewModel of
 * the shared fixture and look at the results through getters, files in the scratch folder and a
 * hook that records events. The server key and sweep tests call Startup before the calls they
 * examine and Close at the end. Rules that need no model, such as code pages and capability masks,
 * are checked as tables of inputs and results.
 */
#include "net/trading/TcCliModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "crypto/pki/Pki.h"
#include "data/xml/Xml.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcPeer.h"
#include "tests/net/trading/TradingModel.h"
#include "tests/support/ScratchDir.h"

namespace {

using Bytes = std::vector<BYTE>;

// A root key pair written as "<name>.pfx" into a certificate folder.
struct RootKey {
    // Both buffers are filled by Make, so Make has to succeed before Sign is called.
    BYTE abPublic[1024] = {};
    BYTE abPrivate[3072] = {};
    bool Make(const std::string& folder, const std::string& name) {
        if (PkiGenerateKeyPair(abPublic, abPrivate, kPkiTypeRsa, 2, FALSE, TRUE) != 0) return false;
        // Only the first n bytes of the 1024-byte buffer are the key blob, and only these are
        // written. The private half stays in memory, so despite its extension the file holds just
        // what is needed to verify.
        int n = PkiGetKeyBlobSize(kPkiTypeRsa, 2, TRUE);
        return ScratchDir::Write(
            folder + name + ".pfx",
            std::string(reinterpret_cast<const char*>(abPublic), static_cast<size_t>(n)));
    }
    // The SHA-512 signature of the data.
    Bytes Sign(const std::string& data) {
        Bytes sign(1024);
        int n =
            PkiSignDigest(reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()),
                          sign.data(), 1024, kPkiTypeRsa, abPrivate, 7, FALSE);
        // Trims the buffer to the real signature length. A failed signing gives an empty vector,
        // which callers have to check for.
        sign.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return sign;
    }
};

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class TcCliModelTest : public TradingModelTest {};

TEST_F(TcCliModelTest, FoldersDefaultsAndVersionKey) {
    std::string work = m_dir / "work";
    // The cache folder is a subfolder of the work folder, and constructing the model is enough to
    // create it.
    CTcCliModel* pModel = NewModel(work.c_str());
    EXPECT_EQ(std::string(pModel->GetHomeFolder()), m_dir / "home/");
    EXPECT_EQ(std::string(pModel->GetCacheFolder()), work + "/TcApi_Cache/");
    EXPECT_TRUE(ScratchDir::Exists(work + "/TcApi_Cache/"));
    EXPECT_TRUE(pModel->CacheFiles().IsPersistent());
    EXPECT_STREQ(pModel->GetOrganisation(), "TcApis");
    EXPECT_STREQ(pModel->GetUserID(), "TcApis");
    EXPECT_EQ(pModel->GetClientType(), 14);
    // The major version is in the high byte and the minor in the low one: 5.12 gives 0x05 and
    // 0x0C, the same version the registry file below records as text.
    EXPECT_EQ(pModel->GetVersionWord(), 0x050C);
    // The safe defaults: server keys checked, credentials never in clear.
    EXPECT_EQ(pModel->Options().cVerifyServerKey, 1);
    EXPECT_EQ(pModel->Options().cAllowClearCredentials, 0);
    EXPECT_EQ(pModel->Options().dwServerInfoValue, 332u);
    std::string key = ScratchDir::Read(m_dir / "registry/Norvane-TcApi-5.12.cu.ini");
    EXPECT_NE(key.find("Version=5.12"), std::string::npos) << key;

    // Without a work folder nothing is written: caches live in memory.
    CTcCliModel* pMemory = NewModel(nullptr);
    EXPECT_STREQ(pMemory->GetCacheFolder(), "");
    EXPECT_FALSE(pMemory->CacheFiles().IsPersistent());
}

TEST_F(TcCliModelTest, ClientVersionTextsAndTunnelModes) {
    CTcCliModel* pModel = NewModel(nullptr);
    // One model runs through all rows, so their order matters: the refused texts expect the
    // version and build that 7.05.2 left behind. A single minor digit counts as tenths, so 6.1
    // becomes 6.10, or 0x060A, while the 05 in 7.05 stays 5. A text without a third part, such as
    // 8.3, changes nothing.
    struct Case {
        const char* pszText;
        WORD wVersion;
        WORD wBuild;
    };
    const Case cases[] = {
        {"6.1.23", 0x060A, 23},                                             // one digit: tenths
        {"6.12.7", 0x060C, 7},  {"7.05.2", 0x0705, 2}, {"bad", 0x0705, 2},  // unchanged
        {"8.3", 0x0705, 2},
    };
    for (const Case& c : cases) {
        pModel->SetClientVersion(15, c.pszText);
        EXPECT_EQ(pModel->GetVersionWord(), c.wVersion) << c.pszText;
        EXPECT_EQ(pModel->GetBuild(), c.wBuild) << c.pszText;
    }
    EXPECT_EQ(pModel->GetClientType(), 15);

    // The first argument wins unless it is 0, then the second. With both 0 the default option
    // decides: the result is 1 as the option starts out, and 2 once the option itself is 0.
    EXPECT_EQ(pModel->PickTunnelMode(3, 2), 3u);
    EXPECT_EQ(pModel->PickTunnelMode(0, 2), 2u);
    EXPECT_EQ(pModel->PickTunnelMode(0, 0), 1u);
    pModel->Options().dwDefaultTunnelMode = 0;
    EXPECT_EQ(pModel->PickTunnelMode(0, 0), 2u);
}

TEST_F(TcCliModelTest, SerialsAreNeverZero) {
    CTcCliModel* pModel = NewModel(nullptr);
    DWORD a = pModel->NewJobSerial();
    DWORD b = pModel->NewJobSerial();
    EXPECT_NE(a, 0u);
    // Serials run consecutively. This could fail only at the wrap after 0xFFFFFFFF, where a + 1
    // would be the forbidden 0.
    EXPECT_EQ(b, a + 1);
    EXPECT_NE(pModel->NewRequestSerial(), 0u);
}

// The server key passes only with a signature that the root named by the
// broker ID, or else the one named by the server name, verifies.
TEST_F(TcCliModelTest, ServerKeyCheckedAgainstEitherRoot) {
    // A root is found by its file name, either the broker ID in decimal or the server name. The
    // stranger's key is written outside this folder, so its signatures are genuine but no lookup
    // can find a root for them.
    std::string certs = m_dir / "home/Certificate/";
    RootKey broker, server, stranger;
    ASSERT_TRUE(broker.Make(certs, "8001"));
    ASSERT_TRUE(server.Make(certs, "SRV01"));
    ASSERT_TRUE(stranger.Make(m_dir.Path(), "stranger"));
    CTcCliModel* pModel = NewModel(nullptr);
    char szError[256] = "";
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError))) << szError;
    EXPECT_TRUE(pModel->IsStarted());

    const std::string key = "the server's public key blob";
    std::string tampered = key;
    // Flips one bit, turning the space at index 3 into an exclamation mark; the length stays the
    // same, so only the signature can reveal the change.
    tampered[3] ^= 1;
    Bytes byBroker = broker.Sign(key);
    Bytes byServer = server.Sign(key);
    Bytes byStranger = stranger.Sign(key);
    // An empty vector may have a null data pointer, which would turn the broker rows into the case
    // without a signature.
    ASSERT_FALSE(byBroker.empty());
    struct Case {
        const char* pszName;
        DWORD dwBroker;
        const char* pszServer;
        const std::string* pKey;
        const Bytes* pSign;  // NULL: no tag 29
        int nExpected;
    };
    const Bytes empty(1);  // a tag 29 of no bytes: present, length 0
    // The third row uses broker 8001, whose root exists but does not verify the server's
    // signature; the SRV01 root is then tried and passes it, so one failing root is not final. A
    // null signature pointer has its own code. Everything else that fails, including having no
    // root to check with, returns kTcCodeTampered.
    const Case cases[] = {
        {"broker root", 8001, "SRV01", &key, &byBroker, 0},
        {"server root", 9999, "SRV01", &key, &byServer, 0},
        {"server root, broker root missing", 8001, "SRV01", &key, &byServer, 0},
        {"no signature", 8001, "SRV01", &key, nullptr, kTcCodeNoSignature},
        {"tampered key", 8001, "SRV01", &tampered, &byBroker, kTcCodeTampered},
        {"unknown signer", 8001, "SRV01", &key, &byStranger, kTcCodeTampered},
        {"no root at all", 7, "OTHER", &key, &byBroker, kTcCodeTampered},
        {"empty signature", 7, "OTHER", &key, &empty, kTcCodeTampered},
    };
    pModel->m_bPassUnknownRoot = TRUE;  // has no say here
    for (const Case& c : cases) {
        // The vector behind the empty case has one byte to keep its pointer non-null, so its
        // length is passed as 0 here instead of its size.
        int n = pModel->CheckServerKey(
            c.dwBroker, c.pszServer, reinterpret_cast<const BYTE*>(c.pKey->data()),
            static_cast<int>(c.pKey->size()), c.pSign != nullptr ? c.pSign->data() : nullptr,
            c.pSign != nullptr && c.pSign != &empty ? static_cast<int>(c.pSign->size()) : 0);
        EXPECT_EQ(n, c.nExpected) << c.pszName;
    }

    // Only the option or the client's override turns the check off.
    EXPECT_TRUE(pModel->IsServerKeyCheckOn(-1));
    EXPECT_FALSE(pModel->IsServerKeyCheckOn(0));
    pModel->Options().cVerifyServerKey = 0;
    EXPECT_FALSE(pModel->IsServerKeyCheckOn(-1));
    EXPECT_TRUE(pModel->IsServerKeyCheckOn(1));

    pModel->Close();
    EXPECT_FALSE(pModel->IsStarted());
}

bool OddSitesOnly(CTcCliModel*, CTcClient*, const TcSiteFilterInfo* pSite, ULONGLONG qwUser,
                  ULONGLONG qwSecond) {
    // Also checks the record size and both user values, so if AddGroup's 7 and 9 did not arrive
    // unchanged, every site would be refused and the count of two below would fail.
    return pSite->nSize == static_cast<int>(sizeof(TcSiteFilterInfo)) && qwUser == 7 &&
           qwSecond == 9 && (pSite->dwSiteID & 1) != 0;
}

bool NoSite(CTcCliModel*, CTcClient*, const TcSiteFilterInfo*, ULONGLONG, ULONGLONG) {
    return false;
}

TEST_F(TcCliModelTest, SiteGroupsAndFilters) {
    CTcCliModel* pModel = NewModel(nullptr);
    ASSERT_TRUE(pModel->AddGroup(1, "main", 3, &OddSitesOnly, 7, 9));
    // Group IDs are unique: the second AddGroup with ID 1 is refused, and the name read back later
    // is still the first one.
    EXPECT_FALSE(pModel->AddGroup(1, "again", 0, nullptr, 0, 0));
    ASSERT_TRUE(pModel->AddGroup(2, "none", 0, &NoSite, 0, 0));
    for (DWORD id = 1; id <= 4; ++id) {
        TcSiteRecord site;
        site.dwSiteID = id;
        std::snprintf(site.szAddress, sizeof(site.szAddress), "10.0.0.%u", id);
        site.wPort = static_cast<WORD>(7700 + id);
        // The same record goes into both groups, so site IDs need to be unique only within a
        // group.
        EXPECT_TRUE(pModel->AddSite(1, site));
        EXPECT_TRUE(pModel->AddSite(2, site));
    }
    TcSiteRecord again;
    again.dwSiteID = 3;
    // Refused because group 1 already has a site 3; the next call fails because there is no group
    // 99.
    EXPECT_FALSE(pModel->AddSite(1, again));
    EXPECT_FALSE(pModel->AddSite(99, again));

    TcGroupRecord record;
    std::vector<TcSiteRecord> sites;
    // GetGroup lists all sites without asking the filter. A value and a chosen site of -1 mean
    // that neither has been set yet.
    ASSERT_TRUE(pModel->GetGroup(1, &record, &sites));
    EXPECT_STREQ(record.szName, "main");
    EXPECT_EQ(record.nValue, -1);
    EXPECT_EQ(record.nChosenSite, -1);
    EXPECT_EQ(sites.size(), 4u);
    // The test never fills in the group ID; AddSite stamps it on the stored copy.
    EXPECT_EQ(sites[2].dwGroupID, 1u);
    // This call does run the filter: of the sites 1 to 4 only 1 and 3 are odd, and they keep the
    // order in which they were added.
    ASSERT_TRUE(pModel->GetGroupSites(nullptr, 1, &record, &sites));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].dwSiteID, 1u);
    EXPECT_EQ(sites[1].dwSiteID, 3u);
    // A filter that refuses every site: the group is there, its list empty.
    ASSERT_TRUE(pModel->GetGroupSites(nullptr, 2, &record, &sites));
    EXPECT_TRUE(sites.empty());

    EXPECT_TRUE(pModel->SetGroupValue(1, 5));
    EXPECT_EQ(pModel->GetGroupValue(1), 5);
    // An unknown group answers 0, which a caller cannot tell from a stored value of 0.
    EXPECT_EQ(pModel->GetGroupValue(99), 0);
    EXPECT_TRUE(pModel->SetChosenSite(1, 3));
    // The site list is optional and may be null. Choosing a site also records the time of the
    // choice.
    ASSERT_TRUE(pModel->GetGroup(1, &record, nullptr));
    EXPECT_EQ(record.nChosenSite, 3);
    EXPECT_GT(record.llChosenTime, 0);
    EXPECT_TRUE(pModel->RemoveSite(1, 3));
    EXPECT_FALSE(pModel->RemoveSite(1, 3));
    EXPECT_TRUE(pModel->RemoveGroup(2));
    EXPECT_FALSE(pModel->GetGroup(2, &record, &sites));
    EXPECT_FALSE(pModel->SetGroupValue(2, 1));
}

TEST_F(TcCliModelTest, ClientsAndPeers) {
    CTcCliModel* pModel = NewModel(nullptr);
    CTcClient* pLast = pModel->CreateClient(0);
    // The new client is linked in front of pLast, which is why a broker ID set on pLast can be
    // read through pFirst.
    CTcClient* pFirst = pModel->CreateChainedClient(0, pLast);
    EXPECT_EQ(pModel->GetClientCount(), 2);
    pLast->SetQSID(8001, "broker");
    EXPECT_EQ(pFirst->GetBrokerID(), 8001u);
    CTcPeer* pPeer = pModel->CreatePeer(2);
    pFirst->AttachPeer(pPeer);
    pModel->ReleaseClient(pFirst);  // detaches the peer
    // The pointer has already been released, so ReleaseClient must look for it in the model's list
    // before touching what it points to.
    pModel->ReleaseClient(pFirst);  // no longer listed: nothing
    pModel->ReleaseClient(nullptr);
    EXPECT_EQ(pModel->GetClientCount(), 1);
    // The peer outlives the client it was attached to and has to be closed separately.
    pModel->ClosePeer(pPeer);
    pModel->ReleaseClient(pLast);
    EXPECT_EQ(pModel->GetClientCount(), 0);
}

}  // namespace

namespace {

TEST(TcCliModelRules, LanguagesAndTheirCodePages) {
    struct Case {
        DWORD dwID;
        DWORD dwCodePage;
        const char* pszSuffix;  // NULL: no pack
    };
    // ID 0 falls back to code page 936 and has no language pack. 2052, 1028 and 1033 have letter
    // suffixes, while other IDs use their decimal number, even where they share a code page, as
    // 3076 does with 1028. 1041 shows that an ID without a code page of its own also gets 936.
    const Case cases[] = {{0, 936, nullptr},    {2052, 936, ".chs"},  {1028, 950, ".cht"},
                          {3076, 950, ".3076"}, {1033, 1252, ".enu"}, {2057, 1252, ".2057"},
                          {1041, 936, ".1041"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwID);
        EXPECT_EQ(TcLanguageCodePage(c.dwID), c.dwCodePage);
        std::string path = TcLanguagePackPath(c.dwID);
        if (c.pszSuffix == nullptr) {
            EXPECT_TRUE(path.empty());
        } else {
            std::string tail = std::string("/LangPack/trading_tests") + c.pszSuffix;
            // Without this check a path shorter than the tail would make the subtraction below
            // wrap around and substr throw.
            ASSERT_GE(path.size(), tail.size());
            EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
        }
    }
}

TEST(TcCliModelRules, CapabilityMasks) {
    struct Case {
        DWORD dwRecord, dwMask;
        bool bMatch;
        const char* pszWhy;
    };
    // Read as 4-bit fields, the rows compare the lowest five one by one, and each must match. A
    // field passes when both sides are equal, when the mask asks nothing with 0, or when the
    // record has only bit 0. For 0x24000 against 0x28000 field 4 is 2 on both sides, but field 3
    // is 4 against 8, so the whole match fails.
    const Case cases[] = {
        {0x00000, 0x00000, true, "nothing asked"},
        {0x00002, 0x00001, false, "field 0 differs and the record's has bit 1"},
        {0x00001, 0x00003, true, "the record's field has only bit 0"},
        {0x00006, 0x00006, true, "equal fields"},
        {0x0000E, 0x00000, true, "the mask's field is 0"},
        {0x80000, 0x10000, false, "field 4 differs"},
        {0x800000, 0x100000, true, "a sixth field is not compared"},
        {0x24000, 0x24000, true, "two equal fields"},
        {0x24000, 0x28000, false, "one of two differs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTcCliModel::MatchCapabilities(c.dwRecord, c.dwMask), c.bMatch) << c.pszWhy;
}

TEST_F(TcCliModelTest, LanguageProxiesAndItemNames) {
    CTcCliModel* pModel = NewModel(nullptr);
    pModel->SetLanguage(1028);
    EXPECT_EQ(pModel->Options().dwLanguageCodePage, 950u);
    pModel->SetLanguage(0);
    EXPECT_EQ(pModel->Options().dwLanguageCodePage, 936u);

    // The server name of 100 characters is cut to 63, leaving room for the terminator, and the
    // null domain is stored as an empty string.
    pModel->SetProxy(1, std::string(100, 's').c_str(), 8080, TRUE, "user", "secret", nullptr, TRUE,
                     "10.*");
    // This proxy goes into slot 1 of the same option arrays, so it must not disturb slot 0, which
    // SetProxy filled.
    pModel->SetQimProxy(4, nullptr, 1080);
    const SKEP_PEEROPT& opt = pModel->m_PeerOpt;
    EXPECT_EQ(opt.m_naProxyType[0], 1);
    EXPECT_EQ(std::string(opt.m_szaProxyServer[0]), std::string(63, 's'));
    EXPECT_EQ(opt.m_waProxyPort[0], 8080);
    EXPECT_EQ(opt.m_baProxyAuth[0], 1);
    EXPECT_STREQ(opt.m_szaProxyUser[0], "user");
    EXPECT_STREQ(opt.m_szProxyDomain, "");
    EXPECT_EQ(opt.bProxyResolves, 1);
    EXPECT_STREQ(opt.m_szProxyExclude, "10.*");
    EXPECT_EQ(opt.m_naProxyType[1], 4);
    EXPECT_STREQ(opt.m_szaProxyServer[1], "");
    EXPECT_EQ(opt.m_waProxyPort[1], 1080);
    // Both start at 1 so that the zeros read below prove that GetTraffic wrote them.
    uint64_t nSent = 1, nReceived = 1;
    pModel->GetTraffic(&nSent, &nReceived);
    EXPECT_EQ(nSent, 0u);
    EXPECT_EQ(nReceived, 0u);

    CXML xml("ROOT", 936);
    // Element names match in either case, and elements other than items are skipped. IDs are kept
    // as one byte, so 259 becomes 259 - 256 = 3 and replaces the earlier name; an item without an
    // ID lands on 0.
    const char kItems[] =
        "<Items><Item ID=\"3\" Name=\"three\"/><ITEM ID=\"7\" Name=\"seven\"/>"
        "<Other ID=\"4\" Name=\"no\"/><item ID=\"259\" Name=\"wraps to 3\"/>"
        "<Item Name=\"no id\"/><Item ID=\"9\"/></Items>";
    ASSERT_TRUE(xml.LoadFromBuffer(kItems, static_cast<int>(sizeof(kItems) - 1), 936));
    CTcCliModel::ItemNames names;
    CTcCliModel::LoadItemNames(&xml, xml.GetRootItem(), &names);
    // Eight bytes hold seven characters and the terminator, so the longest name comes back cut to
    // "wraps t".
    char szName[8];
    struct Case {
        BYTE cID;
        const char* pszName;
    };
    // ID 4 was never stored and ID 9 has no name; both read as an empty string.
    const Case cases[] = {{3, "wraps t"}, {7, "seven"}, {4, ""}, {0, "no id"}, {9, ""}};
    for (const Case& c : cases) {
        EXPECT_STREQ(CTcCliModel::GetItemName(names, c.cID, szName, sizeof(szName)), c.pszName)
            << static_cast<int>(c.cID);
    }
}

}  // namespace

namespace {

// Reconnect triggers (client event 5) the model's checks hand to clients.
struct TriggerLog {
    // Held by both Hook and Take, so events may arrive on another thread while the test reads the
    // list.
    std::mutex lock;
    std::vector<long long> triggers;
    // One log for the whole process, because Hook is a static function and has no object of its
    // own to write to.
    static TriggerLog& Get() {
        static TriggerLog s_log;
        return s_log;
    }
    static int Hook(CTcCliModel*, void*, int nEvent, DWORD, const TcEventArgs* pArgs) {
        if (nEvent == 5 && pArgs != nullptr) {
            std::lock_guard<std::mutex> guard(Get().lock);
            // For event 5 the second value is the trigger number, the same kind of number that
            // CheckClient takes as its second argument.
            Get().triggers.push_back(pArgs->anValues[1]);
        }
        return 0;
    }
    std::vector<long long> Take() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<long long> out;
        // Swapping empties the log, so each expectation sees only the triggers raised since the
        // previous Take.
        out.swap(triggers);
        return out;
    }
};

TEST_F(TcCliModelTest, SweepAndChecksAskLostClientsToReconnect) {
    CTcCliModel* pModel = NewModel(nullptr);
    pModel->SetClientHook(&TriggerLog::Hook, 0);
    // Drops whatever an earlier test left in the shared log.
    TriggerLog::Get().Take();
    CTcClient* pClient = pModel->CreateClient(0);
    pClient->SetState(kTcStateLost);
    // The checks take the time as an argument, so the test can run a minute ahead of the clock
    // instead of sleeping.
    const long long llNow = static_cast<long long>(std::time(nullptr)) + 60;

    // Not started: nothing.
    pModel->SweepClients(llNow);
    pModel->CheckClient(pClient, 3, llNow);
    EXPECT_TRUE(TriggerLog::Get().Take().empty());

    char szError[256] = "";
    ASSERT_TRUE(pModel->Startup(szError, sizeof(szError))) << szError;
    pModel->Options().acSweep[0] = 0;  // the switches stop the sweep
    pModel->SweepClients(llNow);
    EXPECT_TRUE(TriggerLog::Get().Take().empty());
    pModel->Options().acSweep[0] = 1;
    // Five seconds after the previous call is far enough to sweep again, while the next call comes
    // only one second later. The single trigger 1 below shows that exactly one of the two did
    // something.
    pModel->SweepClients(llNow + 5);
    pModel->SweepClients(llNow + 6);  // within 5 seconds of the last sweep
    EXPECT_EQ(TriggerLog::Get().Take(), std::vector<long long>{1});

    // The first client's reconnect job runs now; a second lost client.
    CTcClient* pOther = pModel->CreateClient(0);
    pOther->SetState(kTcStateLost);
    pModel->Options().cManagedReconnect = 1;  // the owner manages reconnects
    // With managed reconnects even an explicit check stays silent; once the option is cleared, the
    // same call passes its trigger 3 on to the client.
    pModel->CheckClient(pOther, 3, llNow);
    EXPECT_TRUE(TriggerLog::Get().Take().empty());
    pModel->Options().cManagedReconnect = 0;
    pModel->CheckClient(pOther, 3, llNow);
    EXPECT_EQ(TriggerLog::Get().Take(), std::vector<long long>{3});
    // A null client is ignored.
    pModel->CheckClient(nullptr, 3, llNow);
    // The model is closed while both clients still exist, so a reconnect job that is still running
    // at this point does not find its client released.
    pModel->Close();
    pModel->ReleaseClient(pClient);
    pModel->ReleaseClient(pOther);
}

}  // namespace
