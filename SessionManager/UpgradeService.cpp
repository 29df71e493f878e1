#include "SessionManager/UpgradeService.h"

#include <limits.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "SessionManager/AppInfo.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/HomePath.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/ServiceTexts.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GbkScan.h"
#include "base/clib/Md5.h"
#include "base/clib/PathFunc.h"
#include "base/clib/Unzip.h"
#include "base/clib/ValueText.h"
#include "base/sys/Lock.h"
#include "base/sys/ThreadSafety.h"
#include "crypto/pki/Pki.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

constexpr char kCacheFile[] = "datacache.json";
constexpr char kUpgradeSection[] = "Upgrade";
constexpr char kQueryName[] = "VersionAdm2:QueryUpgradeInfo";
constexpr char kKind[] = "Update";
constexpr int kUpgradeQueryBuffer = 8192;
constexpr DWORD kQueryPkgOpt = 0x200;
constexpr int kMaxSignature = 4096;
constexpr size_t kTransferNameMax = 31;  // the request's name field, NUL-ended
constexpr int kMaxKeptPackages = 30;
constexpr long long kRecentSeconds = 17999;
constexpr size_t kModuleInfoMax = 8191;
constexpr size_t kKeyBlobRoom = 1024;
// Signatures are made over the package's SHA-256 with a key of type 0.
constexpr int kSignKeyType = 0;
constexpr int kSignHashType = 5;

constexpr char kTextWriteFailed[] =
    "\xce\xc4\xbc\xfe\xd0\xb4\xc8\xeb\xca\xa7\xb0\xdc";  // 文件写入失败
constexpr char kTextDownFailed[] =
    "\xce\xc4\xbc\xfe\xcf\xc2\xd4\xd8\xca\xa7\xb0\xdc";  // 文件下载失败
constexpr char kTextDeviceMismatch[] =
    "\xc9\xe8\xb1\xb8\xc5\xe4\xd6\xc3\xb2\xbb\xd2\xbb\xd6\xc2";  // 设备配置不一致
// 升级失败,请检查服务端upgrade.json配合和客户端syscfg.json/Public.DeviceName,名字是否一致
constexpr char kMsgDeviceMismatch[] =
    "\xc9\xfd\xbc\xb6\xca\xa7\xb0\xdc,\xc7\xeb\xbc\xec\xb2\xe9\xb7\xfe\xce\xf1\xb6\xcb"
    "upgrade.json\xc5\xe4\xba\xcf\xba\xcd\xbf\xcd\xbb\xa7\xb6\xcb"
    "syscfg.json/Public.DeviceName,\xc3\xfb\xd7\xd6\xca\xc7\xb7\xf1\xd2\xbb\xd6\xc2";
constexpr char kMsgNoSession[] = "\xbb\xd8\xbb\xb0\xd2\xec\xb3\xa3";  // 回话异常
constexpr char kMsgUnverified[] =
    "\xc9\xfd\xbc\xb6\xb0\xfc\xce\xb4\xcd\xa8\xb9\xfd\xd0\xa3\xd1\xe9(%s;%d)";  // 升级包未通过校验(%s;%d)
constexpr char kMsgUnzipFailed[] =
    "\xbd\xe2\xd1\xb9\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc(zip=%s;file=%s)";  // 解压文件失败(zip=%s;file=%s)
constexpr char kMsgUnzipDone[] =
    "\xbd\xe2\xd1\xb9\xce\xc4\xbc\xfe\xb3\xc9\xb9\xa6(zip=%s;file=%s)";  // 解压文件成功(zip=%s;file=%s)
constexpr char kMsgCopyDone[] =
    "\xb8\xb4\xd6\xc6\xce\xc4\xbc\xfe\xb3\xc9\xb9\xa6(zip=%s;file=%s)";  // 复制文件成功(zip=%s;file=%s)

uint32_t GetU32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool ReadFile(const std::string& strPath, std::vector<BYTE>* pOut) {
    TClibArray<BYTE> arData;
    if (!ReadWholeFile(arData, strPath.c_str())) return false;
    pOut->assign(arData.GetData(), arData.GetData() + arData.GetSize());
    return true;
}

std::string Md5Of(const std::vector<BYTE>& data) {
    char szMD5[33] = "";
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
    return szMD5;
}

std::string Folder(std::string strPath) {
    if (!strPath.empty() && strPath.back() != '/') strPath += '/';
    return strPath;
}

// The message of a refused answer, cut to its limit on a GBK character's
// boundary.
std::string RefusalMessage(CIXCommon& answer) {
    char szMessage[1024] = "";
    if (answer.GetErrmsg(szMessage, sizeof(szMessage)) == nullptr) return std::string();
    return std::string(szMessage, clib::GbkFitBytes(szMessage, std::strlen(szMessage),
                                                    CUpgradeService::kQueryMessageMax));
}

CMutex g_keyFolderLock;
std::string g_strKeyFolder GUARDED_BY(g_keyFolderLock);

const ServiceClassRecord g_upgradeRecord = {"CUpgradeService", "UpgradeService",
                                            &CreateServiceOf<CUpgradeService>};

}  // namespace

CUpgradeService::CUpgradeService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "UpgradeService", kServiceHookFirst) {
    clibInitCriticalSection(TRUE, &m_runLock);
    if (pClient != nullptr) pClient->AddEventHook(this);
    // The no-ETag flag is read when a run starts: the data model creates
    // services under its lock, and the core's lock must not be taken there.
}

CUpgradeService::~CUpgradeService() {
    CHttpDownFile* pDown = nullptr;
    {
        // A worker inside RangeNotify finds no run and no downloader.
        CAutoLock lock(&m_runLock);
        pDown = m_pDown;
        m_pDown = nullptr;
        m_list.clear();
    }
    delete pDown;  // joins its worker, which may be waiting for the lock
    if (m_pFile != nullptr) std::fclose(m_pFile);
    DeleteCriticalSection(&m_runLock);
}

const ServiceClassRecord* CUpgradeService::GetClassRecord() {
    return &g_upgradeRecord;
}

// ---- Readers and checks ---------------------------------------------------

std::vector<BYTE> CUpgradeService::BuildTransferRequest(const std::string& strFileName, int nOffset,
                                                        uint32_t nHashLen, const BYTE* pDigest) {
    std::vector<BYTE> body(kUpgradeRequestSize, 0);
    std::memcpy(body.data(), kKind, sizeof(kKind) - 1);
    std::memcpy(body.data() + 16, strFileName.data(),
                std::min<size_t>(strFileName.size(), kTransferNameMax));
    tabytes::Put32(body.data() + 48, static_cast<uint32_t>(nOffset));
    body[52] = static_cast<BYTE>(kUpgradeBlockSize & 0xFF);
    body[53] = static_cast<BYTE>(kUpgradeBlockSize >> 8);
    tabytes::Put32(body.data() + 54, nHashLen);
    if (pDigest != nullptr) std::memcpy(body.data() + 58, pDigest, 16);
    return body;
}

