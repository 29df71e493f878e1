// The user location's look-up by IP address against http_peer standing in
// for both web services (one listener each, answers from files): which
// answer is used and what lands in "datacache.json", what the requests
// carry, and that nothing is sent unless asked for or with an address that
// is no address literal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SessionManager/DataService_Util.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/net/support/HttpPeer.h"

namespace {

using namespace qim::mobile;

// UTF-8 in the answers, GBK in the file.
constexpr char kGuangdongUtf8[] = "\xe5\xb9\xbf\xe4\xb8\x9c";
constexpr char kGuangdongGbk[] = "\xb9\xe3\xb6\xab";
constexpr char kShenzhenUtf8[] = "\xe6\xb7\xb1\xe5\x9c\xb3";
constexpr char kShenzhenGbk[] = "\xc9\xee\xdb\xda";
constexpr char kTelecomUtf8[] = "\xe7\x94\xb5\xe4\xbf\xa1";
constexpr char kTelecomGbk[] = "\xb5\xe7\xd0\xc5";
constexpr char kChinaUtf8[] = "\xe4\xb8\xad\xe5\x9b\xbd";
constexpr char kChinaGbk[] = "\xd6\xd0\xb9\xfa";
constexpr char kProvinceUtf8[] = "\xe7\x9c\x81";  // the word dropped from a province
constexpr char kCityUtf8[] = "\xe5\xb8\x82";      // and from a city
// Two characters whose GBK bytes hold the province word's bytes across
// their boundary: never taken for it.
constexpr char kStraddleUtf8[] = "\xe5\xbd\xa9\xe3\x80\x81";
constexpr char kStraddleGbk[] = "\xb2\xca\xa1\xa2";

constexpr char kOldRegion[] =
    "{\"Region\":{\"country\":\"OLD\",\"region\":\"R0\",\"city\":\"C0\",\"isp\":\"I0\"}}";
constexpr char kInfoPath[] = "service/getIpInfo.php";
constexpr char kMapPath[] = "location/ip";

std::string InfoAnswer() {
    return std::string("{\"code\":0,\"data\":{\"country_id\":\"CN\",\"region\":\"") +
           kGuangdongUtf8 + "\",\"city\":\"" + kShenzhenUtf8 + "\",\"isp\":\"" + kTelecomUtf8 +
           "\"}}";
}

std::string MapAnswer(const std::string& status) {
    return "{\"status\":" + status + ",\"address\":\"" + kChinaUtf8 + "|" + kGuangdongUtf8 + "|" +
           kShenzhenUtf8 + "|None|0|0|0\",\"content\":{\"address_detail\":{\"province\":\"" +
           kStraddleUtf8 + kGuangdongUtf8 + kProvinceUtf8 + "\",\"city\":\"" + kShenzhenUtf8 +
           kCityUtf8 + "\"}}}";
}

class UserLocationTest : public CoreRoadTest {
protected:
    // The quote peer (the core's engine needs a cluster), http_peer with the
    // information service, the map service and a port nothing listens on.
    void StartAll(const std::string& locationSection) {
        StartPeer("cluster 1\n");
        ASSERT_TRUE(m_web.Start({"files=" + m_info.Path(), "files=" + m_map.Path(), "closed"}));
        m_infoHost = "127.0.0.1:" + std::to_string(m_web.Port(0));
        m_mapHost = "127.0.0.1:" + std::to_string(m_web.Port(1));
        m_closedHost = "127.0.0.1:" + std::to_string(m_web.Port(2));
        std::string section = locationSection;
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"INFO", m_infoHost},
                                       {"MAP", m_mapHost},
                                       {"CLOSED", m_closedHost}}) {
            for (size_t n = section.find(from); n != std::string::npos; n = section.find(from))
                section.replace(n, from.size(), to);
        }
        mkdir((m_info.Path() + "service").c_str(), 0700);
        mkdir((m_map.Path() + "location").c_str(), 0700);
        mkdir((Home() + "tmp").c_str(), 0700);
        ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", kOldRegion));
        StartCore("{\"Public\":{},\"UserLocation\":{" + section + "}}");
        m_pService = static_cast<CCacheUserInfo*>(m_core.CreateService(nullptr, "CacheUserInfo"));
        ASSERT_NE(m_pService, nullptr);
    }
    // The answers the services give next ("" for none: 404).
    void Answers(const std::string& info, const std::string& map) {
        for (const auto& [dir, path, text] :
             {std::tuple{&m_info, kInfoPath, info}, std::tuple{&m_map, kMapPath, map}}) {
            std::remove((dir->Path() + path).c_str());
            if (!text.empty()) {
                ASSERT_TRUE(ScratchDir::Write(dir->Path() + path, text));
            }
        }
    }
    std::string Region(const char* pszKey) {
        ILocalCfg* pCfg =
            m_core.OpenCfg("datacache.json", CfgType_Json, m_core.GetTmpPath().Str(), FALSE);
        char sz[128] = "";
        return pCfg != nullptr ? pCfg->GetString("Region", pszKey, sz, sizeof(sz), -1, TRUE) : "";
    }
    std::string Opt(const char* pszKey) {
        char sz[64] = "";
        m_pService->GetOpt(pszKey, sz, static_cast<int>(sizeof(sz)));
        return sz;
    }
    // The request lines one listener got.
    std::vector<std::string> Requests(size_t nListener) {
        std::vector<std::string> out;
        for (const std::string& line : m_web.Records(nListener))
            if (line.rfind("REQ ", 0) == 0) out.push_back(line.substr(4));
        return out;
    }
    bool AnyHeader(size_t nListener, const char* pszName) {
        const std::vector<std::string> lines = m_web.Records(nListener);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(pszName, 0) == 0; });
    }

    ScratchDir m_info, m_map;
    HttpPeer m_web;
    std::string m_infoHost, m_mapHost, m_closedHost;
    CCacheUserInfo* m_pService = nullptr;
};

}  // namespace

