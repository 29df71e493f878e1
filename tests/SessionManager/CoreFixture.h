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

class FakeAppCore : public qim::mobile::IAppCore {
public:
    FakeAppCore() : m_model(new qim::mobile::CDataModel(this)) {}
    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char*, ...) override { return 0; }
    qim::mobile::IDataModel* GetDataModel() override { return m_model.get(); }
    qim::mobile::IMBClient* FindClientBySession(qim::mobile::ISession* pSession) override {
        auto it = m_clients.find(pSession);
        return it == m_clients.end() ? nullptr : it->second;
    }

    qim::mobile::CDataModel& Model() { return *m_model; }
    void AddClient(qim::mobile::ISession* pSession, qim::mobile::IMBClient* pClient) {
        m_clients[pSession] = pClient;
    }
    // Deletes the model, and with it every service and configuration.
    void DropModel() { m_model.reset(); }

private:
    std::unique_ptr<qim::mobile::CDataModel> m_model;
    std::map<qim::mobile::ISession*, qim::mobile::IMBClient*> m_clients;
};

// Records every change it is told about, with the text the configuration
// held for that key at the time (so a test can tell "before" from "after").
class RecordingHook : public qim::mobile::CCfgHookBase {
public:
    struct Call {
        std::string what, section, key, value, before;
    };
    explicit RecordingHook(const char* pszName = "rec") : CCfgHookBase(pszName) {}

    void OnCfgDelete(qim::mobile::ILocalCfg* pCfg, const char* s, const char* k) override {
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
    std::vector<Call> m_calls;
};