bool CUpgradeService::ReadTransferAnswer(const BYTE* pBody, int nLength, UpgradeAnswerHead* pHead,
                                         const BYTE** ppBlock) {
    if (pBody == nullptr || nLength < kUpgradeAnswerHead) return false;
    pHead->nTotal = GetU32(pBody);
    std::memcpy(pHead->digest, pBody + 4, 16);
    pHead->nBlock = pBody[20] | pBody[21] << 8;
    // The block must lie within the answer, and the file within an int.
    if (pHead->nBlock > nLength - kUpgradeAnswerHead || pHead->nTotal > INT_MAX) return false;
    *ppBlock = pBody + kUpgradeAnswerHead;
    return true;
}

std::string CUpgradeService::LocalName(const std::string& strFileName) {
    std::string strName = strFileName.substr(strFileName.find_last_of("/\\") + 1);
    return IsPlainFileName(strName) ? strName : std::string();
}

std::string CUpgradeService::TargetFolder(const std::string& strHome,
                                          const std::string& strUnZipPath) {
    if (!strUnZipPath.empty() && (strUnZipPath[0] == '/' || strUnZipPath[0] == '\\')) return "";
    std::string strParts = strUnZipPath;
    for (char& ch : strParts) {
        if (ch == '\\') ch = '/';
    }
    size_t nStart = 0;
    while (nStart <= strParts.size()) {
        size_t nEnd = strParts.find('/', nStart);
        if (nEnd == std::string::npos) nEnd = strParts.size();
        if (strParts.compare(nStart, nEnd - nStart, "..") == 0) return "";
        nStart = nEnd + 1;
    }
    std::string strFolder = Folder(Folder(strHome) + strParts);
    // The home folder itself, or a folder below it.
    if (strParts.empty() || IsPathBelow(strFolder.c_str(), strHome.c_str())) return strFolder;
    return "";
}

void CUpgradeService::SetKeyFolder(const char* pszFolder) {
    CMutexLock lock(g_keyFolderLock);
    g_strKeyFolder = pszFolder != nullptr ? pszFolder : "";
}

std::string CUpgradeService::GetKeyFolder() {
    {
        CMutexLock lock(g_keyFolderLock);
        if (!g_strKeyFolder.empty()) return Folder(g_strKeyFolder);
    }
    char szDir[PATH_MAX] = "";
    clibGetModuleDir(nullptr, szDir, sizeof(szDir));
    return szDir;
}

bool CUpgradeService::IsTrustedKeyFile(const std::string& strPath, const std::string& strFolder) {
    char szResolved[PATH_MAX];
    return TAIsTrustedFile(strPath.c_str(), strFolder.c_str(), szResolved);
}

int CUpgradeService::CheckPackage(const UpgradeCheckInput& in) {
    std::vector<BYTE> data;
    if (!ReadFile(in.strFile, &data)) return 2;
    if (!in.strKeyFile.empty()) {
        std::vector<BYTE> key, sign;
        if (!ReadFile(in.strKeyFile, &key) || key.empty() || !ReadFile(in.strSignFile, &sign) ||
            sign.empty() || sign.size() > kMaxSignature)
            return 1;
        key.resize(std::max<size_t>(key.size(), kKeyBlobRoom), 0);  // a short file is no over-read
        return PkiVerifyDigest(data.data(), static_cast<int>(data.size()), sign.data(),
                               static_cast<int>(sign.size()), kSignKeyType, key.data(),
                               kSignHashType, FALSE)
                   ? 0
                   : 1;
    }
    if (!in.strMD5.empty()) return strcasecmp(Md5Of(data).c_str(), in.strMD5.c_str()) == 0 ? 0 : 2;
    return in.bAllowUnverified ? 0 : 3;
}

// ---- Options and the run ---------------------------------------------------

