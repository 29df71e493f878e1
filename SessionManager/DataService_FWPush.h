// The two push services of the user data.
//
// The push acknowledgement service ("PushMsgBackSvc"): a process-wide hook
// on every session that answers a push of type 105 asking for a receipt
// with the named call "CMS.1040" carrying the message id. The push itself
// always goes on to the client.
//
// The push link service ("TPMSvc"): three clients of its own. "BackstageTP"
// checks the user on the user-service cluster the run parameters name and
// hands out the single-sign-on token; "TPMLink" (cluster "10000") logs in
// with that token by the raw command 10200 and learns the device token,
// kept in "datacache.json"; "PushSwapLink" is a message queue whose session
// hands every push of the link to the caller's listener.
#pragma once

#include <cstdint>
#include <string>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/SessionManager.h"
#include "data/json/JsonRef.h"

struct JsonNode;

namespace qim::mobile {

class CPushMsgBackSvc : public CDataServiceBase {
public:
    CPushMsgBackSvc(IMBClient* pClient, IAppCore* pAppCore);
    ~CPushMsgBackSvc() override;

    static const ServiceClassRecord* GetClassRecord();

    int OnJobAns(ISession* pSession, HookEvent* pEvent) override;
    int OnSessionLoginSuccess(ISession*) override { return 0; }

    // The receipt body of a push body (GBK JSON): [{"msg_id":content}] in
    // compact form, or "" when the push asks for none ("recv_type" not the
    // integer 1, or no JSON object).
    static std::string ReceiptBody(const char* pData, int nLength);
};

// Sizes of the push link's login command and its answer.
constexpr int kPushLoginBodySize = 114;
constexpr int kPushLoginMachineSize = 33;
constexpr int kPushLoginTokenSize = 65;
constexpr int kPushLoginAnswerMin = 74;  // the registration flag is byte 73
constexpr int kPushLoginCommand = 10200;

// What a login answer of command 10200 says; bRead false when the answer
// is too short to hold it.
struct PushLoginAnswer {
    bool bRead = false;
    uint64_t nDeviceToken = 0;
    bool bRegister = false;
};
PushLoginAnswer ReadPushLoginAnswer(const void* pBody, int nLength);
// The 114-byte login record: machine id (cut to 32), vendor, application,
// device token, single-sign-on token (cut to 64), little-endian.
std::string PushLoginRecord(const char* pszMachineID, uint32_t nVendorId, uint32_t nAppId,
                            uint64_t nDeviceToken, const char* pszSSOToken);

class CTPMSvc;

// The back-stage link of the push link service: the listener of the
// "BackstageTP" session. Its texts are written by its own handler and read
// by the push link's; m_csLock guards them.
class CBackstageTP : public IMsgNotify {
public:
    explicit CBackstageTP(CTPMSvc* pOwner);
    ~CBackstageTP();
    CBackstageTP(const CBackstageTP&) = delete;
    CBackstageTP& operator=(const CBackstageTP&) = delete;

    void OnMsgNotify() override;

    // Creates the client and sets up its session; false when none is made.
    bool Open(IAppCore* pAppCore, const char* pszClientField);
    void SetRunTexts(const std::string& strToken, const std::string& strOID,
                     const std::string& strClusterID);
    // The session, or null.
    ISessionPtr TakeSession();
    std::string UserID();
    std::string Account();
    // The session exits and the client goes.
    void Close(IAppCore* pAppCore);

private:
    void OnLinkMessage(const SessionMsg& msg);
    void SendCheckUser(ISession* pSession);
    void OnCheckUserAnswer(const SessionMsg& msg);

    CTPMSvc* m_pOwner;          // not owned; outlives the link
    IMBClientPtr m_pClient;     // set once by Open
    CRITICAL_SECTION m_csLock;  // recursive
    std::string m_strCurToken GUARDED_BY(m_csLock);
    std::string m_strOID GUARDED_BY(m_csLock);
    std::string m_strClusterID GUARDED_BY(m_csLock);
    std::string m_strUserID GUARDED_BY(m_csLock);
    std::string m_strAccount GUARDED_BY(m_csLock);
};

class CTPMSvc : public CDataServiceBase, public IMsgNotify {
public:
    CTPMSvc(IMBClient* pClient, IAppCore* pAppCore);
    // The three sessions exit (none calls the service afterwards) and their
    // clients go.
    ~CTPMSvc() override;

    static const ServiceClassRecord* GetClassRecord();

    // "RunParam" (JSON text, GBK) and "OID" (text); others: the base's.
    int SetOptV(const char* pszKey, va_list args) override;
    // "GetPushSession" (ISession**): the queue's session, not referenced,
    // left alone before Run. Every key answers 0.
    int GetOptV(const char* pszKey, va_list args) override;
    // Run with the listener given as the job data.
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    // Opens the three links once: 0 started or running, 1 no listener or a
    // client that could not be made.
    int Run(IMsgNotify* pTarget);
    void OnMsgNotify() override;

    // From the back-stage link: its login is done (kind 4) or an answer of
    // it (the token application's) came.
    void OnBackstageMessage(const SessionMsg& msg);
    uint64_t GetDeviceToken();
    std::string GetMachineID() const { return m_strMACHINEID; }

private:
    void OnPushLinkMessage(const SessionMsg& msg);
    // The token application (on the back-stage session) and its answer.
    void ApplySSO();
    void OnApplySSOAnswer(const BYTE* pBody, int nLength, int nErrType);
    void SendPushLogin(ISession* pSession);
    void OnPushLoginAnswer(ISession* pSession, const BYTE* pBody, int nLength);
    void RegisterDevice(uint64_t nDeviceToken);
    void AbortPushLogin();
    // The session of m_pMBClientTPM, or with bQueue of m_pQueueClient (read
    // under the lock), or null.
    ISessionPtr TakeLinkSession(bool bQueue);
    std::string RunParamText(const char* pszName);

    ILocalCfg* m_pCacheCfg = nullptr;  // owned by the data model
    IMBClientPtr m_pMBClientTPM GUARDED_BY(m_csLock);
    IMBClientPtr m_pQueueClient GUARDED_BY(m_csLock);
    CJsonRef m_hRunParam GUARDED_BY(m_csLock);
    CBackstageTP m_backstage;
    std::string m_strSSOToken GUARDED_BY(m_csLock);
    std::string m_strMACHINEID;  // set at construction
    uint32_t m_dwVendorId = 0;   // set at construction
    uint32_t m_dwAppId = 0;      // set at construction
    uint64_t m_nDeviceToken GUARDED_BY(m_csLock) = 0;
    std::string m_strOID GUARDED_BY(m_csLock);
    CRITICAL_SECTION m_csLock;  // recursive; never held while calling a session
};

}  // namespace qim::mobile
