// The data home a benchmark starts the bridge in: below a scratch folder
// (XDG_DATA_HOME pointed at it), quote_peer started with the scenario and
// named in the engine's configuration, the root key in "cert/".
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "base/clib/GlobalDirs.h"
#include "bench/SessionManager/CoreSessionRoad.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"

// Points the data home at the scratch folder; the program's home below it.
inline std::string UseBridgeDataHome(const ScratchDir& dir) {
    // The program's folder name, as its start sets it: a bare core started
    // earlier in the process leaves the engine's own default.
    clibSetAppName("qim");
    setenv("XDG_DATA_HOME", (dir.Path() + "data").c_str(), 1);
    return dir.Path() + "data/qim/home/";
}

// The home folder ("" when something could not be set up).
inline std::string StartBridgeHome(const ScratchDir& dir, QuotePeer& peer,
                                   const std::string& scenario, const std::string& syscfg) {
    const std::string home = UseBridgeDataHome(dir);
    for (const std::string& d : {dir.Path() + "data", dir.Path() + "data/qim", home,
                                 home + "syscfg", home + "cert", home + "user"})
        mkdir(d.c_str(), 0700);
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    if (!peer.Start(scenario, {std::string("--packet-key=") + szKey}) ||
        !benchroad::WriteHome(home, peer, syscfg) ||
        !ScratchDir::Write(home + "syscfg/qscfg.ini", "[Frame]\n"))
        return {};
    return home;
}
