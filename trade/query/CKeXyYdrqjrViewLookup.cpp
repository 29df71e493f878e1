// The borrowing form's lookup chain: the quote snapshot with its answer
// reader, the market change with the page message, the trading centre's
// market information (178) and security information (1124), and the code
// tables.
//
// No request, answer or field value is logged.
#include <cstdlib>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ui/MainThread.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/TradeCodeRules.h"
#include "trade/query/CKeXyYdrqjrView.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/EComm.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/IXCommon.h"

namespace {

using wtanswer::IsTimeOutAnswer;
using wtanswer::ParamText;
using wtanswer::ReadInt;

// OnRecvZqxx1 posts under this name with the form as sender, and OnRecvZqxx drops notes whose
// sender is another form.
constexpr const char* kMsgRecvZqxxRqqr = "MSG_RECV_ZQXX_RQQR";
constexpr size_t kMaskHighAt = 4;
// The market sits at the very start of the row; the code, name and values offsets are measured
// from that same start.
constexpr size_t kMarketAt = kHubMaskAnswerRowsAt;
constexpr size_t kCodeAt = kHubMaskAnswerRowsAt + kHubMaskRowCodeAt;
constexpr size_t kNameAt = kHubMaskAnswerRowsAt + kHubMaskRowNameAt;
constexpr size_t kValuesAt = kHubMaskAnswerRowsAt + kHubMaskRowHead;

}  // namespace

// The head is read whatever the count says, so a caller must test nCount before using the market,
// code or name.
YdrqSnapshot ReadYdrqSnapshot(std::span<const uint8_t> body) {
    YdrqSnapshot s;
    // Each field only when the body holds it whole.
    s.nCount = QimReadI16(body, kHubMaskAnswerCountAt);
    s.nMarket = QimReadI16(body, kMarketAt);
    s.code = HubFieldText(body, kCodeAt, kHubCodeBytes);
    s.name = HubFieldText(body, kNameAt, kHubNameBytes);
    // Decoding needs the eight mask bytes and at least one byte past the row's head. A body of
    // exactly kValuesAt bytes carries no values and keeps the default of 2 decimals.
    if (!QimRangeFits(body.size(), {0, kMaskHighAt + 4}) || body.size() <= kValuesAt) return s;
    // The mask comes from the answer, not from the request, so the values are walked by what the
    // host says it sent. The low word comes first: 0x80060013 and 0x04000013 join to
    // 0x0400001380060013. The cast precedes the shift because shifting a 32-bit value by 32 is
    // undefined.
    const uint64_t nMask =
        QimReadU32(body, 0) | static_cast<uint64_t>(QimReadU32(body, kMaskHighAt)) << 32;
    EQimSinHqInfo info;
    if (ReadHqMaskValues(nMask, body.subspan(kValuesAt), &info, HqClearRule::kKeep))
        s.nDecimals = HubDecimals(info.xsflag);
    return s;
}

// --- Code entry and the snapshot -----------------------------------------------------------

void CKeXyYdrqjrView::QueryGpInfo() {
    TK_CHECK_MAIN_THREAD();
    cleanscreen2();
    // The flag means that the name and market of the typed code are still awaited. It and
    // m_strzqdm must be set before the request goes out, since the request carries the code and
    // the answer is judged by both.
    m_bfirstqueryflag = true;
    m_strzqdm = m_zqdm_textctl ? m_zqdm_textctl->StringValue() : std::string();
    if (IsViewLoaded()) View()->SetNeedsDisplay();
    OnQueryHq2();
}

// Builds one body and picks the channel for it: -1 (market not known yet) and the markets IsHsjSc
// accepts go to the main quote channel, the rest to the extended one, which must be logged in.
void CKeXyYdrqjrView::FetchBaseInfo(int32_t setcode) {
    const bool bGgL2 = qimcore != nullptr && qimcore->GetGgL2Hqflag();
    const bool bBrkf = m_custom && m_custom->bbrkfflag() != 0;
    const std::string body =
        HubMaskRequest(kSnapshotMask, {{HubSentMarket(setcode, bGgL2, bBrkf), m_strzqdm}}, 0, 1);
    // The channel follows the market asked for, not the one written.
    if (setcode == -1 || (m_appdelegate != nullptr && m_appdelegate->IsHsjSc(setcode))) {
        if (g_pHqComm != nullptr)
            g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                     kSnapshotReq);
        return;
    }
    if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
        g_psfHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nsfwindindex),
                                   kSnapshotReq);
        return;
    }
    // Asking the shell brings up the extended host's login; nothing goes out.
    if (m_appdelegate == nullptr) return;
    g_psfHqComm = m_appdelegate->GetsfHqHostComm();
    // The receiver index belongs to the channel just fetched, so both are renewed together; the
    // next call sends with this pair once the channel reports a login.
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

