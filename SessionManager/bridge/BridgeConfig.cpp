// Engine configuration, host queries and the text table of a data set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "SessionManager/LocalCfg.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/ix/IXCommon.h"
#include "net/engine/TAEngine.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/QimUtil.h"
#include "ui/util/XmlAttr.h"

namespace qim::bridge {

using platform::CXmlDocument;
using platform::CXmlNode;

namespace {

constexpr int kVeravTextLimit = 131072;
constexpr int kSystemValueSize = 1024;
constexpr const char* kRowPlaceholder = "WWWXXX_TOTALROW#6@8$";
constexpr size_t kTableCharLimit = 920000;
constexpr WORD kMessageSize = 4096;
constexpr WORD kValueSize = 65535;

bool IsAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

std::string Gb18030OrEmpty(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    if (!platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &out)) return {};
    return out;
}

void ReplaceEvery(std::string& s, std::string_view from, std::string_view to) {
    for (size_t n = s.find(from); n != std::string::npos; n = s.find(from, n + to.size()))
        s.replace(n, from.size(), to);
}

// The table's length counts characters as the interface's text does (UTF-16
// units): one per UTF-8 lead byte, two for a four-byte sequence.
size_t Utf16Units(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;
    }
    return n;
}

// A row value as the table writes it: CR and LF as markers, bars removed.
void AppendCell(std::string& line, const std::string& value) {
    if (value.find_first_of("\r\n|") == std::string::npos) {
        line += value;
        line += '|';
        return;
    }
    for (char c : value) {
        if (c == '\r') {
            line += "<vyo&br1>";
        } else if (c == '\n') {
            line += "<vyo%br2>";
        } else if (c != '|') {
            line += c;
        }
    }
    line += '|';
}

CValue HostDescription(const std::string& ip, const std::string& port, const std::string& name,
                       const std::string& id) {
    CValue host = CValue::Dictionary();
    host.Set("ip", CValue::Text(ip));
    host.Set("port", CValue::Text(port));
    host.Set("name", CValue::Text(name));
    host.Set("id", CValue::Text(id));
    return host;
}

}  // namespace

// --- SessionMgr -------------------------------------------------------------

std::optional<std::string> SessionMgr::GetSystemCfg(const std::string& strSection,
                                                    const std::string& strKey) {
    qim::mobile::ILocalCfg* pCfg = m_appCore.GetSystemCfg();
    if (pCfg == nullptr || strSection.empty() || strKey.empty()) return std::nullopt;
    char szValue[kSystemValueSize] = {};
    pCfg->GetString(strSection.c_str(), strKey.c_str(), szValue, sizeof(szValue), -1, FALSE);
    if (szValue[0] == '\0') return std::nullopt;
    return std::string(szValue);
}

std::string SessionMgr::GetVeravXML() {
    qim::mobile::ILocalCfg* pCfg = m_appCore.GetVERAVCfg();
    if (pCfg == nullptr) return {};
    std::string buffer(kVeravTextLimit + 1, '\0');
    const int nLength = pCfg->GetCfgData(buffer.data(), kVeravTextLimit + 1);
    if (nLength <= 0) return {};
    buffer.resize(static_cast<size_t>(nLength));
    return buffer;
}

bool SessionMgr::SetVeravXML(const std::string& strText) {
    qim::mobile::ILocalCfg* pCfg = m_appCore.GetVERAVCfg();
    return pCfg != nullptr && pCfg->SetCfgText(strText.c_str()) == 0;
}

// --- SessionMgrBridge -------------------------------------------------------

std::string SessionMgrBridge::GetVeravXML() {
    TK_CHECK_MAIN_THREAD({});
    return SessionMgr::Instance().GetVeravXML();
}

void SessionMgrBridge::SetVeravXML(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    SessionMgr::Instance().SetVeravXML(strText);
}

void SessionMgrBridge::SetVeravXML2(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    SessionMgr::Instance().SetVeravXML(strText);
    SessionMgr::Instance().AppCore().Command(1, 0, 0, 0, 0);
}

