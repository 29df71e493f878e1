/*
 * Keeps the quote panel of one security up to date and tells other parts of the program about it
 * through notifications. LoadView creates the panel without a security; InitWithGGInfos sets one,
 * posts a title and sends the first request, and a timer repeats the request while the page is
 * visible. Answers pass from OnReceiveData to OnHQBaseRecive, which checks them against the
 * current security, fills m_sinHqInfo, redraws the panel and posts title and quote. m_ntarget
 * selects the channel, and m_nsentsetcode remembers the market actually sent, which can differ
 * from m_setcode.
 */
#include "ui/stock/QimBaseInfoViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SessionManager/XLog.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/WindowHost.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

constexpr double kMinRefreshSeconds = 1;
// Positions in the answer: a 64-bit mask at 0 in two 32-bit halves, then count, market, code and
// name. The values chosen by the mask follow at kValuesAt.
constexpr size_t kMaskHighAt = 4;
constexpr size_t kCountAt = 24;
constexpr size_t kMarketAt = 26;
constexpr size_t kCodeAt = 28;
constexpr size_t kNameAt = 50;
constexpr size_t kNameWidth = 44;
// The lower limit applies to the number of list entries, the upper one to the resulting rows.
constexpr int32_t kLeastRows = 8;
constexpr int32_t kMostRows = 10;

// The text without its first n characters (UTF-8).
std::string DropChars(const std::string& s, int n) {
    // Counts characters, not bytes: after each lead byte the continuation bytes (10xxxxxx) are
    // skipped too, so no character is split. A text with fewer than n characters gives an empty
    // string.
    size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return s.substr(i);
}

bool IsOneOf(const std::string& s, std::initializer_list<const char*> list) {
    return std::any_of(list.begin(), list.end(), [&](const char* p) { return s == p; });
}

const char* Flag(bool b) {
    return b ? "1" : "0";
}

}  // namespace

QimBaseInfoViewController::QimBaseInfoViewController(const QimPageInit& init)
    : QimBaseInfoViewController(init.sdk, init.item, init.param) {}

QimBaseInfoViewController::QimBaseInfoViewController(QIMCoreSDKDelegate* sdk,
                                                     const platform::CValue& item,
                                                     const platform::CValue& param)
    : QimMacBaseViewController(sdk, item, param), m_appDelegate(sdk) {}

QimBaseInfoViewController::~QimBaseInfoViewController() {
    // The timer belongs to the run loop as well, so dropping the reference alone might not stop
    // it.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
    // A panel still held elsewhere must not call back into the page.
    if (m_ebaseInfo) {
        m_ebaseInfo->m_delegate = nullptr;
        m_ebaseInfo->basedelegate = nullptr;
        m_ebaseInfo->vcdelegate = nullptr;
    }
}

std::string QimBaseInfoViewController::Breed(int32_t nSetcode, const std::string& code) const {
    // qimcore is set in LoadView; before that the class is an empty text, and RowCount gives 0.
    if (qimcore == nullptr) return {};
    return std::string(qimcore->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), code));
}

std::string QimBaseInfoViewController::BondClass(int32_t nSetcode, const std::string& code) const {
    if (qimcore == nullptr) return {};
    return std::string(qimcore->GetZqTypeStr4(static_cast<int16_t>(nSetcode), code));
}

int32_t QimBaseInfoViewController::RowCount(const std::string& gglb,
                                            const std::string& zqlb) const {
    if (qimcore == nullptr) return 0;
    QimGgPzxxList list;
    // This one combination tries the bond list first and falls back to the list of gglb when there
    // is none.
    if (gglb == "ABOTHER" && zqlb == "ZQOTHER") list = qimcore->GetGgPzxxDict("ZQOTHER");
    if (!list) list = qimcore->GetGgPzxxDict(gglb);
    const int32_t n = list ? static_cast<int32_t>(list->size()) : 0;
    if (n < kLeastRows) return 0;
    // Seven entries are taken off and the rest goes three to a row, rounded up: 8 entries give 3 /
    // 3 = 1 row, 20 give 15 / 3 = 5, and from 35 on the result stays at 10.
    return std::min(kMostRows, (n - 7 + 2) / 3);
}

// --- Building ---------------------------------------------------------------------

