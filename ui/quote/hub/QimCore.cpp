// The hub's construction, its two configuration steps, the colour-scheme
// switch, the red/green reversal, the request index and the registry of
// shared objects.
#include "ui/quote/hub/QimCore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/AtomicFile.h"
#include "formula/MainCalcInterface.h"
#include "platform/SharedObjects.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/MultiHqXmlUtil.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/QIMLastedReviewImp.h"
#include "ui/config/QIMZXGMgr.h"
#include "ui/config/QimUserInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/config/timecfgInfo.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/util/QimUtil.h"

namespace {

constexpr const char* kUserFormulaFile = "PriGS.dat";

bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The whole file; none when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool WriteAtomic(const std::string& path, const std::string& bytes) {
    CAtomicFile file;
    if (!file.Create(path.c_str(), 0600)) return false;
    if (!file.Write(bytes.data(), bytes.size())) return false;
    return file.Commit() != FALSE;
}

}  // namespace

// --- Construction --------------------------------------------------------------

QimCore* QimCore::sharedInstanceios(QIMCoreSDKDelegate* pCoreSdk) {
    // Views keep it without a reference: its owner releases it after them.
    static platform::TSharedSlot<QimCore> s_slot;
    return &s_slot.Get([pCoreSdk] {
        auto pHub = std::make_unique<QimCore>();
        pHub->setMaccoresdk(pCoreSdk);
        pHub->InitAfterCfg();
        pHub->InitEGetData(pHub.get());
        IConfigServices::SetHub(pHub.get());
        return pHub;
    });
}

QimObject QimCore::CreateEMSearchController(const QimObject& /*owner*/) {
    return QimObject();
}

QimCore::QimCore() {
    m_f.isbackground = false;
    m_f.m_sessionMgrBridge = std::make_shared<SessionMgrBridge>();
    m_f.sessionmgrPro = m_f.m_sessionMgrBridge.get();
    m_f.m_bfirstflag1 = true;
    m_f.m_bfirstflag2 = true;
    m_f.qimuserinfo = std::make_shared<QimUserInfo>();
    setM_bl2hqflag(false);
    setM_bl2hqflag_sz(false);
    setM_bGgl2hqflag(false);
    setM_bMgl2hqflag(false);
    m_f.m_ncolorstyle = 0;
    {
        CMutexLock guard(m_lock);
        m_nlockindex = 0;
    }
    m_f.m_bzsfxtHeriflag = false;
    const std::string path = PlaceUserFormulaFile();
    m_f.m_tcalc = std::make_unique<CMainCalcInterface>();
    m_f.m_tcalc->OpenFormulaFile(path.c_str());
}

QimCore::~QimCore() {
    if (IConfigServices::Hub() == this) IConfigServices::SetHub(nullptr);
    m_f.m_tcalc.reset();
}

// The user formula file lives in the documents folder; the data package
// ships a first copy in the unpack folder. That copy is moved over once,
// and only dropped when it has nothing to lose: the documents copy was
// written, or the copy is empty.
std::string QimCore::PlaceUserFormulaFile() {
    const std::string docs = QimUtil::GetAppDocumentsPath();
    if (docs.empty()) return "";
    const std::string target = docs + kUserFormulaFile;
    if (PathExists(target)) return target;
    const std::string unzip = QimUtil::GetUnZipPath();
    if (unzip.empty()) return target;
    const std::string shipped = unzip + kUserFormulaFile;
    if (!PathExists(shipped)) return target;
    const std::optional<std::string> bytes = ReadWhole(shipped);
    if (!bytes) return target;
    bool bDrop = bytes->empty();
    if (!bDrop) {
        QimUtil::CreatePath(docs);
        bDrop = WriteAtomic(target, *bytes);
        if (!bDrop) {
            std::fprintf(stderr, "qim: the user formula file could not be copied to %s\n",
                         target.c_str());
        }
    }
    if (bDrop) unlink(shipped.c_str());
    return target;
}

void QimCore::InitAfterCfg() {
    TK_CHECK_MAIN_THREAD();
    if (!m_f.m_bfirstflag2) return;
    m_f.colorInfo = std::make_shared<ColourInfo>();
    m_f.posInfo = std::make_shared<PositionInfo>();
    m_f.zxgmgr = std::make_shared<QIMZXGMgr>();
    m_f.lastedReview = std::make_shared<QIMLastedReviewImp>();
    m_f._customsetting = std::make_shared<CustomSetting>();
    m_f._customsetting->setSkin_foldername("white");
    m_f.multiHQXmlUtil = std::make_shared<MultiHqXmlUtil>();
    LoadPzxx();
    InitHyDict();
    LoadScxxDict("hqzoneinfo.xml");
    m_f.m_timecfginfos = std::make_shared<timecfgInfo>();
    m_f.m_timecfginfos->loadTimeCfgFromFile();
    m_f.m_zbxxs = std::make_shared<ZbxxInfo>();
    m_f.m_zbxxs->loadZbxxFromFile(m_f.m_tcalc.get());
}

QimQuoteHosts* QimCore::m_appDelegate() const {
    TK_CHECK_MAIN_THREAD({});
    return QimQuoteHosts::Shared();
}

int32_t QimCore::RegisterWith(EComm* pComm) {
    return pComm->areceiver()->SetWinobjs(this);
}

