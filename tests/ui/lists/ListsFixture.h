// The set-up of the quote lists' tests: one scratch home for the binary with
// the shipped home folder (skins, colour tables, layouts), the skin list
// stored and the quote hub made once with a shell as its service object.
// Per case a shell whose channels are those of a host table over
// quote_peer's listeners (none until the case starts the peer), whose
// interface configuration holds the recently viewed list the case sets, and
// whose bridge is the real one; the toolkit's run loop on a fake clock as
// the main thread, which is also the current clock.
//
// Answers built here come from the peer-side record builders, never from
// the lists' own readers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Value.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/quote/QimQuoteHosts.h"
#ifdef QIM_LISTS_WITHOUT_SHELL
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#else
#include "ui/shell/QimAppDelegate.h"
#endif
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/skin/QimColorSet.h"

// What the shell is to the cases: the shell itself, or, in a binary that
// defines QIM_LISTS_WITHOUT_SHELL (the host speed tests, which reach it only
// as the service object), the tests' stand-in, so that the ThreadSanitizer
// build makes no shell and none of the pages it brings.
#ifdef QIM_LISTS_WITHOUT_SHELL
using ListShellBase = FakeSdkDelegate;
#else
class ListShellBase : public QimAppDelegate {
public:
    ListShellBase() : QimAppDelegate(QimAppDelegateConfig{}) {}
};
#endif

// The shell as a data source sees it: its own real bridge (never started:
// the lists use only its record builders and parser).
class ListShell : public ListShellBase {
public:
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();

    QimQuoteHosts* hosts = nullptr;  // not owned
    bool bWillExit = false;
    int nSfFetches = 0;
    FrameConfigInfo frame;

    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    // Counts the fetches that would schedule the extended login prompt.
    EComm* GetsfHqHostComm() override {
        ++nSfFetches;
        return psfHqComm();
    }
    bool m_bwillexitflag() override { return bWillExit; }
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }
};

// A page's container: the page messages it gets, each as it stood when sent.
class PageContainer : public QimVCProtocol {
public:
    void OnPushVC(const platform::CValue& msg) override { messages.push_back(msg.DeepCopy()); }
    std::vector<platform::CValue> messages;
};

// A zone record of the given name, domain, host and page size.
QimStockSectionCellPtr ZoneOf(const std::string& name, const std::string& domain = "0",
                              const std::string& hostType = "0", const std::string& showNum = "20");

// A dictionary of key/value pairs (texts, integers or reals).
platform::CValue Dict(std::initializer_list<std::pair<const char*, platform::CValue>> entries);
inline platform::CValue T(const std::string& s) {
    return platform::CValue::Text(s);
}
inline platform::CValue I(int64_t n) {
    return platform::CValue::Integer(n);
}
inline platform::CValue R(double f) {
    return platform::CValue::Real(f);
}

// Raw bytes of a record, written as numbers.
inline std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// A colour of the skin's colour table.
inline tk::CColor Colour(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

// Writes a file below the home folder (config/...) for the test's life:
// the file as it was (or its absence) comes back afterwards.
class HomeFile {
public:
    HomeFile(const std::string& relative, const std::string& text);
    ~HomeFile();
    HomeFile(const HomeFile&) = delete;
    HomeFile& operator=(const HomeFile&) = delete;

private:
    std::string m_path;
    std::optional<std::string> m_old;
};

// One security of a 4651/4652 answer: the name (UTF-8 here, GB18030 in the
// answer), the values of the mask's fields by bit (0..31 the low word,
// 32..63 the high word); a field not given is 0.
struct AnswerRow {
    int16_t nMarket;
    std::string code;
    std::string name;
    std::vector<std::pair<int, uint32_t>> values;
};
// The answer of the masks, by the peer-side field-mask builder.
std::string MaskAnswer(uint32_t nLow, uint32_t nHigh, const std::vector<AnswerRow>& rows);
// A float's bits, for AnswerRow values.
uint32_t Bits(float f);

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // quote_peer with a channel cluster for each channel and the scenario
    // lines; the host table over it; the gates as asked.
    void StartPeer(const std::string& lines = "", bool bMainGate = true, bool bSfGate = false);
    // A source for the zone on the case's shell.
    std::unique_ptr<QimMultiStockDataSource> Source(QimStockSectionCellPtr zone);
    // Runs the posted work until the condition holds (20 s at most); the
    // fake clock does not move meanwhile.
    bool Await(const std::function<bool()>& cond);
    bool AwaitJournal(size_t n);
    std::vector<peer::JournalEntry> Journal() { return peer.Journal(); }
    // Moves the fake clock and runs what became due.
    void Tick(double fSeconds);
    // Hands the source a complete answer as its channel would.
    static void Deliver(QimMultiStockDataSource& source, int32_t nFunc, int32_t nReq,
                        const std::string& body);

    FakeMainLoop loop;
    tk::CRunLoopMainThread mainThread;
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    std::unique_ptr<ListShell> shell;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};
