// The own-stock service on the real core: a scratch home whose "user/" holds
// the lists and the group index, "tmp/" the item states of
// "datacache.json", and the engine's "verav.xml" naming usersvc_peer as
// cluster 1. A user-service session logs in to the peer with the account
// check before the service is pointed at its client.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataService_FW.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/support/UsersvcPeer.h"

class SelfStockTest : public CoreRoadTest {
protected:
    void TearDown() override {
        CoreRoadTest::TearDown();
        m_users.Stop();
    }
    // The peer, the engine configuration and the core.
    void StartAll(const std::string& syscfg = "{\"Public\":{}}") {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_users.Start({std::string("--packet-key=") + szKey}));
        ASSERT_TRUE(KeyedPeer::WriteRootCerts(Home() + "cert/"));
        ASSERT_TRUE(
            ScratchDir::Write(Home() + "syscfg/verav.xml",
                              "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                              "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                  m_users.ClusterElement("1") + "</ClusterGroup></TAEngine>\n"));
        StartCore(syscfg);
        qim::mobile::RegisterFWServices(&m_core);
    }
    qim::mobile::CSelfStockDS* Service() {
        return dynamic_cast<qim::mobile::CSelfStockDS*>(
            m_core.CreateService(nullptr, "SelfStockDS"));
    }
    std::string User() const { return Home() + "user/"; }

    // An "ACL.checkuser" request of the account.
    static std::string CheckUser(const std::string& account) {
        std::vector<char> buffer(2048, '\0');
        CIXCommon ix;
        ix.CreateStructToNodeWrite("ACL.checkuser", buffer.data(),
                                   static_cast<DWORD>(buffer.size()));
        ix.ModifyPkgOpt(0x200, 0);
        ix.InitBuffer();
        ix.SetItemValue("InputZH", account.c_str());
        ix.SetItemValue("LoginType", "2");
        ix.AddEOL();
        ix.SetEOR();
        return std::string(ix.GetBufferPtr(), ix.GetTextLength()) + std::string(1, '\0');
    }
    // A user-service session logged in as the account, the service pointed
    // at its client.
    qim::mobile::ISession* LoggedInUser(const std::string& account = "u1001") {
        qim::mobile::ISession* pSession = NewSession("TPSerSession");
        if (pSession == nullptr) return nullptr;
        pSession->SetOpt("TimingReConn", 0);
        pSession->Connect();
        EXPECT_TRUE(WaitMsg(pSession, qim::mobile::SMK_Connected));
        qim::verav::IJob* pLogin = NamedCall(pSession, "ACL.checkuser", CheckUser(account), 2);
        EXPECT_NE(pLogin, nullptr);
        if (pLogin == nullptr) return nullptr;
        EXPECT_EQ(pSession->SendJob(pLogin), 0);
        pLogin->Release();
        EXPECT_TRUE(WaitMsg(pSession, qim::mobile::SMK_JobAnswer));
        ClientOf(pSession)->SetLoginInfo(account.c_str(), account.c_str(), "8", 16);
        pSession->CommitLoginSuccess();
        EXPECT_TRUE(WaitState(pSession, qim::mobile::SS_Working));
        Service()->SetOpt("SetCurClient", ClientOf(pSession));
        return pSession;
    }
    // The run's local answer: its return number and message.
    bool WaitRunAnswer(qim::mobile::ISession* pSession, int* pnCode, std::string* pInfo) {
        for (int i = 0; i < 20; ++i) {
            TakenMsg taken;
            if (!WaitMsg(pSession, qim::mobile::SMK_JobAnswer, &taken)) return false;
            if (taken.strName != "Local:SelfStockDS") continue;
            *pnCode = taken.nErrCode;
            *pInfo = taken.strErrInfo;
            return true;
        }
        return false;
    }
    // The state text of an item in "datacache.json".
    std::string State(const char* pszItem, const char* pszKey) {
        qim::mobile::ILocalCfg* pCfg = Service()->StateCfg();
        char sz[256] = "";
        const std::string section = std::string("PriChange/Status/") + pszItem;
        return pCfg != nullptr ? pCfg->GetString(section.c_str(), pszKey, sz, sizeof(sz), -1, FALSE)
                               : "";
    }
    void SetState(const char* pszItem, const char* pszKey, const char* pszValue) {
        const std::string section = std::string("PriChange/Status/") + pszItem;
        Service()->StateCfg()->SetString(section.c_str(), pszKey, pszValue, -1, TRUE);
    }

    UsersvcPeer m_users;
};

// A group index record: name, code, reserved bytes.
inline std::string GroupRecord(const std::string& name, const std::string& code,
                               const std::string& reserved = std::string()) {
    std::string record(qim::mobile::kGroupRecordSize, '\0');
    std::memcpy(record.data(), name.data(), name.size());
    std::memcpy(record.data() + qim::mobile::kGroupNameSize, code.data(), code.size());
    std::memcpy(record.data() + qim::mobile::kGroupReservedOffset, reserved.data(),
                std::min(reserved.size(), static_cast<size_t>(qim::mobile::kGroupReservedSize)));
    return record;
}
