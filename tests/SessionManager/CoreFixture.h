// Test scaffolding of the core: an application core that holds a data model
// and a client table, and a configuration hook that records what it is told
// together with the value stored at that moment.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/LocalCfg.h"

// Every operation of the application core answering "nothing", for fakes
// that give only what a test needs.
class NullAppCore : public qim::mobile::IAppCore {
public:
    // The operations here keep no state, so a setter never shows in its getter: after
    // SetNetType(1), GetNetType still answers 0, and after SetCurQIMID the current id is still
    // empty. SetOpt and GetOpt are not among them; FakeAppCore supplies those.
    int Init(qim::mobile::IAppInfo*) override { return 0; }
    int Uninit() override { return 0; }
    TClibStr GetHomePath() override { return TClibStr(); }
    TClibStr GetUserPath() override { return TClibStr(); }
    TClibStr GetHQCfgPath() override { return TClibStr(); }
    TClibStr GetSystemFilePath() override { return TClibStr(); }
    TClibStr GetTmpPath() override { return TClibStr(); }
    TClibStr GetWorkPath() override { return TClibStr(); }
    TClibStr GetLogPath() override { return TClibStr(); }
    qim::mobile::IAppInfo* GetAppInfo() override { return nullptr; }
    qim::mobile::ILocalCfg* GetSystemCfg() override { return nullptr; }
    qim::mobile::ILocalCfg* GetVERAVCfg() override { return nullptr; }
    qim::mobile::ILocalCfg* GetMemCacheCfg() override { return nullptr; }
    // Null whatever the name, type or folder, so code run against this core has to cope with
    // having no configuration.
    qim::mobile::ILocalCfg* OpenCfg(const char*, int, const char*, BOOL) override {
        return nullptr;
    }
    void CloseCfg(const char*, const char*) override {}
    TClibStr GetAppTitle() override { return TClibStr(); }
    TClibStr GetAppName() override { return TClibStr(); }
    TClibStr GetDeviceName() override { return TClibStr(); }
    long GetQSID() override { return 0; }
    int AddGlobalEventHook(qim::mobile::IEventHook*) override { return 0; }
    int DelGlobalEventHook(qim::mobile::IEventHook*) override { return 0; }
    int AddClientEventHook(qim::mobile::IEventHook*, qim::mobile::IMBClient*) override { return 0; }
    int DelClientEventHook(qim::mobile::IEventHook*, qim::mobile::IMBClient*) override { return 0; }
    // The hook is dropped although the answer is 0, so it hears of nothing through this core.
    int RegCfgHook(qim::mobile::ICfgHook*) override { return 0; }
    int UnRegCfgHook(qim::mobile::ICfgHook*) override { return 0; }
    qim::mobile::IDataService* CreateService(qim::mobile::IMBClient*, const char*) override {
        return nullptr;
    }
    qim::mobile::IDataService* CreateServiceBySession(qim::mobile::ISession*,
                                                      const char*) override {
        return nullptr;
    }
    qim::mobile::IMBClient* CreateClient(int, const char*) override { return nullptr; }
    void DestroyClient(const char*) override {}
    qim::mobile::IMBClient* FindClientByUserID(const char*) override { return nullptr; }
    qim::mobile::IMBClient* FindClientByQIMID(const char*) override { return nullptr; }
    qim::mobile::IMBClient* FindClientBySession(qim::mobile::ISession*) override { return nullptr; }
    qim::mobile::IMBClient* GetClient(const char*) override { return nullptr; }
    int GetClients(qim::mobile::IMBClient**, int) override { return 0; }
    void SetCurQIMID(const char*) override {}
    TClibStr GetCurQIMID() override { return TClibStr(); }
    qim::mobile::IMBClient* GetCurClient() override { return nullptr; }
    // The callback is not kept, so no timer registered here ever fires, and RunMainTimers has
    // nothing to run.
    uint32_t SetTimer(int, qim::mobile::IMBTimer*, bool) override { return 0; }
    void KillTimer(uint32_t) override {}
    qim::mobile::ISessionManager* GetSessionManager() override { return nullptr; }
    qim::mobile::IDataModel* GetDataModel() override { return nullptr; }
    void SetNetType(int) override {}
    int GetNetType() override { return 0; }
    unsigned Command(int, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override { return 0; }
    void RunMainTimers() override {}
    // The output buffer is left as the caller passed it; one that reads it afterwards must have
    // filled it beforehand. The same goes for the array of GetClients and the outputs of
    // GetHostSet.
    int CallService(qim::mobile::IMBClient*, const char*, const char*, int, char*, int,
                    uintptr_t) override {
        return 0;
    }
    void SetHostSet(const char*, const char*, bool) override {}
    bool GetHostSet(const char*, char*, int, bool*) override { return false; }
    void ClearCache() override {}
    CSysRSManager* GetRSManager() override { return nullptr; }
};

// A core with two working parts: a data model it owns, and a table from session to client that the
// test fills through AddClient. Other lookups keep the empty answers of the base.
class FakeAppCore : public NullAppCore {
public:
    // The model gets this pointer while m_model and m_clients are not yet constructed, so its
    // constructor must not call back into GetDataModel or FindClientBySession.
    FakeAppCore() : m_model(new qim::mobile::CDataModel(this)) {}
    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    qim::mobile::IDataModel* GetDataModel() override { return m_model.get(); }
    qim::mobile::IMBClient* FindClientBySession(qim::mobile::ISession* pSession) override {
        // Looked up with find, not operator[], so asking about an unknown session adds no null
        // entry to the table.
        auto it = m_clients.find(pSession);
        return it == m_clients.end() ? nullptr : it->second;
    }