void CKeXyYdrqjrView::OnReceiveData(int32_t nFirst, int32_t nSecond, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // An answer carries the function and the echoed index; the other
    // statuses the index in flight (0 for a time-out) alone.
    if (result.resultStat != 1) {
        // Here nFirst is the request index, not a function number. Dropping the flag ends the wait
        // for the first answer, so a later empty answer no longer falls back to the market rule.
        if (nFirst == kSnapshotReq) m_bfirstqueryflag = false;
        return;
    }
    if (nSecond != kSnapshotReq) return;
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    platform::CValue option = platform::CValue::Dictionary();
    option.AppendTextEntry("INDEX", std::to_string(kSnapshotReq));
    // This is the code held now, not one echoed by the host. On this path it is the code inside
    // the row, compared in OnHQBaseRecive, that exposes a row for an earlier security.
    option.AppendTextEntry("ZQCODE", m_strzqdm);
    OnHQBaseRecive(answer, option);
}

void CKeXyYdrqjrView::OnHQBaseRecive(const platform::CValue& answer,
                                     const platform::CValue& option) {
    TK_CHECK_MAIN_THREAD();
    if (qimcfg::EntryInteger(option.Get("INDEX")) != kSnapshotReq ||
        option.Get("ZQCODE").AsText() != m_strzqdm)
        return;
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0) {
        m_bfirstqueryflag = false;
        return;
    }
    const platform::CValue& data = answer.Get("KEY_DATA");
    const bool bBytes =
        data.Kind() == platform::ValueKind::kText || data.Kind() == platform::ValueKind::kBytes;
    // Data of another kind is read as an empty body, which gives a count of 0 and takes the same
    // branch as a code the quote host does not know.
    const YdrqSnapshot s =
        ReadYdrqSnapshot(bBytes ? QimByteSpan(data.AsText()) : std::span<const uint8_t>());
    if (s.nCount < 1) {
        // Unknown to the quote host: the trade core's market rule decides.
        if (!m_bfirstqueryflag) return;
        m_bfirstqueryflag = false;
        const ScStrucInfoPtr rule = RuleOf(m_strzqdm, GetDomainFromCode(m_strzqdm, -1));
        if (!rule) return;
        // With the name left empty, OnRecvZqxx later takes it from field 141 of the security
        // information answer.
        m_strzqmc.clear();
        OnUpdateSetCode(rule->setcode);
        return;
    }
    if (s.code != m_strzqdm) return;
    m_xsflag = s.nDecimals;
    if (m_bfirstqueryflag) {
        m_bfirstqueryflag = false;
        // The name is handed over before the market change, because OnUpdateSetCode puts m_strzqmc
        // into its message to the page.
        OnShowGpName(s.name);
        OnUpdateSetCode(s.nMarket);
    } else if (s.nMarket != m_setcode) {
        // A repeated answer restarts the lookups only when the market moved. With m_setcode 0, an
        // answer of 1 runs the change again, while another 0 just refreshes the decimals.
        OnUpdateSetCode(s.nMarket);
    }
}

void CKeXyYdrqjrView::OnUpdateSetCode(int32_t setcode) {
    TK_CHECK_MAIN_THREAD();
    m_setcode = setcode;
    if (vcdelegate != nullptr) {
        const std::string market = std::to_string(setcode);
        platform::CValue param = platform::CValue::Dictionary();
        param.AppendTextEntry("ZQCODE", m_strzqdm);
        param.AppendTextEntry("ZQNAME", m_strzqmc);
        param.AppendTextEntry("SETCODE", market);
        param.AppendTextEntry("ZQSETCODE", market);
        platform::CValue msg = platform::CValue::Dictionary();
        msg.AppendTextEntry("MSGTYPE", "GGVIEW");
        msg.Set("PARAM0", std::move(param));
        vcdelegate->OnPushVC(msg);
    }
    // The account is fitted to the market as received. The rule below may replace m_setcode, so
    // the page message and this call use the argument, while the lookups that follow use the
    // member.
    m_gdmx = AutoChangeGddm(m_gdmx, m_strzqdm, m_nhostype, setcode);
    ResetGdmxInfo();
    if (const ScStrucInfoPtr rule = RuleOf(m_strzqdm, setcode)) {
        m_xsflag = rule->nxsflag;
        m_setcode = rule->setcode;
    }
    // A code of another length stops here: the page and the holder account are updated, but
    // neither trading-centre request is sent.
    if (IsRightZqdm(m_strzqdm)) OnQueryScInfo();
}

