// Two clients of one user: this test binary started a second time as a
// client (the test TwoClientsChild.Serve, which runs only when
// QIM_TWO_CLIENTS_PORT is set), with a data root of its own, logged in to
// usersvc_peer and driven over its standard input. Its replies are the
// output lines that begin with "@" (GoogleTest's own lines are skipped).
//
// Commands, one a line, each answered by one "@" line ("@ok ..." or
// "@error ..."):
//   login USER          the user-service login (type 6) as USER, committed
//   cloudtype N         the user's cloud synchronisation kind
//   write NAME HEX      a file of the own-stock user folder ("-": empty)
//   read NAME           "@ok HEX" ("-" for empty or missing)
//   sync up|merge       a forced own-stock upload or a merging download,
//                       to its end: "@ok CODE"
//   zxg JSONHEX         OperateZXG with the request: "@ok JSONHEX" (the result)
//   updown up|down TYPE FLAG   the cloud's whole upload or download
//   indicator JSONHEX   an indicator saved to the cloud (AddCloudUserGS)
//   delgs TITLEHEX      an indicator deleted in the cloud (DelCloudUserGS)
//   run SECONDS         the main loop runs that long
//   cloudidle           "@ok N": the cloud service's tasks not yet ended
// A client may start with a system configuration of its own (the
// synchronisation switches).
#pragma once

#include <string>

#include "tests/support/PeerProcess.h"

constexpr char kTwoClientsPortVar[] = "QIM_TWO_CLIENTS_PORT";
constexpr char kTwoClientsKeysVar[] = "QIM_TWO_CLIENTS_KEYS";
constexpr char kTwoClientsSyscfgVar[] = "QIM_TWO_CLIENTS_SYSCFG";
constexpr char kTwoClientsFilter[] = "--gtest_filter=TwoClientsChild.Serve";

// The second client process, stopped by closing its input.
class ClientProcess {
public:
    // This binary in client mode, speaking to the peer's port with the
    // peers' key folder; false when it does not report ready.
    bool Start(unsigned short nPort, const std::string& keyFolder,
               const std::string& syscfg = "{\"Public\":{}}") {
        return m_process.StartFiltered(
            "/proc/self/exe", {kTwoClientsFilter},
            {std::string(kTwoClientsPortVar) + "=" + std::to_string(nPort),
             std::string(kTwoClientsKeysVar) + "=" + keyFolder,
             std::string(kTwoClientsSyscfgVar) + "=" + syscfg},
            "@", "@ready");
    }
    // The reply line without its "@"; "error gone" when the client is gone.
    std::string Command(const std::string& line) {
        std::string reply;
        return m_process.Command(line, &reply) ? reply.substr(1) : "error gone";
    }
    void Stop() { m_process.Stop(); }

private:
    PeerProcess m_process;
};