void QimBaseInfoViewController::Register() {
    // Fetches both channels and registers the page on each. FetchBaseInfo takes two zero slots as
    // not registered yet and calls this again.
    if (m_sdkdelegate == nullptr) return;
    g_pHqComm = m_sdkdelegate->GetHqHostComm();
    if (g_pHqComm != nullptr) nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    g_psfHqComm = m_sdkdelegate->GetsfHqHostComm2();
    if (g_psfHqComm != nullptr) nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

void QimBaseInfoViewController::LoadView() {
    // Comes first, because the settings, the classification and the row count below all depend on
    // the hub.
    qimcore = QimCore::sharedInstanceios(m_sdkdelegate);
    m_ndefrow = m_nresetrow = 0;
    m_zqdm.clear();
    m_setcode = 0;
    m_sinHqInfo = EQimSinHqInfo();
    if (qimcore != nullptr) {
        m_custom = qimcore->GetCustomSetting();
        m_colorInfo = qimcore->GetColorInfo();
    }
    m_gglb = Breed(m_setcode, m_zqdm);
    m_zqlb = BondClass(m_setcode, m_zqdm);
    Register();
    const int32_t r = RowCount(m_gglb, m_zqlb);
    // Stays 0 when the hub is missing or does not answer with a dictionary.
    int32_t nDefault = 0;
    if (qimcore != nullptr) {
        platform::CValue ask = platform::CValue::Dictionary();
        ask.Set("PARAM0", platform::CValue::Text(m_gglb));
        ask.Set("MSGTYPE", platform::CValue::Text("GGINFO_DEFAULTNUM"));
        const std::optional<platform::CValue> answer = qimcore->GetParms(ask);
        if (answer && answer->IsDictionary())
            nDefault = static_cast<int32_t>(qimcfg::EntryInteger(answer->Get("DEFAULTNUM")));
    }
    m_ndefrow = std::max(0, nDefault);
    // The two counts add up to r: with 5 rows and a default of 2, 3 remain.
    m_nresetrow = r - m_ndefrow;
    const double h = std::max(0.0, tk::MainScreenFrame().Height());
    const tk::CRect frame(0, 0, kPanelWidth, h);
    m_ebaseInfo = tk::MakeRef<EQimBaseInfoView>(frame, qimcore, "", 0, m_ndefrow, m_nresetrow, this,
                                                m_sdkdelegate);
    // A base line set before the panel existed was kept by SetBaseLine and is applied here; a
    // negative value means none was set.
    if (m_ncustombaseline >= 0) m_ebaseInfo->SetBaseLine(m_ncustombaseline);
    m_ebaseInfo->vcdelegate = vcdelegate;
    m_ebaseInfo->m_delegate = this;
    m_ebaseInfo->basedelegate = this;
    m_ebaseInfo->m_qimbotview = nullptr;
    m_ebaseInfo->SetFrame(frame);
    // The classes were needed only for the row count of the empty security. InitWithGGInfos sets
    // them for a real one.
    m_gglb.clear();
    m_zqlb.clear();
    m_ntarget = 0;
    m_binitflag = false;
    SetView(m_ebaseInfo.get());
}

void QimBaseInfoViewController::ViewDidLoad() {
    if (m_ebaseInfo && m_colorInfo && m_colorInfo->GGKPanKou_BackColor())
        m_ebaseInfo->SetBackgroundColor(*m_colorInfo->GGKPanKou_BackColor());
    // No timer runs until ViewDidAppear starts one.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

// --- Security ---------------------------------------------------------------------

void QimBaseInfoViewController::InitWithGGInfos(const platform::CValue& arr) {
    // Only the first entry is used. Anything but a filled array leaves the current security as it
    // is.
    if (!arr.IsArray() || arr.Count() == 0) return;
    const platform::CValue& first = arr.At(0);
    const std::string oldCode = m_zqdm;
    const int32_t nOldSetcode = m_setcode;
    m_zqdm = first.Get(qimmsg::kZqCode).AsText();
    m_setcode = static_cast<int32_t>(qimcfg::EntryInteger(first.Get(qimmsg::kZqSetCode)));
    const bool bMain = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(m_setcode)
                                                : m_setcode >= 0 && m_setcode <= 2;
    // Set before the comparison below, since both paths end in a request and FetchBaseInfo picks
    // the channel by this value: 0 main, 1 extended.
    m_ntarget = bMain ? 0 : 1;
    // The same security is only refreshed; its quote, name and panel rows are kept.
    if (m_zqdm == oldCode && m_setcode == nOldSetcode) {
        OnTimeExec();
        return;
    }
    m_zqname = first.Get(qimmsg::kZqName).AsText();
    if (m_zqname.empty()) m_zqname.assign(1, ' ');  // not from a char*: GCC 12 -O2 warns falsely
    // Clears the quote so that the previous security's prices do not appear under the new code.
    m_sinHqInfo = EQimSinHqInfo();
    m_gglb = Breed(m_setcode, m_zqdm);
    m_zqlb = BondClass(m_setcode, m_zqdm);
    const int32_t r = RowCount(m_gglb, m_zqlb);
    // All rows count as default rows here, whereas LoadView splits them with the hub's default
    // number.
    m_ndefrow = r;
    m_nresetrow = 0;
    if (m_ebaseInfo) {
        m_ebaseInfo->ReInit(m_zqdm, m_setcode, r, 0);
        m_ebaseInfo->showBase(m_sinHqInfo, m_gglb, m_zqlb);
    }
    m_binitflag = true;
    // Posted before any quote has arrived, so that code and name change at once; the prices follow
    // with the answer.
    OnGghq_Title();
    OnTimeExec();
}

// --- Refresh ----------------------------------------------------------------------

void QimBaseInfoViewController::ViewDidAppear() {
    // Fetches at once instead of waiting for the first tick. A timer that already runs is kept, so
    // repeated calls do not add a second one.
    OnTimeExec();
    if (m_Timer) return;
    double fSeconds = m_custom ? static_cast<double>(m_custom->nGGReflushTime()) : 5;
    // A zero interval would spin the run loop.
    fSeconds = std::max(fSeconds, kMinRefreshSeconds);
    // The page holds the timer and the timer holds this callback; a strong reference in it would
    // keep the page alive.
    tk::TWeakRef<QimBaseInfoViewController> weak(this);
    m_Timer = tk::CRunLoop::Main().ScheduleTimer(fSeconds, true, [weak](tk::CTimer&) {
        if (tk::TRef<QimBaseInfoViewController> pPage = weak.Get()) pPage->OnTime();
    });
}

void QimBaseInfoViewController::ViewDidDisappear() {
    // A hidden page sends no periodic requests. The reset lets ViewDidAppear create a new timer.
    if (m_Timer) m_Timer->Invalidate();
    m_Timer.reset();
}

void QimBaseInfoViewController::OnTime() {
    if (m_zqdm.empty()) return;
    // The automatic refresh setting stops only timer ticks. A new security or a page coming into
    // view calls OnTimeExec directly and still fetches.
    if (m_custom && m_custom->bautoRefHq() == 0) return;
    OnTimeExec();
}

void QimBaseInfoViewController::OnTimeExec() {
    if (!m_zqdm.empty()) FetchBaseInfo();
}

// Function at 0, mask at 2 to 9, market at 24 and code from 26 on; bytes not written stay zero. A
// code longer than its field is cut.
std::string QimBaseInfoViewController::RequestBody() const {
    std::string body(kBodySize, '\0');
    HubPutU16(&body, 0, static_cast<uint16_t>(kFunction));
    // The mask goes out lowest byte first: bit 31 is the top bit of byte 3 and therefore lands in
    // body[5] as 0x80.
    for (int i = 0; i < 8; ++i)
        body[2 + i] = static_cast<char>((kMask >> (8 * i)) & 0xFF);
    HubPutU16(&body, 22, 1);
    const bool bL2 = qimcore != nullptr && qimcore->GetGgL2Hqflag();
    // The market sent can differ from m_setcode, depending on the level-2 and broker flags.
    const int32_t nMarket = HubSentMarket(m_setcode, bL2, m_custom && m_custom->bbrkfflag() != 0);
    HubPutU16(&body, 24, static_cast<uint16_t>(nMarket & 0xFFFF));
    std::memcpy(body.data() + 26, m_zqdm.data(), std::min(m_zqdm.size(), kCodeWidth));
    return body;
}

void QimBaseInfoViewController::FetchBaseInfo() {
    if (m_zqdm.empty()) return;
    // Makes up for a registration that was not possible in LoadView.
    if (nwindindex == 0 && nsfwindindex == 0) Register();
    const std::string body = RequestBody();
    // Reads back the market just written, low byte first, so that the answer can be matched with
    // it. Masking with 0xFF prevents sign extension where char is signed; bytes 1F 00 give 31.
    m_nsentsetcode = static_cast<int16_t>(static_cast<uint16_t>(body[24] & 0xFF) |
                                          static_cast<uint16_t>(body[25] & 0xFF) << 8);
    if (m_ntarget == 1) {
        // The extended channel is used only when logged in; otherwise nothing is sent this time.
        if (g_psfHqComm != nullptr && g_psfHqComm->m_bloginflag()) {
            g_psfHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nsfwindindex),
                                       kReqIndex);
            return;
        }
        // Asking for the channel brings up its login; the next tick tries again.
        if (m_appDelegate != nullptr) (void)m_appDelegate->GetsfHqHostComm();
        return;
    }
    if (g_pHqComm != nullptr)
        g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                 kReqIndex);
}

