#include "ui/quote/EComm.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "SessionManager/XLog.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ThreadCheck.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/QuoteAddress.h"

namespace {

constexpr size_t kRecvCapacity = 100;
constexpr uint8_t kPriority = 1;
// The morning window, minutes of the day, both ends included (08:31 to
// 08:59): the hosts restart then, so time-outs do not move the channel.
constexpr int kMorningFirst = 511;
constexpr int kMorningLast = 539;

constexpr char kAlertTitle[] = "提示";
constexpr char kAlertButton[] = "确定";
constexpr char kNoNetworkText[] = "未检测到可用网络,请检查网络设置";
constexpr char kNoProxyText[] = "请设置代理服务器地址!";

void Put16(std::string* p, size_t nAt, uint16_t n) {
    (*p)[nAt] = static_cast<char>(n & 0xFF);
    (*p)[nAt + 1] = static_cast<char>(n >> 8);
}

// A little-endian header field of one, two or four bytes; the bounded read
// zero-fills a field that reaches beyond the end, so it reads as 0.
uint32_t Field(const std::string& buffer, size_t nAt, size_t nWidth) {
    uint8_t b[4] = {};
    getQimBytes(QimByteSpan(buffer), b, {nAt, std::min(nWidth, sizeof(b))});
    return b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

int64_t NowSeconds() {
    return platform::CurrentClock().WallSeconds();
}

// An answer echoes its request's object and request index at offsets 5 to
// 8, written as the request writes them; those four bytes as they lie on
// the wire are the key that tells the awaited answer from bytes that only
// look like one.
constexpr size_t kAnswerKeyAt = 5;
constexpr size_t kAnswerKeyEnd = 9;

std::string KeyOf(int16_t nObj, int16_t nReq) {
    std::string key(kAnswerKeyEnd - kAnswerKeyAt, '\0');
    Put16(&key, 0, static_cast<uint16_t>(nObj));
    Put16(&key, 2, static_cast<uint16_t>(nReq));
    return key;
}

// Whether an answer with the key begins at nAt.
bool BeginsAnswer(std::string_view bytes, std::string_view key, size_t nAt = 0) {
    return bytes.size() >= nAt + kAnswerKeyEnd &&
           bytes.substr(nAt + kAnswerKeyAt, key.size()) == key;
}

// Where the first answer with the key begins; without one, where the bytes
// begin in which a header could still begin once more arrive.
size_t FindAnswer(std::string_view bytes, std::string_view key) {
    const size_t nKey = bytes.find(key, kAnswerKeyAt);
    if (nKey != std::string_view::npos) return nKey - kAnswerKeyAt;
    return bytes.size() >= kAnswerKeyEnd ? bytes.size() - kAnswerKeyEnd + 1 : 0;
}

void NoteDropped(size_t nBytes, int16_t nObj, int16_t nReq, bool bAwaited) {
    if (nBytes == 0) return;
    if (bAwaited)
        XLOG(qim::mobile::XLOG_WARN, 0,
             "quote channel dropped %zu bytes that begin no answer to %d:%d", nBytes, nObj, nReq);
    else
        XLOG(qim::mobile::XLOG_WARN, 0, "quote channel dropped %zu bytes while nothing was asked",
             nBytes);
}

}  // namespace

EComm::EComm() {
    m_appDelegate = QimQuoteHosts::Shared();
    m_sendtime = NowSeconds();
    their_addr.sin_family = AF_INET;
    their_addr6.sin6_family = AF_INET6;
    m_timeoutThread = std::thread([this] { processtimeout(); });
}

EComm::~EComm() {
    {
        std::lock_guard<std::mutex> guard(m_exitLock);
        bexitflag.store(true);
    }
    m_exitWake.notify_all();
    if (m_timeoutThread.joinable()) m_timeoutThread.join();
    ExpireWeakPtrs();
    asyncSocket.reset();
}

bool EComm::bconnflag() const {
    CMutexLock guard(sendlock);
    return m_bConnecting;
}

int32_t EComm::ntimeoutnum() const {
    CMutexLock guard(timeoutlock);
    return m_nTimeouts;
}

bool EComm::IsMainChannel() const {
    return m_appDelegate != nullptr && m_appDelegate->GetHqHostComm() == this;
}

bool EComm::IsSfChannel() const {
    return m_appDelegate != nullptr && m_appDelegate->GetsfHqHostComm2() == this;
}

TradeSiteHqPtr EComm::CurrentHost() const {
    getdataDelegate_new* pSource = mygetDataDelegate();
    if (pSource == nullptr) return nullptr;
    if (IsMainChannel()) return pSource->GetHqLoginSite(1);
    if (IsSfChannel()) return pSource->GetsfHqLoginSite(1);
    return nullptr;
}

// Sending

bool EComm::AsyncSendData(const void* pBody, size_t nLength, int16_t nObjIndex, int16_t nReqIndex) {
    TK_CHECK_MAIN_THREAD({});
    if (!m_bLogin.load()) return false;
    return AsyncSendData2(pBody, nLength, nObjIndex, nReqIndex);
}

bool EComm::AsyncSendData2(const void* pBody, size_t nLength, int16_t nObjIndex,
                           int16_t nReqIndex) {
    TK_CHECK_MAIN_THREAD({});
    if (nLength > kMaxBody || (pBody == nullptr && nLength > 0)) return false;
    std::string framed(kHeaderSize, '\0');
    framed[0] = static_cast<char>(reqInfo);
    Put16(&framed, 1, static_cast<uint16_t>(nObjIndex));
    Put16(&framed, 3, static_cast<uint16_t>(nReqIndex));
    framed[5] = static_cast<char>(kPriority);
    Put16(&framed, 6, static_cast<uint16_t>(nLength));
    Put16(&framed, 8, static_cast<uint16_t>(nLength));
    if (nLength > 0) framed.append(static_cast<const char*>(pBody), nLength);

    getdataDelegate_new* pSource = mygetDataDelegate();
    const bool bProxy = pSource != nullptr && pSource->IsHttpProxyWork();
    {
        CMutexLock guard(sendlock);
        const bool bIdle = !brecvingflag && sendqueue.empty();
        if (!bIdle) {
            sendqueue.emplace_back(nObjIndex, nReqIndex, std::move(framed));
            return !m_bError.load();
        }
        if (!bProxy) m_bError.store(false);
        sendqueue.emplace_back(nObjIndex, nReqIndex, std::move(framed));
        if (bProxy || !m_bConn.load()) {
            m_nobjIndex = nObjIndex;
            m_nreqIndex = nReqIndex;
        }
    }
    if (bProxy && !m_bProxyConn) {
        if (!m_bConn.load()) {
            int nResult = connectToServer();
            if (nResult == -2) ShowAlert(kNoProxyText, false);
            m_bError.store(nResult != -3);
            return nResult == -3;
        }
        PostRead();
        return !m_bError.load();
    }
    if (!m_bConn.load()) {
        if (connectToServer() == 1) return true;
        m_bError.store(true);
        return false;
    }
    WriteHead();
    PostRead();
    return !m_bError.load();
}

void EComm::WriteHead() {
    CMutexLock guard(sendlock);
    if (sendqueue.empty() || sendqueue.front().bsended) return;
    ::AsyncSendData& head = sendqueue.front();
    head.bsended = true;
    m_sendtime = NowSeconds();
    brecvingflag = true;
    m_nobjIndex = head.nobjIndex;
    m_nreqIndex = head.nreqIndex;
    if (asyncSocket) asyncSocket->Write(head.senddata);
}

bool EComm::sendnextreq() {
    TK_CHECK_MAIN_THREAD({});
    {
        CMutexLock guard(sendlock);
        if (sendqueue.empty()) {
            PostRead();
            return true;
        }
    }
    if (!m_bConn.load()) {
        connectToServer();
        return false;
    }
    getdataDelegate_new* pSource = mygetDataDelegate();
    // Through a proxy nothing goes out before the tunnel is open.
    if (pSource == nullptr || !pSource->IsHttpProxyWork() || m_bProxyConn) WriteHead();
    PostRead();
    return true;
}

void EComm::PostRead() {
    if (asyncSocket) asyncSocket->Read();
}

void EComm::closeServer() {
    TK_CHECK_MAIN_THREAD();
    if (asyncSocket) asyncSocket->Close();
    {
        CMutexLock guard(sendlock);
        brecvingflag = false;
    }
    clearAllRequest();
}

void EComm::clearAllRequest() {
    TK_CHECK_MAIN_THREAD();
    CMutexLock guard(sendlock);
    sendqueue.clear();
    m_bConn.store(false);
}

// Connection set-up

int EComm::connectToServer() {
    TK_CHECK_MAIN_THREAD({});
    {
        CMutexLock guard(sendlock);
        if (m_bConnecting) return -1;
        m_bConnecting = true;
        m_bConnectGivenUp = false;
        // The attempt's 8 seconds count from here, also when it fails at once.
        m_sendtime = NowSeconds();
    }
    if (asyncSocket) {
        asyncSocket->CloseAfterWriting();
        asyncSocket.reset();
    }
    // Bytes of the old connection (an answer a time-out gave up goes on
    // arriving until here) must not prefix the new one's first answer.
    ResetAssembly();
    getdataDelegate_new* pSource = mygetDataDelegate();
    const bool bProxy = pSource != nullptr && pSource->IsHttpProxyWork();
    std::string strText;
    int nPort = 0;
    if (!bProxy) {
        TradeSiteHqPtr pHost = CurrentHost();
        if (!pHost) return -1;
        strText = pHost->ip;
        std::string resolved = GetAddrFromDomain(strText);
        if (!resolved.empty()) strText = resolved;
        nPort = pHost->nport;
    } else {
        strText = pSource->getHttpProxyAddress();
        if (strText.empty()) {
            CMutexLock guard(sendlock);
            m_bConnecting = false;
            return -2;
        }
        nPort = std::atoi(pSource->getHttpProxyPort().c_str());
    }
    if (!ConnectDirect(strText, nPort)) {
        DropSocket();
        m_bConn.store(false);
        return -1;
    }
    PostRead();
    return bProxy ? -3 : 1;
}

bool EComm::ConnectDirect(const std::string& strText, int nPort) {
    std::string proper = getProperIPWithAddress(strText, nPort);
    if (IsIpV6Addr(strText, nPort)) return ConnectTo(AF_INET6, proper, nPort);
    if (proper.empty() && IsDottedIPv4Literal(strText)) {
        std::string nat64;
        if (!MakeNat64Text(strText, &nat64)) return false;
        if (ConnectTo(AF_INET6, nat64, nPort)) return true;
        return ConnectTo(AF_INET, strText, nPort);
    }
    return ConnectTo(AF_INET, strText, nPort);
}

bool EComm::ConnectTo(int nFamily, const std::string& strText, int nPort) {
    sockaddr_storage addr;
    socklen_t nLength = 0;
    if (!MakeSockAddr(nFamily, strText, nPort, &addr, &nLength)) return false;
    // The attempt's address stays in the channel's field of its family.
    sockaddr* pTo = nullptr;
    if (nFamily == AF_INET6) {
        std::memcpy(&their_addr6, &addr, sizeof(their_addr6));
        pTo = reinterpret_cast<sockaddr*>(&their_addr6);
    } else {
        std::memcpy(&their_addr, &addr, sizeof(their_addr));
        pTo = reinterpret_cast<sockaddr*>(&their_addr);
    }
    asyncSocket = std::make_unique<platform::CAsyncSocket>(this);
    m_nSocketGen.fetch_add(1);
    if (asyncSocket->Connect(pTo, nLength, kConnectTimeout)) return true;
    asyncSocket.reset();
    return false;
}

void EComm::DropSocket() {
    asyncSocket.reset();
    ResetAssembly();
}

void EComm::ResetAssembly() {
    CMutexLock guard(recvdatalock);
    recvdata.clear();
    m_bHaveRecv = false;
    m_ntotallen = 0;
    m_nlastlen = 0;
}

void EComm::StartTunnel() {
    getdataDelegate_new* pSource = mygetDataDelegate();
    TradeSiteHqPtr pHost = CurrentHost();
    if (pSource == nullptr || !pHost) return;
    std::string request = BuildProxyConnect(
        pHost->ip, pHost->nport, pSource->getHttpProxyUsername(), pSource->getHttpProxyPassword());
    {
        CMutexLock guard(sendlock);
        if (asyncSocket) asyncSocket->Write(std::move(request));
    }
    PostRead();
}

// Socket notices

// True once for the notice of an attempt a time-out has given up; the
// attempt's socket is then dropped.
bool EComm::DropGivenUpAttempt() {
    {
        CMutexLock guard(sendlock);
        if (!m_bConnectGivenUp) return false;
        m_bConnectGivenUp = false;
    }
    m_bConn.store(false);
    DropSocket();
    return true;
}

void EComm::OnSocketConnected(platform::CAsyncSocket* pSocket) {
    TK_CHECK_MAIN_THREAD();
    if (pSocket != asyncSocket.get()) return;
    // Its request was reported as timed out: sending it now would give the
    // receiver its answer as well (or a second time-out).
    if (DropGivenUpAttempt()) return;
    m_bConn.store(true);
    bool bInFlight = false;
    {
        CMutexLock guard(sendlock);
        m_bConnecting = false;
        bInFlight = brecvingflag;
    }
    getdataDelegate_new* pSource = mygetDataDelegate();
    if (pSource != nullptr && pSource->IsHttpProxyWork()) {
        if (!m_bProxyConn) StartTunnel();
        return;
    }
    if (!bInFlight) sendnextreq();
}

void EComm::OnSocketRead(platform::CAsyncSocket* pSocket, const std::string& bytes) {
    TK_CHECK_MAIN_THREAD();
    if (pSocket != asyncSocket.get() || bytes.empty()) return;
    ProcessMainThread(bytes);
}

void EComm::OnSocketDisconnected(platform::CAsyncSocket* pSocket, int /*nError*/) {
    TK_CHECK_MAIN_THREAD();
    // A notice of a socket already replaced must not end the current one.
    if (pSocket != asyncSocket.get()) return;
    // The time-out has told the receiver already.
    if (DropGivenUpAttempt()) return;
    m_bConn.store(false);
    DropSocket();
    m_bProxyConn = false;
    int16_t nObj = 0, nReq = 0;
    bool bInFlight = false;
    {
        CMutexLock guard(sendlock);
        bInFlight = brecvingflag;
        if (bInFlight) {
            // The request in flight is told here and ends with its
            // connection: left in flight it would hold every later request
            // back until its time-out, which then dropped them unanswered.
            // Those queued behind it go out on a new connection.
            if (!sendqueue.empty() && sendqueue.front().bsended) sendqueue.pop_front();
            brecvingflag = false;
            m_sendtime = NowSeconds();
        } else {
            sendqueue.clear();
        }
        nObj = m_nobjIndex;
        nReq = m_nreqIndex;
    }
    platform::TWeakPtr<EComm> pAlive(this);
    Deliver(nObj, nReq, 0, -2);
    if (!pAlive.Get() || !bInFlight) return;
    // It counts towards host rotation as its time-out would have.
    int32_t nFailures = 0;
    if (!m_bAlert) {
        CMutexLock guard(timeoutlock);
        nFailures = ++m_nTimeouts;
    } else {
        nFailures = ntimeoutnum();
    }
    RotateAfterFailures(nFailures);
    if (!pAlive.Get() || m_bAlert) return;
    {
        CMutexLock guard(sendlock);
        if (brecvingflag || sendqueue.empty()) return;
    }
    sendnextreq();
}

// Answers

void EComm::Deliver(int32_t nObj, int32_t nFirst, int32_t nSecond, int32_t nStat,
                    std::string body) {
    HqResultData result;
    result.resultStat = nStat;
    result.receiveLen = static_cast<int32_t>(body.size());
    result.resultData = std::move(body);
    m_receiver.OnReceive(nObj, nFirst, nSecond, result);
}

void EComm::ProcessMainThread(const std::string& chunk) {
    TK_CHECK_MAIN_THREAD();
    getdataDelegate_new* pSource = mygetDataDelegate();
    if (pSource != nullptr && pSource->IsHttpProxyWork() && !m_bProxyConn) {
        ProcessProxyReply(chunk);
        return;
    }
    Assemble(chunk);
}

void EComm::Assemble(const std::string& chunk) {
    // Only the request in flight can be answered. Its indexes are taken
    // before recvdatalock: the two locks are never held together.
    bool bAwaited = false;
    int16_t nObjWanted = 0, nReqWanted = 0;
    {
        CMutexLock guard(sendlock);
        bAwaited = brecvingflag;
        nObjWanted = m_nobjIndex;
        nReqWanted = m_nreqIndex;
    }
    const std::string key = KeyOf(nObjWanted, nReqWanted);
    std::string header, packed;
    uint32_t nPacked = 0, nRaw = 0;
    size_t nDropped = 0;
    {
        CMutexUniqueLock lock(recvdatalock);
        // The rest of an answer given up: dropped. Reading on lets the
        // connection's end be noticed; the next request goes out on a new one.
        if (m_bStale && m_nStaleGen == m_nSocketGen.load()) {
            lock.unlock();
            PostRead();
            return;
        }
        if (!bAwaited) {
            // Nothing asked, so nothing here is an answer.
            nDropped = recvdata.size() + chunk.size();
            recvdata.clear();
            m_bHaveRecv = false;
            m_ntotallen = 0;
            m_nlastlen = 0;
            lock.unlock();
            NoteDropped(nDropped, nObjWanted, nReqWanted, false);
            PostRead();
            return;
        }
        const bool bHadBytes = m_bHaveRecv && !recvdata.empty();
        // The usual case: nothing held and the chunk begins with the whole
        // answer, which is then read where it lies rather than copied in.
        const bool bWhole = !bHadBytes && chunk.size() >= kAnswerHeaderSize &&
                            BeginsAnswer(chunk, key) &&
                            chunk.size() >= Field(chunk, 12, 2) + kAnswerHeaderSize;
        if (bWhole) {
            recvdata.clear();
            m_ntotallen = static_cast<int32_t>(chunk.size());
            m_nlastlen = 0;
        } else {
            if (!m_bHaveRecv) {
                recvdata.clear();
                recvdata.reserve(kRecvCapacity);
                m_bHaveRecv = true;
            }
            recvdata += chunk;
            if (bHadBytes && m_ntotallen > m_nlastlen) {
                // Only count until enough bytes are there to look again.
                if (chunk.size() < static_cast<size_t>(m_ntotallen - m_nlastlen)) {
                    m_nlastlen += static_cast<int32_t>(chunk.size());
                    lock.unlock();
                    PostRead();
                    return;
                }
                m_nlastlen = m_ntotallen;
            } else {
                m_ntotallen = static_cast<int32_t>(recvdata.size());
                m_nlastlen = 0;
            }
            // Bytes that do not begin the awaited answer (the surplus of a
            // host that states too short a length, arriving late) are
            // dropped up to where its header begins; without one in sight,
            // up to the bytes a header could still begin in.
            if (recvdata.size() >= kAnswerKeyEnd && !BeginsAnswer(recvdata, key)) {
                nDropped = FindAnswer(recvdata, key);
                recvdata.erase(0, nDropped);
                // The next chunk looks again from the new start.
                m_ntotallen = 0;
                m_nlastlen = 0;
            }
            if (recvdata.size() < kHeaderSize) {
                lock.unlock();
                NoteDropped(nDropped, nObjWanted, nReqWanted, true);
                PostRead();
                return;
            }
        }
        const std::string& answer = bWhole ? chunk : recvdata;
        ansInfo = static_cast<uint8_t>(Field(answer, 4, 1));
        nPacked = Field(answer, 12, 2);
        nRaw = Field(answer, 14, 2);
        const size_t nEnd = nPacked + kAnswerHeaderSize;
        if (answer.size() < nEnd) {
            m_nlastlen = static_cast<int32_t>(recvdata.size());
            m_ntotallen = static_cast<int32_t>(nEnd);
            lock.unlock();
            NoteDropped(nDropped, nObjWanted, nReqWanted, true);
            PostRead();
            return;
        }
        header = answer.substr(0, kAnswerHeaderSize);
        // The buffer received is the answer: an uncompressed body is every
        // byte behind the header (also what a host sends beyond the length
        // it states); a compressed one is the packed length, and what
        // follows is dropped. With one request in flight no other answer
        // can follow in these bytes.
        if (TagInfoByte::FromByte(ansInfo).theCompressed) {
            packed = answer.substr(kAnswerHeaderSize, nPacked);
            nDropped += answer.size() - nEnd;
        } else {
            packed = answer.substr(kAnswerHeaderSize);
        }
        recvdata.clear();
        m_bHaveRecv = false;
    }
    NoteDropped(nDropped, nObjWanted, nReqWanted, true);
    const int32_t nObj = static_cast<int32_t>(Field(header, 5, 2));
    const int32_t nReq = static_cast<int16_t>(Field(header, 7, 2));
    const int32_t nFunc = static_cast<int32_t>(Field(header, 10, 2));

    int32_t nStat = 1;
    std::string body;
    if (TagInfoByte::FromByte(ansInfo).theCompressed && !(nPacked == 0 && nRaw == 0)) {
        // Rounded up to 16 bytes, as the scratch buffer of the inflation.
        std::string out((nRaw + 15) & ~15u, '\0');
        uLongf nOut = static_cast<uLongf>(out.size());
        int nZ = uncompress(reinterpret_cast<Bytef*>(out.data()), &nOut,
                            reinterpret_cast<const Bytef*>(packed.data()),
                            static_cast<uLong>(packed.size()));
        if (nZ != Z_OK || nOut != nRaw) {
            XLOG(qim::mobile::XLOG_ERROR, 0,
                 "quote answer %d of object %d does not inflate (%d, %lu of %u)", nFunc, nObj, nZ,
                 static_cast<unsigned long>(nOut), nRaw);
            nStat = -1;
        } else {
            out.resize(nRaw);
            body = std::move(out);
        }
    } else {
        body = std::move(packed);
    }
    {
        CMutexLock guard(sendlock);
        // A time-out gave the request up meanwhile: that was its notice.
        if (!brecvingflag || m_nobjIndex != nObjWanted || m_nreqIndex != nReqWanted) return;
        brecvingflag = false;
        if (!sendqueue.empty() && sendqueue.front().bsended) sendqueue.pop_front();
    }
    readData = header + body;
    {
        CMutexLock guard(timeoutlock);
        if (m_nTimeouts > 0) m_nTimeouts = 0;
    }
    platform::TWeakPtr<EComm> pAlive(this);
    Deliver(nObj, nFunc, nReq, nStat, nStat == 1 ? std::move(body) : std::string());
    // The receiver may have ended the channel.
    if (!pAlive.Get()) return;
    sendnextreq();
}

void EComm::ProcessProxyReply(const std::string& chunk) {
    std::string rest;
    EProxyReply judged;
    {
        CMutexLock guard(recvdatalock);
        if (!m_bHaveRecv) {
            recvdata.clear();
            m_bHaveRecv = true;
        }
        recvdata += chunk;
        size_t nHeader = 0;
        judged = JudgeProxyReply(recvdata, &nHeader);
        if (judged != EProxyReply::kNeedMore) {
            if (judged == EProxyReply::kOpen) rest = recvdata.substr(nHeader);
            recvdata.clear();
            m_bHaveRecv = false;
        }
    }
    if (judged == EProxyReply::kNeedMore) {
        PostRead();
        return;
    }
    if (judged == EProxyReply::kOpen) {
        m_bProxyConn = true;
        sendnextreq();
        if (!rest.empty()) ProcessMainThread(rest);
        return;
    }
    int16_t nObj = 0, nReq = 0;
    {
        CMutexLock guard(sendlock);
        nObj = m_nobjIndex;
        nReq = m_nreqIndex;
    }
    Deliver(nObj, nReq, 0, 0);
}

// Time-outs

void EComm::processtimeout() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_exitLock);
            auto wait = std::chrono::duration<double>(m_fPoll.load());
            if (m_exitWake.wait_for(lock, wait, [this] { return bexitflag.load(); })) return;
        }
        TimeoutPass();
    }
}

