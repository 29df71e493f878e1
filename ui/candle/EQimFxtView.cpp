// The chart view's state: construction values, the process-wide slots, the
// quote-snapshot observer and teardown.
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/EQimFxtViewShared.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCore.h"

namespace {

// The process-wide values of every candlestick chart. The lock lives as
// long as the process, so a view released during exit still finds it.
CMutex& SnapshotLock() {
    static auto* pLock = new CMutex;  // guards the snapshot slot
    return *pLock;
}
std::shared_ptr<const EQimSinHqInfo>& SnapshotSlot() REQUIRES(SnapshotLock()) {
    static auto* pSlot = new std::shared_ptr<const EQimSinHqInfo>;
    return *pSlot;
}
const std::vector<Analyse_Unit>*& BarSlot() {
    static const std::vector<Analyse_Unit>* pBars = nullptr;
    return pBars;
}

constexpr int32_t kMaxPanes = 5;

}  // namespace

EQimFxtView::EQimFxtView(const tk::CRect& frame, float fTitleHeight, float fDateHeight,
                         float fBtnHeight, float fTitleFont, float fBtnFont, bool bZbFlag,
                         std::shared_ptr<EQimGetData> getdata, bool bTwomode,
                         QIMCoreSDKDelegateios* pSdk, const std::string& zqdm, int32_t nSetcode,
                         bool bHeriflag, bool bQqbdflag, bool bGgflag)
    : tk::CView(frame) {
    TK_CHECK_MAIN_THREAD();
    // Services.
    m_SDKDelegate = pSdk;
    if (pSdk != nullptr) {
        m_custom = pSdk->GetCustomSetting();
        m_ColourInfo = pSdk->GetColorInfo();
        m_posInfo = pSdk->GetPosInfo();
        m_tcalc = pSdk->GetTCalc();
    }
    if (auto* pCore = dynamic_cast<QimCore*>(pSdk)) m_appDelegate = pCore->maccoresdk();
    eGetData = std::move(getdata);

    // Construction arguments kept.
    m_rect = frame;
    titleHeight = fTitleHeight;
    timeheight = fTitleHeight;
    dateHeight = fDateHeight;
    btnHeight = fBtnHeight;
    titleFont = fTitleFont;
    btnFont = fBtnFont;
    zbFlag = bZbFlag;
    m_btwomode = bTwomode;
    m_bheriflag = bHeriflag;
    m_bqqbdflag = bQqbdflag;
    m_bggflag = bGgflag;
    m_nsetcode = nSetcode;
    m_zqdm = zqdm;
    viewWidth = static_cast<float>(frame.size.width);
    viewHeight = static_cast<float>(frame.size.height);

    // Values from the settings.
    const CustomSetting* pSet = m_custom.get();
    const bool bBrkf = pSet != nullptr && pSet->bbrkfflag() != 0;
    drawIndex = bBrkf && m_btwomode ? 3 : 2;
    // A stored adjustment outside 0 to 2 is taken as none.
    const int32_t nFq = pSet != nullptr ? pSet->nfqflag() : 0;
    fqFlag = nFq >= 0 && nFq <= 2 ? nFq : 0;
    if (pSet != nullptr) {
        const int32_t nPanes = bGgflag ? pSet->nftnum_ggfxt() : pSet->nftnum_fxt();
        m_nftnum = std::clamp(nPanes, 1, kMaxPanes);
        m_nftmaxindex = pSet->nftmaxindex_fxt();
        const float fPinch = static_cast<float>(pSet->npinchrate()) / 100.0F;
        m_zoominpinchrate = 1 + fPinch;
        m_zoomoutpinchrate = 1 - fPinch;
        m_ratezoom = bBrkf && fPinch >= 0.01F ? fPinch : 0.06F;
        m_nlrflag = pSet->m_bzstinitlrflag() != 0 ? pSet->nzstlrflag() : 1;
        m_nlrflag2 = pSet->m_bzstinitlrflag2() != 0 ? pSet->nzstlrflag2() : 2;
    }
    m_nlastftnum = m_nftnum;
    InitDrawNum();

    // The bar slot points at the newest view until a view computes.
    ClaimSharedBars();
    SharedTimeList() = platform::CValue::Array();

    // The context menu is made before the security's class is known.
    ResetMenu();
    BuildViews(frame);

    // The six observers; the group ones rebuild the context menu.
    tk::CNotificationCenter& nc = tk::CNotificationCenter::Default();
    const tk::TWeakRef<EQimFxtView> weak(this);
    using Handler = void (EQimFxtView::*)(const tk::CNotification&);
    const std::pair<const char*, Handler> groupNotes[] = {
        {kMsgAddGroup, &EQimFxtView::OnAddGroup},
        {kMsgDelGroup, &EQimFxtView::OnDelGroup},
        {kMsgZxgChange, &EQimFxtView::OnZxgChange}};
    for (const auto& note : groupNotes) {
        const Handler pHandler = note.second;
        m_observers.push_back(
            nc.AddObserver(this, note.first, nullptr, [weak, pHandler](const tk::CNotification& n) {
                if (tk::TRef<EQimFxtView> p = weak.Get()) (p.get()->*pHandler)(n);
            }));
    }
    // The zoom animation: posted by the key handling and by the chart
    // itself, observed without an object filter.
    const std::pair<const char*, Handler> initNotes[] = {
        {kMsgInitUp, &EQimFxtView::OnInertia_Up}, {kMsgInitDown, &EQimFxtView::OnInertia_Down}};
    for (const auto& note : initNotes) {
        const Handler pHandler = note.second;
        m_observers.push_back(
            nc.AddObserver(this, note.first, nullptr, [weak, pHandler](const tk::CNotification& n) {
                if (tk::TRef<EQimFxtView> p = weak.Get()) (p.get()->*pHandler)(n);
            }));
    }
    m_observers.push_back(
        nc.AddObserver(this, kMsgBaseHq, nullptr, [weak](const tk::CNotification& n) {
            tk::TRef<EQimFxtView> p = weak.Get();
            if (p && n.object != nullptr)
                p->OnHqBaseInfo(*static_cast<const EQimSinHqInfo*>(n.object));
        }));
}