// --- Answers ----------------------------------------------------------------------

BaseInfoAnswer ReadBaseInfoHead(std::span<const uint8_t> body) {
    BaseInfoAnswer a;
    // The upper half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. A low half of 0x80000000 and a high half of 1 give 0x180000000.
    a.nMask = QimReadU32(body, 0) | static_cast<uint64_t>(QimReadU32(body, kMaskHighAt)) << 32;
    a.nCount = QimReadI16(body, kCountAt);
    a.nMarket = QimReadI16(body, kMarketAt);
    a.code = HubFieldText(body, kCodeAt, QimBaseInfoViewController::kCodeWidth);
    a.name = HubFieldText(body, kNameAt, kNameWidth);
    return a;
}

// Fills pInfo even from a short body and reports the shortage through the result. If the mask
// needs 40 bytes and 30 are there, the last 10 read as zero and the function returns false.
bool ReadBaseInfoValues(std::span<const uint8_t> body, uint64_t nMask, EQimSinHqInfo* pInfo) {
    const size_t nAt = QimBaseInfoViewController::kValuesAt;
    // A body cut short reads as zeros past its end.
    std::vector<uint8_t> values(HqMaskValueBytes(nMask), 0);
    // A mask that selects no value leaves nothing to copy (and no buffer).
    if (!values.empty() && body.size() > nAt)
        std::memcpy(values.data(), body.data() + nAt, std::min(values.size(), body.size() - nAt));
    ReadHqMaskValues(nMask, values, pInfo, HqClearRule::kZeroMarked);
    return body.size() >= nAt + values.size();
}