    // Dereferences without a check: not to be called after DropModel, when GetDataModel answers
    // null instead.
    qim::mobile::CDataModel& Model() { return *m_model; }
    void AddClient(qim::mobile::ISession* pSession, qim::mobile::IMBClient* pClient) {
        // Adding the same session again replaces its client.
        m_clients[pSession] = pClient;
    }
    // Deletes the model, and with it every service and configuration.
    void DropModel() { m_model.reset(); }

private:
    // Declared before m_clients, hence destroyed after it: a model still held when the core dies
    // must not look up clients from its destructor.
    std::unique_ptr<qim::mobile::CDataModel> m_model;
    // Plain pointers that are never deleted here; the test keeps sessions and clients alive as
    // long as they may be looked up.
    std::map<qim::mobile::ISession*, qim::mobile::IMBClient*> m_clients;
};

// Records every change it is told about, with the text the configuration
// held for that key at the time (so a test can tell "before" from "after").
class RecordingHook : public qim::mobile::CCfgHookBase {
public:
    // For "set", value is the new text and before is what a read returned during the call. If a
    // key goes from "1" to "2", before is "1" when the hook runs ahead of the store and "2" when
    // it runs after it. For "text", before holds the whole configuration text.
    struct Call {
        std::string what, section, key, value, before;
    };
    explicit RecordingHook(const char* pszName = "rec") : CCfgHookBase(pszName) {}

    void OnCfgDelete(qim::mobile::ILocalCfg* pCfg, const char* s, const char* k) override {
        // Null names are recorded as empty strings, so a test cannot tell the two apart, but
        // Current gets the original pointers. It finishes reading before the entry is appended.
        m_calls.push_back({"delete", s ? s : "", k ? k : "", "", Current(pCfg, s, k)});
    }
    void OnCfgSetValue(qim::mobile::ILocalCfg* pCfg, const char* s, const char* k,
                       const char* v) override {
        m_calls.push_back({"set", s ? s : "", k ? k : "", v ? v : "", Current(pCfg, s, k)});
    }
    void OnCfgSetText(qim::mobile::ILocalCfg* pCfg) override {
        m_calls.push_back({"text", "", "", "", pCfg->GetCfgText().Str()});
    }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    static std::string Current(qim::mobile::ILocalCfg* pCfg, const char* s, const char* k) {
        char sz[256];
        // Re-entering the configuration from its hook, as the lock allows.
        return pCfg->GetString(s, k, sz, sizeof(sz), -1, FALSE);
    }
    // In order of arrival and never cleared, so a test that checks a later step has to allow for
    // the earlier entries.
    std::vector<Call> m_calls;
};
