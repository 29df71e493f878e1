#include "ui/quote/QimHqProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/AsyncSocket.h"
#include "platform/Clock.h"
#include "platform/NoSigPipe.h"
#include "ui/quote/QuoteAddress.h"

#ifndef QIM_SHORT_VERSION
#define QIM_SHORT_VERSION "1.0.0"
#endif

namespace {

constexpr uint16_t kBaseDataFunc = 4623;
constexpr size_t kBodyLength = 70;
constexpr size_t kHeaderLength = 10;
constexpr size_t kQsidField = 11;
constexpr uint64_t kMaxQsid = 9999999999ULL;  // 10 digits and the zero fill the field
constexpr size_t kLengthAt = 12;              // the answer header's body length
constexpr size_t kAnswerHeader = 16;

// Waits for the events until the deadline (steady seconds); false on
// time-out or error.
bool PollUntil(int fd, short nEvents, double fDeadline) {
    for (;;) {
        const double fLeft = fDeadline - QimHqProbe::SteadySeconds();
        if (fLeft <= 0) return false;
        pollfd p = {fd, nEvents, 0};
        const int n = poll(&p, 1, static_cast<int>(std::ceil(fLeft * 1000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

void PutU16(std::vector<uint8_t>* p, size_t nAt, uint16_t n) {
    (*p)[nAt] = static_cast<uint8_t>(n & 0xFF);
    (*p)[nAt + 1] = static_cast<uint8_t>(n >> 8);
}

// A blocking TCP socket connected to the text of the family within fWait
// seconds, after the connect filter has had its say; -1 when the text is no
// address of the family, the filter refuses, or the connect fails.
int ConnectWithin(int nFamily, const std::string& strText, int nPort, double fWait,
                  double* pfStarted) {
    sockaddr_storage addr = {};
    socklen_t nLength = 0;
    if (!MakeSockAddr(nFamily, strText, nPort, &addr, &nLength)) return -1;
    const sockaddr* pAddr = reinterpret_cast<const sockaddr*>(&addr);
    if (platform::CAsyncSocket::ConnectFilterRefuses(pAddr, nLength)) return -1;
    const int fd = socket(nFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int nFlags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, nFlags | O_NONBLOCK);
    *pfStarted = QimHqProbe::SteadySeconds();
    bool bOk = connect(fd, pAddr, nLength) == 0;
    if (!bOk && errno == EINPROGRESS && PollUntil(fd, POLLOUT, *pfStarted + fWait)) {
        int nError = 0;
        socklen_t n = sizeof(nError);
        bOk = getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &n) == 0 && nError == 0;
    }
    if (!bOk) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, nFlags);
    return fd;
}

}  // namespace

// --- the answer ---------------------------------------------------------------

QimHqProbeAnswer::EState QimHqProbeAnswer::Add(const uint8_t* pData, size_t nLength) {
    if (m_state != EState::kNeedMore) return m_state;
    if (nLength == 0 || nLength > Room()) return m_state = EState::kFailed;
    m_bytes.insert(m_bytes.end(), pData, pData + nLength);
    if (m_bytes.size() >= kBufferSize) return m_state = EState::kFailed;
    if (m_bytes.size() < kLengthAt + 2) {
        if (++m_nShortReads > kMaxShortReads) m_state = EState::kFailed;
        return m_state;
    }
    const size_t nTotal =
        static_cast<size_t>(m_bytes[kLengthAt] | (m_bytes[kLengthAt + 1] << 8)) + kAnswerHeader;
    if (m_bytes.size() == nTotal) m_state = EState::kComplete;
    if (m_bytes.size() > nTotal) m_state = EState::kFailed;
    return m_state;
}

// --- requests -----------------------------------------------------------------

std::string QimHqProbe::ClientVersionText() {
    return QIM_SHORT_VERSION;
}

int32_t QimHqProbe::ClientVersionNumber(const std::string& strVersion) {
    const float f = static_cast<float>(std::atof(strVersion.c_str())) * 1000.0f;
    return static_cast<int32_t>(f);
}

std::vector<uint8_t> QimHqProbe::MakeBaseDataBody(uint64_t nQsid, const std::string& strVersion) {
    if (nQsid > kMaxQsid) return {};
    std::vector<uint8_t> body(kBodyLength, 0);
    PutU16(&body, 0, kBaseDataFunc);
    PutU16(&body, 2, 4);
    char sz[kQsidField + 1] = {};
    std::snprintf(sz, sizeof(sz), "%llu", static_cast<unsigned long long>(nQsid));
    std::memcpy(&body[4], sz, std::strlen(sz) + 1);
    body[15] = 39;
    const uint32_t nVersion = static_cast<uint32_t>(ClientVersionNumber(strVersion));
    for (int i = 0; i < 4; ++i)
        body[16 + i] = static_cast<uint8_t>(nVersion >> (8 * i));
    return body;
}

std::vector<uint8_t> QimHqProbe::MakeProbeRequest(const std::vector<uint8_t>& body) {
    if (body.size() != kBodyLength) return {};
    std::vector<uint8_t> request(kHeaderLength, 0);
    PutU16(&request, 1, 1);  // object index
    PutU16(&request, 3, 1);  // request index
    request[5] = 1;          // priority
    PutU16(&request, 6, kBodyLength);
    PutU16(&request, 8, kBodyLength);
    request.insert(request.end(), body.begin(), body.end());
    return request;
}

// --- the blocking steps -------------------------------------------------------

double QimHqProbe::SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int QimHqProbe::Connect(const std::string& strAddr, int nPort, double* pfSeconds, double fWait) {
    const std::string strLookup = getProperIPWithAddress(strAddr, nPort);
    double fStarted = 0;
    int fd = -1;
    if (IsDottedIPv4Literal(strAddr) && strLookup.empty()) {
        // A resolver that gave nothing: try the NAT64 form, then IPv4.
        std::string strNat64;
        if (MakeNat64Text(strAddr, &strNat64))
            fd = ConnectWithin(AF_INET6, strNat64, nPort, fWait, &fStarted);
        if (fd < 0) fd = ConnectWithin(AF_INET, strAddr, nPort, fWait, &fStarted);
    } else if (strLookup == strAddr) {
        fd = ConnectWithin(AF_INET, strAddr, nPort, fWait, &fStarted);
    } else {
        fd = ConnectWithin(AF_INET6, strLookup, nPort, fWait, &fStarted);
    }
    if (fd >= 0 && pfSeconds != nullptr) *pfSeconds = SteadySeconds() - fStarted;
    return fd;
}

bool QimHqProbe::SendAll(int fd, const std::vector<uint8_t>& request, double fWait) {
    const double fDeadline = SteadySeconds() + fWait;
    size_t nDone = 0;
    while (nDone < request.size()) {
        if (!PollUntil(fd, POLLOUT, fDeadline)) return false;
        const ssize_t n =
            send(fd, request.data() + nDone, request.size() - nDone, platform::kSendNoSignal);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

bool QimHqProbe::ReceiveAnswer(int fd, double fWait) {
    const double fDeadline = SteadySeconds() + fWait;
    QimHqProbeAnswer answer;
    uint8_t buffer[QimHqProbeAnswer::kBufferSize];
    while (answer.State() == QimHqProbeAnswer::EState::kNeedMore) {
        if (!PollUntil(fd, POLLIN, fDeadline)) return false;
        const ssize_t n = recv(fd, buffer, answer.Room(), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        answer.Add(buffer, static_cast<size_t>(n));
    }
    if (answer.State() != QimHqProbeAnswer::EState::kComplete) return false;
    // More than announced, already here: not a proper answer.
    uint8_t extra = 0;
    return recv(fd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// --- the race -----------------------------------------------------------------

void QimHqProbeRace::SetThreads(int32_t nThreads) {
    CMutexLock guard(lock);
    _threadCount = -nThreads;
}

void QimHqProbeRace::ThreadEnded() {
    CMutexLock guard(lock);
    ++_threadCount;
    _myHqCondition.notify_all();
}

void QimHqProbeRace::Signal() {
    if (!bRunning.load()) return;
    CMutexLock guard(lock);
    bTimerFired = true;
    _myHqCondition.notify_all();
}

void QimHqProbeRace::AwaitDecision(int32_t nLeft, int64_t nDecideAfter) {
    const platform::IClock& clock = *pClock;
    const int64_t nStart = static_cast<int64_t>(fStart);
    CMutexUniqueLock lk(lock);
    while (_threadCount < -nLeft) {
        if (static_cast<int64_t>(std::floor(clock.Now())) - nStart > nDecideAfter) break;
        if (!bTimerFired) _myHqCondition.wait(lk);
        bTimerFired = false;
    }
}

void QimHqProbeRace::Decide(int32_t nBest) {
    nWinner.store(nBest);
    bRunning.store(false);
}