CValue SessionMgrBridge::GetVeravSetJson() {
    TK_CHECK_MAIN_THREAD({});
    const std::string strPath =
        std::string(SessionMgr::Instance().AppCore().GetTmpPath().Str()) + "datacache.json";
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return CValue();
    const std::string strBytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (strBytes.empty()) return CValue();
    std::string strText;
    if (!platform::DecodeText(strBytes, platform::TextEncoding::kGb18030, &strText))
        return CValue();
    CValue top = JsonTextToValue(strText);
    const CValue* pSet = top.Find("VeravSet");
    return pSet != nullptr ? *pSet : CValue();
}

void SessionMgrBridge::SetProxyPasswordProvider(std::function<std::string()> fn) {
    CTAEngine::SetProxyPasswordProvider(std::move(fn));
}

void SessionMgrBridge::SetSessionPolicy(const std::string& strCluster, bool bBalance,
                                        const std::string& strDefHost) {
    TK_CHECK_MAIN_THREAD();
    if (strCluster.empty()) return;
    SessionMgr::Instance().AppCore().SetHostSet(strCluster.c_str(), strDefHost.c_str(), bBalance);
}

std::optional<std::string> SessionMgrBridge::GetSystemCfg(const std::string& strSection,
                                                          const std::string& strKey) {
    TK_CHECK_MAIN_THREAD({});
    return SessionMgr::Instance().GetSystemCfg(strSection, strKey);
}

void SessionMgrBridge::QIMSetNetworkStatus(int nType) {
    TK_CHECK_MAIN_THREAD();
    std::string strName;
    if (nType == 2) {
        nType = getTelecomOperators();
        strName = "ReachableViaWWAN";
    } else if (nType == 1) {
        strName = QimUtil::getWifiName();
    }
    if (strName.empty()) strName = "Unknow";
    SessionMgr::Instance().AppCore().SetOpt("SetNetworkStatus", nType, strName.c_str());
}

CXmlDocument* SessionMgrBridge::VeravDoc() {
    if (m_taapidoc != nullptr) return m_taapidoc.get();
    std::string strText = SessionMgr::Instance().GetVeravXML();
    if (strText.empty()) return nullptr;
    ReplaceEvery(strText, "gb2312", "UTF-8");
    ReplaceEvery(strText, "GB2312", "UTF-8");
    m_taapidoc = CXmlDocument::Parse(strText);
    return m_taapidoc.get();
}

CValue SessionMgrBridge::GetCurentConnectAddr(int nType) {
    TK_CHECK_MAIN_THREAD({});
    int nCluster = 0;
    int nHost = 0;
    SessionMgr::Instance().GetConnectHost(nType, &nCluster, &nHost);
    CXmlDocument* pDoc = VeravDoc();
    if (pDoc == nullptr) return CValue();
    for (const CXmlNode& cluster : pDoc->RootElement().NodesForXPath("////Cluster")) {
        if (GetAttrbuteIntValue(cluster, "ID") != nCluster) continue;
        for (const CXmlNode& host : cluster.NodesForXPath("./Host")) {
            if (GetAttrbuteIntValue(host, "ID") != nHost) continue;
            const std::string ip = GetAttributeStringValue(
                host, GetAttrbuteBoolValue(host, "UseIPV6") != 0 ? "AddrIPV6" : "Addr");
            const std::string port = GetAttributeStringValue(host, "Port");
            const std::string name = GetAttributeStringValue(host, "Name");
            const std::string id = GetAttributeStringValue(host, "ID");
            if (!ip.empty() && !port.empty() && !name.empty() && !id.empty())
                return HostDescription(ip, port, name, id);
        }
    }
    return CValue();
}

CValue SessionMgrBridge::GetAllClusterID() {
    TK_CHECK_MAIN_THREAD({});
    CXmlDocument* pDoc = VeravDoc();
    if (pDoc == nullptr) return CValue();
    CValue ids = CValue::Array();
    for (const CXmlNode& cluster : pDoc->RootElement().NodesForXPath("////Cluster"))
        ids.Append(CValue::Integer(GetAttrbuteIntValue(cluster, "ID")));
    return ids;
}

