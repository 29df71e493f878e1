// The push link service on the real core: usersvc_peer as the back-stage
// cluster "1", push_peer as the push cluster "10000", the device token in
// the scratch home's "tmp/datacache.json".
#pragma once

#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataService_FWPush.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/SessionManager/HexText.h"
#include "tests/support/PushPeer.h"
#include "tests/support/UsersvcPeer.h"

inline constexpr char kMachineId[] = "MACHINE-7";
// Fields 7 and 14 of the machine information are the machine id and the
// client field.
inline constexpr char kMachineInfo[] = "f1;f2;f3;f4;f5;f6;MACHINE-7;f8;f9;f10;f11;f12;f13;v14;f15";
inline constexpr char kRunParam[] =
    "{\"Token\":\"tok-u1001\",\"OID\":\"oid-9\",\"ClustreID\":\"1\"}";
constexpr uint64_t kPeerToken = 0x0102030405060708ULL;
inline constexpr char kPeerTokenText[] = "72623859790382856";
constexpr uint16_t kTouch = 9901;
constexpr uint16_t kLogin = 10200;

// The login record as the push server reads it.
inline std::string ExpectedRecord(uint64_t nDeviceToken) {
    std::string record(114, '\0');
    std::memcpy(record.data(), kMachineId, std::strlen(kMachineId));
    record[33] = 7;  // vendor
    record[37] = 9;  // application
    for (int i = 0; i < 8; ++i)
        record[41 + static_cast<size_t>(i)] = static_cast<char>((nDeviceToken >> (8 * i)) & 0xFF);
    const std::string sso = std::string("sso-") + kMachineId;
    std::memcpy(record.data() + 49, sso.data(), sso.size());
    return record;
}

class PushLinkTest : public CoreRoadTest {
protected:
    void TearDown() override {
        CoreRoadTest::TearDown();
        m_users.Stop();
        m_push.Stop();
    }
    // Both peers, the engine configuration, the core with a machine
    // information text; datacache.json as given (none when empty).
    void StartAll(const std::string& datacache = std::string()) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_users.Start({std::string("--packet-key=") + szKey}));
        ASSERT_TRUE(m_push.Start({std::string("--packet-key=") + szKey}));
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(
            ScratchDir::Write(Home() + "syscfg/verav.xml",
                              "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                              "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                  m_users.ClusterElement("1") + m_push.ClusterElement("10000") +
                                  "</ClusterGroup></TAEngine>\n"));
        if (!datacache.empty()) {
            ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", datacache));
        }
        m_info.SetMachineInfo(kMachineInfo);
        StartCore("{\"Public\":{\"VendorId\":7,\"AppId\":9}}");
        qim::mobile::RegisterFWServices(&m_core);
    }
    qim::mobile::CTPMSvc* Service() {
        return dynamic_cast<qim::mobile::CTPMSvc*>(m_core.CreateService(nullptr, "TPMSvc"));
    }
    // Runs the service with the test's listener.
    void Run() {
        qim::mobile::CTPMSvc* p = Service();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->SetOpt("RunParam", kRunParam), 0);
        ASSERT_EQ(p->Run(&m_target), 0);
    }
    qim::mobile::ISession* LinkSession() {
        qim::mobile::IMBClient* pClient = m_core.GetClient("TPMLink");
        return pClient != nullptr ? pClient->GetSession() : nullptr;
    }
    int Count(JournaledPeer& peer, const std::string& line) {
        const std::string reply = peer.Command(line);
        return reply.rfind("ok ", 0) == 0 ? std::atoi(reply.c_str() + 3) : -1;
    }
    // The named calls the back-stage cluster received, in order.
    std::vector<std::string> BackstageCalls() {
        std::vector<std::string> names;
        for (const peer::JournalEntry& e : m_users.Journal())
            if (!e.option.empty()) names.push_back(e.option.substr(0, e.option.find('\0')));
        return names;
    }
    std::string DeviceTokenInCache() {
        rapidjson::Document doc;
        const std::string text = ScratchDir::Read(Home() + "tmp/datacache.json");
        doc.Parse(text.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("TPM")) return "-";
        const rapidjson::Value& tpm = doc["TPM"];
        if (!tpm.IsObject() || !tpm.HasMember("DeviceToken") || !tpm["DeviceToken"].IsString())
            return "-";
        return tpm["DeviceToken"].GetString();
    }
    // Waits for a push in the queue's list (the manager's: the queue keeps
    // none of its own); its type and body. The message is the link's, as
    // it came.
    bool WaitQueuedPush(qim::mobile::ISession* pLink, int* pnType, std::string* pBody) {
        bool bFound = false;
        return WaitUntil([&] {
            while (!bFound) {
                qim::mobile::SessionMsg msg{};
                msg.nKind = 0;
                m_core.GetSessionManager()->PopMsg(&msg);
                if (msg.nKind == 0) return false;
                bool bMatch = false;
                if (msg.pSession == pLink && msg.nKind == qim::mobile::SMK_Push &&
                    msg.pJob != nullptr) {
                    msg.pJob->Get("PushType", pnType);
                    const BYTE* p = nullptr;
                    DWORD n = 0;
                    msg.pJob->Get("PushBody", &p, &n);
                    pBody->assign(reinterpret_cast<const char*>(p), n);
                    bMatch = true;
                }
                if (msg.pJob != nullptr) msg.pJob->Release();
                bFound = bMatch;
            }
            return true;
        });
    }
    // One login answer of push_peer's mode: whether the link logs in, the
    // device token datacache.json holds afterwards. A stored token goes into
    // the login record; no registration either way.
    void CheckLoginAnswer(const char* pszMode, bool bLoggedIn, const char* pszStored) {
        StartAll("{\"TPM\":{\"DeviceToken\":\"18446744073709551615\"}}");
        ASSERT_EQ(m_push.Command(std::string("login ") + pszMode), "ok");
        Run();
        qim::mobile::ISession* pLink = LinkSession();
        ASSERT_NE(pLink, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Count(m_push, "count") == 1; }));
        ASSERT_TRUE(WaitState(pLink, bLoggedIn ? static_cast<int>(qim::mobile::SS_Working)
                                               : static_cast<int>(qim::mobile::SS_Closed)));
        std::string record;
        for (const peer::JournalEntry& e : m_push.Journal())
            if (e.Command() == kLogin) record = e.body;
        EXPECT_EQ(Hex(record), Hex(ExpectedRecord(~0ULL)));
        EXPECT_EQ(DeviceTokenInCache(), pszStored);
        EXPECT_EQ(Count(m_users, "count PUL:update_device_info"), 0);
        EXPECT_STREQ(m_core.GetClient("TPMLink")->GetQIMID().Str(), bLoggedIn ? "u1001" : "");
    }

    UsersvcPeer m_users;
    PushPeer m_push;
    CountingNotify m_target;
};