void QimBaseInfoViewController::OnReceiveData(int32_t, int32_t nReqId, const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    // Failed requests and answers to other request numbers are ignored, so the panel keeps its
    // last values.
    if (result.resultStat <= 0 || nReqId != kReqIndex) return;
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("ERR_CODE", platform::CValue::Integer(0));
    answer.Set("KEY_DATA", platform::CValue::Bytes(result.resultData));
    platform::CValue option = platform::CValue::Dictionary();
    option.Set("INDEX", platform::CValue::Text(std::to_string(kReqIndex)));
    // This is the current code, so the option check passes on this route; an answer for an earlier
    // security is caught by the code in its own head.
    option.Set("ZQCODE", platform::CValue::Text(m_zqdm));
    OnHQBaseRecive(answer, option);
}

// Goes through the price text, so the number equals what is displayed with those decimals.
float QimBaseInfoViewController::GetFixValue(float fValue, int32_t nDecimals) {
    return std::strtof(HubPriceText(fValue, HubDecimals(nDecimals)).c_str(), nullptr);
}

void QimBaseInfoViewController::OnHQBaseRecive(const platform::CValue& answer,
                                               const platform::CValue& option) {
    if (!answer.IsDictionary() || answer.Count() == 0 ||
        qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0)
        return;
    // Refuses answers the hub forwards for another request or for a security no longer shown.
    if (qimcfg::EntryInteger(option.Get("INDEX")) != kReqIndex ||
        option.Get("ZQCODE").AsText() != m_zqdm)
        return;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    if (data.empty()) return;
    const BaseInfoAnswer head = ReadBaseInfoHead(QimByteSpan(data));
    const int16_t nCount = head.nCount;
    if (nCount <= 0) {
        // No record: the panel and the title are still refreshed, with an empty quote, but
        // MSG_BASEHQ is not posted.
        m_sinHqInfo = EQimSinHqInfo();
    } else {
        // The market the request went out with (31 for 71) answers too.
        if (head.nMarket != m_setcode && head.nMarket != m_nsentsetcode) return;
        m_sinHqInfo.setcode = head.nMarket;
        m_sinHqInfo.gpcode = head.code;
        if (head.code != m_zqdm) return;
        m_zqname = head.name.empty() ? " " : head.name;
        m_sinHqInfo.gpname = head.name;
        // The values are read by the mask in the answer, not by the one requested, since it
        // describes what the body contains. A short body is only logged.
        if (!ReadBaseInfoValues(QimByteSpan(data), head.nMask, &m_sinHqInfo))
            XLOG(qim::mobile::XLOG_WARN, 0, "snapshot answer of %zu bytes read short as zeros",
                 data.size());
        tk::TRef<QimTickViewController> pTick = m_tickdelegate.Get();
        // Bit 31 marks that the answer carries xsflag; without it the tick page is not told.
        if ((head.nMask & (1ull << 31)) && pTick)
            pTick->UpdateXsflag(m_sinHqInfo.xsflag, m_sinHqInfo.gpcode.value_or(""),
                                m_sinHqInfo.setcode);
    }
    // Prices rounded to the security's decimals, through their text.
    for (float* p : {&m_sinHqInfo.closeP, &m_sinHqInfo.openP, &m_sinHqInfo.maxP, &m_sinHqInfo.minP,
                     &m_sinHqInfo.nowP})
        *p = GetFixValue(*p, m_sinHqInfo.xsflag);
    const std::string gglb = Breed(m_setcode, m_zqdm);
    const std::string zqlb = BondClass(m_setcode, m_zqdm);
    // True for the index classes in this list, false for the others.
    m_sinHqInfo.zsflag = IsOneOf(gglb, {"JYSZS", "BKZS", "HYBKZS", "HKZS", "FOREZS", "SBZS"});
    // Restores the page's own code, which an answer without a record has just cleared.
    m_sinHqInfo.gpcode = m_zqdm;
    if (m_ebaseInfo) {
        // Looked up through belonghy before showBase, so that the panel and the title get both
        // texts.
        m_sinHqInfo.hyname = m_ebaseInfo->GetHyName(m_sinHqInfo.belonghy);
        m_sinHqInfo.hycode = m_ebaseInfo->GetHyCode(m_sinHqInfo.belonghy);
    }
    // The answer may carry the market as sent; from here on the page's own market counts again.
    m_sinHqInfo.setcode = m_setcode;
    if (m_ebaseInfo) m_ebaseInfo->showBase(m_sinHqInfo, gglb, zqlb);
    if (m_ntickflag != kNoTitleTick) OnGghq_Title();
    if (nCount > 0) {
        // Observers get a pointer to this local copy. It ends with the block, so whoever needs the
        // values later has to copy them.
        const EQimSinHqInfo copy = m_sinHqInfo.deepCopy();
        tk::CNotificationCenter::Default().Post(tk::CNotification("MSG_BASEHQ", &copy));
    }
}