void EComm::TimeoutPass() {
    {
        CMutexLock guard(sendlock);
        if (!brecvingflag && !m_bConnecting) return;
    }
    getdataDelegate_new* pSource = mygetDataDelegate();
    const bool bNetwork = pSource == nullptr || pSource->IsNetWorkOk();
    const int64_t nNow = NowSeconds();
    char szText[32];
    bool bGivenUp = false;
    uint32_t nGen = 0;
    {
        CMutexLock guard(sendlock);
        // Judged again under the lock: an answer may have ended the request
        // since the first look, and the next one gone out; giving that one
        // up on the old one's time would take its place.
        if (!brecvingflag && !m_bConnecting) return;
        if (nNow - m_sendtime <= kJobTimeout && bNetwork) return;
        if (!m_bConnecting && !sendqueue.empty()) sendqueue.pop_front();
        std::snprintf(szText, sizeof(szText), "%i:%i", m_nobjIndex, m_nreqIndex);
        // The request in flight went out on the newest socket: none is made
        // while a request is in flight.
        bGivenUp = brecvingflag;
        nGen = m_nSocketGen.load();
        if (m_bConnecting) m_bConnectGivenUp = true;
        brecvingflag = false;
        m_bConnecting = false;
        m_sendtime = nNow;
    }
    ResetAssembly();
    if (bGivenUp) {
        CMutexLock guard(recvdatalock);
        m_bStale = true;
        m_nStaleGen = nGen;
    }
    platform::IMainThread* pMain = platform::GetMainThread();
    if (pMain == nullptr) return;
    platform::TWeakPtr<EComm> pAlive(this);
    std::string text = szText;
    pMain->Post([pAlive, text] {
        if (EComm* p = pAlive.Get()) p->onRecvTimeOut(text);
    });
}

