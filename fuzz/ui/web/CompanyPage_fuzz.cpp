// Arbitrary bytes as the quote host's answers to the company page: the
// first byte picks the current security (one code is no page file's) and
// whether a cached copy lies in the cache folder; then records of a head
// byte (4629 or 4631, the request index, a failed status), a 16-bit length
// and the body are handed to the page in turn. Both channels take every
// request and send nothing.
//
// Whatever the host says, the page shows nothing but the security's cache
// file, writes no other file, never holds more than a file's length, and a
// cache file it writes has the length one of the 4629 answers gave.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimHostFiles.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"

namespace {

namespace fs = std::filesystem;
using platform::CValue;

constexpr const char* kOldCopy = "<p>old</p>";
// Lengths above this (up to the fetch limit) are cut down so that a run
// stays small; the limit itself is kept.
constexpr int32_t kLengthCap = 1 << 20;

class ChannelSdk : public FakeSdkDelegate {
public:
    EComm* pMain = nullptr;
    EComm* pSecond = nullptr;
    EComm* GetHqHostComm() override { return pMain; }
    EComm* GetsfHqHostComm2() override { return pSecond; }
};

struct CompanyScene {
    platform::CFakeClock clock;  // never moves: no request times out
    tk::CRunLoop* pLoop = nullptr;
    ChannelSdk sdk;
    std::unique_ptr<EComm> main;
    std::unique_ptr<EComm> second;
    std::string cache;  // the cache folder
};

// A channel that is logged in and connected without a socket: every
// request is queued and nothing is answered.
void Open(EComm& comm) {
    comm.clearAllRequest();
    comm.setM_bloginflag(true);
    comm.setConnFlag(true);
}

CompanyScene& TheCompanyScene() {
    static CompanyScene* s_pScene = [] {
        new platform::CSharedObjects();
        hubfuzz::UseScratchHome("company-page");
        auto* p = new CompanyScene();  // lives for the run
        platform::SetCurrentClock(&p->clock);
        p->pLoop = new tk::CRunLoop(&p->clock);
        tk::CRunLoop::SetMain(p->pLoop);
        platform::SetMainThread(new tk::CRunLoopMainThread());
        QimCore::sharedInstanceios(&p->sdk);
        p->main = std::make_unique<EComm>();
        p->second = std::make_unique<EComm>();
        p->sdk.pMain = p->main.get();
        p->sdk.pSecond = p->second.get();
        p->cache = QimUtil::GetHomePath() + "webApp/webs/web_cache/";
        return p;
    }();
    return *s_pScene;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        out.insert(e.path().filename().string());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > (1 << 17)) return 0;
    CompanyScene& scene = TheCompanyScene();
    struct Security {
        const char* pszCode;
        int64_t nMarket;
    };
    static const Security kSecurities[] = {
        {"600000", 1}, {"00700", 31}, {"510050", 33}, {"a/../b", 44}};
    const Security& security = kSecurities[pData[0] >> 1 & 3];
    const std::string name = std::to_string(security.nMarket) + "_" + security.pszCode + ".htm";
    std::error_code ec;
    fs::remove_all(scene.cache, ec);
    if (pData[0] & 1) {
        fs::create_directories(scene.cache, ec);
        std::ofstream(scene.cache + name, std::ios::binary) << kOldCopy;
    }
    Open(*scene.main);
    Open(*scene.second);

    tk::TRef<QimWebViewController> page;
    {
        CValue item = CValue::Dictionary();
        item.Set("type", CValue::Text("LocalURL3"));
        item.Set("runTag", CValue::Text(""));
        item.Set("itemID", CValue::Text(QimWebViewController::kCompanyPageId));
        page = tk::MakeRef<QimWebViewController>(
            QimPageInit{&scene.sdk, item, CValue(), std::nullopt});
        page->View();
        CValue info = CValue::Dictionary();
        info.Set("ZQCODE", CValue::Text(security.pszCode));
        info.Set("ZQSETCODE", CValue::Integer(security.nMarket));
        CValue arr = CValue::Array();
        arr.Append(info);
        page->InitWithGGInfos(arr);
        scene.pLoop->RunPending();
    }
    const std::string shownBefore = page->webView()->Url();

    std::set<int64_t> lengths;
    size_t nPartBytes = 0;
    size_t nAt = 1;
    while (nSize - nAt >= 3) {
        const uint8_t nHead = pData[nAt];
        const size_t n =
            std::min<size_t>(pData[nAt + 1] | size_t{pData[nAt + 2]} << 8, nSize - nAt - 3);
        std::string body(reinterpret_cast<const char*>(pData) + nAt + 3, n);
        nAt += 3 + n;
        const bool bPart = nHead & 1;
        HqResultData result;
        result.resultStat = (nHead & 0x18) == 0x18 ? -1 : 1;
        if (!bPart && body.size() >= 8) {
            int32_t nLength = QimReadI32(QimByteSpan(body), 4);
            if (nLength > kLengthCap && nLength <= qimhostfile::kFileLenMax) {
                nLength = (nLength & (kLengthCap - 1)) + 1;
                for (int i = 0; i < 4; ++i)
                    body[4 + i] = static_cast<char>(nLength >> (8 * i));
            }
            if (result.resultStat > 0) lengths.insert(nLength);
        } else if (bPart && result.resultStat > 0) {
            nPartBytes += body.size();
        }
        result.resultData = body;
        result.receiveLen = static_cast<int32_t>(body.size());
        page->OnReceiveData(bPart ? qimhostfile::kFuncFilePart : qimhostfile::kFuncFileInfo,
                            nHead >> 1 & 3, result);
        if (page->m_pfileData().size() > nPartBytes ||
            page->m_pfileData().size() + page->m_nfilelen() > qimhostfile::kFileLenMax)
            __builtin_trap();
    }
    scene.pLoop->RunPending();

    const std::string shown = page->webView()->Url();
    if (shown != shownBefore && shown != "file://" + scene.cache + name) __builtin_trap();
    const std::set<std::string> files = Entries(scene.cache);
    if (!files.empty() && files != std::set<std::string>{name}) __builtin_trap();
    if (!files.empty()) {
        const std::string text = Read(scene.cache + name);
        if (text != kOldCopy && lengths.count(static_cast<int64_t>(text.size())) == 0)
            __builtin_trap();
    }
    page = nullptr;
    scene.pLoop->RunPending();
    return 0;
}
