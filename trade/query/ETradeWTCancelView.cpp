// The cancel list's state, its list requests and the intake of every answer
// of the view (list and cancel answers alike).
//
// Busy state: it ends on every answer taken and on every answer lost (the
// bridge's time-out, another client's answer, a parameter missing), so the
// page never stays busy. No request, answer or cell text is logged.
#include "trade/query/ETradeWTCancelView.h"

#include <memory>

#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/query/TradeQueryRows.h"
#include "trade/query/TradeQuerySend.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using tradequery::ActiveClient;
using tradequery::NotificationText;

// Sets a field; setting it again replaces the value in its first place.
void SetField(tradequery::QueryRequest& r, int32_t nField, std::string value) {
    for (tradequery::QueryField& f : r.fields) {
        if (f.nField == nField) {
            f.value = std::move(value);
            return;
        }
    }
    // A new field goes to the end, so the fields stay in the order in which they were first set.
    r.fields.push_back({nField, std::move(value)});
}

}  // namespace

// Turns a list index into a request without touching the view. An unknown index leaves nFunction
// unset, which sendTradeQueryData takes as nothing to send.
tradequery::QueryRequest CancelListRequest(const CancelListInput& in) {
    tradequery::QueryRequest r;
    auto set = [&r](int32_t nField, std::string value) { SetField(r, nField, std::move(value)); };
    switch (in.nIndex) {
        case 7:
            r.nFunction = 1100;
            set(1207, "P");
            set(110, "0");
            break;
        case 12:
            r.nFunction = 1102;
            set(1207, "P");
            // Field 113 depends on the broker text and, for BRKB, on the host type: BRKB with host
            // type 1 sends it empty, BRKB with another host type sends 1. BRKD sends it empty as
            // well and adds field 362.
            if (in.qsjc == "BRKB") {
                set(113, in.nHostType == 1 ? "" : "1");
            } else if (in.qsjc == "BRKD") {
                set(362, "PC.Stock.drwtcx");
                set(113, "");
            } else {
                set(113, "1");
            }
            break;
        case 120:
            r.nFunction = 3260;
            set(1207, "P");
            set(110, "7");
            set(126, std::to_string(in.nStartDate));
            set(127, std::to_string(in.nEndDate));
            break;
        case 135:
            r.nFunction = 1544;
            set(1207, "P");
            set(110, "0");
            set(362, "PC.Stock.Drwtcx_kcb");
            break;
        case 138:
            r.nFunction = 1544;
            set(1207, "P");
            set(362, "PC.Stock.KCB_wtcd");
            set(110, "0");
            break;
        case 169:
            r.nFunction = 1560;
            set(1207, "P");
            set(110, "0");
            set(362, "PC.Stock.drwtcx_cybph");
            break;
        case 170:
            r.nFunction = 1560;
            set(1207, "P");
            set(362, "PC.Stock.cdcx_cybph");
            set(110, "0");
            break;
        default:
            return r;
    }
    // Comes last so that the menu's feature id wins over the one set in the switch. For index 135
    // SetField replaces the value of the existing field 362, so the field is not sent twice.
    if (!in.featureId.empty()) set(362, in.featureId);
    return r;
}

tradequery::QueryRequest CancelOrderRequest(const CancelOrderInput& in) {
    tradequery::QueryRequest r;
    r.nFunction = in.nFunction;
    // The holder and nZhlb travel in members of the request itself, not in its field list.
    r.beginHolder = in.holder;
    r.nBeginZhlb = in.nZhlb;
    SetField(r, 130, in.bsflag);
    SetField(r, 146, in.contract);
    SetField(r, 140, in.code);
    SetField(r, 100, in.market);
    if (in.nFunction == 1384) SetField(r, 362, "PC.Stock.KCB_wtcd");
    if (!in.featureId.empty()) SetField(r, 362, in.featureId);
    return r;
}

// --- Construction and state ----------------------------------------------------------------

ETradeWTCancelView::ETradeWTCancelView(const tk::CRect& frame) : tk::CView(frame) {}