void QimCore::InitEGetData(QIMCoreSDKDelegateios* pSdk) {
    TK_CHECK_MAIN_THREAD();
    if (!m_f.m_bfirstflag1 || pSdk == nullptr) return;
    m_f._m_sdkDelegate = pSdk;
    m_f.m_custom = pSdk->GetCustomSetting();
    pSdk->CenterSetObject(QimObject::Service(this), kHqProtocolKey);
    m_f.m_colordata = std::make_shared<EQimGetData>(EQimGetData::initWithBackColor(0, 0, 0));
    m_f.m_colordata_black = std::make_shared<EQimGetData>(EQimGetData::initWithBackColor(0, 0, 0));
    if (m_f._customsetting) m_f.m_colordata->setM_nggqsflag(m_f._customsetting->m_nggqsflag());
    // The shell makes the channels after its first call; until then the
    // fetches take and register them when they find none.
    QimQuoteHosts* pHosts = m_appDelegate();
    m_f.g_pHqComm = pHosts != nullptr ? pHosts->GetHqHostComm() : nullptr;
    if (m_f.g_pHqComm != nullptr) m_f.nwindindex = RegisterWith(m_f.g_pHqComm);
    m_f.g_psfHqComm = pHosts != nullptr ? pHosts->GetsfHqHostComm2() : nullptr;
    if (m_f.g_psfHqComm != nullptr) m_f.nsfwindindex = RegisterWith(m_f.g_psfHqComm);
    m_f.colorInfo_black = std::make_shared<ColourInfo>();
    m_f.colorInfo_black->fillScehme("colourInfo_black");
    m_f.colorInfo_black->FillColorSet("black");
}

// --- Colour schemes --------------------------------------------------------------

void QimCore::ChangeScheme(int32_t nIndex) {
    TK_CHECK_MAIN_THREAD();
    if (nIndex < 0) return;
    const std::optional<QimColorCfg> skin = QimUtil::GetSkinCfg(static_cast<uint64_t>(nIndex));
    if (!skin) return;
    const std::string& folder = skin->folderName();
    if (m_f._customsetting) m_f._customsetting->setSkin_foldername(folder);
    const bool bBlackFollows = m_f._customsetting && m_f._customsetting->m_bbwflag_heri() != 0;

    std::string scheme = "colourInfo";
    int32_t nStyle = 0;
    if (folder == "black") {
        scheme = "colourInfo_" + folder;
        nStyle = 1;
    } else if (folder == "red") {
        nStyle = 2;
    }
    auto refillTable = [&](const std::shared_ptr<ColourInfo>& pTable) {
        if (!pTable) return;
        pTable->fillScehme(scheme);
        pTable->FillColorSet(folder);
    };
    auto refillStore = [&](const std::shared_ptr<EQimGetData>& pStore) {
        if (!pStore) return;
        if (folder == "white") {
            pStore->ReinitWithBackColor(255, 255, 255);
        } else if (folder == "black") {
            pStore->ReinitWithBackColor(0, 0, 0);
        } else if (folder == "red") {
            pStore->ReinitWithBackColor(255, 0, 0);
        } else {
            pStore->LoadColorCfg(folder);
        }
    };
    refillTable(m_f.colorInfo);
    refillStore(m_f.m_colordata);
    if (bBlackFollows) {
        refillTable(m_f.colorInfo_black);
        refillStore(m_f.m_colordata_black);
    }
    m_f.m_ncolorstyle = nStyle;
}

void QimCore::reverse_redgreen(int32_t nValue) {
    TK_CHECK_MAIN_THREAD();
    if (!m_f.colorInfo || m_f.colorInfo->breverse_redgreen() == nValue) return;
    m_f.colorInfo->setBreverse_redgreen(nValue);
    m_f.colorInfo->reverse_redgreen();
    if (m_f.m_colordata) m_f.m_colordata->reverse_RedGreen();
}

int32_t QimCore::GetColorStyle() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_ncolorstyle;
}

void QimCore::SetBackGroundFlag(bool /*bFlag*/) {}

std::string QimCore::GetReleaseDate() {
    TK_CHECK_MAIN_THREAD({});
    return kReleaseDate;
}

int64_t QimCore::GetLockIndex() {
    CMutexLock guard(m_lock);
    const int64_t n = m_nlockindex;
    m_nlockindex = n < kLockIndexMax ? n + 1 : 1;
    return n;
}

// --- Registry of shared objects ------------------------------------------------

bool QimCore::CenterobjectForKey(const std::string& key, QimObject* pObject) {
    TK_CHECK_MAIN_THREAD({});
    if (pObject == nullptr) return false;
    *pObject = QimObject();
    if (key.empty()) return false;
    auto it = m_f.controllerProtocalCenter.find(key);
    if (it == m_f.controllerProtocalCenter.end()) return false;
    *pObject = it->second;
    return true;
}

std::optional<platform::CValue> QimCore::CenterobjectForKey(const std::string& key) {
    TK_CHECK_MAIN_THREAD({});
    QimObject object;
    if (!CenterobjectForKey(key, &object) || object.value().IsNull()) return std::nullopt;
    return object.value();
}

void QimCore::CenterSetObject(const QimObject& object, const std::string& key) {
    TK_CHECK_MAIN_THREAD();
    if (object.IsNil() || key.empty()) return;
    m_f.controllerProtocalCenter[key] = object;
}

void QimCore::CenterRemoveObjectForKey(const std::string& key) {
    TK_CHECK_MAIN_THREAD();
    if (key.empty()) return;
    m_f.controllerProtocalCenter.erase(key);
}
