// The configuration steps of the program's start that the quote side needs,
// in this order: the core bridge made and started on the user's home folder
// with the program's version text, the host sets from the core, the host
// table read from the engine's host file, the two quote channels with the
// host table as their host source, and the text host of cluster "501".
// Main thread.
#pragma once

#include <memory>
#include <string>

namespace qim::bridge {
class SessionMgrBridge;
}  // namespace qim::bridge
class QimQuoteHosts;

namespace qim {

struct CQuoteStart {
    std::shared_ptr<bridge::SessionMgrBridge> bridge;
    // The process-wide host table (QimQuoteHosts::Shared()) while it lives.
    std::unique_ptr<QimQuoteHosts> hosts;
    CQuoteStart();
    ~CQuoteStart();
    // The channels, then the bridge.
    void Stop();
};

// "%lu.%02lu" of a version's first two components ("1.00" for "1").
std::string VersionText(unsigned long nMajor, unsigned long nMinor);

// Runs the steps; false when the core did not start (the host table and its
// channels are made all the same, without hosts).
bool StartQuoteConfiguration(CQuoteStart* pStart, const std::string& strVersion);

}  // namespace qim