// Binds the view to the client active now and registers its observers. The constructor that takes
// just a frame does neither. A null sdk skips the settings lookup, and Qsjc then returns an empty
// string.
ETradeWTCancelView::ETradeWTCancelView(const tk::CRect& frame, QIMCoreSDKDelegate* sdk,
                                       int32_t WithTag, int32_t hostype)
    : tk::CView(frame) {
    viewRect = frame;
    m_sdkdelegate = sdk;
    if (sdk != nullptr) {
        if (QimCore* pHub = QimCore::sharedInstanceios(sdk)) {
            m_custom = pHub->GetCustomSetting();
            m_posInfo = pHub->GetPosInfo();
        }
    }
    m_nhostype = hostype;
    m_pclient = ActiveClient(hostype);
    m_lastreftime = tk::CRunLoop::Main().Clock().WallSeconds();
    WTtag = WithTag;
    Observe();
}

// The observers capture the bare view pointer, so they have to be gone before the object is.
// Pending delayed calls are filed under the same pointer.
ETradeWTCancelView::~ETradeWTCancelView() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
}

void ETradeWTCancelView::Observe() {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    // The view relays its own parsed answers with itself as the object.
    center.AddObserver(this, kMsgRecvCancel, this,
                       [this](const tk::CNotification& n) { OnReceiveDataCancel(n); });
    center.AddObserver(this, qimnote::kLoginQuit, nullptr,
                       [this](const tk::CNotification& n) { OnQuitJy(n); });
}

void ETradeWTCancelView::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    viewRect = frame;
}

std::string ETradeWTCancelView::Qsjc() const {
    return m_custom != nullptr ? m_custom->m_qsjc() : std::string();
}

void ETradeWTCancelView::OnUserLogin() {
    TK_CHECK_MAIN_THREAD();
    m_pclient = ActiveClient(m_nhostype);
    if (barView) barView->OnUserLogin();
}

// The day's orders go before the cancel type: with m_bdrwtcx set, m_ncdType is not read. For
// example, m_bdrwtcx and m_bphdrwtcx set with m_bcybphwtflag clear give 135. A nonzero WTtag gives
// 0, for which CancelListRequest builds no request.
int32_t ETradeWTCancelView::GetQueryindexFromTag() const {
    if (WTtag != 0) return 0;
    if (m_bdrwtcx) {
        if (m_bphdrwtcx) return m_bcybphwtflag ? 169 : 135;
        return 12;
    }
    switch (m_ncdType) {
        case ECancelType::kOrdinary:
            return 7;
        case ECancelType::kCollateral:
            return 120;
        case ECancelType::kAfterHours:
            return m_bcybphwtflag ? 170 : 138;
    }
    return 0;
}

// More than a test: it also moves the view to the active client when that has changed. Callers
// must expect the rows to be gone afterwards, even when the result is true.
bool ETradeWTCancelView::IsCanQueryOther() {
    TK_CHECK_MAIN_THREAD(false);
    if (Alpha() == 0) return false;
    QimTC50ClientInfoPtr client = ActiveClient(m_nhostype);
    if (client == nullptr || client != m_pclient) {
        // The running query belonged to the old client, so its busy mark must not hold back the
        // new client's first query.
        m_bbusy = false;
        m_pclient = client;
        if (barView) {
            barView->OnUserLogin();
            barView->resetbarView();
        }
        // No order of the old account may stay where it could be cancelled.
        if (!rawDataArray.empty() || !showDataArray.empty()) {
            rawDataArray.clear();
            RemoveAllData();
        }
        ReloadTable();
        if (barView) barView->UpdateQueryInfo(false);
        if (client == nullptr) return false;
    }
    // m_pclient cannot be null here: it either equals the active client or was just set to it, and
    // a null client has already returned.
    return m_pclient->m_bconlogflag && !m_bbusy;
}

void ETradeWTCancelView::cleardsdata() {
    TK_CHECK_MAIN_THREAD();
    if (!rawDataArray.empty()) {
        m_sortKey.nField = -1;
        rawDataArray.clear();
        RemoveAllData();
        ReloadTable();
    }
    ntotalline = 0;
}

void ETradeWTCancelView::cleardsdata2() {
    cleardsdata();
    ReloadTable();
}

// Drops the shown rows together with their check marks and row views, so neither outlives the
// rows. rawDataArray is left to the caller, since SortDataArray and the next answer work from it
// separately.
void ETradeWTCancelView::RemoveAllData() {
    m_checkset.Clear();
    m_checkset_fail.Clear();
    m_rowviewdict.clear();
    showDataArray.clear();
}