TEST_F(UserLocationTest, FirstUsableAnswerIsWrittenAndReadBack) {
    StartAll("\"IpInfoHost\":\"INFO\",\"MapHost\":\"MAP\"");
    m_pService->SetOpt("IPAddress", "10.1.2.3");
    struct Case {
        const char* pszWhat;
        std::string info, map;
        bool bInfoClosed;
        const char* pszOrg;  // null: no usable answer, the file as it was
        std::string country, region, city, isp;
    } const cases[] = {
        {"the information service answers", InfoAnswer(), MapAnswer("0"), false, "ipinfo", "CN",
         kGuangdongGbk, kShenzhenGbk, kTelecomGbk},
        {"no information answer: the map's", "", MapAnswer("0"), false, "map", kChinaGbk,
         std::string(kStraddleGbk) + kGuangdongGbk, kShenzhenGbk, ""},
        {"an information answer without data: the map's", "{\"code\":1,\"data\":\"invalid ip\"}",
         MapAnswer("\"0\""), false, "map", kChinaGbk, std::string(kStraddleGbk) + kGuangdongGbk,
         kShenzhenGbk, ""},
        {"the information service unreachable: the map's", InfoAnswer(), MapAnswer("0"), true,
         "map", kChinaGbk, std::string(kStraddleGbk) + kGuangdongGbk, kShenzhenGbk, ""},
        {"map status 2", "", MapAnswer("2"), false, nullptr, "", "", "", ""},
        {"map error status without a location", "<html>busy</html>",
         "{\"status\":101,\"message\":\"AK error\"}", false, nullptr, "", "", "", ""},
        {"neither is JSON", "not json", "{\"status\":0,", false, nullptr, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", kOldRegion));
        Region("country");  // read the file afresh
        Answers(c.info, c.map);
        if (c.bInfoClosed) {
            ILocalCfg* pSys = m_core.GetSystemCfg();
            pSys->SetString(CCacheUserInfo::kLookUpSection, "IpInfoHost", m_closedHost.c_str(), -1,
                            FALSE);
        }
        EXPECT_EQ(m_pService->LookUpLocation(), c.pszOrg != nullptr);
        if (c.bInfoClosed) {
            m_core.GetSystemCfg()->SetString(CCacheUserInfo::kLookUpSection, "IpInfoHost",
                                             m_infoHost.c_str(), -1, FALSE);
        }
        if (c.pszOrg == nullptr) {
            EXPECT_EQ(Region("country"), "OLD");
            EXPECT_EQ(Region("org"), "");
            continue;
        }
        EXPECT_EQ(Region("org"), c.pszOrg);
        EXPECT_EQ(Region("country"), c.country);
        EXPECT_EQ(Region("region"), c.region);
        EXPECT_EQ(Region("city"), c.city);
        EXPECT_EQ(Region("isp"), c.isp);
        EXPECT_EQ(Region("UpdateTime").size(), 19u);
        // Read back at once.
        EXPECT_EQ(Opt("Country"), c.country.substr(0, 7));
        EXPECT_EQ(Opt("City"), c.city);
    }
}

TEST_F(UserLocationTest, RequestsCarryOnlyTheAddressAndTheKey) {
    StartAll("\"IpInfoHost\":\"INFO\",\"MapHost\":\"MAP\"");
    // Nothing goes out at start, at a login or for a look-up not asked for.
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    EXPECT_TRUE(m_web.Records(0).empty());
    EXPECT_TRUE(m_web.Records(1).empty());

    Answers("", "{\"status\":2}");
    for (const char* pszBad : {"", "10.1.2.3&x=1", "host.example", "10.1.2.3 ", "1.2.3.4/8"}) {
        SCOPED_TRACE(pszBad);
        m_pService->SetOpt("IPAddress", pszBad);
        EXPECT_FALSE(m_pService->LookUpLocation());
    }
    EXPECT_TRUE(Requests(0).empty());
    EXPECT_TRUE(Requests(1).empty());

    m_pService->SetOpt("IPAddress", "2001:db8::1");
    EXPECT_FALSE(m_pService->LookUpLocation());
    EXPECT_EQ(Requests(0),
              std::vector<std::string>{"GET /service/getIpInfo.php?ip=2001:db8::1 HTTP/1.1"});
    // The key the program was given, when no setting replaces it.
    EXPECT_EQ(Requests(1), std::vector<std::string>{
                               "GET /location/ip?ak=Vm3kRz8QwPs2LnYx7TbJ4uEa&ip=2001:db8::1 "
                               "HTTP/1.1"});
    for (size_t n : {0u, 1u}) {
        EXPECT_FALSE(AnyHeader(n, "Cookie:"));
        EXPECT_FALSE(AnyHeader(n, "Refer"));
    }
}

TEST_F(UserLocationTest, SettingsNameTheServicesAndTheKey) {
    // A key of the settings goes escaped; a service without an address is
    // never asked, and with neither nothing is sent at all.
    StartAll("\"MapHost\":\"MAP\",\"MapKey\":\"k&ip=9.9.9.9\"");
    Answers(InfoAnswer(), "{\"status\":2}");
    m_pService->SetOpt("IPAddress", "10.1.2.3");
    EXPECT_FALSE(m_pService->LookUpLocation());
    EXPECT_TRUE(Requests(0).empty());
    EXPECT_EQ(Requests(1), std::vector<std::string>{
                               "GET /location/ip?ak=k%26ip%3D9%2E9%2E9%2E9&ip=10.1.2.3 HTTP/1.1"});

    ILocalCfg* pSys = m_core.GetSystemCfg();
    pSys->SetString(CCacheUserInfo::kLookUpSection, "MapHost", "", -1, FALSE);
    EXPECT_FALSE(m_pService->LookUpLocation());
    EXPECT_EQ(Requests(1).size(), 1u);
}
