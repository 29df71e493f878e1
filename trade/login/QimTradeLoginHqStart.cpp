// The quote-host session start: base data, code tables, configuration files
// and the end with the information session, on either channel.
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/AtomicFile.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "trade/login/QimTradeLoginFace.h"
#include "trade/login/QimTradeLoginHq.h"
#include "trade/login/QimTradeLoginHqAnswers.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using namespace qimlogin;
using qimhostfile::IsCurrentFile;

namespace {

struct FileRow {
    int32_t nIndex;
    const char* pszHost;
    const char* pszLocal;
};
// Index 1 belongs to the extended-market channel, 2 to 5 to the main one.
constexpr FileRow kFiles[] = {
    {1, "timecfg.ini", "syscfg/timecfg.ini"},
    {2, "dngueg/QimMac_eTrade.xml", "jycfg/eTrade.xml"},
    {3, "dngueg/QimMac_verav.xml", "syscfg/verav.xml"},
    {4, "dngueg/QimMac_qscfg.ini", "syscfg/qscfg.ini"},
    {5, "qimbase/hspy.dat", "syscfg/hspy.dat"},
};

constexpr int16_t kPage = 500;
constexpr char kUnknownError[] = "未知错误";

// One delay per service-login handler for the whole process.
double g_fZxDelay = 1;
double g_fSerDelay = 1;

double NextDelay(double fDelay) {
    return fDelay < 30 ? fDelay + 10 : 1;
}

std::tm LocalNow() {
    const time_t now = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::span<const uint8_t> Body(const HqResultData& result) {
    return QimByteSpan(result.resultData);
}

#ifndef QIM_SHORT_VERSION
#define QIM_SHORT_VERSION "0"
#endif
// The build's short version unless a test gave one.
std::string ClientVersion(const std::string& strGiven) {
    return strGiven.empty() ? std::string(QIM_SHORT_VERSION) : strGiven;
}

bool AnswerFailed(const CValue& answer) {
    return answer.Find("CON_ERR") != nullptr || answer.Get("ERR_CODE").AsInteger() != 0;
}

// A start's new code-table array: room for the host's count plus one, as
// far as a plausible market goes, so a hostile count reserves no more.
constexpr int32_t kCodeTableRoomMax = 1 << 16;

CValue CodeTableArray(int32_t nHostCount) {
    CValue array = CValue::Array();
    array.Reserve(static_cast<size_t>(std::clamp(nHostCount, 0, kCodeTableRoomMax)) + 1);
    return array;
}

// The arrays are made here when a start has not made them; an empty one
// gets room for its first page at once (later pages grow it as appends do).
void PrepareArray(CValue* pArray, size_t nFirstPage) {
    if (!pArray->IsArray()) *pArray = CValue::Array();
    if (pArray->Count() == 0 && nFirstPage > 0) pArray->Reserve(nFirstPage);
}

}  // namespace

double QimTradeLoginHq::LoginZxDelay() {
    return g_fZxDelay;
}
double QimTradeLoginHq::LoginSerDelay() {
    return g_fSerDelay;
}
void QimTradeLoginHq::ResetRetryDelaysForTest() {
    g_fZxDelay = g_fSerDelay = 1;
}

void QimTradeLoginHq::BeginStartForTest(bool bExtended) {
    TK_CHECK_MAIN_THREAD();
    m_initHQFlag = true;
    m_bSfHq = bExtended;
}

void QimTradeLoginHq::UseChannelsForTest(EComm* pMain, EComm* pSf) {
    TK_CHECK_MAIN_THREAD();
    g_pHqComm = pMain;
    g_psfHqComm = pSf;
    if (g_pHqComm) m_nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    if (g_psfHqComm) m_nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

// The face shows the text (the start-up face also logs it).
void QimTradeLoginHq::SetTips(const std::string& strText) {
    if (m_pFace) m_pFace->SetTipsText(strText);
}

void QimTradeLoginHq::ResetModeButtons() {
    enableAllButton();
    if (!m_pFace) return;
    m_pFace->SetTradeButtonState(true);
    m_pFace->SetHqButtonState(false);
}

bool QimTradeLoginHq::SendStart(bool bExtended, bool bGated, int16_t nReqIndex,
                                const std::vector<uint8_t>& body) {
    if (body.empty()) return false;
    if (m_sendObserver) return m_sendObserver(bExtended, bGated, nReqIndex, body);
    EComm* pComm = bExtended ? g_psfHqComm : g_pHqComm;
    if (!pComm) return false;
    const int16_t nObj = static_cast<int16_t>(bExtended ? m_nsfwindindex : m_nwindindex);
    return bGated ? pComm->AsyncSendData(body.data(), body.size(), nObj, nReqIndex)
                  : pComm->AsyncSendData2(body.data(), body.size(), nObj, nReqIndex);
}

void QimTradeLoginHq::getBaseInfo() {
    TK_CHECK_MAIN_THREAD();
    SendBaseData(false);
}

void QimTradeLoginHq::getsfBaseInfo() {
    TK_CHECK_MAIN_THREAD();
    SendBaseData(true);
}

// The base-data request of a start: request index 1 on the main channel, 2
// on the extended-market one.
void QimTradeLoginHq::SendBaseData(bool bExtended) {
    const std::vector<uint8_t> body = getHostBaseDataReqEx2();
    if (body.empty()) return;
    if (SendStart(bExtended, false, bExtended ? 2 : 1, body)) {
        SetTips(bExtended ? "正在获取扩展市场行情主站服务器信息......"
                          : "正在获取服务器信息......");
    } else {
        ResetModeButtons();
        SetTips(bExtended ? "连接扩展市场行情主站失败......" : "连接行情主站失败......");
    }
}

void QimTradeLoginHq::GetStockChain() {
    TK_CHECK_MAIN_THREAD();
    SetTips("正在获取股票信息......");
    const int32_t nRec = m_custom ? m_custom->szStockRec() : 0;
    if (!SendStart(false, true, 2, getAllStockChainReq2(0, static_cast<uint32_t>(nRec), kPage)))
        m_initHQFlag = false;
}

void QimTradeLoginHq::GetSfStockChain() {
    TK_CHECK_MAIN_THREAD();
    const int32_t nRec = m_custom ? m_custom->sfStockRec() : 0;
    SetTips(nRec < 1 ? std::string("正在获取扩展市场股票信息......")
                     : "正在获取扩展市场股票信息......" + std::to_string(nRec));
    if (!SendStart(true, true, 2, getAllStockChainReq3(0, static_cast<uint32_t>(nRec), kPage)))
        m_initHQFlag = false;
}

std::vector<uint8_t> QimTradeLoginHq::getAllStockChainReq2(int32_t nMarket, uint32_t nOffset,
                                                           uint32_t nWant) {
    return CodeTableReq2(nMarket, nOffset, nWant);
}

std::vector<uint8_t> QimTradeLoginHq::getAllStockChainReq3(int32_t nMarket, uint32_t nOffset,
                                                           uint16_t nWant) {
    (void)nMarket;  // the extended-market request names no market
    return CodeTableReq3(nOffset, nWant);
}

std::vector<uint8_t> QimTradeLoginHq::getFileLenReq(const std::string& strFile) {
    return FileLenReq(strFile);
}

std::vector<uint8_t> QimTradeLoginHq::GetFileReq(const std::string& strFile, uint32_t nPos,
                                                 uint32_t nWant) {
    return FilePartReq(strFile, nPos, nWant);
}

int32_t QimTradeLoginHq::getAllStockChainAsn2(const HqResultData& result, int32_t nMarket) {
    TK_CHECK_MAIN_THREAD({});
    // Each record names its own market; the page's market only says which
    // array takes the page, so that one gets its room at once.
    CCodeTableReader reader(Body(result), false);
    if (m_custom) {
        CValue szArray = m_custom->szStockArray();
        CValue shArray = m_custom->shStockArray();
        PrepareArray(&szArray, nMarket < 1 ? reader.Records() : 0);
        PrepareArray(&shArray, nMarket < 1 ? 0 : reader.Records());
        StockInfoKey key;
        while (reader.Next(&key))
            (key.setcode < 1 ? szArray : shArray).Append(StockInfoKeyValue(key));
        m_custom->setSzStockArray(std::move(szArray));
        m_custom->setShStockArray(std::move(shArray));
    }
    // Only the records that arrived count, so a short page asks for the rest.
    return std::min<int32_t>(reader.Count(), static_cast<int32_t>(reader.Records()));
}

int32_t QimTradeLoginHq::getAllStockChainAsn3(const HqResultData& result) {
    TK_CHECK_MAIN_THREAD({});
    CCodeTableReader reader(Body(result), true);
    if (m_custom) {
        CValue array = m_custom->sfStockArray();
        PrepareArray(&array, reader.Records());
        StockInfoKey key;
        while (reader.Next(&key))
            array.Append(StockInfoKeyValue(key));
        m_custom->setSfStockArray(std::move(array));
    }
    return std::min<int32_t>(reader.Count(), static_cast<int32_t>(reader.Records()));
}

void QimTradeLoginHq::OnReceiveData(int32_t nFuncId, int32_t nReqId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat < 1) {
        OnStartFailed(result.resultStat);
        return;
    }
    switch (nFuncId) {
        case kFuncBaseData:
            OnBaseData(nReqId, result);
            break;
        case kFuncCodeTable:
            OnCodeTable2(nReqId, result);
            break;
        case kFuncSfCodeTable:
            OnCodeTable3(result);
            break;
        case kFuncFileInfo:
            OnFileInfo(nReqId, result);
            break;
        case kFuncFilePart:
            OnFilePart(nReqId, result);
            break;
        default:
            break;
    }
}

void QimTradeLoginHq::OnStartFailed(int32_t nStatus) {
    ResetModeButtons();
    const bool bSf = m_bSfHq;
    EComm* pComm = bSf ? g_psfHqComm : g_pHqComm;
    const std::tm local = LocalNow();
    int32_t nT = 0;
    if (m_custom) {
        nT = bSf ? HostMinutes(local, m_custom->sfhourDiff(), m_custom->sfminuteDiff(),
                               m_custom->sfsecondDiff())
                 : HostMinutes(local, m_custom->hourDiff(), m_custom->minuteDiff(),
                               m_custom->secondDiff());
    } else {
        nT = HostMinutes(local, 0, 0, 0);
    }
    if (nT >= 511 && nT <= 539) {
        SetTips(bSf ? "扩展行情主站正在进行初始化,请稍后再连接!"
                    : "行情主站正在进行初始化,请稍后再连接!");
        if (pComm) pComm->closeServer();
    } else if (nStatus == 0) {
        SetTips(bSf ? "接收扩展行情主站信息超时" : "接收行情主站信息超时");
    } else if (nStatus == -2) {
        SetTips(bSf ? "扩展行情主站连接断开,请稍后再连接!" : "行情主站连接断开,请稍后再连接!");
        if (pComm) pComm->closeServer();
    } else {
        SetTips(kUnknownError);
    }
    m_initHQFlag = false;
}

// A start that would otherwise ask without end.
void QimTradeLoginHq::FailStartUnknown() {
    OnStartFailed(-3);
}

void QimTradeLoginHq::OnBaseData(int32_t nReqId, const HqResultData& result) {
    if (nReqId != 1 && nReqId != 2) return;
    const bool bSf = nReqId == 2;
    const BaseDataAnswer a = ReadBaseData(Body(result));
    EComm* pComm = bSf ? g_psfHqComm : g_pHqComm;
    if (a.nResult != 1) {
        char sz[160];
        snprintf(sz, sizeof(sz),
                 bSf ? "接收扩展市场行情主站信息失败,错误号:%i" : "接收行情主站信息失败,错误号:%i",
                 a.nError);
        SetTips(sz);
        m_initHQFlag = false;
        if (pComm) pComm->closeServer();
        return;
    }
    const ClockDiffs d = ComputeClockDiffs(a.nDate, a.nTime, LocalNow());
    if (!bSf) {
        if (m_custom) {
            m_custom->setSysYMD(a.nDate);
            m_custom->setB_yesterday(a.nDayFlag);
            m_custom->setYearDiff(d.year);
            m_custom->setMonthDiff(d.month);
            m_custom->setDayDiff(d.day);
            m_custom->setHourDiff(d.hour);
            m_custom->setMinuteDiff(d.minute);
            m_custom->setSecondDiff(d.second);
            m_custom->setSzStockNum(a.nSzNum);
            m_custom->setShStockNum(a.nShNum);
            m_custom->setSzStockRec(0);
            m_custom->setShStockRec(0);
            m_custom->setSzStockArray(CodeTableArray(a.nSzNum));
            m_custom->setShStockArray(CodeTableArray(a.nShNum));
        }
        if (pComm) pComm->setM_bloginflag(true);
        const float fHost = HostVersion(a.nMajor, a.nMinor);
        const float fOwn = VersionNumber(ClientVersion(m_strClientVersion));
        if (fHost > fOwn) {
            if (a.nForced != 0) {
                const std::string text = GetQzsjTip();
                platform::TWeakPtr<QimTradeLoginHq> alive(this);
                tk::CRunLoop::Main().ScheduleTimer(0.021, false, [this, alive, text](tk::CTimer&) {
                    if (alive.Get()) OnForceQuit(text);
                });
                return;
            }
            tk::CNotificationCenter::Default().Post("MSG_POPUP_INFO", nullptr,
                                                    CValue::Text(GetSjTip()));
        }
        if (m_custom && m_custom->szStockNum() <= 0) {
            // A market without securities is complete at once.
            if (m_custom->shStockNum() <= 0) {
                OnCodeTable2(3, HqResultData{});
                return;
            }
            SetTips("正在获取股票信息......");
            if (!SendStart(false, true, 3, getAllStockChainReq2(1, 0, kPage))) m_initHQFlag = false;
            return;
        }
        GetStockChain();
        return;
    }
    if (m_custom) {
        m_custom->setSfsysYMD(a.nDate);
        m_custom->setSfb_yesterday(a.nDayFlag);
        m_custom->setSfyearDiff(d.year);
        m_custom->setSfmonthDiff(d.month);
        m_custom->setSfdayDiff(d.day);
        m_custom->setSfhourDiff(d.hour);
        m_custom->setSfminuteDiff(d.minute);
        m_custom->setSfsecondDiff(d.second);
        m_custom->setSfStockRec(0);
        m_custom->setSfStockNum(100);
        m_custom->setSfStockArray(CValue::Array());
    }
    if (pComm) pComm->setM_bloginflag(true);
    GetSfStockChain();
}

void QimTradeLoginHq::OnCodeTable2(int32_t nReqId, const HqResultData& result) {
    if (!m_custom) return;
    if (nReqId != 2 && nReqId != 3) return;
    const bool bSz = nReqId == 2;
    const int32_t nNum = bSz ? m_custom->szStockNum() : m_custom->shStockNum();
    const int32_t nRecBefore = bSz ? m_custom->szStockRec() : m_custom->shStockRec();
    // A market whose count is 0 is complete at once (no answer of it comes).
    const bool bEmptyMarket = nNum <= 0 && result.resultData.empty();
    if (!bEmptyMarket) {
        if (nRecBefore >= nNum) return;
        const int32_t nCount = getAllStockChainAsn2(result, bSz ? 0 : 1);
        if (nCount <= 0) {
            // A page that adds nothing while more are due would be asked forever.
            FailStartUnknown();
            return;
        }
        if (bSz)
            m_custom->setSzStockRec(nRecBefore + nCount);
        else
            m_custom->setShStockRec(nRecBefore + nCount);
        const int64_t nAll = int64_t{m_custom->szStockNum()} + m_custom->shStockNum();
        const int64_t nGot = int64_t{m_custom->szStockRec()} + m_custom->shStockRec();
        char sz[96];
        snprintf(sz, sizeof(sz), bSz ? "正在获取深市股票信息%.0f％" : "正在获取沪市股票信息%.0f％",
                 static_cast<double>(nAll > 0 ? nGot * 100 / nAll : 100));
        SetTips(sz);
    }
    if (bSz) {
        if (m_custom->szStockRec() < m_custom->szStockNum()) {
            if (!SendStart(
                    false, true, 2,
                    getAllStockChainReq2(0, static_cast<uint32_t>(m_custom->szStockRec()), kPage)))
                m_initHQFlag = false;
            return;
        }
        if (m_custom->shStockNum() <= 0) {
            OnCodeTable2(3, HqResultData{});
            return;
        }
        if (!SendStart(
                false, true, 3,
                getAllStockChainReq2(1, static_cast<uint32_t>(m_custom->shStockRec()), kPage)))
            m_initHQFlag = false;
        return;
    }
    if (m_custom->shStockRec() < m_custom->shStockNum()) {
        if (!SendStart(
                false, true, 3,
                getAllStockChainReq2(1, static_cast<uint32_t>(m_custom->shStockRec()), kPage)))
            m_initHQFlag = false;
        return;
    }
    if (m_pShell) m_pShell->setM_bdmlflag(true);
    SetTips("正在获取配置信息...");
    AskFileInfo(2);
}

void QimTradeLoginHq::OnCodeTable3(const HqResultData& result) {
    if (!m_custom) return;
    if (!result.resultData.empty()) {
        const int32_t nCount = getAllStockChainAsn3(result);
        if (nCount > 0) m_custom->setSfStockRec(m_custom->sfStockRec() + nCount);
    }
    if (m_custom->sfStockRec() > m_custom->sfStockNum()) {
        m_custom->setSfStockNum(m_custom->sfStockRec());
        const int32_t nRec = m_custom->sfStockRec();
        SetTips("正在获取扩展市场股票信息......" + std::to_string(nRec));
        if (SendStart(true, true, 2, getAllStockChainReq3(0, static_cast<uint32_t>(nRec), kPage)))
            return;
    }
    SetTips("正在获取配置信息...");
    AskFileInfo(1);
}

void QimTradeLoginHq::AskFileInfo(int32_t nIndex) {
    SendStart(nIndex == 1, true, static_cast<int16_t>(nIndex),
              getFileLenReq(kFiles[nIndex - 1].pszHost));
}

void QimTradeLoginHq::AskFilePart(int32_t nIndex) {
    const qimhostfile::CHostFileFetch& fetch = m_fileFetch[nIndex];
    SendStart(nIndex == 1, true, static_cast<int16_t>(nIndex),
              GetFileReq(kFiles[nIndex - 1].pszHost, fetch.Pos(), fetch.Want()));
}

void QimTradeLoginHq::FileDone(int32_t nIndex) {
    m_fileFetch[nIndex].Clear();
    if (nIndex >= 2 && nIndex <= 4) {
        AskFileInfo(nIndex + 1);
        return;
    }
    OnHqSuccess();
}

void QimTradeLoginHq::OnFileInfo(int32_t nReqId, const HqResultData& result) {
    if (nReqId < 1 || nReqId > 5) return;
    const FileInfoAnswer a = ReadFileInfo(Body(result));
    const std::string strLocal = QimUtil::GetHomePath() + kFiles[nReqId - 1].pszLocal;
    if (a.nLength == 0 || IsCurrentFile(strLocal, a, &qim::bridge::SessionMgrBridge::GetMd5Str)) {
        FileDone(nReqId);
        return;
    }
    if (!m_fileFetch[nReqId].Start(a.nLength)) {
        XLOG(qim::mobile::XLOG_ERROR, 0, "quote login: host file %s has length %d, skipped",
             kFiles[nReqId - 1].pszHost, a.nLength);
        FileDone(nReqId);
        return;
    }
    AskFilePart(nReqId);
}

void QimTradeLoginHq::OnFilePart(int32_t nReqId, const HqResultData& result) {
    if (nReqId < 1 || nReqId > 5) return;
    qimhostfile::CHostFileFetch& fetch = m_fileFetch[nReqId];
    switch (fetch.Take(Body(result))) {
        case qimhostfile::CHostFileFetch::EStep::kFailed:
            XLOG(qim::mobile::XLOG_ERROR, 0, "quote login: part of %s failed, file skipped",
                 kFiles[nReqId - 1].pszHost);
            FileDone(nReqId);
            return;
        case qimhostfile::CHostFileFetch::EStep::kMalformed:
            FailStartUnknown();
            return;
        case qimhostfile::CHostFileFetch::EStep::kMore:
            AskFilePart(nReqId);
            return;
        case qimhostfile::CHostFileFetch::EStep::kDone:
            break;
    }
    const std::string strLocal = QimUtil::GetHomePath() + kFiles[nReqId - 1].pszLocal;
    const size_t nSlash = strLocal.rfind('/');
    if (nSlash != std::string::npos) QimUtil::CreatePath(strLocal.substr(0, nSlash + 1));
    CAtomicFile file;
    if (!file.Create(strLocal.c_str(), 0644) ||
        !file.Write(fetch.Data().data(), fetch.Data().size()) || !file.Commit())
        XLOG(qim::mobile::XLOG_ERROR, 0, "quote login: %s could not be written", strLocal.c_str());
    FileDone(nReqId);
}

void QimTradeLoginHq::OnHqSuccess() {
    TK_CHECK_MAIN_THREAD();
    const bool bMain = m_pFace && m_pFace->m_bmainlogin();
    if (bMain) {
        SetTips("正在连接资讯服务器...");
        if (qim::bridge::SessionMgrBridge* pBridge =
                m_pShell ? m_pShell->GetSessionMgr() : nullptr) {
            platform::TWeakPtr<QimTradeLoginHq> alive(this);
            auto cb =
                qim::bridge::SessionCallParam::MakeCall([this, alive](CValue* pError, CValue*) {
                    if (!alive.Get()) return;
                    const std::string* pText = nullptr;
                    if (pError && !pError->IsNull()) pText = &pError->AsText();
                    OnConnectedZx(pText);
                });
            if (pBridge->ConnectSession(9, cb)) LoginZxTP();
        }
    }
    const bool bWasSf = m_bSfHq;
    m_bSfHq = false;
    SetTips("");
    m_initHQFlag = false;
    if (m_pFace) m_pFace->ClearLoginInfo();
    if (bMain) {
        if (m_custom && m_custom->m_qsjc() == "BRKB" && !m_strBrkbPage.empty()) {
            tk::CUserInfo info;
            info["MSGTYPE"] = std::string("HTTPREQUEST");
            tk::CNotificationCenter::Default().Post("MSG_POPUP_INFO", nullptr,
                                                    CValue::Text(m_strBrkbPage), info);
        }
        tk::CNotificationCenter::Default().Post("ACTION_HQDML");
    }
    if (m_pFace) m_pFace->OnLoginPass();
    if (bWasSf) ShowTradeBox();
}

std::string QimTradeLoginHq::GetSjTip() const {
    TK_CHECK_MAIN_THREAD({});
    return "检测到新版本,请到券商官网下载新版本,谢谢!";
}

std::string QimTradeLoginHq::GetQzsjTip() const {
    TK_CHECK_MAIN_THREAD({});
    return "您的版本需要更新,请到券商官网下载新版本,谢谢!";
}

void QimTradeLoginHq::OnForceQuit(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    tk::TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
    alert->SetMessageText("提示");
    alert->AddButton("确定");
    alert->SetInformativeText(strText);
    alertFlag = true;
    const int nResult = alert->RunModal();
    handleResult(nResult, 10);
}

void QimTradeLoginHq::handleResult(int32_t nResult, int32_t nTag) {
    TK_CHECK_MAIN_THREAD();
    alertFlag = false;
    if (nTag != 10 || nResult != tk::kAlertFirstButtonReturn) return;
    platform::TWeakPtr<QimTradeLoginHq> alive(this);
    tk::CRunLoop::Main().ScheduleTimer(0.1, false, [this, alive](tk::CTimer&) {
        if (alive.Get() && m_pFace) m_pFace->logoutsys();
    });
}

void QimTradeLoginHq::OnConnectedZx(const std::string* pError) {
    TK_CHECK_MAIN_THREAD();
    if (pError == nullptr) LoginZxTP();
}

void QimTradeLoginHq::LoginZxTP() {
    TK_CHECK_MAIN_THREAD();
    qim::bridge::SessionMgrBridge* pBridge = m_pShell ? m_pShell->GetSessionMgr() : nullptr;
    if (!pBridge) return;
    platform::TWeakPtr<QimTradeLoginHq> alive(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall([this, alive](CValue* pAnswer, CValue*) {
        if (alive.Get()) OnLoginZx(pAnswer ? *pAnswer : CValue());
    });
    pBridge->TPZxLogin(cb);
}

void QimTradeLoginHq::RetryLater(bool bZx, double fDelay) {
    platform::TWeakPtr<QimTradeLoginHq> alive(this);
    tk::CRunLoop::Main().ScheduleTimer(fDelay, false, [this, alive, bZx](tk::CTimer&) {
        if (!alive.Get()) return;
        if (bZx)
            LoginZxTP();
        else
            LoginTPSer();
    });
}

void QimTradeLoginHq::OnLoginZx(const CValue& answer) {
    TK_CHECK_MAIN_THREAD();
    if (AnswerFailed(answer)) RetryLater(true, g_fZxDelay);
    g_fZxDelay = NextDelay(g_fZxDelay);
}

void QimTradeLoginHq::StartCp() {
    TK_CHECK_MAIN_THREAD();
    qim::bridge::SessionMgrBridge* pBridge = m_pShell ? m_pShell->GetSessionMgr() : nullptr;
    if (pBridge) {
        pBridge->SetBrkbFxcpflag(true);
        pBridge->Init(ClientVersion(m_strClientVersion));
    }
    LoginTPSer();
    m_bcpflag = true;
    // One assessment at a time: an open window keeps its session.
    if (m_sdxWindow && m_sdxWindow->Window()->IsVisible()) return;
    // The window answers the page (its vcdelegate) and ends the session
    // when it closes.
    m_sdxWindow = tk::MakeRef<LoginSDXWindowController>(
        m_pFace != nullptr ? m_pFace->SdxCheckAccount() : nullptr, m_pShell);
    m_sdxWindow->vcdelegate = m_pFace != nullptr ? m_pFace->SdxCheckOpener() : nullptr;
    tk::CWindow* pWindow = m_sdxWindow->Window();
    if (m_pFace != nullptr) pWindow->SetParentWindow(m_pFace->LoginWindow());
    m_sdxWindow->sessionCode = tk::CApplication::Shared().BeginModalSession(pWindow);
}

void QimTradeLoginHq::LoginTPSer() {
    TK_CHECK_MAIN_THREAD();
    qim::bridge::SessionMgrBridge* pBridge = m_pShell ? m_pShell->GetSessionMgr() : nullptr;
    if (!pBridge) return;
    platform::TWeakPtr<QimTradeLoginHq> alive(this);
    auto cb = qim::bridge::SessionCallParam::MakeCall([this, alive](CValue* pAnswer, CValue*) {
        if (alive.Get()) OnLoginSer(pAnswer ? *pAnswer : CValue());
    });
    IXCommon ix;
    ix.WriteInit("ACL.checkuser", 2048);
    ix.SetItemValue("InputZH", std::string("guest"), 0);
    ix.SetItemValue("LoginType", std::string("99"), 0);
    ix.SetItemValue("SSOMode", std::string("2"), 0);
    ix.SetItemValue("CHANNEL", std::string("2"), 0);
    ix.AddEOL();
    ix.SetEOR();
    const std::optional<std::string> text = ix.GetIXStr(platform::TextEncoding::kUtf8);
    pBridge->TPSerLogin("ACL.checkuser", text.value_or(""), cb, "200");
}

void QimTradeLoginHq::OnLoginSer(const CValue& answer) {
    TK_CHECK_MAIN_THREAD();
    if (AnswerFailed(answer)) RetryLater(false, g_fSerDelay);
    g_fSerDelay = NextDelay(g_fSerDelay);
}
