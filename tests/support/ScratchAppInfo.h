// The application information of a core started in a scratch home (its
// folders created here, nothing else), and a message listener that counts
// OnMsgNotify; for the core's tests and benchmarks.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SessionManager/AppCore.h"
#include "SessionManager/AppInfo.h"

class ScratchAppInfo : public qim::mobile::IAppInfo {
public:
    explicit ScratchAppInfo(const std::string& home) : m_home(home) {
        for (const char* psz : {"log", "tmp", "user", "syscfg", "cert"})
            mkdir((m_home + psz).c_str(), 0700);
    }
    TClibStr GetHomePath() override { return TClibStr(m_home.c_str()); }
    TClibStr GetDefHomePath() override { return GetHomePath(); }
    TClibStr GetSysCfgPath() override { return TClibStr((m_home + "syscfg/").c_str()); }
    TClibStr GetLogPath() override { return TClibStr((m_home + "log/").c_str()); }
    TClibStr GetWorkPath() override { return GetHomePath(); }
    TClibStr GetTmpPath() override { return TClibStr((m_home + "tmp/").c_str()); }
    TClibStr GetUserPath() override { return TClibStr((m_home + "user/").c_str()); }
    TClibStr GetCachePath() override { return GetTmpPath(); }
    TClibStr GetVERAVText() override { return TClibStr(); }
    TClibStr GetExePath() override { return TClibStr(); }
    int Reserved1() override { return 0; }
    void* Reserved2() override { return nullptr; }
    TClibStr GetMachineInfo() override {
        std::lock_guard<std::mutex> lock(m_notifyLock);
        return TClibStr(m_machineInfo.c_str());
    }
    // The machine information text the core is given (empty by default).
    void SetMachineInfo(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_notifyLock);
        m_machineInfo = text;
    }
    // Recorded: the type and the text of every call.
    int NotifyApp(int nType, const char* pszText) override {
        std::lock_guard<std::mutex> lock(m_notifyLock);
        m_notified.emplace_back(nType, pszText != nullptr ? pszText : "");
        return 0;
    }
    std::vector<std::pair<int, std::string>> Notified() {
        std::lock_guard<std::mutex> lock(m_notifyLock);
        return m_notified;
    }

private:
    std::string m_home;
    std::mutex m_notifyLock;  // guards the two below
    std::string m_machineInfo;
    std::vector<std::pair<int, std::string>> m_notified;
};

class CountingNotify : public qim::mobile::IMsgNotify {
public:
    void OnMsgNotify() override { m_nCalls.fetch_add(1); }
    int Calls() const { return m_nCalls.load(); }

private:
    std::atomic<int> m_nCalls{0};
};