// With both flags cleared, the next query index for tag 0 follows m_ncdType again.
void ETradeWTCancelView::cleanscreen() {
    m_bdrwtcx = false;
    m_bphdrwtcx = false;
    cleardsdata();
}

void ETradeWTCancelView::OnQuitJy(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    // Other quit texts leave the rows in place; IsCanQueryOther clears them once it finds that the
    // active client has changed.
    if (NotificationText(n) == qimnote::kQuitAllAccountsText) cleardsdata();
}

void ETradeWTCancelView::startanimate() {
    if (barView) barView->UpdateQueryInfo(true);
    startanimate2();
}

// Marks the view busy without touching the bar. While the mark is set, IsCanQueryOther refuses new
// queries for the same client, so each start needs a matching stopanimate.
void ETradeWTCancelView::startanimate2() {
    m_lastreftime = tk::CRunLoop::Main().Clock().WallSeconds();
    m_bbusy = true;
}

void ETradeWTCancelView::resetToolbar() {
    if (tag == 6 || !barView) return;
    barView->nmaxpage = nmaxpage;
    barView->ntotalline = static_cast<int32_t>(ntotalline);
    barView->pageIndex = pageIndex;
    barView->resetbarView();
}

std::string ETradeWTCancelView::GetBzStr(int32_t nBz) {
    return TradeBzStr(nBz);
}

void ETradeWTCancelView::ShowAlert(const std::string& title, const std::string& text) {
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage(title, "确定", "", "", text);
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    alert->RunModal();
    m_pShownAlert = outer;
}

int ETradeWTCancelView::RunConfirm(const std::string& text) {
    tk::TRef<tk::CAlert> alert = tk::CAlert::AlertWithMessage("撤单确认", "确定", "取消", "", text);
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    return nResult;
}

// --- Refresh -------------------------------------------------------------------------------

void ETradeWTCancelView::getButtonClick(EBarClickTag nButton) {
    TK_CHECK_MAIN_THREAD();
    switch (static_cast<int32_t>(nButton)) {
        case 1:
            OnCancelAll();
            return;
        case 3:
            OnSelAll();
            return;
        case 5:
            // Set before the refresh so that TakeListAnswer knows the user asked for this list and
            // may show its failure.
            m_buserrefflag = true;
            refreshpage();
            return;
        case 6:
            myWtCancel();
            return;
        default:
            return;
    }
}

void ETradeWTCancelView::refreshpage() {
    TK_CHECK_MAIN_THREAD();
    if (!IsCanQueryOther()) return;
    m_bqueryflag = false;
    if (m_nodatatipLabel && m_nodatatipLabel->Alpha() == 1.0) m_nodatatipLabel->setAlpha(0);
    startanimate();
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    // The request is handed to the run loop instead of being sent from here. The weak reference
    // makes the delayed call do nothing if the view has gone by then.
    tk::CRunLoop::Main().PerformAfterDelay(0, this, [weak] {
        if (tk::TRef<ETradeWTCancelView> p = weak.Get()) p->refreshpage1();
    });
}

void ETradeWTCancelView::refreshpage1() {
    TK_CHECK_MAIN_THREAD();
    // The refresh button's mark stays until this list's answer was taken:
    // only that answer may show its failure.
    pageIndex = 0;
    // The rows must be emptied before the request goes out, because getCXInfo appends to
    // rawDataArray. Without this, a refresh would show the old rows followed by the new ones.
    cleardsdata();
    const int32_t nQuery = GetQueryindexFromTag();
    sendTradeQueryData(static_cast<int16_t>(nQuery), 0, 0,
                       m_pclient ? static_cast<uint64_t>(m_pclient->sessionid) : 0, 0, 0, 0, "");
}

void ETradeWTCancelView::refreshpage3() {
    TK_CHECK_MAIN_THREAD();
    if (!IsCanQueryOther()) return;
    const auto nRows = static_cast<int64_t>(showDataArray.size());
    const int64_t nSince = tk::CRunLoop::Main().Clock().WallSeconds() - m_lastreftime;
    if (nRows <= 100 || nSince <= nRows / 10) refreshpage();
}

