// The host speed test ("主站测速"): the model of the speed-test form of the
// own-stock table. It reads the clusters of the engine's host file through
// the host table's reader, lists the hosts of the cluster its group key
// names, times them all at once (one thread per host, a collector thread,
// a 6-second run-loop timer), picks the fastest and tells its listener; on
// the user's choice it makes the host the cluster's default and reconnects
// what uses the cluster.
//
// Group keys, clusters and what a test does:
//   "HQZZCS"      cluster "100", connect and probe (the base-data request)
//   "KZSCHQZZCS"  cluster "101", connect and probe
//   "HQTP"        cluster "100", connect
//   "PTJYZZCS"    the broker's ordinary trade cluster, connect
//   "XYJYZZCS"    the broker's credit trade cluster, connect
//   "ZXTP"        cluster "500", connect
//   "ZXCLOUDTP"   cluster "501", connect
//   any other     no hosts
//
// Each test owns its host records, its counter of threads still to report
// and its condition (QimXtcsTest), shared with its threads until the last
// of them ends: a reload or a new test makes new records and never touches
// what a late thread of an earlier test still writes. Every wait of a host
// thread is bounded (10 s: connect, writable, answer), and its socket is
// closed when its host test ends. The result reaches the object only on the
// main thread (CRunLoop::PostToMain with a weak reference), and only while
// it lives.
//
// clang-format off
// Selector                         Method
// initWithDelegate2:groupName:     QimXtcsDataSource(services, group)
// LoadVeRAVXml, initXtcsColumnsData, initXtcsRowData, reloadData   same names
// OnKscs, IsTestingFlag, signalHqlock                              same names
// GetFastedHqResult, GetHqSiteConnTime:    GetFastedHqResult, GetHqSiteConnTime
// DoAfterFindHqBest:, OnSelZz:             DoAfterFindHqBest, OnSelZz
// getHostBaseDataReqEx2                    getHostBaseDataReqEx2
// m_tradesites, array, m_dicClusterGroup   Records, array, m_dicClusterGroup
// clang-format on
//
// Threads: main thread, except the test's threads, which touch only their
// test's QimXtcsTest.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "ui/config/TradeSite.h"
#include "ui/lists/ZXGColumn.h"
#include "ui/quote/QimHqProbe.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/sdk/QimTradeSeams.h"

class QIMCoreSDKDelegate;

// The listener of a speed test (the own-stock table of the speed-test
// form). Main thread.
class XtcsDelegate {
public:
    virtual ~XtcsDelegate() = default;
    // A test has ended; the records hold its delays.
    virtual void OnXtcsResult() = 0;
    // Declared for the table, which announces a start itself.
    virtual void OnXtcsStart() {}
};

// One speed test: its host records and the race of its host threads with
// the collector. Shared by the threads and the data source until the last
// one ends.
struct QimXtcsTest : QimHqProbeRace {
    std::vector<TradeSite> sites;  // guarded by lock (ip, port, name fixed)
    bool bProbe = false;           // quote hosts: connect and probe
    std::vector<uint8_t> request;  // the probe (quote hosts)
    double fWait = QimHqProbe::kWaitSeconds;

    // The records as they are now (copies taken under lock).
    std::vector<TradeSite> Snapshot();
};

class QimXtcsDataSource : public tk::CRefObject {
public:
    static constexpr const char* kGroupHq = "HQZZCS";
    static constexpr const char* kGroupHqTp = "HQTP";
    static constexpr const char* kGroupSfHq = "KZSCHQZZCS";
    static constexpr const char* kGroupPtJy = "PTJYZZCS";
    static constexpr const char* kGroupXyJy = "XYJYZZCS";
    static constexpr const char* kGroupZxTp = "ZXTP";
    static constexpr const char* kGroupCloudTp = "ZXCLOUDTP";
    static constexpr const char* kColumnLayout = "XTWLCS";
    // The columns: the host's name and its delay.
    static constexpr int64_t kColName = 9991;
    static constexpr int64_t kColDelay = 9993;
    static constexpr double kTimerSeconds = 6.0;
    static constexpr int64_t kDecideAfter = 4;  // whole seconds
    static constexpr double kNeverWins = 10000.0;