EQimFxtView::~EQimFxtView() {
    for (uint64_t nToken : m_observers)
        tk::CNotificationCenter::Default().Remove(nToken);
    PreDealloc();
}

void EQimFxtView::InitDrawNum() {
    const CustomSetting* pSet = m_custom.get();
    const int32_t nKept = pSet != nullptr ? pSet->m_nklinenum() : -1;
    const bool bKeep = pSet != nullptr && nKept != -1 && pSet->m_bsaveknumflag() != 0 &&
                       (m_bheriflag || pSet->b3zstfxtflag() != 0);
    if (bKeep) {
        m_DrawNum = std::max(nKept, kMinKeptBars);
        return;
    }
    m_DrawNum = std::stoi(drawNumArray[static_cast<size_t>(drawIndex)]);
    if (m_custom) m_custom->setM_nklinenum(m_DrawNum);
}

void EQimFxtView::PreDealloc() {
    // The drawing view (and its chip view) may outlive this view.
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get())) {
        pDraw->setM_pparent(nullptr);
        pDraw->m_delegate = nullptr;
    }
    // So may the click catcher, which holds this view unretained.
    if (m_alphaView) m_alphaView->m_delegate = nullptr;
    m_delegate = nullptr;
    m_delegate2 = nullptr;
    m_fxtHisviewDelegate = nullptr;
    m_delegate3 = nullptr;
    myDelegate = nullptr;
    m_zstdelegate = nullptr;
    vcdelegate = nullptr;
    if (m_inertiaTimer) m_inertiaTimer->Invalidate();
    m_inertiaTimer.reset();
    if (m_pretimer) m_pretimer->Invalidate();
    m_pretimer.reset();
    if (m_displayTimer) m_displayTimer->Invalidate();
    m_displayTimer.reset();
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        m_AnalyseData.clear();
        m_AnalyseData_LayZs.clear();
    }
    for (auto* pArr :
         {&m_ZbDataTop, &m_ZbDataMid, &m_ZbData, &m_ZbDataf3, &m_ZbDataf4, &m_ZbDataf5})
        pArr->clear();
    m_bsdict = platform::CValue::Dictionary();
    // Only the slots this view still holds: another chart may be computing.
    if (m_bSharedBars && BarSlot() == &m_AnalyseData) BarSlot() = nullptr;
    m_bSharedBars = false;
    if (m_pSnapshot) {
        CMutexLock lock(SnapshotLock());
        if (SnapshotSlot() == m_pSnapshot) SnapshotSlot().reset();
        m_pSnapshot.reset();
    }
}

void EQimFxtView::OnHqBaseInfo(const EQimSinHqInfo& info) {
    TK_CHECK_MAIN_THREAD();
    if (info.gpcode.value_or("") != m_zqdm || info.setcode != m_nsetcode) return;
    // The notification's object is shared by every observer: the type goes
    // into our own copy.
    auto pCopy = std::make_shared<EQimSinHqInfo>(info.deepCopy());
    if (m_SDKDelegate != nullptr)
        pCopy->stocktype =
            m_SDKDelegate->GetStockType(static_cast<int16_t>(info.setcode), m_zqdm.c_str());
    m_pSnapshot = pCopy;
    SetSharedSnapshot(std::move(pCopy));
}

std::shared_ptr<const EQimSinHqInfo> EQimFxtView::SharedSnapshot() {
    CMutexLock lock(SnapshotLock());
    return SnapshotSlot();
}

void EQimFxtView::SetSharedSnapshot(std::shared_ptr<const EQimSinHqInfo> pInfo) {
    CMutexLock lock(SnapshotLock());
    SnapshotSlot() = std::move(pInfo);
}

const std::vector<Analyse_Unit>* EQimFxtView::SharedBars() {
    return BarSlot();
}

void EQimFxtView::ClaimSharedBars() {
    BarSlot() = &m_AnalyseData;
    m_bSharedBars = true;
}

platform::CValue& EQimFxtView::SharedTimeList() {
    static auto* pList = new platform::CValue(platform::CValue::Array());
    return *pList;
}
