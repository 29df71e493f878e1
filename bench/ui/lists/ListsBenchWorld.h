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

#include <iconv.h>
#include <stdlib.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "bench/support/ChannelSocket.h"
#include "bench/support/QuoteScene.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/common/QuoteListAnswers.h"
#include "tests/support/PlainSocket.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/util/skin/QimSkinImages.h"

namespace listsbench {

// The shell as the lists see it: the skin's images, the real market rules,
// the host table's channels, a real bridge and an interface configuration.
class CBenchShell : public benchsupport::TQuoteHost<FakeSdkDelegate> {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    SessionMgrBridge* GetSessionMgr() override { return bridge.get(); }
    SessionMgrBridge* sessionmgrPro() override { return bridge.get(); }
    FrameConfigInfo* fci() override { return &frame; }

    std::shared_ptr<SessionMgrBridge> bridge = std::make_shared<SessionMgrBridge>();
    FrameConfigInfo frame;
};

using CScene = benchsupport::TQuoteScene<CBenchShell>;

inline CScene& Scene() {
    // Lives for the run: the hub keeps the shell.
    static CScene* s_pScene = [] {
        auto* p = new CScene;
        // The benchmarks ask themselves: no refresh in between.
        p->pCore->GetCustomSetting()->setNHQReflushTime(3600);
        return p;
    }();
    return *s_pScene;
}

inline CBenchShell& Shell() {
    return Scene().host;
}

// A bridge over the core (the own-stock store, the engine's host file),
// started once on the scratch home. The core ends before the process's
// statics go: its threads would outlive what they use.
inline std::shared_ptr<SessionMgrBridge> CoreBridge() {
    static std::shared_ptr<SessionMgrBridge>* s_pBridge = [] {
        Scene();
        qim::bridge::SessionMgr::CreateInstance();
        auto* p = new std::shared_ptr<SessionMgrBridge>(std::make_shared<SessionMgrBridge>());
        if (!(*p)->Init("7.05")) std::abort();
        std::atexit([] { qim::bridge::SessionMgr::DestroyInstance(); });
        return p;
    }();
    return *s_pBridge;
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
inline std::string PeerLines() {
    std::string lines = "cluster 100 channel\ncluster 101 channel\n";
    for (int i = 0; i < kSecurities; ++i)
        lines += ListLine(i);
    return lines;
}

struct CNetwork : benchsupport::CPeerHosts {
    CNetwork() : CPeerHosts(PeerLines(), Scene().host) {}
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
            &scene.host, QimStockSectionCell::getStockSectionByZone("hs_sha"));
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

// --- The references' decoding of the field-mask answer (4651, 4652) ----------

// One security as the references keep it: the values by mask bit (mask 2's
// from 32), integers and floats both as doubles.
struct RefSecurity {
    int16_t nMarket = 0;
    std::string code;
    std::string name;
    std::array<double, 64> values{};
};

inline uint32_t U32(const char* p) {
    uint32_t n;
    std::memcpy(&n, p, 4);
    return n;
}

// The GB18030 bytes up to the first zero within the field, as UTF-8.
inline std::string Utf8Name(iconv_t cd, const char* p, size_t nWidth) {
    size_t nIn = strnlen(p, nWidth);
    char out[4 * 44 + 4];
    char* pIn = const_cast<char*>(p);
    char* pOut = out;
    size_t nOut = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1)) return std::string();
    return std::string(out, static_cast<size_t>(pOut - out));
}

// Which mask bits carry integers: the peer's field table.
inline std::array<bool, 64> IntegerBits() {
    std::array<bool, 64> bInt{};
    for (const peer::ListField& f : peer::ListFields())
        bInt[static_cast<size_t>(f.nBit)] = f.bInt;
    return bInt;
}

// The blocking socket of the references (bench/support/ChannelSocket.h).
using benchsupport::ConnectToPeer;
using benchsupport::ReadAnswer;

// The rows of an unpacked field-mask answer's body, appended to *pRows.
inline void DecodeFieldMaskRows(const char* pBody, size_t nBody, const std::array<bool, 64>& bInt,
                                iconv_t cd, std::vector<RefSecurity>* pRows) {
    if (nBody < 26) return;
    const uint32_t masks[2] = {U32(pBody), U32(pBody + 4)};
    int16_t nCount;
    std::memcpy(&nCount, pBody + 24, 2);
    const size_t nRow =
        68 + 4 * static_cast<size_t>(std::popcount(masks[0]) + std::popcount(masks[1]));
    const size_t nRows =
        nCount > 0 ? std::min<size_t>(static_cast<size_t>(nCount), (nBody - 26) / nRow) : 0;
    const size_t nFirst = pRows->size();
    pRows->resize(nFirst + nRows);
    const char* p = pBody + 26;
    for (size_t r = 0; r < nRows; ++r, p += nRow) {
        RefSecurity& s = (*pRows)[nFirst + r];
        std::memcpy(&s.nMarket, p, 2);
        s.code.assign(p + 2, strnlen(p + 2, 22));
        s.name = Utf8Name(cd, p + 24, 44);
        const char* pValue = p + 68;
        for (int nBit = 0; nBit < 64; ++nBit) {
            if ((masks[nBit / 32] >> (nBit % 32) & 1) == 0) continue;
            const uint32_t v = U32(pValue);
            pValue += 4;
            s.values[static_cast<size_t>(nBit)] =
                bInt[static_cast<size_t>(nBit)] ? static_cast<int32_t>(v) : std::bit_cast<float>(v);
        }
    }
}

}  // namespace listsbench
