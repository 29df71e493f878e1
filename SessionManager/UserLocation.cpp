// The user location's look-up by IP address: one GET to an information
// service, then, when that gives no location, one to a map service; the
// first usable answer goes into section "Region" of "datacache.json".
// Answers are UTF-8 JSON, read as GBK (the file's encoding).
#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <string>

#include "SessionManager/DataService_Util.h"
#include "SessionManager/HttpDownFile.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/XLog.h"
#include "base/clib/DateTime.h"
#include "base/clib/GbkScan.h"
#include "base/clib/PercentEscape.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "platform/Clock.h"

namespace qim::mobile {

namespace {

constexpr UINT kGbkCodePage = 936;
constexpr char kRegionSection[] = "Region";
constexpr char kIpInfoHostKey[] = "IpInfoHost";
constexpr char kMapHostKey[] = "MapHost";
constexpr char kMapKeyKey[] = "MapKey";
// The access key the map service gave this program; a setting may replace it.
constexpr char kDefaultMapKey[] = "Vm3kRz8QwPs2LnYx7TbJ4uEa";
constexpr char kIpInfoOrg[] = "ipinfo";
constexpr char kMapOrg[] = "map";
constexpr int kSettingSize = 256;
constexpr size_t kMapCountryMax = 31;
// 省 and 市 in GBK: dropped from the map service's province and city.
constexpr char kProvinceWord[] = "\xca\xa1";
constexpr char kCityWord[] = "\xca\xd0";
// 通过IP更新位置信息(%s), 获取位置信息异常!
constexpr char kMsgUpdated[] =
    "\xcd\xa8\xb9\xfd"
    "IP\xb8\xfc\xd0\xc2\xce\xbb\xd6\xc3\xd0\xc5\xcf\xa2(%s)";
constexpr char kMsgFetchFailed[] =
    "\xbb\xf1\xc8\xa1\xce\xbb\xd6\xc3\xd0\xc5\xcf\xa2\xd2\xec\xb3\xa3!";

struct Location {
    std::string strCountry, strRegion, strCity, strISP;
};

// A scalar member as text; "" when missing, null or a container.
std::string Member(JsonNode* hObject, const char* pszName) {
    CJsonRef value(JsonGetChild(hObject, pszName, FALSE));
    const int nType = JsonGetType(value);
    if (value.Get() == nullptr || nType == JT_NULL || nType == JT_OBJECT || nType == JT_ARRAY)
        return std::string();
    const char* psz = JsonGetText(value.Get(), TRUE);
    return psz != nullptr ? psz : std::string();
}

// The text without any whole GBK character equal to the word.
std::string WithoutWord(const std::string& strText, const char* pszWord) {
    const size_t nWord = std::strlen(pszWord);
    const char* const pEnd = strText.data() + strText.size();
    std::string out;
    for (size_t i = 0; i < strText.size();) {
        const size_t nChar = static_cast<size_t>(clib::GbkCharBytes(strText.data() + i, pEnd));
        if (strText.compare(i, nChar, pszWord, nWord) != 0) out.append(strText, i, nChar);
        i += nChar;
    }
    return out;
}

// The first "|"-separated field, at most nMax bytes, not ending inside a
// GBK character.
std::string FirstField(const std::string& strText, size_t nMax) {
    const std::string field = strText.substr(0, strText.find('|'));
    return field.substr(0, clib::GbkFitBytes(field.data(), field.size(), nMax));
}

// One GET; the answer text when the exchange succeeded and gave one.
bool Fetch(IAppCore* pAppCore, const std::string& strHost, const std::string& strPath,
           std::string* pText) {
    TClibStr strResult;
    const int nLength =
        HttpGetText(pAppCore->GetRSManager(), strHost.c_str(), strPath.c_str(), nullptr, strResult);
    if (nLength < 0) {
        XLOG(XLOG_ERROR, 0, "%s", kMsgFetchFailed);
        return false;
    }
    pText->assign(strResult.Str(), static_cast<size_t>(strResult.GetLength()));
    return !pText->empty();
}

// The information service's answer: {"data": {"country_id", "region",
// "city", "isp"}}.
bool ReadIpInfoAnswer(const std::string& strText, Location* pOut) {
    CJsonRef root(JsonParseText(strText.c_str(), CP_UTF8, kGbkCodePage));
    if (JsonGetType(root) != JT_OBJECT) return false;
    CJsonRef data(JsonGetChild(root.Get(), "data", FALSE));
    if (JsonGetType(data) != JT_OBJECT) return false;
    pOut->strCountry = Member(data.Get(), "country_id");
    pOut->strRegion = Member(data.Get(), "region");
    pOut->strCity = Member(data.Get(), "city");
    pOut->strISP = Member(data.Get(), "isp");
    return true;
}

// The map service's answer: {"status": 0, "address": "country|...",
// "content": {"address_detail": {"province", "city"}}}. Only status 0
// carries a location: every other status is an error answer without one,
// which must not replace the location kept.
bool ReadMapAnswer(const std::string& strText, Location* pOut) {
    CJsonRef root(JsonParseText(strText.c_str(), CP_UTF8, kGbkCodePage));
    if (JsonGetType(root) != JT_OBJECT) return false;
    if (Member(root.Get(), "status") != "0") return false;
    CJsonRef content(JsonGetChild(root.Get(), "content", FALSE));
    CJsonRef detail(JsonGetType(content) == JT_OBJECT
                        ? JsonGetChild(content.Get(), "address_detail", FALSE)
                        : nullptr);
    if (JsonGetType(detail) != JT_OBJECT) return false;
    pOut->strCountry = FirstField(Member(root.Get(), "address"), kMapCountryMax);
    pOut->strRegion = WithoutWord(Member(detail.Get(), "province"), kProvinceWord);
    pOut->strCity = WithoutWord(Member(detail.Get(), "city"), kCityWord);
    pOut->strISP.clear();
    return true;
}

std::string LocalTimeText() {
    char sz[32];
    return clibTimeToStr(static_cast<time_t>(platform::CurrentClock().WallSeconds()), sz,
                         sizeof(sz));
}

// Writes the section and the file; false when the file could not be written.
bool Store(ILocalCfg* pCfg, const Location& where, const char* pszOrg) {
    const std::string strTime = LocalTimeText();
    const struct {
        const char* pszKey;
        const std::string& value;
    } items[] = {{"country", where.strCountry}, {"region", where.strRegion},
                 {"city", where.strCity},       {"isp", where.strISP},
                 {"org", std::string(pszOrg)},  {"UpdateTime", strTime}};
    for (const auto& item : items) {
        if (pCfg->SetString(kRegionSection, item.pszKey, item.value.c_str(), -1, FALSE) != 0)
            return false;
    }
    return pCfg->FlushCfg(TRUE) == 0;
}

bool IsAddressLiteral(const std::string& strAddress) {
    unsigned char ab[16];
    return inet_pton(AF_INET, strAddress.c_str(), ab) == 1 ||
           inet_pton(AF_INET6, strAddress.c_str(), ab) == 1;
}

}  // namespace

int CCacheUserInfo::SetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "IPAddress") == 0) {
        const char* psz = va_arg(args, const char*);
        CAutoLock lock(&m_csLock);
        m_strIPAddress = psz != nullptr ? psz : "";
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

bool CCacheUserInfo::LookUpLocation() {
    IAppCore* pAppCore = GetAppCore();
    if (pAppCore == nullptr) return false;
    std::string strAddress;
    {
        CAutoLock lock(&m_csLock);
        strAddress = m_strIPAddress;
    }
    // Only an address literal goes into a request: it cannot change what
    // the request asks for.
    if (!IsAddressLiteral(strAddress)) return false;

    char szInfoHost[kSettingSize] = "", szMapHost[kSettingSize] = "", szKey[kSettingSize] = "";
    if (ILocalCfg* pSys = pAppCore->GetSystemCfg()) {
        pSys->GetString(kLookUpSection, kIpInfoHostKey, szInfoHost, sizeof(szInfoHost), -1, FALSE);
        pSys->GetString(kLookUpSection, kMapHostKey, szMapHost, sizeof(szMapHost), -1, FALSE);
        pSys->GetStringDef(kLookUpSection, kMapKeyKey, kDefaultMapKey, szKey, sizeof(szKey), -1,
                           FALSE);
    } else {
        clibSafeSprintf(szKey, sizeof(szKey), "%s", kDefaultMapKey);
    }
    char szEscapedKey[3 * kSettingSize + 1] = "";
    const bool bMap = szMapHost[0] != '\0' && szKey[0] != '\0' &&
                      clibUrlEscape(szKey, szEscapedKey, sizeof(szEscapedKey)) > 0;
    if (szInfoHost[0] == '\0' && !bMap) return false;

    ILocalCfg* pCache =
        pAppCore->OpenCfg("datacache.json", CfgType_Json, pAppCore->GetTmpPath().Str(), FALSE);
    if (pCache == nullptr) return false;

    Location where;
    const char* pszOrg = nullptr;
    std::string strText;
    if (szInfoHost[0] != '\0' &&
        Fetch(pAppCore, szInfoHost, "/service/getIpInfo.php?ip=" + strAddress, &strText) &&
        ReadIpInfoAnswer(strText, &where)) {
        pszOrg = kIpInfoOrg;
    } else if (bMap &&
               Fetch(pAppCore, szMapHost,
                     std::string("/location/ip?ak=") + szEscapedKey + "&ip=" + strAddress,
                     &strText) &&
               ReadMapAnswer(strText, &where)) {
        pszOrg = kMapOrg;
    }
    if (pszOrg == nullptr || !Store(pCache, where, pszOrg)) return false;
    Reload();
    XLOG(XLOG_INFO, 0, kMsgUpdated, pszOrg);
    return true;
}

}  // namespace qim::mobile
