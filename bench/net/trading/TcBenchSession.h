// What the function-call benchmarks of the trading stack and of the engine
// share: a trading_peer answering function calls with 50 rows in clear, the
// 20-field request, a logged-in session client of the trading stack alone,
// and a blocking plain socket that sends the request bytes taken from the
// server's journal and reads each answer.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "net/engine/base/PacketKey.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcParameterSet.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TradingPeer.h"

namespace tcbench {

constexpr WORD kFunction = 1200;
constexpr int kInFlight = 32;
constexpr DWORD kBroker = 8001;
constexpr int kRows = 50;

struct CallServer {
    // Folders, the broker's root key and the server; false when any is
    // missing.
    bool Start() {
        mkdir((dir / "registry").c_str(), 0700);
        clibSetRegistryDir((dir / "registry/").c_str());
        clibSetSharedDir((dir / "shared/").c_str());
        mkdir((dir / "home").c_str(), 0700);
        mkdir((dir / "home/Certificate").c_str(), 0700);
        if (KeyedPeer::KeyFolder().empty() ||
            !ScratchDir::Write(dir / "home/Certificate/8001.pfx",
                               ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx"))) {
            return false;
        }
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        if (!server.Start({"--site=*,mode=1,sw=000", "--rows=" + std::to_string(kRows),
                           std::string("--packet-key=") + szKey})) {
            return false;
        }
        for (WORD c = 0; c < 20; ++c)
            params.SetString(static_cast<WORD>(2001 + c), ("value-" + std::to_string(c)).c_str(),
                             FALSE);
        return true;
    }

    // After a first call: the request the plain socket sends, and its
    // connection.
    bool TakeRequest() {
        for (const peer::JournalEntry& entry : server.Journal()) {
            if (entry.Command() == tradingpeer::kFunctionCallCommand) {
                option = entry.option;
                body = entry.body;
            }
        }
        return !body.empty() && plain.Connect(server.Port());
    }

    bool PlainCall() {
        if (plain.Send(tradingpeer::kFunctionCallCommand, option, body) == 0) return false;
        peer::TradingAnswer answer;
        return plain.Receive(&answer) &&
               answer.header.nCommand == tradingpeer::kFunctionCallCommand;
    }

    // A model of the trading stack with one site (the server) and a client
    // logged in on it; null when the login fails. The model is kept to the
    // end of the process.
    CTcClient* LoginStackClient(const char* pszWork) {
        auto* pModel = new CTcCliModel((dir / "home").c_str(), (dir / pszWork).c_str(), nullptr,
                                       nullptr, 2, 14, 1);
        char szError[256];
        if (!pModel->Startup(szError, sizeof(szError))) return nullptr;
        pModel->Options().cAllowClearCredentials = 1;
        pModel->AddGroup(1, "bench", 0, nullptr, 0, 0);
        TcSiteRecord site;
        site.dwGroupID = 1;
        site.dwSiteID = 1;
        std::snprintf(site.szLabel, sizeof(site.szLabel), "127.0.0.1");
        std::snprintf(site.szAddress, sizeof(site.szAddress), "127.0.0.1");
        site.wPort = server.Port();
        site.dwValue1 = 2;
        pModel->AddSite(1, site);
        CTcClient* pClient = pModel->CreateClient(0);
        pClient->SetQSID(kBroker, "bench broker");
        pClient->SetIDGroup(1);
        pClient->SetChannelText("bench");
        pClient->SetLoginAccount(0, tradingpeer::kAccount, tradingpeer::kPassword, "");
        CTcJob* pLogin = pClient->CreateLoginJob(nullptr, 0, 0);
        bool bLoggedIn = pLogin->WaitDelivered(20000) && pLogin->GetErrType() == 0;
        pLogin->Release(nullptr, 0);
        return bLoggedIn ? pClient : nullptr;
    }

    // One call through the trading stack alone, waited for.
    bool StackCall(CTcClient* pClient) {
        CTcJob* pJob = new CTcJob(pClient, 0, 0, kFunction, SKEPJOB_SYNC, &params, 0, 0);
        bool bOk = pJob->WaitDelivered(20000) && pJob->GetErrType() == 0 &&
                   pJob->Result().GetRowCount() == kRows;
        pJob->Release(nullptr, 0);
        return bOk;
    }

    ScratchDir dir;
    TradingPeer server;
    CTcParameterSet params;
    std::string option, body;
    peer::TradingClient plain;
};

}  // namespace tcbench