// --- Trading-centre lookups ------------------------------------------------------------------

bool CKeXyYdrqjrView::SendLookup(uint16_t nFunction, int32_t nTag,
                                 const std::vector<std::pair<int32_t, std::string>>& fields) {
    QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // The test of the client comes first because m_pclient is dereferenced from here on without
    // another check.
    if (!IsCurClient() || pCore == nullptr || m_SessionMgrPro == nullptr) return false;
    const auto nSession = static_cast<uint64_t>(m_pclient->sessionid);
    std::unique_ptr<IXCommon> ix = pCore->Create5XCommon5(
        nSession, m_nhostype, inputSave->gddm.value_or(""), inputSave->accoutType);
    if (!ix) return false;
    for (const auto& [nField, value] : fields)
        ix->SetItemValue2(nField, value, 0);
    ix->AddEOL();
    ix->SetEOR();
    OptText text = ix->GetMobIXStr();
    if (!text) return false;
    platform::CValue param = platform::CValue::Dictionary();
    // PassLookup reads these three entries back from the option, so their names must match there:
    // INDEX tells the lookups apart, SESSIONID ties the answer to the client and ZQCODE to the
    // typed code.
    param.AppendTextEntry("INDEX", std::to_string(nTag));
    param.AppendTextEntry("ZQCODE", m_strzqdm);
    param.AppendTextEntry("SESSIONID", std::to_string(m_pclient->sessionid));
    // The record holds the form weakly: a form that went hears nothing.
    tk::TWeakRef<CKeXyYdrqjrView> weak(this);
    const bool bScInfo = nTag == kScInfoTag;
    auto cb = qim::bridge::SessionCallParam::MakeCall(
        [weak, bScInfo](platform::CValue* pAnswer, platform::CValue* pOption) {
            tk::TRef<CKeXyYdrqjrView> form = weak.Get();
            if (!form) return;
            if (bScInfo)
                form->OnRecvScInfo(pAnswer, pOption);
            else
                form->OnRecvZqxx1(pAnswer, pOption);
        },
        std::move(param));
    const long nSent =
        m_SessionMgrPro->TCJYCall5xHJob(nFunction, *text, m_pclient->sessionid, std::move(cb));
    // The request text is overwritten once the call has returned; it must not move above the call,
    // which is given this same text.
    std::fill(text->begin(), text->end(), '\0');
    // Only a negative result counts as not sent; 0 is a success.
    return nSent >= 0;
}

std::shared_ptr<ParseRecv> CKeXyYdrqjrView::PassLookup(int32_t nTag, platform::CValue* pAnswer,
                                                       const platform::CValue* pOption) const {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    if (pCore == nullptr || !m_pclient) return nullptr;
    int64_t nIndex = 0, nSession = 0;
    if (!ReadInt(ParamText(pOption, "INDEX"), &nIndex) || nIndex != nTag) return nullptr;
    // The session is resolved again through the trade core, so an answer is dropped when its
    // session no longer leads to this form's client. Negatives are refused before the cast, which
    // would turn -1 into the largest unsigned value.
    if (!ReadInt(ParamText(pOption, "SESSIONID"), &nSession) || nSession < 0 ||
        pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient)
        return nullptr;
    // A security information answer for an earlier code belongs to a chain
    // that was replaced: its name and margin are not the shown code's. (The
    // market information carries its code and is checked by it.)
    if (nTag == kZqxxTag && ParamText(pOption, "ZQCODE") != m_strzqdm) return nullptr;
    auto parsed = std::make_shared<ParseRecv>();
    parsed->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    // Only a time-out is filtered here. An answer reporting failure is still returned, so callers
    // must test bsucflag and nrownum themselves.
    if (IsTimeOutAnswer(*parsed)) return nullptr;
    return parsed;
}

bool CKeXyYdrqjrView::OnQueryScInfo() {
    return SendLookup(178, kScInfoTag, {{140, m_strzqdm}, {362, "MAC.Stock.Buy"}});
}

void CKeXyYdrqjrView::OnRecvScInfo(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    const std::shared_ptr<ParseRecv> parsed = PassLookup(kScInfoTag, pAnswer, pOption);
    if (!parsed) return;
    const ParseRecv& r = *parsed;
    if (r.bsucflag && r.nrownum > 0) {
        const std::string code = r.getFieldData(0, 140);
        // An answer without a code is accepted; only a different code ends the chain.
        if (!code.empty() && code != m_strzqdm) return;  // stale: the chain stops
        const std::string market = std::to_string(m_setcode);
        for (int64_t i = 0; i < r.nrownum; ++i) {
            // Rows of other markets are skipped. With m_setcode 1 and rows for "0" and "1", only
            // the second row's field 1228 can set the decimals, and text that is no integer leaves
            // them unchanged.
            if (r.getFieldData(i, 100) != market) continue;
            int64_t nDecimals = 0;
            if (ReadInt(r.getFieldData(i, 1228), &nDecimals)) m_xsflag = HubDecimals(nDecimals);
        }
    } else if (const ScStrucInfoPtr rule = RuleOf(m_strzqdm, m_setcode)) {
        m_xsflag = rule->nxsflag;
        m_setcode = rule->setcode;
    }
    // A failed or empty 178 answer still leads here, with or without a market rule, so the name
    // and margin do not depend on its success.
    OnQueryZqxx();
}