int CUpgradeService::SetOptV(const char* pszKey, va_list args) {
    CAutoLock lock(&m_runLock);
    if (std::strcmp(pszKey, "Param") == 0) {
        m_bSingle = va_arg(args, int) != 0;
        const char* pszModule = va_arg(args, const char*);
        const char* pszVer = va_arg(args, const char*);
        m_strModule = std::string(pszModule != nullptr ? pszModule : "").substr(0, 31);
        std::snprintf(m_szCurFrameworkVer, sizeof(m_szCurFrameworkVer), "%s",
                      pszVer != nullptr ? pszVer : "");
        return 0;
    }
    if (std::strcmp(pszKey, "ExpandParam") == 0) {
        m_bQuery = va_arg(args, int) != 0;
        m_bFrame = va_arg(args, int) != 0;
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CUpgradeService::GetOptV(const char* pszKey, va_list) {
    if (std::strcmp(pszKey, "Target") == 0) return 0;
    XLOG(XLOG_WARN, 0, kMsgNoKey, pszKey);
    return 1;
}

void CUpgradeService::Reset() {
    m_Hash = UPGRADE_HASH{};
    m_list.clear();
    m_nAlreadyDownLen = 0;
    m_nIndex = 0;
    m_strCurFile.clear();
    m_nSigState = 0;
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
    if (m_pDown != nullptr) m_pDown->Stop();
}

int CUpgradeService::SendRequest(uint64_t nJobData, const char*, int) {
    CAutoLock lock(&m_runLock);
    if (!m_list.empty()) return 1;
    SetJobData(nJobData);
    Reset();
    ILocalCfg* pSys = GetAppCore() != nullptr ? GetAppCore()->GetSystemCfg() : nullptr;
    m_bNoETag = pSys != nullptr && pSys->GetInt("Public", "HttpDownNoUserETag", -1, FALSE) == 1;
    if (m_bSingle) {
        m_strCurFile = m_strModule;
        m_nCurUpdateType = 1;
        UpgradePkgInfo pkg;
        const bool bZip = m_strModule.find(".zip") != std::string::npos ||
                          m_strModule.find(".ZIP") != std::string::npos;
        pkg.strName =
            bZip || GetAppCore() == nullptr ? m_strModule : GetAppCore()->GetDeviceName().Str();
        pkg.strFileName = m_strModule;
        pkg.nUpType = 1;
        m_list.push_back(pkg);
    } else {
        if (!m_bQuery) {
            UpgradePkgInfo pkg;
            pkg.strName = "upgrade";
            pkg.strFileName = "upgrade.json";
            pkg.nUpType = 1;
            pkg.nUnZip = 0;  // kept in the temporary folder
            m_list.push_back(pkg);
            m_strCurFile = "upgrade.json";
        }
        m_nCurUpdateType = 2;
    }
    if (m_bQuery && !m_bSingle) {
        SendQuery();
    } else {
        Download();
    }
    return 0;
}

void CUpgradeService::Notify(const char* pszName, const std::string& strBody) {
    PostLocalNotify(strBody.c_str(), pszName, "0", 0, "", false);
}

std::string CUpgradeService::PkgList() const {
    std::string strList;
    for (const UpgradePkgInfo& pkg : m_list)
        strList += pkg.strFileName + ",";
    return strList;
}

namespace {

std::string JsonText(const std::string& strText) {
    std::string out = "\"";
    for (char ch : strText) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (static_cast<unsigned char>(ch) < 0x20) continue;
        out += ch;
    }
    return out + "\"";
}

std::string DoneBody(const std::string& strList, int nState, bool bAll) {
    std::string strBody =
        "{\"PkgList\":" + JsonText(strList) + ",\"UpdateState\":" + std::to_string(nState);
    if (bAll) strBody += ",\"AllDone\":1";
    return strBody + "}";
}

}  // namespace

void CUpgradeService::Fail(const char* pszText) {
    // Every failure that ends a run frees the service for the next request.
    Reset();
    PostLocalNotify("{}", nullptr, "0", -1, pszText, true);
}

std::string CUpgradeService::LocalPath(const std::string& strFileName) {
    std::string strName = LocalName(strFileName);
    if (strName.empty() || GetAppCore() == nullptr) return "";
    return Folder(GetAppCore()->GetTmpPath().Str()) + strName;
}

// ---- The query --------------------------------------------------------------

bool CUpgradeService::TrimUpgradeSection(ILocalCfg* pCache) {
    if (pCache == nullptr) return false;
    TClibArray<TClibStr> arrNames;
    if (pCache->GetMemberNames(kUpgradeSection, arrNames, FALSE) <= kMaxKeptPackages) return false;
    struct Kept {
        std::string strName;
        long long nTime;
    };
    std::vector<Kept> kept;
    char szTime[32];
    for (int i = 0; i < arrNames.GetSize(); ++i) {
        std::string strName = arrNames[i].Str();
        std::string strMember = std::string(kUpgradeSection) + "/" + strName;
        bool bZip =
            strName.find(".zip") != std::string::npos || strName.find(".ZIP") != std::string::npos;
        if (bZip && pCache->GetInt(strMember.c_str(), "FileLen", -1, FALSE) ==
                        pCache->GetInt(strMember.c_str(), "AlreadyDownLen", -1, FALSE))
            continue;
        pCache->GetString(strMember.c_str(), "DownCPLTime", szTime, sizeof(szTime), -1, FALSE);
        long long nTime = std::atoll(szTime);
        // Before the first kept member that is not newer: newest first, and
        // members of equal time keep their file order reversed.
        auto at = kept.begin();
        while (at != kept.end() && at->nTime > nTime)
            ++at;
        kept.insert(at, Kept{strName, nTime});
    }
    if (kept.size() > static_cast<size_t>(kMaxKeptPackages)) kept.resize(kMaxKeptPackages);

    TClibStr strText;
    bool bDone;
    {
        CJsonRef hRoot(JsonParseText(pCache->GetCfgText().Str(), CP_GBK, CP_GBK));
        if (hRoot == nullptr) return false;
        CJsonRef hOld(JsonGetChild(hRoot, kUpgradeSection, FALSE));
        CJsonRef hNew(JsonCreateChild(nullptr, nullptr, JT_OBJECT));
        for (const Kept& member : kept) {
            CJsonRef hMember(JsonGetChild(hOld, member.strName.c_str(), FALSE));
            if (hMember != nullptr) JsonSetChild(hNew, member.strName.c_str(), hMember);
        }
        bDone = JsonSetChild(hRoot, kUpgradeSection, hNew) != FALSE;
        bDone = bDone && JsonToText(hRoot, TRUE, strText) != FALSE;
    }
    return bDone && pCache->SetCfgText(strText.Str()) == 0;
}

std::string CUpgradeService::BuildModuleInfo(ILocalCfg* pCache, const char* pszDevice,
                                             const std::string& strTmpFolder, long long nNow) {
    std::string strInfo;
    if (pCache == nullptr) return strInfo;
    TClibArray<TClibStr> arrNames;
    pCache->GetMemberNames(kUpgradeSection, arrNames, FALSE);
    char szMD5[64];
    char szValue[512];
    for (int i = 0; i < arrNames.GetSize(); ++i) {
        std::string strName = arrNames[i].Str();
        if (pszDevice != nullptr && strName == pszDevice) continue;
        std::string strMember = std::string(kUpgradeSection) + "/" + strName;
        pCache->GetString(strMember.c_str(), "CurMD5", szMD5, sizeof(szMD5), -1, FALSE);
        pCache->GetString(strMember.c_str(), "FileName", szValue, sizeof(szValue), -1, FALSE);
        // Downloads land under the last component of the file name, so that
        // is where the file is looked for, whatever the URL type.
        std::string strLocal = LocalName(szValue);
        bool bGone = strLocal.empty() || !FileExists((Folder(strTmpFolder) + strLocal).c_str());
        pCache->GetString(strMember.c_str(), "DownCPLTime", szValue, sizeof(szValue), -1, FALSE);
        if (bGone && nNow - std::atoll(szValue) <= kRecentSeconds) {
            pCache->SetString(strMember.c_str(), "CurMD5", "", -1, FALSE);
            szMD5[0] = '\0';
        }
        std::string strItem = strName + "," + szMD5 + ";";
        if (strInfo.size() + strItem.size() > kModuleInfoMax) break;
        strInfo += strItem;
    }
    return strInfo;
}

void CUpgradeService::SendQuery() {
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return;
    ILocalCfg* pCache = pCore->OpenCfg(kCacheFile, CfgType_Json, pCore->GetTmpPath().Str(), FALSE);
    char szValue[512];
    auto value = [&](const char* pszSection, const char* pszKey) {
        szValue[0] = 0;
        if (pCache != nullptr)
            pCache->GetString(pszSection, pszKey, szValue, sizeof(szValue), -1, FALSE);
        return std::string(szValue);
    };
    std::string strVer = m_szCurFrameworkVer;
    TClibStr strDevice = pCore->GetDeviceName();
    TrimUpgradeSection(pCache);
    std::string strModules = BuildModuleInfo(pCache, strDevice.Str(), pCore->GetTmpPath().Str(),
                                             static_cast<long long>(std::time(nullptr)));
    if (strVer.empty())
        strVer = value((std::string(kUpgradeSection) + "/" + strDevice.Str()).c_str(),
                       "CurFrameworkVer");
    char szRequest[kUpgradeQueryBuffer];
    CIXCommon request;
    request.CreateStructToNodeWrite(kQueryName, szRequest, sizeof(szRequest));
    request.ModifyPkgOpt(kQueryPkgOpt, 0);
    request.InitBuffer();
    request.SetItemValue("DeviceName", strDevice.Str());
    request.SetItemValue("ClientVer", strVer.c_str());
    request.SetItemValue("ModuleInfo", strModules.c_str());
    request.SetItemValue("GetFrame", m_bFrame ? "1" : "0");
    request.SetItemValue("ClientType", "0");
    request.SetItemValue("NetType", std::to_string(pCore->GetNetType()).c_str());
    IAppInfo* pInfo = pCore->GetAppInfo();
    TClibStr strMachine = pInfo != nullptr ? pInfo->GetMachineInfo() : TClibStr();
    request.SetItemValue("MachineInfo", strMachine.Str());
    request.SetItemValue("Account", value("UserData", "Account").c_str());
    std::string strPhone = value("UserData", "PhoneNum");
    if (strPhone.empty() && strcasecmp(strDevice.Str(), "QIMW") != 0) {
        // The sixth ";"-separated field of the machine information.
        std::string strText = strMachine.Str();
        size_t nAt = 0;
        for (int i = 0; i < 5 && nAt != std::string::npos; ++i) {
            nAt = strText.find(';', nAt);
            if (nAt != std::string::npos) ++nAt;
        }
        if (nAt != std::string::npos) strPhone = strText.substr(nAt, strText.find(';', nAt) - nAt);
    }
    request.SetItemValue("PhoneNum", strPhone.c_str());
    request.SetItemValue("BranchID", value("UserData", "BranchID").c_str());
    request.SetItemValue("Area", value("Region", "region").c_str());
    request.SetItemValue("City", value("Region", "city").c_str());
    request.SetItemValue("Country", value("Region", "country").c_str());
    request.SetItemValue("ISP", value("Region", "isp").c_str());
    request.AddEOL();
    bool bEOR = request.SetEOR();
    CORE_VERIFY_TEXT(bEOR, "IXReq.SetEOR()");
    std::vector<char> body(request.GetBufferPtr(),
                           request.GetBufferPtr() + request.GetDataLength());
    body.push_back('\0');

    IJobPtr pJob;
    if (const ISessionPtr pSession = TakeSession())
        pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", 0, 1));
    if (pJob == nullptr) return;
    pJob->Set("Name", kQueryName);
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    SendJob(pJob.Get(), 0);
}

bool CUpgradeService::SessionSecured() {
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return false;
    int nSecured = 0;
    qim::verav::IClient* pClient = pSession->GetNetClient();
    if (pClient != nullptr) pClient->Get("Secured", &nSecured);
    return nSecured == 1;
}

int CUpgradeService::ReadQueryAnswer(const BYTE* pBody, int nLength,
                                     std::vector<UpgradePkgInfo>* pRows, std::string* pMessage) {
    pRows->clear();
    if (pMessage != nullptr) pMessage->clear();
    if (pBody == nullptr || nLength <= 0) return -1;
    std::vector<char> text(pBody, pBody + nLength);
    text.push_back('\0');
    CIXCommon answer;
    if (!answer.CreateStructToHostRead(kQueryName, text.data(),
                                       static_cast<DWORD>(std::strlen(text.data()))))
        return -1;
    const int nReturn = answer.GetReturnNo();
    if (nReturn != 0) {
        if (pMessage != nullptr) *pMessage = RefusalMessage(answer);
        return nReturn;
    }
    const DWORD nRows = answer.GetRowCount();
    for (DWORD nRow = 1; nRow <= nRows; ++nRow) {
        if (!answer.MoveToLine(nRow)) break;
        char szValue[513];
        auto text = [&](const char* pszKey, size_t nMax) {
            // Fields by the keys the answer itself names.
            WORD wField = 0;
            while (wField < answer.GetFieldNum() &&
                   (answer.GetFieldKeyAt(wField) == nullptr ||
                    std::strcmp(answer.GetFieldKeyAt(wField), pszKey) != 0))
                ++wField;
            if (wField == answer.GetFieldNum() ||
                answer.GetItemValueByExtIndex(wField, szValue, sizeof(szValue)) == nullptr)
                return std::string();
            return std::string(szValue).substr(0, nMax);
        };
        auto number = [&](const char* pszKey) {
            std::string strText = text(pszKey, 16);
            return strText.empty() ? -1 : std::atoi(strText.c_str());
        };
        UpgradePkgInfo pkg;
        pkg.nPkgType = number("PKGType");
        pkg.strName = text("PKGName", 31);
        pkg.strFileName = text("PKGFileName", 511);
        pkg.strMD5 = text("PKGMD5", 63);
        pkg.strUnZipPath = text("UnZipPath", 127);
        pkg.nSize = number("PKGSize");
        pkg.nUpType = number("UpType");
        pkg.nVersionST = number("VersionST");
        pkg.nURLType = number("URLType");
        std::string strUnZip = text("UNZip", 16);
        pkg.nUnZip = strUnZip.empty() ? 1 : std::atoi(strUnZip.c_str());
        pRows->push_back(pkg);
    }
    return 0;
}

void CUpgradeService::OnQueryAnswer(const BYTE* pBody, int nLength) {
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return;
    std::vector<UpgradePkgInfo> rows;
    std::string strMessage;
    const int nReturn = ReadQueryAnswer(pBody, nLength, &rows, &strMessage);
    if (nReturn != 0) {
        // The server says why; an answer that says nothing gets the
        // general text.
        PostLocalNotify("{}", nullptr, "0", nReturn,
                        strMessage.empty() ? kTextDownFailed : strMessage.c_str(), true);
        return;
    }
    // Only an answer of a verified, keyed session vouches for its MD5s.
    const bool bAuthentic = SessionSecured();
    ILocalCfg* pCache = pCore->OpenCfg(kCacheFile, CfgType_Json, pCore->GetTmpPath().Str(), FALSE);
    for (UpgradePkgInfo& pkg : rows) {
        pkg.bAuthenticMD5 = bAuthentic && !pkg.strMD5.empty();
        if (pCache != nullptr && pkg.nURLType != 2 && !pkg.strName.empty()) {
            char szHash[64] = "";
            std::string strSection = std::string(kUpgradeSection) + "/" + pkg.strName;
            pCache->GetString(strSection.c_str(), "Hash", szHash, sizeof(szHash), -1, FALSE);
            CheckResume(pkg, szHash);
        }
        if (pkg.nVersionST == 2 && m_bFrame && pkg.nPkgType == 0) {
            m_nCurUpdateType = 1;
            m_nIndex = 0;
            m_strCurFile = pkg.strFileName;
            m_nAlreadyDownLen = pkg.nResume;
            m_Hash = UPGRADE_HASH{};
            // Downloaded alone: rows read before it are not part of this run.
            m_list.clear();
            m_list.push_back(pkg);
            Download();
            return;
        }
        m_list.push_back(pkg);
    }
    m_nIndex = 0;
    m_nCurUpdateType = 0;
    if (!m_list.empty()) Notify("UPDS_Start", "{\"UpdateState\":0}");
    Install();
}

// ---- Transfer ---------------------------------------------------------------

void CUpgradeService::MakeCurrent(size_t nIndex) {
    const UpgradePkgInfo& pkg = m_list[nIndex];
    m_strCurFile = pkg.strFileName;
    m_Hash.m_dwSize = pkg.nSavedLen;
    std::memcpy(m_Hash.abDigest, pkg.savedDigest, sizeof(m_Hash.abDigest));
    m_nAlreadyDownLen = pkg.nResume;
}

void CUpgradeService::Download() {
    if (m_nIndex >= m_list.size()) return;
    const UpgradePkgInfo& pkg = m_list[m_nIndex];
    if (LocalName(m_strCurFile).empty()) {
        // A name that cannot be a file of the temporary folder.
        if (!NextPackage()) PostLocalNotify("{}", nullptr, "0", -1, kTextDownFailed, true);
        return;
    }
    if (pkg.nURLType == 2) {
        std::string strUrl = pkg.strFileName;
        if (strUrl.compare(0, 7, "http://") == 0) strUrl.erase(0, 7);
        size_t nSlash = strUrl.find('/');
        if (nSlash == std::string::npos || nSlash > 127) {
            if (!NextPackage()) PostLocalNotify("{}", nullptr, "0", -1, kTextDownFailed, true);
            return;
        }
        if (m_pDown == nullptr && GetAppCore() != nullptr)
            m_pDown = new CHttpDownFile(this, GetAppCore()->GetRSManager(),
                                        static_cast<int>(GetAppCore()->GetQSID()));
        if (m_pDown != nullptr)
            m_pDown->AddRangeJob(strUrl.substr(0, nSlash).c_str(), strUrl.substr(nSlash).c_str(),
                                 m_nAlreadyDownLen, kUpgradeBlockSize);
        return;
    }
    std::vector<BYTE> body =
        BuildTransferRequest(m_strCurFile, m_nAlreadyDownLen, m_Hash.m_dwSize, m_Hash.abDigest);
    IJobPtr pJob;
    {
        const ISessionPtr pSession = TakeSession();
        if (pSession == nullptr) {
            XLOG(XLOG_ERROR, 0, "%s", kMsgNoSession);
            m_list.clear();
            return;
        }
        pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_RAW", 0, 1));
    }
    if (pJob == nullptr) return;
    pJob->Set("CmdNo", kUpgradeTransferCmd);
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    SendJob(pJob.Get(), 0);
}

void CUpgradeService::OnJobData(IJob*, const char* pszClassName, const char* pszName,
                                const BYTE* pBody, int nLength, uint64_t) {
    CAutoLock lock(&m_runLock);
    if (pszClassName == nullptr) return;
    if (std::strcmp(pszClassName, "CTAJob_InetTQL") == 0 && pszName != nullptr &&
        std::strcmp(pszName, kQueryName) == 0) {
        OnQueryAnswer(pBody, nLength);
        return;
    }
    if (std::strcmp(pszClassName, "CTAJob_RAW") != 0 || m_list.empty()) return;
    UpgradeAnswerHead head;
    const BYTE* pBlock = nullptr;
    if (m_nSigState == 1) {
        const bool bRead = ReadTransferAnswer(pBody, nLength, &head, &pBlock);
        OnSignature(bRead ? pBlock : nullptr, bRead ? head.nBlock : 0,
                    bRead ? static_cast<int>(head.nTotal) : -1);
        return;
    }
    if (!ReadTransferAnswer(pBody, nLength, &head, &pBlock)) {
        // A cut answer fails the package as a failed job does.
        if (!NextPackage()) PostLocalNotify("{}", nullptr, "0", -1, kTextDownFailed, true);
        return;
    }
    OnBlock(head, pBlock, false);
}

bool CUpgradeService::OnJobError(IJob*, const char*, const char*, int, const char*, uint64_t) {
    CAutoLock lock(&m_runLock);
    if (m_nSigState == 1) {
        OnSignature(nullptr, 0, -1);  // no signature: the check refuses the package
        return true;
    }
    return NextPackage();
}

void CUpgradeService::RangeNotify(int, const char*, int nStatus, const char* pszETag, int nTotal,
                                  const BYTE* pData, int nLength) {
    CAutoLock lock(&m_runLock);
    if (m_nIndex >= m_list.size()) return;
    if (m_nSigState == 1) {
        const bool bOk = nStatus == 200 || nStatus == 206;
        OnSignature(bOk ? pData : nullptr, bOk ? nLength : 0,
                    bOk ? (nStatus == 200 ? nLength : nTotal) : -1);
        return;
    }
    if (nStatus != 200 && nStatus != 206) {
        if (m_pDown != nullptr && m_pDown->IsStopping()) return;
        if (!NextPackage()) PostLocalNotify("{}", nullptr, "0", -1, kTextDownFailed, true);
        return;
    }
    UpgradePkgInfo& pkg = m_list[m_nIndex];
    if (!m_bNoETag && pszETag != nullptr) {
        // An ETag says nothing about the bytes: it serves resumption only.
        pkg.strMD5 = pszETag;
        pkg.bAuthenticMD5 = false;
    }
    pkg.nSize = nTotal;
    UpgradeAnswerHead head;
    head.nTotal = static_cast<uint32_t>(nTotal < 0 ? 0 : nTotal);
    head.nBlock = nLength;
    OnBlock(head, pData, true);
}

void CUpgradeService::OnBlock(const UpgradeAnswerHead& head, const BYTE* pBlock, bool bHttp) {
    if (m_nIndex >= m_list.size()) return;
    UpgradePkgInfo& pkg = m_list[m_nIndex];
    IAppCore* pCore = GetAppCore();
    ILocalCfg* pCache = pCore != nullptr ? pCore->OpenCfg(kCacheFile, CfgType_Json,
                                                          pCore->GetTmpPath().Str(), FALSE)
                                         : nullptr;
    const std::string strMember = std::string(kUpgradeSection) + "/" + pkg.strName;
    m_Hash.m_dwSize = head.nTotal;
    std::memcpy(m_Hash.abDigest, head.digest, sizeof(m_Hash.abDigest));
    const int nPrevious = m_nAlreadyDownLen;
    const int nTotal = static_cast<int>(head.nTotal);
    if (head.nBlock > nTotal - nPrevious) {
        // More than the file has left.
        if (!NextPackage()) PostLocalNotify("{}", nullptr, "0", -1, kTextDownFailed, true);
        return;
    }
    m_nAlreadyDownLen += head.nBlock;
    if (nPrevious == 0 && ((m_nCurUpdateType == 1 && !m_bFrame) || pkg.nURLType == 2)) {
        if (!bHttp) {
            char szHex[33];
            clibBin16 bin;
            std::memcpy(bin.bytes, head.digest, 16);
            clibBin16ToHex(&bin, szHex, sizeof(szHex));
            for (char* p = szHex; *p; ++p)
                *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            pkg.strMD5 = szHex;
            pkg.nSavedLen = head.nTotal;
            std::memcpy(pkg.savedDigest, head.digest, 16);
            pkg.nSize = nTotal;
        }
        char szHash[64] = "";
        if (pCache != nullptr)
            pCache->GetString(strMember.c_str(), "Hash", szHash, sizeof(szHash), -1, FALSE);
        if (CheckResume(pkg, szHash)) {
            m_nAlreadyDownLen = pCache->GetInt(strMember.c_str(), "AlreadyDownLen", -1, FALSE);
            if (m_nAlreadyDownLen == nTotal) {
                if (m_pFile != nullptr) std::fclose(m_pFile);
                m_pFile = nullptr;
                Notify("UPDS_progress", "{\"FName\":" + JsonText(m_strCurFile) +
                                            ",\"FSize\":" + std::to_string(nTotal) +
                                            ",\"AlreadDownLen\":" + std::to_string(nTotal) + "}");
                Install();
            } else {
                Download();
            }
            return;
        }
    }
    if (head.nBlock > 0) {
        const std::string strPath = LocalPath(m_strCurFile);
        if (m_pFile == nullptr && !strPath.empty()) {
            if (pkg.nResume != 0) {
                m_pFile = std::fopen(strPath.c_str(), "rb+");
                if (m_pFile != nullptr && std::fseek(m_pFile, pkg.nResume, SEEK_SET) != 0) {
                    std::fclose(m_pFile);
                    m_pFile = nullptr;
                }
            }
            if (m_pFile == nullptr) m_pFile = std::fopen(strPath.c_str(), "wb+");
        }
        // A file that cannot be made or written ends the run: nothing of it
        // may be installed.
        if (m_pFile == nullptr || std::fseek(m_pFile, nPrevious, SEEK_SET) != 0 ||
            std::fwrite(pBlock, 1, static_cast<size_t>(head.nBlock), m_pFile) !=
                static_cast<size_t>(head.nBlock) ||
            std::fflush(m_pFile) != 0) {
            XLOG(XLOG_ERROR, 0, "\xce\xc4\xbc\xfe\xd0\xb4\xc8\xeb\xca\xa7\xb0\xdc(szPath=%s)",
                 strPath.c_str());
            Fail(kTextWriteFailed);
            return;
        }
        if (pCache != nullptr) {
            pCache->SetInt(strMember.c_str(), "AlreadyDownLen", m_nAlreadyDownLen, -1, FALSE);
            pCache->SetInt(strMember.c_str(), "FileLen", nTotal, -1, FALSE);
            pCache->SetString(strMember.c_str(), "Hash", pkg.strMD5.c_str(), -1, TRUE);
        }
    }
    if (m_nAlreadyDownLen >= nTotal) {
        if (m_pFile != nullptr) std::fclose(m_pFile);
        m_pFile = nullptr;
        if (m_nCurUpdateType != 0 && m_bQuery && !CheckHash(pkg)) {
            Fail(kTextDownFailed);
            return;
        }
    }
    Notify("UPDS_progress", "{\"FName\":" + JsonText(m_strCurFile) +
                                ",\"FSize\":" + std::to_string(nTotal) +
                                ",\"AlreadDownLen\":" + std::to_string(m_nAlreadyDownLen) + "}");
    if (m_nAlreadyDownLen < nTotal) {
        Download();
    } else {
        Install();
    }
}

bool CUpgradeService::CheckResume(UpgradePkgInfo& pkg, const std::string& strHash) {
    IAppCore* pCore = GetAppCore();
    const std::string strPath = LocalPath(pkg.strFileName);
    if (pCore == nullptr || strPath.empty()) return false;
    ILocalCfg* pCache = pCore->OpenCfg(kCacheFile, CfgType_Json, pCore->GetTmpPath().Str(), FALSE);
    if (pCache == nullptr) return false;
    const std::string strMember = std::string(kUpgradeSection) + "/" + pkg.strName;
    const int nDown = pCache->GetInt(strMember.c_str(), "AlreadyDownLen", -1, FALSE);
    const int nLen = pCache->GetInt(strMember.c_str(), "FileLen", -1, FALSE);
    auto drop = [&] {
        XLOG(XLOG_WARN, 0,
             "\xc9\xbe\xb3\xfd\xb2\xd0\xc8\xb1\xce\xc4\xbc\xfe(path=%s;name=%s)",  // 删除残缺文件
             pCore->GetTmpPath().Str(), LocalName(pkg.strFileName).c_str());
        std::remove(strPath.c_str());
        return false;
    };
    if ((m_nCurUpdateType == 1 || pkg.nPkgType == 0) && nDown == nLen) {
        std::vector<BYTE> data;
        if (!ReadFile(strPath, &data) || static_cast<int>(data.size()) != nDown) return drop();
    }
    if (nDown == 0) pCache->SetString(strMember.c_str(), "Hash", "", -1, TRUE);
    if (strHash != pkg.strMD5) return drop();
    pkg.nResume = nDown < 0 ? 0 : nDown;
    pkg.nSavedLen = static_cast<uint32_t>(pkg.nSize < 0 ? 0 : pkg.nSize);
    if (!strHash.empty()) {
        if (pkg.nURLType != 2) {
            clibBin16 bin = clibHexToBin16(strHash.c_str());
            std::memcpy(pkg.savedDigest, bin.bytes, 16);
        }
        if (pkg.nSize == 0 || FileExists(strPath.c_str())) return true;
    }
    pkg.nSize = 0;
    pkg.nResume = 0;
    pkg.nSavedLen = 0;
    std::memset(pkg.savedDigest, 0, 16);
    return false;
}

bool CUpgradeService::CheckHash(const UpgradePkgInfo& pkg) {
    if (pkg.nURLType == 2) return true;
    // The file the download wrote.
    const std::string strPath = LocalPath(pkg.strFileName);
    std::vector<BYTE> data;
    if (!strPath.empty() && ReadFile(strPath, &data) &&
        strcasecmp(Md5Of(data).c_str(), pkg.strMD5.c_str()) == 0)
        return true;
    if (!strPath.empty()) std::remove(strPath.c_str());
    return false;
}

bool CUpgradeService::Verified(const UpgradePkgInfo& pkg) {
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return false;
    UpgradeCheckInput in;
    in.strFile = LocalPath(pkg.strFileName);
    ILocalCfg* pSys = pCore->GetSystemCfg();
    if (pSys != nullptr)
        in.bAllowUnverified = pSys->GetInt("Public", "UpgradeAllowUnverified", -1, FALSE) == 1;
    const std::string strKey = SignKeyName();
    int nResult = 3;
    if (!strKey.empty()) {
        char szResolved[PATH_MAX];
        if (TAIsTrustedFile(strKey.c_str(), GetKeyFolder().c_str(), szResolved)) {
            in.strKeyFile = szResolved;
            in.strSignFile = in.strFile + ".sig";
            nResult = CheckPackage(in);
        } else {
            nResult = 1;  // a key that anyone could have put there vouches for nothing
        }
    } else {
        if (pkg.bAuthenticMD5) in.strMD5 = pkg.strMD5;
        nResult = CheckPackage(in);
    }
    if (!in.strFile.empty()) std::remove((in.strFile + ".sig").c_str());
    if (nResult != 0) {
        XLOG(XLOG_WARN, 0, kMsgUnverified, pkg.strFileName.c_str(), nResult);
        if (!in.strFile.empty()) std::remove(in.strFile.c_str());
        return false;
    }
    return true;
}

std::string CUpgradeService::SignKeyName() {
    IAppCore* pCore = GetAppCore();
    ILocalCfg* pSys = pCore != nullptr ? pCore->GetSystemCfg() : nullptr;
    char szKey[260] = "";
    if (pSys != nullptr)
        pSys->GetString("Public", "UpgradeSignKey", szKey, sizeof(szKey), -1, FALSE);
    return szKey;
}

void CUpgradeService::FetchSignature(const UpgradePkgInfo& pkg) {
    m_nSigState = 1;
    const std::string strLocal = LocalPath(pkg.strFileName);
    if (!strLocal.empty()) std::remove((strLocal + ".sig").c_str());
    const std::string strFile = pkg.strFileName + ".sig";
    if (pkg.nURLType == 2) {
        std::string strUrl = strFile;
        if (strUrl.compare(0, 7, "http://") == 0) strUrl.erase(0, 7);
        const size_t nSlash = strUrl.find('/');
        if (m_pDown != nullptr && nSlash != std::string::npos &&
            m_pDown->AddRangeJob(strUrl.substr(0, nSlash).c_str(), strUrl.substr(nSlash).c_str(), 0,
                                 kMaxSignature) >= 0)
            return;
        OnSignature(nullptr, 0, -1);
        return;
    }
    if (strFile.size() > kTransferNameMax) {
        OnSignature(nullptr, 0, -1);  // the request would name another file
        return;
    }
    std::vector<BYTE> body = BuildTransferRequest(strFile, 0, 0, nullptr);
    IJobPtr pJob;
    if (const ISessionPtr pSession = TakeSession())
        pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_RAW", 0, 1));
    if (pJob == nullptr) {
        OnSignature(nullptr, 0, -1);
        return;
    }
    pJob->Set("CmdNo", kUpgradeTransferCmd);
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    const bool bSent = SendJob(pJob.Get(), 0) == 0;
    pJob.Reset();
    if (!bSent) OnSignature(nullptr, 0, -1);
}

void CUpgradeService::OnSignature(const BYTE* pData, int nLength, int nTotal) {
    if (m_nSigState != 1 || m_nIndex >= m_list.size()) return;
    m_nSigState = 2;
    // Only a whole signature is kept; anything else leaves none, and the
    // check refuses the package.
    const std::string strPath = LocalPath(m_list[m_nIndex].strFileName);
    if (pData != nullptr && nLength > 0 && nLength <= kMaxSignature && nTotal == nLength &&
        !strPath.empty()) {
        FILE* fp = std::fopen((strPath + ".sig").c_str(), "wb");
        bool bOk = fp != nullptr && std::fwrite(pData, 1, static_cast<size_t>(nLength), fp) ==
                                        static_cast<size_t>(nLength);
        if (fp != nullptr) bOk = std::fclose(fp) == 0 && bOk;
        if (!bOk) std::remove((strPath + ".sig").c_str());
    }
    Install();
}

bool CUpgradeService::NextPackage() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_Hash = UPGRADE_HASH{};
    ++m_nIndex;
    if (m_nIndex >= m_list.size()) {
        if (m_nCurUpdateType == 2) Notify("UPDS_Done", DoneBody(PkgList(), 0, false));
        Reset();
        return false;
    }
    MakeCurrent(m_nIndex);
    Download();
    return true;
}

