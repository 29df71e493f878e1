// The socket API of the transport, in the manner of the Windows socket
// interface: every socket is created, configured, used and closed through
// these functions, which keep it registered in the context table so that the
// asynchronous calls find its completion port. Every function with a
// trailing out-error sets it to 0 first and, on failure, to a system error
// number or a transport code (net/transport/SockTypes.h); would-block,
// in-progress and interrupted become 17004. No function holds a lock while it
// blocks in the system. Every function may be called from any thread.
//
// Socket-address records are the platform's sockaddr_in or sockaddr_in6, in
// buffers of at least kSockAddrSize bytes.
#pragma once

#include "net/transport/IocpInst.h"
#include "net/transport/SockTypes.h"

struct sockaddr;

constexpr int kSockAddrSize = 28;

// The current system error, 17004 for would-block, in-progress and EINTR.
DWORD SockGetLastError();

// A new TCP (stream) or UDP socket of the family (0 means IPv4), entered in
// the context table; INVALID_SOCKET on failure.
SOCKET SockCreate(int nFamily, BOOL bStream, int nIgnored, DWORD* pError);
SOCKET SockCreateIPv4(BOOL bStream, int nIgnored, DWORD* pError);
// setsockopt. Option 1 at any level (so TCP_NODELAY), SO_SNDBUF, SO_RCVBUF,
// -1 and SO_NOSIGPIPE are accepted without a kernel call (sends never raise
// SIGPIPE here anyway).
BOOL SockSetOpt(SOCKET s, int nLevel, int nOption, const void* pValue, int nLength, DWORD* pError);
BOOL SockBind(SOCKET s, const struct sockaddr* pAddr, int nLength, DWORD* pError);
// listen with a backlog of 128; connections are then taken by the socket's
// accept thread.
BOOL SockListen(SOCKET s, DWORD* pError);
BOOL SockSetNonBlocking(SOCKET s, BOOL bNonBlocking, DWORD* pError);
// Blocking or not as the socket is set; an unfinished non-blocking connect
// gives FALSE with 17004.
BOOL SockConnect(SOCKET s, const struct sockaddr* pAddr, int nLength, DWORD* pError);
// A blocking accept; the new socket is entered in the table, so that
// SockClose closes it.
SOCKET SockAccept(SOCKET s, struct sockaddr* pAddr, int* pnLength, DWORD* pError);
// One send; the bytes sent, or -1.
int SockSend(SOCKET s, const void* pData, int nLength, DWORD* pError);
int SockSendTo(SOCKET s, const void* pData, int nLength, const struct sockaddr* pAddr,
               int nAddrLength, DWORD* pError);
// One receive; the bytes received; 0 with 17005 when the peer closed; -1.
int SockRecv(SOCKET s, void* pBuffer, int nSize, DWORD* pError);
int SockRecvFrom(SOCKET s, void* pBuffer, int nSize, struct sockaddr* pAddr, int* pnAddrLength,
                 DWORD* pError);
int SockShutdown(SOCKET s, int nHow);
// Waits up to nTimeoutMs (-1: no limit) for the socket to be readable (or
// writable with bWrite); 1 ready (an error or the end counts as ready), 0 on
// time-out, -1 with the error.
int SockWaitReady(SOCKET s, BOOL bWrite, int nTimeoutMs, DWORD* pError);
// The socket's pending error (SO_ERROR), cleared by the reading; 0 for none.
DWORD SockTakePendingError(SOCKET s);
// Closes a socket of the table (see CSockCntxsMapper::RemoveSocket); any
// other number is left alone.
void SockClose(SOCKET s);

// Asynchronous operations. Each fails with 17002 when the socket is not in
// the table or not bound to a port; once started, the record belongs to the
// port until a completion wait returns it.
// Makes the socket non-blocking and connects; the operation completes on the
// first readiness with the socket's pending error.
BOOL SockConnectAsync(SOCKET s, const struct sockaddr* pAddr, int nLength, SockOverlapped* pOvl,
                      DWORD* pError);
void SockUpdateConnectContext(SOCKET s);  // nothing to do here
SockAccepter* SockCreateAccepter(CIocpInst* pPort, void* pKey, DWORD nValue, int nIgnored,
                                 DWORD* pError);
// Completes when the listening socket's accept thread has queued a
// connection; the accepter then holds the new socket (in the table,
// non-blocking) and the completion carries the accepter's key.
BOOL SockAcceptAsync(SOCKET s, SockAccepter* pAccepter, void* pIgnored, DWORD nIgnored,
                     SockOverlapped* pOvl, DWORD* pError);
// Binds the accepted socket to the accepter's port with its key and returns
// it; INVALID_SOCKET with 17002 when something is missing, and when the bind
// fails (the socket is then closed).
SOCKET SockUpdateAccepter(SockAccepter* pAccepter, SOCKET sIgnored, DWORD* pError);
void SockGetAccepterAddrs(SockAccepter* pAccepter, void* pIgnored, DWORD nIgnored,
                          struct sockaddr* pLocal, struct sockaddr* pPeer);
// Closes the accepted socket unless kept, and frees the record (NULL is
// ignored).
void SockFreeAccepter(SockAccepter* pAccepter, BOOL bKeep);
// getsockname and getpeername; a failed call leaves its record zeroed.
void SockGetAddrs(SOCKET s, struct sockaddr* pLocal, struct sockaddr* pPeer);
// One send or recv of the whole buffer; the completion reports its bytes.
BOOL SockSendAsync(SOCKET s, const SockBuf* pBuf, SockOverlapped* pOvl, DWORD* pError);
BOOL SockRecvAsync(SOCKET s, const SockBuf* pBuf, SockOverlapped* pOvl, DWORD* pError);

// Not supported (17015).
BOOL SockDisconnectEx(SOCKET s, DWORD nFlags, DWORD* pError);
BOOL SockTransmitFile(SOCKET s, int nFile, DWORD nBytes, DWORD nPerSend, SockOverlapped* pOvl,
                      DWORD nFlags, DWORD* pError);
BOOL SockTransmitPackets(SOCKET s, const void* pPackets, DWORD nCount, DWORD nPerSend,
                         SockOverlapped* pOvl, DWORD nFlags, DWORD* pError);

// Completion ports. A port with the kernel flag watches sockets; NULL with
// 17013 when its kernel queue or thread could not be made.
CIocpInst* IocpCreate(void* pOwner, int nIgnored, DWORD nCapacity, BOOL bKernel, DWORD* pError);
void IocpClose(CIocpInst* pPort);
BOOL IocpBindSocket(SOCKET s, CIocpInst* pPort, void* pKey, DWORD* pError);
// See CIocpInst::GetQueuedCompletion; 17002 for a NULL port.
BOOL IocpGetQueuedCompletion(CIocpInst* pPort, DWORD* pBytes, void** ppKey, SockOverlapped** ppOvl,
                             DWORD nTimeoutMs, DWORD* pError);
// Without a record a waiter gets (bytes, key, no record, TRUE); a record is
// filled as a finished posted operation and joins the completed list.
BOOL IocpPostQueuedCompletion(CIocpInst* pPort, DWORD nBytes, void* pKey, SockOverlapped* pOvl,
                              DWORD* pError);

// The number of socket contexts alive in the process (0 when every socket
// of the transport is closed and every operation handed out).
int SockGetContextCount();