bool EComm::InMorningWindow() {
    time_t nNow = static_cast<time_t>(NowSeconds());
    struct tm local;
    localtime_r(&nNow, &local);
    int nHour = local.tm_hour, nMinute = local.tm_min, nSecond = local.tm_sec;
    if (getdataDelegate_new* pSource = mygetDataDelegate()) {
        nHour += pSource->getHourDiff();
        nMinute += pSource->getMinuteDiff();
        nSecond += pSource->getSecondDiff();
    }
    if (nSecond >= 60) nMinute += 1;
    if (nMinute >= 60) {
        nHour += 1;
        nMinute -= 60;
    }
    int nMinutes = nHour * 60 + nMinute;
    return nMinutes >= kMorningFirst && nMinutes <= kMorningLast;
}

void EComm::onRecvTimeOut(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    if (strText.empty() || strText.find(':') == std::string::npos) return;
    int16_t nObj = 0, nReq = 0;
    {
        CMutexLock guard(sendlock);
        nObj = m_nobjIndex;
        nReq = m_nreqIndex;
    }
    platform::TWeakPtr<EComm> pAlive(this);
    Deliver(nObj, nReq, 0, 0);
    if (!pAlive.Get()) return;
    int32_t nTimeouts = 0;
    const bool bAlertShowing = m_bAlert;
    if (!bAlertShowing) {
        clearAllRequest();
        CMutexLock guard(timeoutlock);
        nTimeouts = ++m_nTimeouts;
    } else {
        // The queue is kept, but not this connection: the rest of the answer
        // given up would arrive on it ahead of the next one.
        DropSocket();
        m_bConn.store(false);
        m_bProxyConn = false;
        nTimeouts = ntimeoutnum();
    }
    RotateAfterFailures(nTimeouts);
    if (!pAlive.Get()) return;
    bool bInFlight = false;
    {
        CMutexLock guard(sendlock);
        bInFlight = brecvingflag;
    }
    // While the alert shows the channel does not connect again for the
    // queue; the time-out that showed it sends once it ends.
    if (!bInFlight && !bAlertShowing) sendnextreq();
}