CValue SessionMgrBridge::GetCfgAddr(const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    CXmlDocument* pDoc = VeravDoc();
    if (pDoc == nullptr) return CValue();
    const int nCluster = static_cast<int>(std::strtol(strClusterID.c_str(), nullptr, 10));
    for (const CXmlNode& cluster : pDoc->RootElement().NodesForXPath("////Cluster")) {
        if (GetAttrbuteIntValue(cluster, "ID") != nCluster) continue;
        CValue hosts = CValue::Array();
        for (const CXmlNode& host : cluster.NodesForXPath("./Host")) {
            const std::string ip = GetAttributeStringValue(host, "Addr");
            const std::string port = GetAttributeStringValue(host, "Port");
            const std::string name = GetAttributeStringValue(host, "Name");
            if (ip.empty() || port.empty() || name.empty()) continue;
            hosts.Append(HostDescription(ip, port, name, GetAttributeStringValue(host, "ID")));
        }
        return hosts;
    }
    return CValue();
}

std::string SessionMgrBridge::GetIXString(CIXCommon* pIX) {
    std::string result;
    if (pIX == nullptr) return result;
    // Room for the whole table at once (GBK grows by half in UTF-8), within
    // what the character cap allows.
    result.reserve(std::min<size_t>(pIX->GetContentLength() * 3 / 2 + 1024, 3 * kTableCharLimit));
    std::string strMessage;
    {
        std::string buffer(kMessageSize, '\0');
        if (pIX->GetErrmsg(buffer.data(), kMessageSize) != nullptr)
            strMessage = Gb18030OrEmpty(buffer.c_str());
    }
    const int nTotal = pIX->GetTotalReturn();
    const WORD wFields = pIX->GetFieldNum();
    char szNumber[16];
    std::snprintf(szNumber, sizeof(szNumber), "%i", pIX->GetReturnNo());
    result += szNumber;
    result += '|';
    result += kRowPlaceholder;
    result += '|';
    result += strMessage;
    result += "\r\n";

    std::string fieldLine;
    for (WORD w = 0; w < wFields; ++w) {
        const IXFieldInfo* pInfo = pIX->GetFieldInfoAt(w);
        if (pInfo == nullptr) continue;
        char szHead[16];
        std::snprintf(szHead, sizeof(szHead), "F%u|", static_cast<unsigned>(pInfo->m_wFieldID));
        fieldLine += szHead;
        fieldLine += Gb18030OrEmpty(
            std::string_view(pInfo->m_szCaption, strnlen(pInfo->m_szCaption, kIXCaptionSize)));
        std::snprintf(szHead, sizeof(szHead), "|%u|", static_cast<unsigned>(pInfo->m_cHidden));
        fieldLine += szHead;
    }
    int nRows = 0;
    if (!fieldLine.empty()) {
        result += fieldLine;
        result += "\r\n";
        if (nTotal >= 1) {
            size_t nChars = Utf16Units(result);
            std::string buffer(kValueSize, '\0');
            std::string line;
            for (bool bRow = pIX->MoveToLine(1); bRow && nChars < kTableCharLimit;
                 bRow = pIX->MoveNext()) {
                line.clear();
                for (WORD w = 0; w < wFields; ++w) {
                    const char* pszValue =
                        pIX->GetItemValueByExtIndex(w, buffer.data(), kValueSize, false);
                    AppendCell(line,
                               pszValue != nullptr ? Gb18030OrEmpty(pszValue) : std::string());
                }
                line += "\r\n";
                result += line;
                nChars += Utf16Units(line);
                ++nRows;
            }
        }
    }
    const size_t nAt = result.find(kRowPlaceholder);
    if (nAt != std::string::npos && nAt + std::strlen(kRowPlaceholder) <= 50) {
        std::snprintf(szNumber, sizeof(szNumber), "%i", nRows);
        result.replace(nAt, std::strlen(kRowPlaceholder), szNumber);
    }
    return result;
}

}  // namespace qim::bridge
