// The company page shown from its cached page file, fetched over the quote
// channels in parts when the host's file differs from the cached copy.
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

// Relative to the home and closed by a slash, since the page name is appended to it as it stands.
// MakeCacheFolder spells out the same three folders one by one, so a change here needs the same
// change there.
constexpr const char* kCacheFolder = "webApp/webs/web_cache/";
constexpr size_t kMaxCodeLength = 22;
constexpr const char* kStyleSheet = "glweb.css";
constexpr const char* kIndexPage = "1_999999.htm";
// The page file names: of the code alone, and of market and code.
constexpr const char* kCodePageFormat = "%s.htm";
constexpr const char* kMarketCodePageFormat = "%lu_%s.htm";
// Sent as the request id and matched against nReqId in SendFilePart, which picks the connection
// and the window index by it.
constexpr int32_t kMainChannel = 1;
constexpr int32_t kSecondChannel = 2;

// Exact, case-sensitive match: "JYSZS" counts as an index, "jyszs" does not.
bool IsIndexBreed(std::string_view breed) {
    for (const char* psz : {"JYSZS", "BKZS", "HYBKZS", "HKZS", "FOREZS", "SBZS"}) {
        if (breed == psz) return true;
    }
    return false;
}

// The file's text when it is UTF-8 (and within the fetch limit); empty
// otherwise, which shows an empty page.
std::string ReadPageText(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::string text;
    char buf[65536];
    // The last read usually comes up short and fails, yet gcount still holds its bytes. Without
    // the second test the tail of the file, or a whole file under 65536 bytes, would be lost.
    while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so an oversized file is dropped early instead of being read to
        // its end.
        if (text.size() > static_cast<size_t>(qimhostfile::kFileLenMax)) return std::string();
    }
    return platform::IsValidUtf8(text) ? text : std::string();
}