void EComm::RotateAfterFailures(int32_t nFailures) {
    getdataDelegate_new* pSource = mygetDataDelegate();
    if (nFailures < 2 || pSource == nullptr) return;
    if (!pSource->IsNetWorkOk()) {
        if (!m_bAlert) ShowAlert(kNoNetworkText, true);
    } else if (!InMorningWindow()) {
        const bool bMain = IsMainChannel();
        TradeSiteHqPtr pNext =
            bMain ? pSource->getNextHqLoginSite() : pSource->getNextsfHqLoginSite();
        if (pNext && !pSource->IsHttpProxyWork()) {
            if (bMain)
                pSource->dealChangeNextHqSite();
            else
                pSource->dealChangeNextsfHqSite();
        }
    } else {
        m_bInit = true;
    }
}

void EComm::ShowAlert(const std::string& strText, bool bNoNetwork) {
    if (bNoNetwork) m_bAlert = true;
    tk::TRef<tk::CAlert> pAlert =
        tk::CAlert::AlertWithMessage(kAlertTitle, kAlertButton, "", "", strText);
    m_pAlert = pAlert;
    platform::TWeakPtr<EComm> pAlive(this);
    int nResult = pAlert->RunModal();
    if (!pAlive.Get()) return;
    if (m_pAlert == pAlert) m_pAlert = nullptr;
    if (bNoNetwork) handleResult(nResult);
}

void EComm::handleResult(int nResult) {
    TK_CHECK_MAIN_THREAD();
    if (nResult == tk::kAlertDefaultReturn) m_bAlert = false;
}