// --- Title ------------------------------------------------------------------------

platform::CValue QimBaseInfoViewController::TitleDict() const {
    const EQimSinHqInfo& s = m_sinHqInfo;
    platform::CValue d = platform::CValue::Dictionary();
    auto text = [&](const char* key, const std::string& v) {
        d.Set(key, platform::CValue::Text(v));
    };
    // Numbers are stored as text too, because OnGghq_Title reads each entry with AsText.
    auto num = [&](const char* key, int64_t n) { text(key, std::to_string(n)); };
    text("MSGTYPE", "GGHQ_TITLE");
    num("ZQSETCODE", m_setcode);
    text("ZQCODE", m_zqdm);
    std::string name = m_zqname;
    // The market prefix is three characters, seven bytes in UTF-8: "港股-ABC" becomes "ABC".
    if (name.find("港股-") != std::string::npos || name.find("美股-") != std::string::npos)
        name = DropChars(name, 3);
    text("ZQNAME", name.empty() ? " " : name);
    const int32_t nDecimals = HubDecimals(s.xsflag);
    text("CLOSE", HubPriceText(s.closeP, nDecimals));
    text("NOW", HubPriceText(s.nowP, nDecimals));
    num("XSFLAG", s.xsflag);
    text("HYNAME", s.hyname.value_or(""));
    text("HYCODE", s.hycode.value_or(""));
    num("BELONGHY", s.belonghy);
    num("SPECTYPE", s.dspectype);
    // Bit 0x1000 is tested first, so a zqflag of 0x3000 gives 1. Classes outside the list keep 0
    // whatever their bits.
    int tp = 0;
    if (IsOneOf(m_gglb, {"AGG", "BGG", "KCB", "CYB", "HKGG"}))
        tp = (s.zqflag & 0x1000) ? 1 : (s.zqflag & 0x2000) ? 2 : 0;
    num("TPFLAG", tp);
    num("KSSZT", s.ksszt);
    // Either of the two bits in 0xC is enough; market 71 counts even without them.
    text("HGT", Flag((s.zqflag & 0xC) != 0 || s.setcode == 71));
    text("RZRQ", Flag((s.zqflag & 0x2) != 0));
    text("KCB", Flag(m_gglb == "KCB"));
    text("CYB", Flag(m_gglb == "CYB"));
    text("CYBZCZ", Flag(m_gglb == "CYB" && ((s.dspectype >= 50000 && s.dspectype <= 59999) ||
                                            (s.dspectype >= 80000 && s.dspectype <= 89999))));
    text("QSJC", m_custom ? m_custom->m_qsjc() : std::string());
    num("ksszt", s.ksszt);
    // The four flags built with bHsj need both the bit and a matching market. A zqflag of 768 (512
    // + 256) sets HGTZZZQ and CXG there, and none of the four elsewhere.
    const bool bHsj = m_appDelegate != nullptr ? m_appDelegate->IsHsjSc(s.setcode)
                                               : s.setcode >= 0 && s.setcode <= 2;
    text("HGTZZZQ", Flag(bHsj && (s.zqflag & 512)));
    text("HGJGTZZZQ", Flag(bHsj && (s.zqflag & 1024)));
    text("CXG", Flag(bHsj && (s.zqflag & 256)));
    text("FKBCXG", Flag(bHsj && (s.zqflag & 2048)));
    text("GG", Flag(IsOneOf(m_gglb, {"HKGG", "HKZS", "HKQZ"})));
    text("MG", Flag(IsOneOf(m_gglb, {"MGGG", "SIMPLEMG"})));
    text("QH", Flag(IsOneOf(m_gglb, {"QHZS", "MAINQH", "SIMPLEQH", "OTHERQH"})));
    text("ZQVIEWFLAG", "1");
    return d;
}