// ---- Installation -------------------------------------------------------------

bool CUpgradeService::InstallModule(UpgradePkgInfo& pkg) {
    IAppCore* pCore = GetAppCore();
    ILocalCfg* pCache = pCore->OpenCfg(kCacheFile, CfgType_Json, pCore->GetTmpPath().Str(), FALSE);
    const std::string strMember = std::string(kUpgradeSection) + "/" + pkg.strName;
    const std::string strFile = LocalPath(pkg.strFileName);
    const std::string strName = LocalName(pkg.strFileName);
    const std::string strTarget = TargetFolder(pCore->GetHomePath().Str(), pkg.strUnZipPath);
    if (pCache != nullptr) {
        pCache->SetString(strMember.c_str(), "FileName", pkg.strFileName.c_str(), -1, FALSE);
        pCache->SetInt(strMember.c_str(), "URLType", pkg.nURLType, -1, FALSE);
        pCache->SetString(strMember.c_str(), "DownCPLTime",
                          std::to_string(static_cast<long long>(std::time(nullptr))).c_str(), -1,
                          TRUE);
    }
    bool bSetMD5 = true;
    if (pkg.nUnZip == 2 || pkg.nUnZip == 1) {
        if (strTarget.empty() || strFile.empty()) {
            XLOG(XLOG_WARN, 0, kMsgUnzipFailed, strFile.c_str(), pkg.strUnZipPath.c_str());
            return false;
        }
        clibCreateDirectories(strTarget.c_str());
    }
    if (pkg.nUnZip == 2) {
        clibDeleteFiles(strTarget.c_str(), strName.c_str());
        clibCopyFiles(strFile.c_str(), (strTarget + strName).c_str(), FALSE, TRUE);
        XLOG(XLOG_NOTICE, 0, kMsgCopyDone, strFile.c_str(), strTarget.c_str());
        char szExt[32] = "";
        clibGetFileExt(strName.c_str(), szExt, sizeof(szExt));
        if (strcasecmp(szExt, "zip") == 0) {
            const std::string strText = "{\"CurUseName\":" + JsonText(strName) + "}";
            FILE* fp = std::fopen((strTarget + "loadsetting.json").c_str(), "wb");
            bool bOk = fp != nullptr &&
                       std::fwrite(strText.data(), 1, strText.size(), fp) == strText.size();
            if (fp != nullptr) bOk = std::fclose(fp) == 0 && bOk;
            bSetMD5 = bOk;
        }
    } else if (pkg.nUnZip == 1) {
        if (clibUnzipToFolder(strFile.c_str(), strTarget.c_str())) {
            XLOG(XLOG_NOTICE, 0, kMsgUnzipDone, strFile.c_str(), strTarget.c_str());
            std::string strLower = pkg.strName;
            for (char& ch : strLower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (strLower.find("verav") != std::string::npos) ReloadEngine();
        } else {
            XLOG(XLOG_WARN, 0, kMsgUnzipFailed, strFile.c_str(), strTarget.c_str());
            bSetMD5 = false;
        }
    }
    if (bSetMD5 && pCache != nullptr)
        pCache->SetString(strMember.c_str(), "CurMD5", pkg.strMD5.c_str(), -1, TRUE);
    return true;
}

void CUpgradeService::ReloadEngine() {
    IAppCore* pCore = GetAppCore();
    ILocalCfg* pCfg = pCore != nullptr ? pCore->GetVERAVCfg() : nullptr;
    if (pCfg == nullptr) return;
    pCfg->ReloadCfg(TRUE);
    std::vector<char> buffer(131073, '\0');
    pCfg->GetCfgData(buffer.data(), static_cast<int>(buffer.size()));
    const ISessionPtr pSession = TakeSession();
    if (pSession == nullptr) return;
    qim::verav::IEngine* pEngine = pSession->GetEngine();
    if (pEngine != nullptr)
        pEngine->Set("ConfigXml", buffer.data(), static_cast<int>(std::strlen(buffer.data())));
}

bool CUpgradeService::PlanFromList() {
    XLOG(XLOG_INFO, 0, "%s", "\xc0\xcf\xc2\xdf\xbc\xad\xb7\xd6\xd6\xa7");  // 老逻辑分支
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return false;
    const std::string strTmp = pCore->GetTmpPath().Str();
    CCfgJson list(CfgType_Json, (Folder(strTmp) + "upgrade.json").c_str(), false, true);
    const std::string strSub = std::string(pCore->GetDeviceName().Str()) + "/SubMM";
    TClibArray<TClibStr> arrNames;
    if (list.GetMemberNames(strSub.c_str(), arrNames, FALSE) == 0) {
        XLOG(XLOG_ERROR, 0, "%s", kMsgDeviceMismatch);
        Fail(kTextDeviceMismatch);
        return false;
    }
    ILocalCfg* pCache = pCore->OpenCfg(kCacheFile, CfgType_Json, strTmp.c_str(), FALSE);
    std::vector<UpgradePkgInfo> first;
    std::vector<UpgradePkgInfo> later;
    char szValue[512];
    for (int i = 0; i < arrNames.GetSize(); ++i) {
        UpgradePkgInfo pkg;
        pkg.strName = arrNames[i].Str();
        const std::string strItem = strSub + "/" + pkg.strName;
        auto text = [&](const char* pszKey) {
            return std::string(
                list.GetString(strItem.c_str(), pszKey, szValue, sizeof(szValue), -1, FALSE));
        };
        pkg.strMD5 = text("MD5");
        for (char& ch : pkg.strMD5)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        pkg.strFileName = text("FName");
        pkg.strUnZipPath = text("UnZipPath");
        pkg.nUpType = list.GetIntDef(strItem.c_str(), "UPType", -1, -1, FALSE);
        pkg.nSize = -1;
        // Listed digests come from a file, not from an answer of a checked
        // session: these packages need a signature (or the opt-out).
        pkg.bAuthenticMD5 = false;
        const std::string strMember = std::string(kUpgradeSection) + "/" + pkg.strName;
        std::string strCur;
        int nLen = -1;
        int nDown = -1;
        if (pCache != nullptr) {
            strCur =
                pCache->GetString(strMember.c_str(), "CurMD5", szValue, sizeof(szValue), -1, FALSE);
            nLen = pCache->GetIntDef(strMember.c_str(), "FileLen", -1, -1, FALSE);
            nDown = pCache->GetIntDef(strMember.c_str(), "AlreadyDownLen", -1, -1, FALSE);
        }
        if (strCur.empty()) {
            std::vector<BYTE> data;
            const std::string strPath = LocalPath(pkg.strFileName);
            if (!strPath.empty() && ReadFile(strPath, &data)) strCur = Md5Of(data);
        }
        bool bSame = strcasecmp(strCur.c_str(), pkg.strMD5.c_str()) == 0;
        if (bSame && nLen >= 0 && nLen == nDown) continue;
        if (pCache != nullptr) {
            char szHash[64] = "";
            pCache->GetString(strMember.c_str(), "Hash", szHash, sizeof(szHash), -1, FALSE);
            CheckResume(pkg, szHash);
        }
        (pkg.nUpType == 1 ? first : later).push_back(pkg);
    }
    m_list = std::move(first);
    m_list.insert(m_list.end(), later.begin(), later.end());
    m_nIndex = 0;
    m_nCurUpdateType = 0;
    return true;
}

void CUpgradeService::Install() {
    XLOG(XLOG_INFO, 0, "m_nCurUpdateType=%d", m_nCurUpdateType);
    m_nAlreadyDownLen = 0;
    m_Hash = UPGRADE_HASH{};
    if (m_nCurUpdateType == 0) {
        if (m_list.empty()) {
            Notify("UPDS_Done", DoneBody("", 0, false));
            Reset();
            return;
        }
        if (m_list[0].nUpType != 1) Notify("UPDS_Done", DoneBody(PkgList(), 0, false));
        m_nCurUpdateType = 2;
        m_nIndex = 0;
        MakeCurrent(0);
        Download();
        return;
    }
    if (m_nIndex >= m_list.size()) {
        XLOG(XLOG_WARN, 0, "%s", "\xb4\xed\xce\xf3\xb7\xd6\xd6\xa7!");  // 错误分支!
        return;
    }
    UpgradePkgInfo pkg = m_list[m_nIndex];
    if (m_nSigState != 2 && !SignKeyName().empty()) {
        FetchSignature(pkg);
        return;
    }
    m_nSigState = 0;
    // Nothing reaches the home folder or the engine before the check.
    if (!Verified(pkg)) {
        Fail(kTextDownFailed);
        return;
    }
    IAppCore* pCore = GetAppCore();
    if (m_nCurUpdateType == 1) {
        ILocalCfg* pCache =
            pCore->OpenCfg(kCacheFile, CfgType_Json, pCore->GetTmpPath().Str(), FALSE);
        const std::string strMember = std::string(kUpgradeSection) + "/" + pkg.strName;
        if (pCache != nullptr) {
            pCache->SetString(strMember.c_str(), "CurFrameworkVer", pkg.strMD5.c_str(), -1, FALSE);
            pCache->SetString(strMember.c_str(), "CurMD5", pkg.strMD5.c_str(), -1, FALSE);
            pCache->SetString(strMember.c_str(), "DownCPLTime",
                              std::to_string(static_cast<long long>(std::time(nullptr))).c_str(),
                              -1, TRUE);
        }
        const std::string strList = PkgList();
        Reset();
        Notify("UPDS_Done", DoneBody(strList, 0, false));
        return;
    }
    ++m_nIndex;
    if (!InstallModule(pkg)) {
        // An unusable target fails the package as an unzip failure does.
    }
    if (!m_bQuery && !m_bSingle && pkg.strName == "upgrade" && m_nIndex >= m_list.size()) {
        // Old mode: the fetched list names the packages to fetch.
        if (PlanFromList()) Install();
        return;
    }
    if (m_nIndex >= m_list.size()) {
        Notify("UPDS_Done", DoneBody(PkgList(), pkg.nUpType == 1 ? 0 : 1, true));
        Reset();
        return;
    }
    if (pkg.nUpType == 1 && m_list[m_nIndex].nUpType != 1)
        Notify("UPDS_Done", DoneBody(PkgList(), 0, false));
    MakeCurrent(m_nIndex);
    Download();
}

}  // namespace qim::mobile