// Each folder of the path below the home (made first if need be), private
// to the user; false when one is missing afterwards.
bool MakeCacheFolder(const std::string& strHome) {
    QimUtil::CreatePath(strHome);
    std::string path = strHome;
    for (const char* psz : {"webApp/", "webs/", "web_cache/"}) {
        path += psz;
        // EEXIST is fine because the folders normally remain from an earlier fetch. mkdir also
        // reports it for a plain file of that name, which is why the last path is checked with
        // stat below. The mode applies only to folders made here.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Local time as six digits, so 09:05:07 gives "090507".
std::string TimeStamp() {
    const time_t now = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char sz[16];
    strftime(sz, sizeof(sz), "%H%M%S", &local);
    return sz;
}

}  // namespace

// The code becomes part of a path and of a file address, so only letters, digits, dot, dash and
// underscore pass. A slash would add a folder, and "#" or "?" would cut the address. "BRK.A"
// passes; "a..b", "a/b" and an empty code do not.
bool QimWebViewController::IsPageFileCode(const std::string& code) {
    if (code.empty() || code.size() > kMaxCodeLength) return false;
    if (code.find("..") != std::string::npos) return false;
    for (unsigned char c : code) {
        const bool bOk = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                         (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '_';
        if (!bOk) return false;
    }
    return true;
}

std::string QimWebViewController::GetCblFileName4() const {
    return m_webhelp ? QimUtil::FormatText(kCodePageFormat, m_webhelp->curcode.c_str())
                     : std::string();
}

// Name of the page in the cache: market 1 with code 600000 gives "1_600000.htm". Codes of an index
// breed all share one page. Without m_qimcore the breed is not asked for, and the name is built
// from market and code.
std::string QimWebViewController::GetCblFileName2() const {
    if (!m_webhelp) return std::string();
    const int16_t nMarket = static_cast<int16_t>(m_webhelp->cursetcode);
    if (m_qimcore != nullptr &&
        IsIndexBreed(m_qimcore->GetBreedTypeStr3(nMarket, m_webhelp->curcode)))
        return kIndexPage;
    return QimUtil::FormatText(kMarketCodePageFormat,
                               static_cast<unsigned long>(m_webhelp->cursetcode),
                               m_webhelp->curcode.c_str());
}

std::string QimWebViewController::GetCblFileName3() const {
    return kCacheFolder + GetCblFileName2();
}

// Name of the page on the host, which differs from the cache name for several markets: market 31
// with code 00700 is "rodadi_hk/00700.htm" there and "31_00700.htm" in the cache. The index test
// comes first, so an index gets the shared page whatever its market.
std::string QimWebViewController::GetCblFileName() const {
    if (!m_webhelp) return std::string();
    const std::string name2 = GetCblFileName2();
    if (name2 == kIndexPage) return "rodadi/" + name2;
    switch (m_webhelp->cursetcode) {
        case 31:
        case 48:
        case 71:
            return "rodadi_hk/" + GetCblFileName4();
        case 33:
        case 34:
            return "rodadi_jj/" + GetCblFileName4();
        case 74:
            return "rodadi_us/74#" + GetCblFileName4();
        case 44:
            return "rodadi_sb/" + GetCblFileName4();
        default:
            return "rodadi/" + name2;
    }
}

std::vector<uint8_t> QimWebViewController::getFileLenReq(const std::string& strFile) {
    return qimhostfile::FileLenReq(strFile);
}

std::vector<uint8_t> QimWebViewController::GetFileReq(const std::string& strFile, uint32_t nPos,
                                                      uint32_t nWant) {
    return qimhostfile::FilePartReq(strFile, nPos, nWant);
}

// Empty when there is no page helper, the code is refused or the home is unknown. The name
// builders do not check the code themselves, so GetCblHtml and OnReceiveData call this first and
// stop on an empty path.
std::string QimWebViewController::CblLocalPath() const {
    if (!m_webhelp || !IsPageFileCode(m_webhelp->curcode)) return std::string();
    const std::string home = QimUtil::GetHomePath();
    return home.empty() ? std::string() : home + GetCblFileName3();
}

// Shows the cached copy at once, then asks the host for the file's length. The answer arrives in
// OnReceiveData, which decides whether a fetch is needed. Without a logged-in connection the
// cached copy is all that is shown.
void QimWebViewController::GetCblHtml() {
    TK_CHECK_MAIN_THREAD();
    const std::string path = CblLocalPath();
    if (path.empty()) {
        if (m_webhelp)
            XLOG(qim::mobile::XLOG_ERROR, 0, "company page: code refused (%zu bytes)",
                 m_webhelp->curcode.size());
        return;
    }
    // Does nothing when no copy is cached yet; the page then first appears once the fetch is done.
    ShowPageUrl(path);
    if (g_pHqComm == nullptr || !g_pHqComm->m_bloginflag()) return;
    const std::vector<uint8_t> body = getFileLenReq(GetCblFileName());
    if (!body.empty())
        g_pHqComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nwindindex),
                                 kMainChannel);
}

// Asks for the next part at the position m_fetch has reached. It uses the name stored when the
// fetch began, not the current code, so a change of code midway cannot mix two files. False for an
// unknown channel, a missing connection, an empty request or a refused send.
bool QimWebViewController::SendFilePart(int32_t nReqId) {
    EComm* pComm = nullptr;
    int32_t nObj = 0;
    if (nReqId == kMainChannel) {
        pComm = g_pHqComm;
        nObj = nwindindex;
    } else if (nReqId == kSecondChannel) {
        pComm = g_psfHqComm;
        nObj = nsfwindindex;
    }
    if (pComm == nullptr) return false;
    const std::vector<uint8_t> body = GetFileReq(m_strFetchName, m_fetch.Pos(), m_fetch.Want());
    return !body.empty() &&
           pComm->AsyncSendData(body.data(), body.size(), static_cast<int16_t>(nObj),
                                static_cast<int16_t>(nReqId));
}

