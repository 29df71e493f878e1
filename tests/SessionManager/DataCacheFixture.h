// A core for the answer cache's store tests: a scratch home whose tmp/
// holds the real "CacheData.db", the system configuration from a JSON text,
// the memory configuration, and a quote maintenance service that answers
// "IfSubscribeStock" and "IfCurPageStock" as the test sets them.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

#include "SessionManager/DataCache.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreFixture.h"
#include "tests/support/ScratchDir.h"

// "IfSubscribeStock" 0 for a kept stock, "IfCurPageStock" non-zero for a
// stock off the current page.
class FakeMaintainSvr : public qim::mobile::IDataService {
public:
    int SetOpt(const char*, ...) override { return 0; }
    int GetOpt(const char* pszKey, ...) override {
        va_list args;
        va_start(args, pszKey);
        const char* pszStock = va_arg(args, const char*);
        va_end(args);
        const bool bKept = m_strKept == pszStock;
        if (std::strcmp(pszKey, "IfSubscribeStock") == 0) return bKept ? 0 : 1;
        if (std::strcmp(pszKey, "IfCurPageStock") == 0) return bKept && m_bHidden ? 1 : 0;
        return 0;
    }
    unsigned NewReqNo() override { return 0; }
    int SendRequest(uint64_t, const char*, int) override { return 0; }
    std::string m_strKept;  // "CODE,MARKET"
    bool m_bHidden = true;
};

class CacheCore : public FakeAppCore {
public:
    explicit CacheCore(const std::string& home, const std::string& syscfg) : m_home(home) {
        mkdir((home + "tmp").c_str(), 0700);
        mkdir((home + "log").c_str(), 0700);
        ScratchDir::Write(home + "syscfg.json", syscfg);
        m_sys.reset(new qim::mobile::CCfgJson(qim::mobile::CfgType_Json,
                                              (home + "syscfg.json").c_str(), false, true));
        m_mem.reset(new qim::mobile::CCfgJson(qim::mobile::CfgType_MemCache,
                                              (home + "memcache.json").c_str(), false, true));
    }
    TClibStr GetTmpPath() override { return TClibStr((m_home + "tmp/").c_str()); }
    TClibStr GetLogPath() override { return TClibStr((m_home + "log/").c_str()); }
    qim::mobile::ILocalCfg* GetSystemCfg() override { return m_sys.get(); }
    qim::mobile::ILocalCfg* GetMemCacheCfg() override { return m_mem.get(); }
    qim::mobile::IDataService* CreateService(qim::mobile::IMBClient*,
                                             const char* pszName) override {
        return std::strcmp(pszName, "HQDataMaintainSvr") == 0 ? &m_maintain : nullptr;
    }
    int AddGlobalEventHook(qim::mobile::IEventHook*) override {
        ++m_nHooks;
        return 0;
    }
    int DelGlobalEventHook(qim::mobile::IEventHook*) override {
        if (m_nHooks > 0) --m_nHooks;  // the service's base takes it off once more
        return 0;
    }
    std::string DbPath() const { return m_home + "tmp/CacheData.db"; }

    FakeMaintainSvr m_maintain;
    int m_nHooks = 0;

private:
    std::string m_home;
    std::unique_ptr<qim::mobile::CCfgJson> m_sys;
    std::unique_ptr<qim::mobile::CCfgJson> m_mem;
};

// A second connection on the cache's file, for reading back what it wrote.
class DbReader {
public:
    explicit DbReader(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~DbReader() { sqlite3_close(m_db); }
    DbReader(const DbReader&) = delete;
    DbReader& operator=(const DbReader&) = delete;
    // The first column of the first row as text ("" without a row).
    std::string Text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const void* p = sqlite3_column_blob(st, 0);
            out.assign(static_cast<const char*>(p), p ? sqlite3_column_bytes(st, 0) : 0);
        }
        sqlite3_finalize(st);
        return out;
    }
    long Int(const std::string& sql) { return std::atol(Text(sql).c_str()); }
    void Exec(const std::string& sql) {
        sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3* Handle() { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
