// Arbitrary bytes as a quote snapshot and a minute array handed to the
// intraday chart view's live or history intake, in the layout, mode and
// coordinate setting the first byte picks; the value pass runs again on
// what the intake left. Nothing may crash or read past a list, and no
// scale, stored minute, bar or shown text may hold a NaN or an infinity.
//
// Input: a head of kHeadBytes (flags, market, decimals, delay, industry,
// nine raw floats of the quote, two code characters, a repeat count, the
// first bid) and then minutes of kMinuteBytes each (minute, price,
// average, volume, open interest), the array repeated up to kMaxMinutes
// minutes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/ui/quote/HubFuzzHome.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"

namespace {

constexpr size_t kHeadBytes = 52;
constexpr size_t kMinuteBytes = 18;
constexpr size_t kMaxMinutes = 40000;

class FuzzShell : public QimAppDelegate {
public:
    FuzzShell() : QimAppDelegate(QimAppDelegateConfig{}) {}
    FrameConfigInfo frame;
    FrameConfigInfo* fci() override { return &frame; }
};

struct Scene {
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    tk::CFakeTextMeasurer measurer;
    std::unique_ptr<FuzzShell> shell;
    QimCore* pCore = nullptr;
};

Scene* g_pScene = nullptr;
platform::CSharedObjects* g_pShared = nullptr;

// The shell goes while the owner of the shared objects is open (it asks
// for some of them), the hub with the owner, and the scene's loop, thread and
// measurer last. Left to the end of the process, the hub's formula engine
// would keep its compiled programs only in the packed formula records, at
// offsets the leak check does not scan, and they would show as leaks.
void CloseScene() {
    g_pScene->shell.reset();
    delete g_pShared;
    g_pShared = nullptr;
    tk::SetTextMeasurer(nullptr);
    platform::SetMainThread(nullptr);
    tk::CRunLoop::SetMain(nullptr);
    delete g_pScene;
    g_pScene = nullptr;
}

Scene& TheScene() {
    static Scene* s_pScene = [] {
        hubfuzz::UseScratchHome("intraday");
        g_pShared = new platform::CSharedObjects();
        g_pScene = new Scene;
        tk::CRunLoop::SetMain(&g_pScene->loop);
        platform::SetMainThread(&g_pScene->mainThread);
        tk::SetTextMeasurer(&g_pScene->measurer);
        g_pScene->shell = std::make_unique<FuzzShell>();
        g_pScene->pCore = QimCore::sharedInstanceios(g_pScene->shell.get());
        // Runs before the scratch home is removed (registered after it).
        std::atexit(CloseScene);
        return g_pScene;
    }();
    return *s_pScene;
}

class Reader {
public:
    Reader(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    template <typename T>
    T Next() {
        T value{};
        if (m_nPos + sizeof(T) <= m_nSize) std::memcpy(&value, m_pData + m_nPos, sizeof(T));
        m_nPos += sizeof(T);
        return value;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

void Check(bool bOk) {
    if (!bOk) __builtin_trap();
}

void CheckView(EQimZstView& view) {
    for (float f : {view.m_dMaxPrice, view.m_dMinPrice, view.m_dPriceStep, view.m_dMaxVol,
                    view.m_dmaxJhjjVol, view.m_dMaxCCL, view.m_dMinCCL, view.m_fbaseprice,
                    view.m_nrightblank, view.perSecWidth, view.mySecWidth})
        Check(std::isfinite(f));
    for (const Minute_Unit& m : view.m_MinuteData)
        Check(std::isfinite(m.now) && std::isfinite(m.average));
    for (const Analyse_Unit& bar : view.m_AnalyseData)
        Check(std::isfinite(bar.closep) && std::isfinite(bar.volumn));
    for (NSLabelEx* pLabel :
         {view.aMaxP.get(), view.aBaseP.get(), view.aMinP.get(), view.aMaxZf.get(),
          view.aMinZf.get(), view.aMaxV.get(), view.lNow.get(), view.lAve.get(), view.lZaf.get(),
          view.lVol.get(), view.CCLLabel.get(), view.CCLValue.get(), view.hyValue.get(),
          view.m_cjllabel.get()}) {
        Check(pLabel->text().find("nan") == std::string::npos);
        Check(pLabel->text().find("inf") == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 20)) return 0;
    Scene& scene = TheScene();
    Reader in(pData, nSize);

    const uint8_t nFlags = in.Next<uint8_t>();
    EQimSinHqInfo quote;
    quote.setcode = in.Next<int16_t>();
    quote.xsflag = in.Next<int8_t>();
    quote.dataPreMac = in.Next<int8_t>();
    quote.zsflag = (nFlags & 0x80) != 0;
    quote.ndelaymin = in.Next<int8_t>();
    quote.J_hy = in.Next<int16_t>();
    for (float EQimSinHqInfo::*pField :
         {&EQimSinHqInfo::closeP, &EQimSinHqInfo::openP, &EQimSinHqInfo::maxP, &EQimSinHqInfo::minP,
          &EQimSinHqInfo::nowP, &EQimSinHqInfo::volume, &EQimSinHqInfo::fztj, &EQimSinHqInfo::fdtj,
          &EQimSinHqInfo::fjj})
        quote.*pField = in.Next<float>();
    const char code[3] = {in.Next<char>(), in.Next<char>(), '\0'};
    quote.gpcode = std::string(code);
    const uint16_t nRepeat = in.Next<uint16_t>();
    quote.buyP = {std::to_string(in.Next<float>())};

    std::vector<Minute_Unit> minutes;
    const size_t nGiven = nSize > kHeadBytes ? (nSize - kHeadBytes) / kMinuteBytes : 0;
    Reader body(pData + std::min(nSize, kHeadBytes), nSize - std::min(nSize, kHeadBytes));
    for (size_t i = 0; i < nGiven; ++i) {
        Minute_Unit& m = minutes.emplace_back();
        m.minute = body.Next<int16_t>();
        m.now = body.Next<float>();
        m.average = body.Next<float>();
        m.nowvol = body.Next<uint32_t>();
        m.volinstock = body.Next<int32_t>();
    }
    const size_t nWanted = std::min(kMaxMinutes, nGiven * (1 + static_cast<size_t>(nRepeat)));
    for (size_t i = nGiven; i < nWanted; ++i)
        minutes.push_back(minutes[i % nGiven]);

    auto pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, 800, 500), 15.0F, 12.0F, 12.0F,
                                          scene.pCore->GetFxtColorData(), scene.pCore, "", 0,
                                          (nFlags & 0x01) != 0, false, false);
    for (tk::TRef<NSLabelEx>* pLabel :
         {&pView->aMaxP, &pView->aBaseP, &pView->aMinP, &pView->aMaxZf, &pView->aMinZf,
          &pView->aMaxV, &pView->lNow, &pView->lAve, &pView->lZaf, &pView->lVol, &pView->CCLLabel,
          &pView->CCLValue, &pView->hyValue, &pView->m_cjllabel}) {
        *pLabel = tk::MakeRef<NSLabelEx>(tk::CRect(0, 0, 190, 15));
        pView->AddSubview(pLabel->get());
    }
    pView->hyTitleArray = {"a", "b"};
    pView->m_bqimvertmode = (nFlags & 0x02) != 0;
    pView->m_bbrkfmode = (nFlags & 0x04) != 0;
    pView->m_bqimvertmode_hisflag = (nFlags & 0x08) != 0;
    pView->m_bhisflag = (nFlags & 0x10) != 0;
    const std::shared_ptr<CustomSetting> custom = pView->m_custom;
    const int32_t nCordsys = custom->m_nzst_cordsys();
    custom->setM_nzst_cordsys((nFlags & 0x20) != 0 ? 1 : 0);

    if (pView->m_bhisflag)
        pView->showHisMinute(minutes, &quote, 20261211);
    else
        pView->showMinute(minutes, &quote);
    Check(pView->m_MinuteData.size() == minutes.size());
    CheckView(*pView);
    // Multi-day scales over what the intake stored.
    pView->m_bduorzst = (nFlags & 0x40) != 0;
    pView->calIt();
    CheckView(*pView);

    custom->setM_nzst_cordsys(nCordsys);
    return 0;
}
