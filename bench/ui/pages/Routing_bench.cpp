// Routing "GGVIEW" through a page tree made by the shell's page factory:
// a tab page of five tabs, each a split page of two scroll columns of 20
// pages (200 pages, stock and plain by turns; the pages of the tabs not
// shown made as nested tabs are). Each iteration a leaf of the shown tab
// raises one message with a security; it climbs to the top and comes down
// to every page (the shown stock pages through InitWithGGInfos with one
// element, the others through DeliverMsg), each container recording the
// security on the way.
//
// The reference walks the same pages in a plain list: per page it copies
// the message (a deep copy, as a delivery makes) and hands it over once, as
// a one-element array to a stock page and marked as delivered to the
// others.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using platform::CValue;

constexpr int kTabs = 5;
constexpr int kPerColumn = 20;
constexpr int kPages = kTabs * 2 * kPerColumn;

// A leaf that counts what it is handed.
class CLeaf : public QimMacBaseViewController {
public:
    explicit CLeaf(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}
    void InitWithGGInfos(const CValue& arr) override { nSeen += static_cast<int64_t>(arr.Count()); }
    void OnPushVC(const CValue& msg) override { nSeen += msg.IsNull() ? 0 : 1; }
    void Raise(const CValue& msg) {
        m_sdkdelegate->ConvergeMsg(this, dynamic_cast<tk::CViewController*>(vcdelegate), msg);
    }
    bool bStock = false;
    int64_t nSeen = 0;
};

class CStockLeaf : public CLeaf {
public:
    explicit CStockLeaf(const QimPageInit& init) : CLeaf(init) { bStock = true; }
};

class CBenchShell : public QimAppDelegate {
public:
    CBenchShell() : QimAppDelegate(QimAppDelegateConfig{}) {
        QimMacCore::QimMacCore_Init(this, CValue());
        QimMacGG::QimMacGG_Init(this, CValue());
        QimRegisterViewControllor("BSTOCK", "QimBenchStockPage", CValue());
        QimRegisterViewControllor("BPLAIN", "QimBenchPlainPage", CValue());
    }
    FrameConfigInfo* fci() override { return &frame; }
    FrameConfigInfo frame;
};

std::string TreeText() {
    std::string s = "<Item ID=\"ROOT\" Template=\"Tab\" Title=\"根\">";
    int n = 0;
    for (int t = 0; t < kTabs; ++t) {
        s += "<Item ID=\"SPLIT\" Template=\"ViewLayout\" Title=\"分栏\">";
        for (int c = 0; c < 2; ++c) {
            s += "<Item ID=\"COL\" Template=\"VScroll\" Title=\"列\">";
            for (int i = 0; i < kPerColumn; ++i, ++n) {
                s += std::string("<Item ID=\"") + (n % 2 == 0 ? "BSTOCK" : "BPLAIN") +
                     "\" Template=\"Custom\" Title=\"p" + std::to_string(n) +
                     "\" RunParam=\"Height:30\"/>";
            }
            s += "</Item>";
        }
        s += "</Item>";
    }
    return s + "</Item>";
}

// The leaves below a page, depth first.
void Leaves(QimMacBaseViewController* pPage, std::vector<CLeaf*>* pOut) {
    if (auto* p = dynamic_cast<CLeaf*>(pPage)) {
        pOut->push_back(p);
        return;
    }
    auto walk = [&](const std::vector<tk::TRef<QimMacBaseViewController>>& list) {
        for (const auto& p : list) {
            if (p) Leaves(p.get(), pOut);
        }
    };
    if (auto* p = dynamic_cast<QimTabViewController*>(pPage)) walk(p->m_VCArr());
    if (auto* p = dynamic_cast<QimViewLayoutViewController*>(pPage)) walk(p->m_viewcontrollers());
    if (auto* p = dynamic_cast<QimScrollViewController*>(pPage)) walk(p->m_VCArr());
}

