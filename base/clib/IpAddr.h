// IP addresses in one 16-byte form for IPv4 and IPv6 (IPv4 a.b.c.d is held as
// ::a.b.c.d), 4-byte IPv4 addresses, masks and address ranges, socket-address
// records and hardware (MAC) addresses. No function keeps state.
#pragma once

#include "base/sys/Types.h"

struct sockaddr;

// 16 bytes in network order. ::1 counts as 127.0.0.1 wherever an IPv4
// address is taken out of this form.
struct clibIPAddr {
    BYTE b[16];
};
// IPv4 addresses are DWORDs in network order: the first dotted number is the
// first byte in memory (the lowest byte of the integer on this platform).
struct clibIPv4Range {
    DWORD dwStart;
    DWORD dwEnd;  // included
};
struct clibIPRange {
    clibIPAddr start;
    clibIPAddr end;  // included
};
struct clibMacAddr {
    BYTE b[6];
};

extern "C" {

// Texts.
BOOL clibIsIPv6Str(const char* psz);  // contains ":"
BOOL clibIsIPv4Str(const char* psz);  // NULL or contains "."
// Dotted text (blanks ignored) of exactly four numbers 0-255; 0 otherwise.
DWORD clibStrToIPv4(const char* psz);
char* clibIPv4ToStr(DWORD dwAddr, char* pszBuffer, int nSize);       // "%d.%d.%d.%d"
char* clibIPv4ToCommaStr(DWORD dwAddr, char* pszBuffer, int nSize);  // "%d,%d,%d,%d"
// Dotted IPv4, IPv6 ("::" gaps, a dotted tail); zero for NULL or malformed.
clibIPAddr clibStrToIPAddr(const char* psz);
char* clibIPv6ToStr(clibIPAddr addr, char* pszBuffer, int nSize);
// IPv6 text for an IPv6 address, otherwise the dotted IPv4 part.
char* clibIPAddrToStr(clibIPAddr addr, char* pszBuffer, int nSize);
char* clibIPAddrToCommaStr(clibIPAddr addr, char* pszBuffer, int nSize);  // 16 decimals

// Socket-address records (the platform's sockaddr_in and sockaddr_in6; an
// output record must hold 28 bytes and be zeroed by the caller). Ports are
// in host order.
DWORD clibSockAddrGetIPv4(const struct sockaddr* pAddr);
char* clibSockAddrIPv4ToStr(const struct sockaddr* pAddr, char* pszBuffer, int nSize);
char* clibSockAddrToStr(const struct sockaddr* pAddr, char* pszBuffer, int nSize);
WORD clibSockAddrGetPort(const struct sockaddr* pAddr);  // 0 for NULL
WORD clibSockAddrPort(const struct sockaddr* pAddr);
clibIPAddr clibSockAddrToIPAddr(const struct sockaddr* pAddr);  // zero for NULL
// A compact record: the family in byte 1, the address from byte 2.
DWORD clibAddrRecGetIPv4(const void* pRec);
clibIPAddr clibAddrRecToIPAddr(const void* pRec);
void clibIPv4ToSockAddr(DWORD dwAddr, WORD nPort, struct sockaddr* pAddr, int* pnLen);
// Family 0 means AF_INET.
void clibIPv4ToSockAddrEx(DWORD dwAddr, WORD nPort, int nFamily, struct sockaddr* pAddr,
                          int* pnLen);
// Family 0: an IPv6 record for an IPv6 address, else an IPv4 record. Family 2
// (AF_INET): always IPv4 (0.0.0.0 for an IPv6 address). Any other family: an
// IPv6 record carrying that family value.
void clibIPAddrToSockAddr(clibIPAddr addr, WORD nPort, int nFamily, struct sockaddr* pAddr,
                          int* pnLen);
void clibIPAddrToSockAddrAuto(clibIPAddr addr, WORD nPort, struct sockaddr* pAddr, int* pnLen);

// Forms.
clibIPAddr clibIPv4ToIPAddr(DWORD dwAddr);
DWORD clibIPAddrGetIPv4(clibIPAddr addr);  // 0 for an IPv6 address
BOOL clibIsIPv4Addr(clibIPAddr addr);      // the first 12 bytes are zero
BOOL clibIsIPv4Mapped(clibIPAddr addr);    // ::ffff:a.b.c.d
void clibCopyIPv4(const DWORD* pSource, DWORD* pTarget);
void clibCopyIPAddr(const clibIPAddr* pSource, clibIPAddr* pTarget);
DWORD clibIPv4Value(DWORD dwAddr);
clibIPAddr clibIPAddrValue(clibIPAddr addr);
DWORD clibIPv4ToHostOrder(DWORD dwAddr);  // first byte highest

// Comparison (difference of the first unequal bytes) and classification.
int clibCompareIPv4(DWORD dwA, DWORD dwB);
int clibCompareIPAddr(clibIPAddr a, clibIPAddr b);
BOOL clibIsLoopbackIPv4(DWORD dwAddr);
BOOL clibIsBroadcastIPv4(DWORD dwAddr);
BOOL clibIsPrivateIPv4(DWORD dwAddr);
BOOL clibIsPublicIPv4(DWORD dwAddr);
BOOL clibIsIPv6Loopback(clibIPAddr addr);
BOOL clibIsLoopbackAddr(clibIPAddr addr);
BOOL clibIsBroadcastAddr(clibIPAddr addr);
BOOL clibIsPrivateAddr(clibIPAddr addr);
BOOL clibIsPublicAddr(clibIPAddr addr);

// Masks and ranges. A text with an octet above 255 is refused: FALSE, or a
// zero address, mask or range.
// "a.b.c.d", "*" or empty parts for any byte, optional "/prefix".
BOOL clibStrToIPv4Mask(const char* psz, DWORD* pdwAddr, DWORD* pdwMask);
BOOL clibStrToIPAddrMask(const char* psz, clibIPAddr* pAddr, clibIPAddr* pMask);
DWORD clibIPv4And(DWORD dwAddr, DWORD dwMask);
clibIPAddr clibIPAddrAnd(clibIPAddr addr, clibIPAddr mask);
clibIPv4Range clibIPv4MaskToRange(DWORD dwAddr, DWORD dwMask);
clibIPRange clibIPAddrMaskToRange(clibIPAddr addr, clibIPAddr mask);
// "start-end" (either order), "a.b.c.d" or "a.b.c.d/prefix".
clibIPv4Range clibStrToIPv4Range(const char* psz);
void clibStrToIPRange(const char* psz, clibIPRange* pRange);
BOOL clibIPv4InRange(DWORD dwAddr, clibIPv4Range range);
BOOL clibIPAddrInRange(clibIPAddr addr, const clibIPRange* pRange);
char* clibIPv4MaskToStr(DWORD dwAddr, DWORD dwMask, char* pszBuffer, int nSize);  // a.b.c.d/n
char* clibIPv6MaskToStr(clibIPAddr addr, clibIPAddr mask, char* pszBuffer, int nSize);
char* clibIPAddrMaskToStr(clibIPAddr addr, clibIPAddr mask, char* pszBuffer, int nSize);

// Arithmetic on addresses as big-endian numbers. The byte forms count a carry
// (or borrow) out of the first byte in *pnOverflow (+1 or -1).
DWORD clibIPv4AddBytes(DWORD dwAddr, DWORD dwAdd, int* pnOverflow);
clibIPAddr clibIPAddrAddBytes(clibIPAddr addr, clibIPAddr add, int* pnOverflow);
DWORD clibIPv4SubBytes(DWORD dwAddr, DWORD dwSub, int* pnOverflow);
clibIPAddr clibIPAddrSubBytes(clibIPAddr addr, clibIPAddr sub, int* pnOverflow);
DWORD clibIPv4AddInt(DWORD dwAddr, int nCount);
clibIPAddr clibIPAddrAddInt(clibIPAddr addr, int nCount);
// a - b when its magnitude is at most 0xFFFFFF; otherwise 0x7FFFFFFF or
// 0x80000000 by its sign.
int clibIPv4Diff(DWORD dwA, DWORD dwB);
int clibIPAddrDiff(clibIPAddr a, clibIPAddr b);

// Hardware addresses: twelve hex digits, or 17 characters with a separator
// between the pairs; zero for any other length.
clibMacAddr clibStrToMac(const char* psz);
// Twelve upper-case hex digits appended to the terminated text in the buffer
// (cut within nSize).
char* clibMacToStr(clibMacAddr mac, char* pszBuffer, int nSize);
clibMacAddr clibMakeMacFromIPv4(DWORD dwAddr, BYTE bKind);  // FF, bKind, a, b, c, d
// FF, E0 and four bytes from the kernel's random source.
clibMacAddr clibMakeRandomMac();

}  // extern "C"