// Of the paging arguments only startIndex has an effect. True means the request was handed over
// and the busy state continues until its answer; the failing exits call stopanimate first, since
// no answer will follow.
bool ETradeWTCancelView::sendTradeQueryData(int16_t nIndex, int16_t /*pageIndex*/,
                                            int16_t /*objIndex*/, uint64_t /*session*/,
                                            int32_t startIndex, int32_t /*reqLines*/,
                                            int32_t /*totalLines*/,
                                            const std::string& /*positionstr*/) {
    TK_CHECK_MAIN_THREAD(false);
    if (!m_pclient) {
        if (barView) {
            barView->OnUserLogin();
            barView->UpdateQueryInfo(false);
        }
        stopanimate();
        if (barView) barView->resetbarView();
        return false;
    }
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const QimTC50ClientInfoPtr active = ActiveClient(m_nhostype);
    if (pCore == nullptr || !active) {
        // Forgetting the client makes IsCanQueryOther treat the next login as a change of account
        // and clear the old rows.
        m_pclient.reset();
        if (barView) barView->OnUserLogin();
        stopanimate();
        if (barView) barView->resetbarView();
        return false;
    }
    // Nothing is sent for a client that is no longer active. The switch itself is left to
    // IsCanQueryOther on the next refresh.
    if (active != m_pclient || !m_pclient->m_bconlogflag) {
        stopanimate();
        return false;
    }
    CancelListInput in;
    in.nIndex = nIndex;
    in.qsjc = Qsjc();
    in.nHostType = m_nhostype;
    in.featureId = menuFeatureID;
    // The dates matter for index 120 alone. Without a bar or its saved data they keep the defaults
    // of CancelListInput.
    if (barView && barView->saveDate() != nullptr) {
        in.nStartDate = barView->saveDate()->nStartDate;
        in.nEndDate = barView->saveDate()->nEndDate;
    }
    tradequery::QueryRequest request = CancelListRequest(in);
    if (request.nFunction == 0) {
        stopanimate();
        return false;
    }
    if (startIndex != 0)
        SetField(request, tradequery::kFieldPageMarker, std::to_string(startIndex));
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    auto onAnswer = [weak](platform::CValue* pAnswer, platform::CValue* pOption) {
        if (tk::TRef<ETradeWTCancelView> view = weak.Get()) view->OnReceiveData(pAnswer, pOption);
    };
    if (!tradequery::SendTradeRequest(m_sdkdelegate, *pCore, *m_pclient, m_nhostype, request,
                                      nIndex, std::move(onAnswer), "cancel list")) {
        stopanimate();
        return false;
    }
    return true;
}

// --- Answers -------------------------------------------------------------------------------

void ETradeWTCancelView::OnReceiveData(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    // Set before the checks below, so an answer that is then rejected also counts as having
    // arrived.
    m_bqueryflag = true;
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    const int64_t nSession = tradequery::AnswerSession(pOption);
    // The session is tested for a negative value before the cast, which would otherwise turn it
    // into a huge unsigned number. The client found for it must be the one the view holds, so
    // another account's answer never reaches the list.
    if (pOption == nullptr || pCore == nullptr || nSession < 0 || !m_pclient ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient) {
        stopanimate();
        return;
    }
    auto parser = std::make_shared<ParseRecv>();
    parser->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    // A time-out ends here without an alert and without being relayed. After a refresh the list
    // stays empty, since refreshpage1 had already cleared it.
    if (wtanswer::IsTimeOutAnswer(*parser)) {
        stopanimate();
        return;
    }
    tk::CUserInfo info;
    // Stored as a shared pointer to ParseRecv. OnReceiveDataCancel casts to exactly that type, so
    // changing it here alone would make the cast give null and the answer be dropped.
    info["RESULT"] = std::move(parser);
    info["INDEX"] = std::to_string(tradequery::AnswerIndex(pOption));
    tk::CNotificationCenter::Default().Post(kMsgRecvCancel, this, std::move(info));
}

