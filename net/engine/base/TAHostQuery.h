// The address query of command 4072: one short exchange with a quote host
// that answers with the terminal's address as that host sees it. The engine
// (through its fastest-host finder) and the trading stack (through its own
// site finder) both run it; the caller's connector supplies the proxy chain
// and the connect time-out, the query its own deadline of 8 seconds.
//
// A host text that is not a public address (unresolved, loopback, private,
// link-local, broadcast) is replaced by a quote host of "connect.cfg" in the
// program's folder, section "HQHOST", when that file names one.
//
// Any thread may call these functions; the connector is only read.
#pragma once

#include <cstdint>

#include "base/clib/IpAddr.h"
#include "base/str/ClibStr.h"
#include "base/sys/Types.h"

class CDirectIo;

constexpr int kHostQueryDeadlineMs = 8000;
constexpr int kHostQueryWaitSec = 2;  // longest wait of one receive
constexpr WORD kHostQueryCommand = 4072;
constexpr DWORD kHostQueryRequestSize = 16;
constexpr DWORD kHostQueryHeaderSize = 16;
constexpr DWORD kHostQueryBodyCapacity = 32804;  // one byte kept for the closing zero
constexpr DWORD kHostQueryMaxBody = kHostQueryBodyCapacity - 1;
constexpr WORD kHostQueryDefaultPort = 7709;
constexpr WORD kHostQueryTextWithPort = 56;  // the answer's kind: "address,port"
constexpr WORD kHostQueryAddressOnly = 34;   // the answer's kind: the address alone
constexpr char kConnectCfgName[] = "connect.cfg";
constexpr char kConnectCfgSection[] = "HQHOST";

// Writes the 16-byte request: a family-14 request header of kind 12 with
// command 4072 and both lengths 6, then the 32-bit value 1.
void TABuildHostQueryRequest(BYTE* pRequest);

// The body length the 16-byte answer header announces; false when it is
// above kHostQueryMaxBody.
bool TAHostQueryBodyLength(const BYTE* pHeader, DWORD* pnBody);

// Reads the address and port of a whole answer (header and body, nLength
// bytes). False for a short packet, a body length above kHostQueryMaxBody or
// an answer kind other than the two known; the outputs are then zero.
bool TAParseHostQueryAnswer(const BYTE* pAnswer, DWORD nLength, clibIPAddr* pAddr, WORD* pnPort);

// The quote host "connect.cfg" (the file at pszFile) names: entry
// "PrimaryHost" when it lies below "HostNum", else entry nRandom modulo
// "HostNum". False when the file names none (no file, "HostNum" 0 or an empty
// address).
bool TAReadConnectCfgHost(const char* pszFile, unsigned nRandom, TClibStr* pHost, WORD* pnPort);

// The full path of "connect.cfg" in the program's folder.
TClibStr TAConnectCfgPath();

// Runs the query against the host through the connector's proxies, within
// 8 seconds from now (the connector's deadline is set to that). True with
// the address and port read; false with both zero on any failure.
bool TAQueryHostAddress(CDirectIo* pIo, const char* pszHost, WORD nPort, clibIPAddr* pAddr,
                        WORD* pnPort);
