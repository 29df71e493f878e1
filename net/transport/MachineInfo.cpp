#include "net/transport/MachineInfo.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"
#include "base/clib/Escape.h"
#include "base/clib/FolderTree.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/IpAddr.h"
#include "base/clib/MachineId.h"
#include "base/clib/Md5.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/str/ClibStr.h"
#include "base/sys/Profile.h"
#include "base/sys/SysApi.h"
#include "crypto/symmetric/MachineIdFile.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/transport/HostAddress.h"
#include "platform/ExecutablePath.h"

namespace {

constexpr UINT kItemsCodePage = 936;
constexpr UINT kProgramNameCodePage = 54936;
constexpr int kMaxAdapters = 128;

// Where the identifiers live, and the markers and keys of their files. The
// files of earlier starts depend on them: they never change. The two kept
// in the shared folder are keyed by the global identifier as well.
constexpr char kHomeIdFile[] = ".qimtermid";
constexpr char kHomeIdPrefix[] = "QIM-TERM:";
constexpr char kHomeIdKey[] = "qim.terminal.home";
constexpr char kUserIdFile[] = ".devid";
constexpr char kUserIdPrefix[] = "QIM-DEV:";
constexpr char kUserIdSuffix[] = ":DEV";
constexpr char kUserIdKey[] = "qim.terminal.device";
constexpr char kInstIdFile[] = ".instid";
constexpr char kInstIdPrefix[] = "QIM-INST:";
constexpr char kInstIdSuffix[] = ":INST";
constexpr char kInstIdKey[] = "qim.terminal.install";
constexpr char kIndexFile[] = "termids.ini";
constexpr char kIndexUserKey[] = "_";

const char* const kVirtualMarks[] = {"Hyper-V", "VMware", "Virtual", "VPN"};

struct ItemName {
    const char* pszName;
    const char* pszPlaceholder;
};
constexpr ItemName kItems[kMachineItemCount] = {
    {"LocalIp", "[LocalIp]"},
    {"OSComputerName", "[OSComputerName]"},
    {"OSUserName", "[OSUserName]"},
    {"MemInfo", "[MemInfo]"},
    {"CpuInfo", "[CpuInfo]"},
    {"CpuId", "[CpuId]"},
    {"OSVer", "[OSVer]"},
    {"Ip", "[IP]"},
    {"Macs", "[Macs]"},
    {"DiskSns", "[DiskSns]"},
    {"BiosSn", "[BiosSn]"},
    {"Guid", "[Guid]"},
    {"InternetIp", "[InternetIp]"},
    {"VolumeName", "[VolumeName]"},
    {"FileSystemName", "[FileSystemName]"},
    {"VolumeSerialNumber", "[VolumeSerialNumber]"},
    {"SystemDriverNo", "[SystemDriverNo]"},
    {"SystemDriverSize", "[SystemDriverSize]"},
    {"ProductId", "[ProductId]"},
    {"ProductRevision", "[ProductRevision]"},
    {"SerialNumber", "[SerialNumber]"},
    {"ProxyAddress", "[ProxyAddress]"},
    {"SocketName", "[SocketName]"},
    {"DevGuid", "[DevGuid]"},
    {"InstGuid", "[InstGuid]"},
    {"InternetPort", "[InternetPort]"},
    {"AMWTagInfo", "[AMWTagInfo]"},
    {"DevManufacturer", "[DevManufacturer]"},
    {"DevModel", "[DevModel]"},
};

template <size_t N>
void SetText(char (&szTarget)[N], const char* pszText) {
    clibSafeSprintf(szTarget, static_cast<int>(N), "%s", pszText != nullptr ? pszText : "");
}

template <size_t N>
void SetEscaped(char (&szTarget)[N], const char* pszText) {
    SetText(szTarget, pszText);
    clibEscapeRecordText(TRUE, szTarget, static_cast<int>(N));
}

// Appends "," (when the list is not empty) and the item (when not empty),
// never past 259 characters.
void AppendToList(char* pszList, const char* pszItem) {
    size_t nLength = std::strlen(pszList);
    std::string strAdd = nLength > 0 ? "," : "";
    strAdd += pszItem;
    size_t nRoom = kMachineListSize - 1 - nLength;
    if (strAdd.size() > nRoom) strAdd.resize(nRoom);
    std::memcpy(pszList + nLength, strAdd.data(), strAdd.size());
    pszList[nLength + strAdd.size()] = '\0';
}

bool IsVirtual(const NetAdapterInfo& adapter) {
    for (const char* pszMark : kVirtualMarks) {
        if (std::strstr(adapter.szDescription, pszMark) != nullptr) return true;
    }
    return false;
}

void AddAdapter(const NetAdapterInfo& adapter, MachineValues* pValues) {
    char szText[kMachineListSize];
    SetEscaped(szText, adapter.szName);
    AppendToList(pValues->szAdapterNames, szText);
    SetEscaped(szText, adapter.szDescription);
    AppendToList(pValues->szAdapterDescs, szText);

    clibMacAddr mac;
    std::memcpy(mac.b, adapter.abMac, sizeof(mac.b));
    szText[0] = '\0';
    clibMacToStr(mac, szText, sizeof(szText));
    if (adapter.nKind != NETADAPTER_ETHERNET && adapter.nKind != NETADAPTER_WIRELESS) {
        clibSafeSprintf(szText + std::strlen(szText), 2, "*");
    }
    AppendToList(pValues->szMacs, szText);

    const char* pszIPv4 = nullptr;
    const char* pszIPv6 = nullptr;
    DWORD nCount =
        adapter.nAddressCount < kAdapterAddresses ? adapter.nAddressCount : kAdapterAddresses;
    for (DWORD i = 0; i < nCount; ++i) {
        const char* pszAddress = adapter.aszAddresses[i];
        if (std::strchr(pszAddress, '.') != nullptr) {
            if (pszIPv4 == nullptr) pszIPv4 = pszAddress;
        } else if (pszIPv6 == nullptr) {
            pszIPv6 = pszAddress;
        }
    }
    DWORD dwIPv4 = pszIPv4 != nullptr ? clibStrToIPv4(pszIPv4) : 0;
    const BYTE* p = reinterpret_cast<const BYTE*>(&dwIPv4);
    clibSafeSprintf(szText, sizeof(szText), "%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    AppendToList(pValues->szIPv4s, szText);
    clibIPAddr ipv6 = pszIPv6 != nullptr ? clibStrToIPAddr(pszIPv6) : clibIPAddr{};
    clibIPv6ToStr(ipv6, szText, sizeof(szText));
    AppendToList(pValues->szIPv6s, szText);
}

// The file name of the program, in GB18030 when it converts, escaped.
void SetProgramName(const char* pszPath, MachineValues* pValues) {
    const char* pszName = pszPath != nullptr ? pszPath : "";
    const char* pszSlash = std::strrchr(pszName, '/');
    if (pszSlash != nullptr) pszName = pszSlash + 1;
    char szConverted[sizeof(pValues->szProgramName)];
    if (pszName[0] != '\0' &&
        clibUtf8ToAnsi(pszName, kProgramNameCodePage, szConverted, sizeof(szConverted)) > 0) {
        pszName = szConverted;
    }
    SetEscaped(pValues->szProgramName, pszName);
}

// The default of each item, in item order.
void ItemDefaults(const MachineValues& v, const MachineConnection& c, const char* apsz[]) {
    const char* const aszDefaults[kMachineItemCount] = {
        c.szLocalIp,
        v.szComputerName,
        v.szUserName,
        v.szMemInfo,
        v.szCpuInfo,
        v.szCpuId,
        v.szOSVer,
        !c.bConnected || c.bLocalIPv4 ? v.szIPv4s : v.szIPv6s,
        v.szMacs,
        v.szDiskSns,
        v.szBiosSn,
        v.szGuid,
        c.szInternetIp,
        v.szVolumeName,
        v.szFileSystemName,
        v.szVolumeSerialNumber,
        v.szSystemDriverNo,
        v.szSystemDriverSize,
        "",
        "",
        "",
        c.szProxyAddress,
        c.szSocketName,
        v.szDevGuid,
        v.szInstGuid,
        c.szInternetPort,
        v.szProgramName,
        v.szDevManufacturer,
        v.szDevModel,
    };
    for (int i = 0; i < kMachineItemCount; ++i)
        apsz[i] = aszDefaults[i];
}

// The 29 values: members of the items object where present and not null.
void ItemValues(const MachineValues& values, const MachineConnection& conn,
                const char* pszItemsJson, std::string astrOut[]) {
    const char* apszDefaults[kMachineItemCount];
    ItemDefaults(values, conn, apszDefaults);
    CJsonRef hRoot(pszItemsJson != nullptr && pszItemsJson[0] != '\0'
                       ? JsonParseText(pszItemsJson, kItemsCodePage, kItemsCodePage)
                       : nullptr);
    bool bObject = JsonGetType(hRoot) == JT_OBJECT;
    for (int i = 0; i < kMachineItemCount; ++i) {
        astrOut[i] = apszDefaults[i];
        if (!bObject) continue;
        CJsonRef hMember(JsonGetChild(hRoot, kItems[i].pszName, FALSE));
        if (hMember.HasValue()) astrOut[i] = JsonGetText(hMember, FALSE);
    }
}

}  // namespace

const char* MachineItemName(int nIndex) {
    return nIndex >= 0 && nIndex < kMachineItemCount ? kItems[nIndex].pszName : "";
}

const char* MachineItemPlaceholder(int nIndex) {
    return nIndex >= 0 && nIndex < kMachineItemCount ? kItems[nIndex].pszPlaceholder : "";
}

void BuildMachineValues(const MachineFacts& facts, MachineValues* pValues) {
    if (pValues == nullptr) return;
    std::memset(pValues, 0, sizeof(*pValues));
    SetEscaped(pValues->szComputerName, facts.pszComputerName);
    const char* pszUser = facts.pszUserName;
    SetEscaped(pValues->szUserName, pszUser != nullptr && pszUser[0] != '\0' ? pszUser : "root");
    SetEscaped(pValues->szOSVer, facts.pszKernelName);
    clibSafeSprintf(pValues->szMemInfo, sizeof(pValues->szMemInfo), "%dM", facts.nMemoryKB / 1024);
    for (int i = 0; i < facts.nAdapters && facts.pAdapters != nullptr; ++i) {
        const NetAdapterInfo& adapter = facts.pAdapters[i];
        if (adapter.nKind == NETADAPTER_LOOPBACK || IsVirtual(adapter)) continue;
        AddAdapter(adapter, pValues);
    }
    SetProgramName(facts.pszProgramPath, pValues);
}

void CollectMachineInfo(MachineValues* pValues) {
    char szComputer[kMachineTextSize] = {};
    DWORD dwSize = sizeof(szComputer);
    if (!GetComputerName(szComputer, &dwSize)) szComputer[0] = '\0';
    char szUser[MAX_PATH] = {};
    dwSize = sizeof(szUser);
    if (!clibGetUserName(szUser, &dwSize)) szUser[0] = '\0';
    char szKernel[kMachineTextSize] = {};
    GetOSKernelName(szKernel, sizeof(szKernel));
    char szProgram[MAX_PATH * 4] = {};
    platform::GetExecutablePath(szProgram, sizeof(szProgram));
    std::vector<NetAdapterInfo> adapters(kMaxAdapters);
    MachineFacts facts = {szComputer,
                          szUser,
                          szKernel,
                          clibGetPhysicalMemoryKB(),
                          szProgram,
                          adapters.data(),
                          GetNetAdapters(adapters.data(), kMaxAdapters)};
    BuildMachineValues(facts, pValues);
}

void LoadTerminalIds(const char* pszFolder, MachineValues* pValues) {
    if (pValues == nullptr) return;
    char szUser[MAX_PATH] = {};
    DWORD dwSize = sizeof(szUser);
    if (!clibGetUserName(szUser, &dwSize)) szUser[0] = '\0';
    char szUserMd5[33];
    clibMD5HexOfString(szUser, szUserMd5);
    char szModuleDir[MAX_PATH] = {};
    clibGetModuleDir(nullptr, szModuleDir, sizeof(szModuleDir));
    char szModuleMd5[33];
    clibMD5HexOfString(szModuleDir, szModuleMd5);
    const char* pszShared = clibGetSharedDir();
    if (pszShared[0] != '\0') clibCreatePrivateDirectories(pszShared);
    char szIndex[MAX_PATH];
    clibSafeSprintf(szIndex, sizeof(szIndex), "%s%s", pszShared, kIndexFile);

    char szFile[MAX_PATH];
    clibSafeSprintf(szFile, sizeof(szFile), "%s%s", pszFolder != nullptr ? pszFolder : "",
                    kHomeIdFile);
    // A file that cannot be written leaves an identifier for this run only.
    clibLoadOrCreateGuid(szFile, FALSE, kHomeIdPrefix, nullptr, kHomeIdKey, pValues->szGuid,
                         sizeof(pValues->szGuid), nullptr);

    BOOL bCreated = FALSE;
    clibSafeSprintf(szFile, sizeof(szFile), "%s%s%s", pszShared, szUserMd5, kUserIdFile);
    if (clibLoadOrCreateGuid(szFile, TRUE, kUserIdPrefix, kUserIdSuffix, kUserIdKey,
                             pValues->szDevGuid, sizeof(pValues->szDevGuid), &bCreated) &&
        bCreated) {
        WritePrivateProfileString(szUser, kIndexUserKey, szUserMd5, szIndex);
    }

    bCreated = FALSE;
    clibSafeSprintf(szFile, sizeof(szFile), "%s%s%s%s", pszShared, szUserMd5, szModuleMd5,
                    kInstIdFile);
    if (clibLoadOrCreateGuid(szFile, TRUE, kInstIdPrefix, kInstIdSuffix, kInstIdKey,
                             pValues->szInstGuid, sizeof(pValues->szInstGuid), &bCreated) &&
        bCreated) {
        WritePrivateProfileString(szUser, szModuleMd5, szModuleDir, szIndex);
    }
}

int BuildMachineInfoText(const MachineValues& values, const MachineConnection& conn,
                         const char* pszItemsJson, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return 0;
    std::string astrItems[kMachineItemCount];
    ItemValues(values, conn, pszItemsJson, astrItems);
    std::string strText;
    for (int i = 0; i < kMachineItemCount; ++i) {
        if (i > 0) strText += ';';
        strText += astrItems[i];
    }
    size_t nLength = strText.size() < static_cast<size_t>(nSize - 1)
                         ? strText.size()
                         : static_cast<size_t>(nSize - 1);
    std::memcpy(pszBuffer, strText.data(), nLength);
    pszBuffer[nLength] = '\0';
    return static_cast<int>(nLength);
}

void FillMachineInfoTemplate(const MachineValues& values, const MachineConnection& conn,
                             const char* pszItemsJson, TClibStr& strTemplate) {
    std::string astrItems[kMachineItemCount];
    ItemValues(values, conn, pszItemsJson, astrItems);
    for (int i = 0; i < kMachineItemCount; ++i)
        strTemplate.Replace(kItems[i].pszPlaceholder, astrItems[i].c_str());
}