void ETradeWTCancelView::OnReceiveDataCancel(const tk::CNotification& n) {
    TK_CHECK_MAIN_THREAD();
    if (n.object != this) return;
    const auto it = n.userInfo.find("RESULT");
    const auto* pp =
        it != n.userInfo.end() ? std::any_cast<std::shared_ptr<ParseRecv>>(&it->second) : nullptr;
    if (pp == nullptr || !*pp) {
        stopanimate();
        return;
    }
    ParseRecv& p = **pp;
    // Starts at a value meant to match none of the cancel tags, so an answer whose index was not
    // read is handled as a list answer.
    int64_t nIndex = -1;
    wtanswer::ReadInt(n.Text("INDEX"), &nIndex);
    switch (nIndex) {
        case kTagOne:
        case kTagOnePh:
            OnCancelOneAnswer(p, static_cast<int32_t>(nIndex));
            return;
        case kTagRun:
        case kTagRunPh:
            OnCancelRunAnswer(p);
            return;
        default:
            TakeListAnswer(p);
            return;
    }
}

// The totals are set before resetToolbar, which copies them to the bar. Sorting and reloading
// follow, then the busy state ends, and the alert comes last because it blocks: by then the page
// is already up to date.
void ETradeWTCancelView::TakeListAnswer(ParseRecv& p) {
    int32_t nRows = 0;
    bool bSuc = false;
    m_positionstr = getCXInfo(p, rawDataArray, GetQueryindexFromTag(), &nRows, &bSuc);
    ntotalline = static_cast<int64_t>(rawDataArray.size());
    nmaxpage = 1;
    initGridFrame(p);
    if (barView) barView->UpdateQueryInfo(false);
    resetToolbar();
    ntotalline = static_cast<int64_t>(rawDataArray.size());
    SortDataArray();
    ReloadTable();
    stopanimate();
    // Read and cleared before the success return, so a successful refresh uses up the mark too.
    // Otherwise a later automatic refresh that failed would raise an alert the user did not ask
    // for.
    const bool bUserRefresh = m_buserrefflag;
    m_buserrefflag = false;
    if (bSuc) return;
    const std::string error = p.psErrorData.value_or("");
    if (p.btipflag && m_bappearflag && bUserRefresh && !error.empty() &&
        error.find("取回空包") == std::string::npos &&
        error.find("无此功能") == std::string::npos) {
        ShowAlert("提示", "错误信息:" + p.psErrorNum.value_or("") + "," + error);
    }
}

std::string ETradeWTCancelView::getCXInfo(ParseRecv& parser, std::vector<QueryRow>& listdata,
                                          int32_t nQuery, int32_t* pRowNum, bool* pSucFlag) {
    TK_CHECK_MAIN_THREAD(std::string());
    // Success is only reported here. A failed answer still goes through BuildQueryRows, and
    // TakeListAnswer decides on the alert.
    if (pSucFlag != nullptr) *pSucFlag = parser.bsucflag;
    TradeRowContext ctx;
    ctx.qsjc = Qsjc();
    ctx.nQueryIndex = nQuery;
    ctx.nHostType = m_nhostype;
    // True under the same conditions that make GetQueryindexFromTag return 138 or 170.
    ctx.bDropDoneAfterHours = WTtag == 0 && !m_bdrwtcx && m_ncdType == ECancelType::kAfterHours;
    ctx.bNewShareOnly = m_bxgsgflag;
    const size_t nBefore = listdata.size();
    std::string position = BuildQueryRows(parser, ctx, listdata);
    // Counts the rows this answer added, not the whole list: 5 rows before and 12 after give 7.
    if (pRowNum != nullptr) *pRowNum = static_cast<int32_t>(listdata.size() - nBefore);
    return position;
}

// --- Appearance ----------------------------------------------------------------------------

void ETradeWTCancelView::viewDidAppear() {
    TK_CHECK_MAIN_THREAD();
    m_bappearflag = true;
    if (!m_bloadflag) {
        m_bloadflag = true;
        BuildSubviews();
    }
    // Has to precede the refresh: a busy mark left from an earlier appearance would make
    // IsCanQueryOther refuse it.
    stopanimate();
    refreshpage3();
}

void ETradeWTCancelView::viewDidDisappear() {
    TK_CHECK_MAIN_THREAD();
    m_bappearflag = false;
    // The next appearance finds no rows, so refreshpage3 refreshes however long ago the last query
    // was, provided IsCanQueryOther allows it. Unlike cleardsdata, this keeps the sort key and
    // does not reload the table.
    rawDataArray.clear();
    RemoveAllData();
}
