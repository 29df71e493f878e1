// The set-up the quote lists' benchmarks share, once per process: a scratch
// home with the shipped home folder (skins, colour and size tables, zones
// and column layouts), the black scheme, the toolkit's run loop on the
// system clock as the main thread, the headless backend (Pango text), and
// the quote hub made on a shell whose bridge is the real one and whose
// channels are those of a host table over quote_peer once the peer runs.
//
// The peer (QuotePeer) serves a ranking table of kSecurities securities of
// the Shanghai A list, every field of the list masks set, through its
// `list` lines; the shipped zone "hs_sha" (layout "AB", 18 columns) asks
// for them.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/QuoteListAnswers.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace listsbench {

// The shell as the lists see it: the skin's images, the real market rules,
// the host table's channels, a real bridge and an interface configuration.
class CBenchShell : public FakeSdkDelegate {
public:
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override { return psfHqComm(); }
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }

    QimQuoteHosts* hosts = nullptr;  // not owned
    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();
    FrameConfigInfo frame;
};

// The process's scene: loop, main thread, home, hub and backend.
struct CScene {
    CScene() {
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        home = MakeShippedHome();
        UseShippedSkins(0);  // "black"
        shared = std::make_unique<platform::CSharedObjects>();
        QimCore* pCore = QimCore::sharedInstanceios(&shell);
        pCore->ChangeScheme(0);
        // The benchmarks ask themselves: no refresh in between.
        pCore->GetCustomSetting()->setNHQReflushTime(3600);
        QimColorSet::sharedInstance();
        tk::SetBackend(&backend);
    }
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<ScratchHome> home;
    std::unique_ptr<platform::CSharedObjects> shared;  // the hub and the colour sets
    CBenchShell shell;
    tk::CHeadlessBackend backend;
};

inline CScene& Scene() {
    static CScene* s_pScene = new CScene;  // lives for the run: the hub keeps the shell
    return *s_pScene;
}

inline CBenchShell& Shell() {
    return Scene().shell;
}

// The securities the peer lists, more than a page, so that a page is cut
// from a longer ranking as in the market.
constexpr int kSecurities = 200;

// The `list` line of security i: market 1, code 6xxxxx, a name, every field
// of the masks set to a plausible value (prices from 10 up, 2 decimals).
inline std::string ListLine(int i) {
    static const char* const kNames[] = {"浦发银行", "中信证券", "贵州茅台", "招商银行",
                                         "中国平安", "万华化学", "长江电力", "恒瑞医药"};
    char sz[64];
    std::snprintf(sz, sizeof(sz), "list 1 6%05d name=%s domain=1", i, kNames[i % 8]);
    std::string line = sz;
    const double fClose = 10.0 + 0.37 * i;
    const double fNow = fClose * (1.0 + ((i % 11) - 5) * 0.013);
    std::set<int> bits;
    for (const peer::ListField& f : peer::ListFields()) {
        if (!bits.insert(f.nBit).second) continue;  // a second name of one field
        const std::string name = f.pszName;
        double v = 0;
        if (name == "XSFLAG") {
            v = 2;
        } else if (name == "FLAG" || name == "SPECTYPE" || name == "DELAYMIN") {
            v = 0;
        } else if (name == "CLOSE") {
            v = fClose;
        } else if (name == "NOW" || name == "MAX" || name == "MIN" || name == "OPEN") {
            v = name == "NOW" ? fNow : name == "MAX" ? fNow * 1.01 : fClose * 0.99;
        } else if (name == "AMOUNT") {
            v = fNow * 100.0 * (1000 * (i + 1) + 5);
        } else if (name == "ZGB" || name == "ACTIVECAPITAL") {
            v = 1.0e5 * (i + 1);
        } else if (f.bInt) {
            v = 1000 * (i + 1) + f.nBit;
        } else {
            v = 1.5 + 0.01 * (i + f.nBit);
        }
        std::snprintf(sz, sizeof(sz), " %s=%.4f", f.pszName, v);
        line += sz;
    }
    return line + "\n";
}

// quote_peer with both channel clusters and the ranking table, and the host
// table over it with the main channel logged in; the shell's channels.
struct CNetwork {
    CNetwork() {
        Scene();
        std::string lines = "cluster 100 channel\ncluster 101 channel\n";
        for (int i = 0; i < kSecurities; ++i)
            lines += ListLine(i);
        if (!peer.Start(lines)) std::abort();
        const std::string xml = "<Optional><TAEngine><ClusterGroup>" + peer.ClusterElements() +
                                "</ClusterGroup></TAEngine></Optional>";
        hosts = std::make_unique<QimQuoteHosts>([xml] { return xml; },
                                                [] { return platform::CValue(); });
        QimQuoteHosts::SetShared(hosts.get());
        hosts->LoadVeRAVXml();
        hosts->MakeChannels();
        hosts->GetHqHostComm()->setM_bloginflag(true);
        Shell().hosts = hosts.get();
    }
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
};

inline CNetwork& Network() {
    static CNetwork* s_pNet = new CNetwork;  // lives for the run
    return *s_pNet;
}

// The quote table page of the shipped zone "hs_sha" on screen in a window of
// w × h points, its first answer in (the rows that fit asked for).
class CTableWorld {
public:
    CTableWorld(double w, double h) {
        CScene& scene = Scene();
        Network();
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, w, h));
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        m_pPage = tk::MakeRef<QimMultiStockViewController>(
            &scene.shell, QimStockSectionCell::getStockSectionByZone("hs_sha"));
        m_pPage->View()->SetFrame(tk::CRect(0, 0, w, h));
        m_pWindow->ContentView()->AddSubview(m_pPage->View());
        AwaitAnswer();
    }
    ~CTableWorld() {
        m_pPage->View()->RemoveFromSuperview();
        m_pPage = nullptr;
        m_pWindow->Close();
        m_pWindow = nullptr;
    }
    CTableWorld(const CTableWorld&) = delete;
    CTableWorld& operator=(const CTableWorld&) = delete;

    // Runs the loop until the page's request has its answer in the table
    // (10 s at most); false when it did not come.
    bool AwaitAnswer() {
        tk::CRunLoop& loop = Scene().loop;
        return loop.RunUntil([this] { return !m_pPage->m_bfetchflag; }, loop.Now() + 10);
    }
    // The whole window painted again.
    void Repaint() {
        m_pWindow->Invalidate(tk::CRect(tk::CPoint(), m_pWindow->ContentSize()));
        m_pHost->Render();
    }
    QimMultiStockViewController& Page() { return *m_pPage; }
    tk::CWindow& Window() { return *m_pWindow; }
    cairo_surface_t* Surface() const { return m_pHost->Surface(); }

private:
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
    tk::TRef<QimMultiStockViewController> m_pPage;
};

}  // namespace listsbench