class CTreeWorld {
public:
    CTreeWorld() {
        m_home = MakeShippedHome();
        UseShippedSkins(0);
        tk::SetBackend(&m_backend);
        m_shell = std::make_unique<CBenchShell>();
        QimCore::sharedInstanceios(m_shell.get())->ChangeScheme(0);
        QimColorSet::sharedInstance();
        QimPageClassTable::Shared().RegisterClass(
            "QimBenchStockPage", {"QimZstViewController"},
            [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                return tk::MakeRef<CStockLeaf>(init);
            });
        QimPageClassTable::Shared().RegisterClass(
            "QimBenchPlainPage", {},
            [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                return tk::MakeRef<CLeaf>(init);
            });
        m_shell->frame.LoadXmlText("<Root><UI><Nav><Frame>" + TreeText() +
                                   "</Frame></Nav></UI></Root>");
        QimItemRef pItem = m_shell->frame.GetFrameItem("ROOT");
        if (!pItem) return;
        tk::TRef<tk::CViewController> pPage =
            m_shell->CreatePage(qimitem::ToValue(*pItem), CValue());
        m_pRoot = tk::TRef<QimTabViewController>(dynamic_cast<QimTabViewController*>(pPage.get()));
        if (!m_pRoot) return;
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 1000, 700));
        m_pWindow->MakeKeyAndOrderFront();
        m_pWindow->ContentView()->AddSubview(m_pRoot->View());
        m_pRoot->View()->SetFrame(tk::CRect(0, 0, 1000, 700));
        // The other tabs' pages made without selecting them: a page shown
        // by a selection would take the tab page's own parent (none) as its
        // message parent and so be a top of its own.
        // Their views are loaded, so that they build their children.
        for (int t = 1; t < kTabs; ++t) {
            if (tk::TRef<QimMacBaseViewController> p = m_pRoot->CreateSubTab(t)) p->View();
        }
        Leaves(m_pRoot.get(), &leaves);
    }
    ~CTreeWorld() {
        leaves.clear();
        if (m_pRoot) m_pRoot->View()->RemoveFromSuperview();
        m_pRoot = nullptr;
        if (m_pWindow) m_pWindow->Close();
        m_pWindow = nullptr;
        m_shell.reset();
        tk::SetBackend(nullptr);
    }
    CTreeWorld(const CTreeWorld&) = delete;
    CTreeWorld& operator=(const CTreeWorld&) = delete;

    bool Ready() const { return leaves.size() == kPages; }
    int64_t Seen() const {
        int64_t n = 0;
        for (const CLeaf* p : leaves)
            n += p->nSeen;
        return n;
    }
    std::vector<CLeaf*> leaves;

private:
    std::unique_ptr<ScratchHome> m_home;
    tk::CHeadlessBackend m_backend;
    std::unique_ptr<CBenchShell> m_shell;
    tk::TRef<QimTabViewController> m_pRoot;
    tk::TRef<tk::CWindow> m_pWindow;
};

CTreeWorld& World() {
    static CTreeWorld* s_pWorld = new CTreeWorld();  // for the process: the hub stays
    return *s_pWorld;
}

CValue GgView(int n) {
    CValue stock = CValue::Dictionary();
    stock.Set("ZQCODE", CValue::Text(n % 2 ? "600000" : "000001"));
    stock.Set("ZQSETCODE", CValue::Text(n % 2 ? "1" : "0"));
    CValue msg = CValue::Dictionary();
    msg.Set("MSGTYPE", CValue::Text("GGVIEW"));
    msg.Set("PARAM0", stock);
    return msg;
}

void BM_RouteGgView_Ours(benchmark::State& state) {
    CTreeWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the page tree was not built");
        return;
    }
    const CValue msgs[2] = {GgView(0), GgView(1)};
    CLeaf* pRaiser = world.leaves[kPerColumn / 2];  // in the first tab
    const int64_t nBefore = world.Seen();
    int n = 0;
    for (auto _ : state)
        pRaiser->Raise(msgs[n++ % 2]);
    const double fPerMessage = double(world.Seen() - nBefore) / double(state.iterations());
    if (fPerMessage != kPages) {
        state.SkipWithError(("pages reached per message: " + std::to_string(fPerMessage)).c_str());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteGgView_Ours)->Unit(benchmark::kMicrosecond);

void BM_RouteGgView_Ref(benchmark::State& state) {
    CTreeWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the page tree was not built");
        return;
    }
    const CValue msgs[2] = {GgView(0), GgView(1)};
    int n = 0;
    for (auto _ : state) {
        const CValue& msg = msgs[n++ % 2];
        for (CLeaf* p : world.leaves) {
            CValue copy = msg.DeepCopy();
            if (p->bStock) {
                CValue arr = CValue::Array();
                arr.Append(copy.Get("PARAM0"));
                p->InitWithGGInfos(arr);
            } else {
                copy.Set("KEY_MSG_DIRECTION", CValue::Text("MSG_DIRECTION_DELIVER"));
                p->OnPushVC(copy);
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteGgView_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