bool CKeXyYdrqjrView::OnQueryZqxx() {
    // Both forms share fields 140, 113, 130 and 1223. Host type 1 adds 166 and sends "X" in 213;
    // other types add 1299 and send "G".
    if (m_nhostype == 1) {
        return SendLookup(
            1124, kZqxxTag,
            {{140, m_strzqdm}, {166, "-1"}, {1223, "1"}, {213, "X"}, {113, "0"}, {130, "0"}});
    }
    return SendLookup(
        1124, kZqxxTag,
        {{140, m_strzqdm}, {113, "0"}, {213, "G"}, {1299, "2"}, {1223, "1"}, {130, "0"}});
}

void CKeXyYdrqjrView::OnRecvZqxx1(platform::CValue* pAnswer, platform::CValue* pOption) {
    TK_CHECK_MAIN_THREAD();
    std::shared_ptr<ParseRecv> parsed = PassLookup(kZqxxTag, pAnswer, pOption);
    if (!parsed) return;
    tk::CUserInfo info;
    info["RESULT"] = std::move(parsed);
    tk::CNotificationCenter::Default().Post(kMsgRecvZqxxRqqr, this, std::move(info));
}

void CKeXyYdrqjrView::OnRecvZqxx(const tk::CNotification& n) {
    if (n.object != this) return;
    auto it = n.userInfo.find("RESULT");
    if (it == n.userInfo.end()) return;
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The type must be
    // exactly what OnRecvZqxx1 stores; even a pointer to const ParseRecv would make the answer
    // vanish silently.
    const auto* pParsed = std::any_cast<std::shared_ptr<ParseRecv>>(&it->second);
    if (pParsed == nullptr || !*pParsed) return;
    const ParseRecv& r = **pParsed;
    if (!r.bsucflag || r.nrownum <= 0) return;
    // A name already held from the snapshot wins over the one in this answer.
    if (!m_strzqmc.empty()) {
        OnShowGpName2();
    } else {
        OnShowGpName(r.getFieldData(0, 141));
    }
    const std::string margin = r.getFieldData(0, 301);
    if (m_kybzj_textctl) m_kybzj_textctl->SetStringValue(margin.empty() ? "0.00" : margin);
}

// --- Code tables -------------------------------------------------------------------------------

ScStrucInfoPtr CKeXyYdrqjrView::RuleOf(const std::string& code, int32_t setcode) {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    return pCore != nullptr ? pCore->GetScStructInfo(code.c_str(), setcode) : nullptr;
}

int32_t CKeXyYdrqjrView::GetDomainFromCode(const std::string& code, int32_t setcode) {
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // The leading :: reaches the free function; the bare name would find this member. Without a
    // core it works on an empty rule table.
    return ::GetDomainFromCode(pCore != nullptr ? pCore->scinfos() : std::vector<ScStrucInfoPtr>(),
                               code, setcode);
}

int32_t CKeXyYdrqjrView::GetScNoZS_FromCode(const std::string& code, int32_t setcode) {
    // The core's rule decides when there is one; the leading characters of the code matter only
    // without it.
    if (const ScStrucInfoPtr rule = RuleOf(code, setcode)) return rule->nzhlb;
    // Missing characters become '\0', so an empty or one-character code matches no prefix and gets
    // its market's default.
    const char c0 = code.empty() ? '\0' : code[0];
    const char c1 = code.size() > 1 ? code[1] : '\0';
    switch (GetDomainFromCode(code, setcode)) {
        case 1:
            return c0 == '9' ? kZhlbShB : kZhlbShA;
        case 0:
            if (c0 == '2') return kZhlbSzB;
            // The second digit picks the currency: "420001" gives kZhlbGzHkd, "410001" kZhlbGzUsd
            // and "430001" kZhlbGzRmb.
            if (c0 == '4') return c1 == '2' ? kZhlbGzHkd : (c1 == '1' ? kZhlbGzUsd : kZhlbGzRmb);
            return kZhlbSzA;
        default:
            return kZhlbNone;
    }
}