void QimBaseInfoViewController::OnGghq_Title() {
    // The same entries travel twice, as a map of strings and as the dictionary itself, so an
    // observer can read either.
    const platform::CValue dict = TitleDict();
    tk::CUserInfo info;
    for (size_t i = 0; i < dict.Count(); ++i)
        info[std::string(dict.KeyAt(i))] = dict.ValueAt(i).AsText();
    tk::CNotificationCenter::Default().Post(
        tk::CNotification("MSG_GGHQ_TITLE", nullptr, std::move(info), dict));
}

// --- Delegates and the rest -----------------------------------------------------------

bool QimBaseInfoViewController::IsDelayHq() const {
    // A nonzero m_bdelayhqshowtick makes even a delayed quote count as not delayed.
    if (m_custom && m_custom->m_bdelayhqshowtick() != 0) return false;
    return m_sinHqInfo.ndelaymin > 0;
}

int64_t QimBaseInfoViewController::GetDelayHqNum() {
    return IsDelayHq() ? m_sinHqInfo.ndelaymin : 0;
}

int64_t QimBaseInfoViewController::GetDelayHqNum2() {
    // With the tip setting on, the minutes are returned even when IsDelayHq is false. In the
    // return below, || binds tighter than ?:, so both conditions together select the value.
    const bool bTip = m_custom && m_custom->m_bdelayhqshowtip() != 0;
    return IsDelayHq() || bTip ? m_sinHqInfo.ndelaymin : 0;
}

platform::CValue QimBaseInfoViewController::GetSecuAsDict() const {
    platform::CValue d = platform::CValue::Dictionary();
    d.Set("ZQCODE", platform::CValue::Text(m_zqdm));
    d.Set("ZQNAME", platform::CValue::Text(""));
    // Market and target are integers here, unlike in TitleDict, where numbers are texts.
    d.Set("ZQSETCODE", platform::CValue::Integer(m_setcode));
    d.Set("TARGET", platform::CValue::Integer(m_ntarget));
    return d;
}

void QimBaseInfoViewController::changeScheme() {
    if (m_ebaseInfo) m_ebaseInfo->changeScheme();
}

void QimBaseInfoViewController::SetBaseLine(int32_t n) {
    if (m_ebaseInfo) m_ebaseInfo->SetBaseLine(n);
    // Kept even without a panel; LoadView applies it when it creates one.
    m_ncustombaseline = n;
}

void QimBaseInfoViewController::setM_tickdelegate(QimTickViewController* pTick) {
    m_tickdelegate = pTick;
}

void QimBaseInfoViewController::SetTickPage(QimMacBaseViewController* pTick) {
    // A page of another type, or null, gives a null pointer from the cast and so clears the link.
    setM_tickdelegate(dynamic_cast<QimTickViewController*>(pTick));
}
