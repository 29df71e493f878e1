// Machine information for the terminal information that logins carry: the
// machine values collected once (names, memory, operating system, the
// network adapters' names and addresses, three installation identifiers),
// and the one builder of the 29-item text "a;b;...;z" and of the templates
// whose "[Item]" placeholders take the same items. The network engine and
// the trading stack both describe the machine through these, so the two
// send the same values under the same rules.
//
// Texts are GBK. Nothing here keeps state or takes a lock: the values are
// the caller's, filled once and then only read.
#pragma once

#include "base/sys/Types.h"
#include "net/transport/NetAdapters.h"

class TClibStr;

constexpr int kMachineTextSize = 64;
constexpr int kMachineListSize = 260;
constexpr int kMachineItemCount = 29;

// The machine values; the names are those of the items they feed.
struct MachineValues {
    char szComputerName[kMachineTextSize];  // "OSComputerName", escaped
    char szUserName[kMachineTextSize];      // "OSUserName", escaped
    char szCpuInfo[kMachineTextSize];       // empty
    char szMemInfo[kMachineTextSize];       // "%dM"
    char szOSVer[kMachineTextSize];         // kernel name, escaped
    // Comma-separated, one item per adapter kept (see BuildMachineValues).
    char szAdapterNames[kMachineListSize];
    char szAdapterDescs[kMachineListSize];
    char szMacs[kMachineListSize];
    char szIPv4s[kMachineListSize];
    char szIPv6s[kMachineListSize];
    // The identifiers (LoadTerminalIds).
    char szGuid[kMachineTextSize];      // beside the given folder
    char szDevGuid[kMachineTextSize];   // per user
    char szInstGuid[kMachineTextSize];  // per user and program folder
    // The program's file name, escaped ("AMWTagInfo").
    char szProgramName[512];
    // Never filled here; sent as empty values.
    char szDiskSns[kMachineListSize];
    char szBiosSn[32];
    char szCpuId[kMachineTextSize];
    char szVolumeName[128];
    char szFileSystemName[128];
    char szVolumeSerialNumber[128];
    char szSystemDriverNo[3];
    char szSystemDriverSize[32];
    char szDevManufacturer[kMachineTextSize];
    char szDevModel[kMachineTextSize];
};

// What the machine says of itself, as the collection reads it.
struct MachineFacts {
    const char* pszComputerName;
    const char* pszUserName;  // empty or NULL: "root"
    const char* pszKernelName;
    int nMemoryKB;
    const char* pszProgramPath;  // UTF-8
    const NetAdapterInfo* pAdapters;
    int nAdapters;
};

// The values of the facts; the identifiers stay empty. Adapters of kind
// loopback, or whose description contains "Hyper-V", "VMware", "Virtual"
// or "VPN", are left out; every other adapter adds to each list a ","
// (when the list is not empty) and its item (when not empty): its name,
// its description, its 12-digit hardware address ("*" behind it unless the
// adapter is wired or wireless), its first IPv4 address ("0.0.0.0" for
// none) and its first other address (the zero IPv6 text for none). A list
// is cut at 259 characters.
void BuildMachineValues(const MachineFacts& facts, MachineValues* pValues);
// BuildMachineValues over this machine.
void CollectMachineInfo(MachineValues* pValues);
// Loads, or makes and stores, the three identifiers: szGuid in a file in
// pszFolder, the other two in the shared data folder per user and per
// program folder (recorded in the shared index file when made).
void LoadTerminalIds(const char* pszFolder, MachineValues* pValues);

// What the current connection tells; all empty without one.
struct MachineConnection {
    bool bConnected;
    bool bLocalIPv4;  // the local address is an IPv4 address
    char szLocalIp[kMachineTextSize];
    char szInternetIp[kMachineTextSize];
    char szInternetPort[16];  // "%d"
    char szSocketName[128];
    char szProxyAddress[kMachineTextSize];  // the proxy's server, or empty
};

// The 29 items in order, each the member of that name in the items text (a
// JSON object, GBK; a member that is null, or a text that is no object,
// counts as absent), else its default, joined by ';' and cut to nSize - 1
// bytes. Returns the length written.
int BuildMachineInfoText(const MachineValues& values, const MachineConnection& conn,
                         const char* pszItemsJson, char* pszBuffer, int nSize);
// Replaces every "[Item]" placeholder of the 29 items in the template with
// the item as above; other placeholders stay as they are.
void FillMachineInfoTemplate(const MachineValues& values, const MachineConnection& conn,
                             const char* pszItemsJson, TClibStr& strTemplate);
// The item names and placeholders in order (index 0 to 28).
const char* MachineItemName(int nIndex);
const char* MachineItemPlaceholder(int nIndex);