    // initWithDelegate2:groupName:. pAppDelegate is not owned and outlives
    // the object. Reads the clusters, the columns and the rows.
    QimXtcsDataSource(QIMCoreSDKDelegate* pAppDelegate, std::string groupName);
    ~QimXtcsDataSource() override;

    // The listener (not owned; null: none).
    void setDelegate(XtcsDelegate* p) { m_pDelegate = p; }

    // The clusters of the host file by the host table's reader, with the
    // core's host settings; read once, at construction.
    void LoadVeRAVXml();
    void initXtcsColumnsData();
    // New host records for the rows (results dropped).
    void initXtcsRowData();
    void reloadData() { initXtcsRowData(); }

    // Starts a test (nothing while one runs).
    void OnKscs();
    bool IsTestingFlag() const { return m_bfindbesthq; }
    // The 6-second timer: wakes the running test's collector.
    void signalHqlock();
    // The result on the main thread: tells the listener.
    void DoAfterFindHqBest(const std::string& strBest);
    // Makes the host of row n the cluster's default and reconnects by group.
    void OnSelZz(int64_t n);
    // The probe's 70-byte body for the current broker entry.
    std::vector<uint8_t> getHostBaseDataReqEx2() const;

    // The text of column colid of row n, and its colour's attribute of
    // "ZXGrid"; empty for a row or column outside the table.
    std::string CellText(size_t n, int64_t colid) const;
    static const char* CellColorAttr(int64_t colid);
    // The delay text of column 9993 for a host: "%.0f" milliseconds of the
    // last record of that address and port with a valid time (the probe's
    // for the quote groups, the connect's for the others), "-" for none.
    static std::string DelayText(const std::string& group, const std::vector<TradeSite>& sites,
                                 const std::string& addr, int32_t nPort);
    // The best of the records by the probe's time (bProbe) or the
    // connect's, of those connected in this test (strict "less than": of
    // equal times the first wins); -1 when none qualifies.
    static int32_t ChooseFastest(bool bProbe, const std::vector<TradeSite>& sites);
    static bool IsProbeGroup(const std::string& group);

    const std::string& groupName() const { return m_groupName; }
    // The host dictionaries {"ID", "Name", "Addr", "Port"} of the rows.
    const std::vector<platform::CValue>& array() const { return m_array; }
    const std::vector<ZXGColumn>& columns() const { return m_columnArray; }
    int64_t m_sortColID() const { return m_nSortColID; }
    const std::map<std::string, QuoteCluster>& m_dicClusterGroup() const { return m_clusters; }
    // The records of the rows as they are now.
    std::vector<TradeSite> Records() const { return m_pTest->Snapshot(); }
    // The records' test (the running one after a start).
    std::shared_ptr<QimXtcsTest> CurrentTest() const { return m_pTest; }
    // The best of the last test ended (-2 before one).
    int32_t nLastBest() const { return m_nLastBest; }
    // The bound of each wait of the next test's host threads.
    void SetWaitBound(double fSeconds) { m_fWait = fSeconds; }

private:
    static void GetFastedHqResult(std::shared_ptr<QimXtcsTest> pTest,
                                  tk::TWeakRef<QimXtcsDataSource> pSource);
    static void GetHqSiteConnTime(std::shared_ptr<QimXtcsTest> pTest, const std::string& strIndex);
    void OnTestDecided(const std::shared_ptr<QimXtcsTest>& pTest, int32_t nBest);
    // The cluster id of the group ("" for none).
    std::string ClusterOf() const;
    void Reconnect();

    QIMCoreSDKDelegate* m_appDelegate;  // not owned
    XtcsDelegate* m_pDelegate = nullptr;
    std::string m_groupName;
    QimJyQSInfo jyQSInfos;  // the broker entry at construction
    platform::CValue m_dicServerConfig;
    std::map<std::string, QuoteCluster> m_clusters;
    std::vector<platform::CValue> m_array;
    std::vector<ZXGColumn> m_columnArray;
    int64_t m_nSortColID = 0;
    std::shared_ptr<QimXtcsTest> m_pTest;     // the rows' records
    std::shared_ptr<QimXtcsTest> m_pRunning;  // the test running, null when none
    bool m_bfindbesthq = false;
    int32_t m_nLastBest = -2;
    double m_fWait = QimHqProbe::kWaitSeconds;
};