// Takes two kinds of answer. File information compares the host's file with the cached copy and
// may start a fetch; each file part is added to the fetch, followed by a request for the next one
// or by the write to the cache.
void QimWebViewController::OnReceiveData(int32_t nFuncId, int32_t nReqId,
                                         const HqResultData& result) {
    TK_CHECK_MAIN_THREAD();
    if (result.resultStat <= 0) return;
    const std::span<const uint8_t> body = QimByteSpan(result.resultData);
    if (nFuncId == qimhostfile::kFuncFileInfo) {
        const std::string path = CblLocalPath();
        if (path.empty()) return;
        const qimhostfile::FileInfoAnswer info = qimhostfile::ReadFileInfo(body);
        // Length zero means there is nothing to fetch, so the cached copy is shown just as when it
        // matches the host's file.
        if (info.nLength == 0 ||
            qimhostfile::IsCurrentFile(path, info, &qim::bridge::SessionMgrBridge::GetMd5Str)) {
            ShowPageUrl(path);
            return;
        }
        if (!m_fetch.Start(info.nLength)) {
            XLOG(qim::mobile::XLOG_ERROR, 0, "company page: host file has length %d, not fetched",
                 info.nLength);
            ShowPageUrl(path);
            return;
        }
        // Both names are fixed before the first part is requested: SendFilePart reads the host
        // name, and FileFetched writes to the path even if the page helper has moved to another
        // code by then.
        m_strFetchName = GetCblFileName();
        m_strFetchPath = path;
        // A channel that refuses ends the fetch; the next information
        // answer starts it again.
        if (!SendFilePart(nReqId)) m_fetch.Clear();
        return;
    }
    // Parts that come in when no fetch is active, such as after Clear, are dropped.
    if (nFuncId != qimhostfile::kFuncFilePart || !m_fetch.Active()) return;
    switch (m_fetch.Take(body)) {
        case qimhostfile::CHostFileFetch::EStep::kFailed:
        case qimhostfile::CHostFileFetch::EStep::kMalformed:
            XLOG(qim::mobile::XLOG_ERROR, 0, "company page: part failed, cached copy shown");
            ShowPageUrl(m_strFetchPath);
            return;
        case qimhostfile::CHostFileFetch::EStep::kMore:
            // The next part is requested on the channel that brought this one.
            if (!SendFilePart(nReqId)) m_fetch.Clear();
            return;
        case qimhostfile::CHostFileFetch::EStep::kDone:
            FileFetched();
            return;
    }
}

void QimWebViewController::FileFetched() {
    const std::vector<uint8_t>& data = m_fetch.Data();
    CAtomicFile file;
    // Each step runs only if the one before succeeded, and the folder comes first because the file
    // is created in it.
    if (!MakeCacheFolder(QimUtil::GetHomePath()) || !file.Create(m_strFetchPath.c_str(), 0600) ||
        !file.Write(data.data(), data.size()) || !file.Commit())
        XLOG(qim::mobile::XLOG_ERROR, 0, "company page: cache file could not be written");
    // Cleared only now, since the bytes just written come from m_fetch. The page is shown even
    // after a failed write, with whatever regular file is at the path.
    m_fetch.Clear();
    ShowPageUrl(m_strFetchPath);
}

// Does nothing unless the path names an existing regular file, so callers may pass a path that has
// no cached copy yet.
void QimWebViewController::ShowPageUrl(const std::string& strPath) {
    TK_CHECK_MAIN_THREAD();
    if (!m_webView || !m_webhelp) return;
    struct stat st {};
    if (strPath.empty() || stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string url = "file://" + strPath;
    m_webhelp->pageurl = strPath;
    m_webView->SetHidden(true);
    const auto nScheme = static_cast<int32_t>(QimUtil::GetSkinScheme());
    // With m_nscheme at -1 or the skin unchanged, the file is loaded directly. Only a change from
    // one known scheme to another takes the rewriting branch.
    if (m_nscheme == -1 || m_nscheme == nScheme) {
        m_webView->LoadUrl(url);
    } else {
        // A new address of the style sheet makes the engine fetch it again.
        std::string text = ReadPageText(strPath);
        // At 09:05:07 "glweb.css" becomes "glweb.css?090507" in the loaded text; the cached file
        // itself is not changed.
        ReplaceAll(text, kStyleSheet, std::string(kStyleSheet) + "?" + TimeStamp());
        m_webView->LoadPageText(text, url);
    }
    m_nscheme = nScheme;
    ReportSize();
}
