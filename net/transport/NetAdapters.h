// The machine's network adapters with their hardware and IP addresses, and a
// hardware address that identifies the machine, for the terminal information
// of logins and the local address of a connection.
//
// Threads: the cached list (GetAdapterList and everything built on it) is
// guarded by a process-wide recursive lock; GetNetAdapters and
// BuildAdapterList work on the caller's array only. Any thread may call them.
#pragma once

#include "base/clib/IpAddr.h"
#include "base/sys/Types.h"

// Adapter kinds.
enum {
    NETADAPTER_ETHERNET = 6,
    NETADAPTER_PPP = 23,
    NETADAPTER_LOOPBACK = 24,
    NETADAPTER_SLIP = 28,
    NETADAPTER_WIRELESS = 71,
};

constexpr int kAdapterTextSize = 128;
constexpr int kAdapterAddresses = 5;
constexpr int kAdapterAddressSize = 64;
constexpr int kAdapterCacheSize = 64;

struct NetAdapterInfo {
    DWORD nKind;   // NETADAPTER_
    DWORD nIndex;  // position at which the interface was first met
    char szName[kAdapterTextSize];
    char szDescription[kAdapterTextSize];  // a copy of the name
    BYTE abMac[6];                         // zero when none was read
    DWORD nAddressCount;
    char aszAddresses[kAdapterAddresses][kAdapterAddressSize];  // normalised, no two alike
};

// One entry of an interface address list: an interface name, the numeric
// text of one of its addresses (IPv6 without its zone), the interface's
// hardware address, and whether the interface is up and is a loopback one.
struct NetIfEntry {
    const char* pszName;
    const char* pszAddress;
    BYTE abMac[6];
    bool bUp = true;
    bool bLoopback = false;
};

// Calls pfnVisit with every IPv4 and IPv6 entry of the machine's interface
// list (the texts valid during the call); FALSE when the list cannot be read.
typedef void (*PFN_NETIFVISIT)(const NetIfEntry* pEntry, void* pUser);
BOOL VisitNetIfEntries(PFN_NETIFVISIT pfnVisit, void* pUser);

// Builds adapter records from interface entries into the caller's array, in
// the order interfaces are first met (unsorted): one record per name
// (compared without case) while nCapacity allows, at most five distinct
// addresses each. Returns the number of records.
int BuildAdapterList(const NetIfEntry* pEntries, int nEntries, NetAdapterInfo* pAdapters,
                     int nCapacity);
// Sorts records by rank (wired with addresses first, then without, other
// kinds, loopback; Bluetooth and virtual adapters last), equal ranks by index.
void SortAdapters(NetAdapterInfo* pAdapters, int nCount);

// The machine's adapters, sorted; 0 when the interface list cannot be read.
int GetNetAdapters(NetAdapterInfo* pAdapters, int nCapacity);
// The cached record at the index, or NULL past the end; the cache is built on
// first use or when bRefresh is set. A record stays valid until the next
// rebuild.
const NetAdapterInfo* GetAdapterList(BOOL bRefresh, int nIndex);

// A hardware address that identifies the machine: the first wired or
// wireless adapter's, else one made from the public address of a PPP or SLIP
// adapter, else a random one from the kernel's random source. Always TRUE.
BOOL GetMacAddress(BYTE* pMac);
// The same choice over the given records.
void ChooseMachineMac(const NetAdapterInfo* pAdapters, int nCount, BYTE* pMac);
// The hardware address of the adapter that owns the address; FALSE when none
// does, its address is zero, or it is a PPP or SLIP adapter.
BOOL GetMacForAddress(const clibIPAddr* pAddr, BYTE* pMac);
// GetMacForAddress, else GetMacAddress; always TRUE.
BOOL GetMacForAddressOrAny(const clibIPAddr* pAddr, BYTE* pMac);
// The first cached adapter's hardware address; TRUE when it is not zero.
BOOL GetFirstAdapterMac(BYTE* pMac);
// "<host name>#<twelve hex digits of GetMacAddress>", cut to 259 characters
// and to the buffer. Returns the buffer.
char* GetHostNameAndMac(char* pszBuffer, int nSize);
// A loopback address, or one that an adapter holds.
BOOL IsLocalAddress(const char* pszAddress);
BOOL HasIPv4Address();
BOOL HasIPv6Address();  // an address that is not IPv4
