// The one process-wide table of the transport's sockets: every socket maps to
// its context record (binding to a completion port, pending operations,
// readiness, accepted connections of a listening socket).
//
// Locks: the table's mutex guards the map, the list and each context's
// accepted queue. A context's readiness fields and pending list are guarded
// by the mutex of the port it is bound to. A port's mutex may be held while
// the table's is taken (to unlink a context whose last reference goes), never
// the other way round. Every operation may be called from any thread.
#pragma once

#include <cstdint>

#include "base/coll/ClibList.h"
#include "base/coll/ClibMap.h"
#include "base/sys/SysApi.h"
#include "net/transport/SockTypes.h"

class CSockCntxsMapper;

// Ready bits of a context.
enum {
    SOCKREADY_ACCEPT = 2,
    SOCKREADY_WRITE = 8,
    SOCKREADY_READ = 16,
    SOCKREADY_EOF = 32,
};

// The context of one socket; an element of the table's list, so its address
// stays put for its life. Reference counted: the record is unlinked when the
// count reaches 0.
struct SockCntx {
    CSockCntxsMapper* pOwner;
    TClibPosition posNode;  // its own node in the table's list
    SOCKET m_hSocket;
    LONG nRef;     // changed atomically
    BYTE bStream;  // a stream socket (short reads and writes mean drained)
    BYTE bBound;   // bound to pPort with pKey; written under the table mutex
    CIocpInst* pPort;
    void* pKey;
    uint32_t nQueueTag;  // identifies the registration with the port's queue

    // Guarded by the port's mutex.
    DWORD nEventSeq;           // every readiness event, started operation, queued accept
    SockOverlapped* pPending;  // in start order
    DWORD nReadyBits;          // SOCKREADY_
    BYTE bQueued;              // in the port's ready queue
    DWORD nHandledSeq;         // nEventSeq at the start of the last pass
    BYTE bInPass;              // a thread performs I/O on the detached list
    BYTE bClosed;              // the socket was closed; operations are cancelled
    BYTE bCloseDeferred;       // closing waits for the running pass

    // Listening sockets only; guarded by the table mutex.
    TClibList<SOCKET>* m_pSockets;  // accepted sockets waiting for an accept
    DWORD_PTR m_tAccept;            // the accept thread, 0 when none
};

class CSockCntxsMapper {
public:
    CSockCntxsMapper();
    virtual ~CSockCntxsMapper();
    CSockCntxsMapper(const CSockCntxsMapper&) = delete;
    CSockCntxsMapper& operator=(const CSockCntxsMapper&) = delete;

    // The process-wide table; it is never destroyed, so that threads still
    // running at exit find it whole.
    static CSockCntxsMapper* Instance();

    // Creates the context (one reference, nothing bound) and maps the socket
    // to it; 17002 when the number is already mapped.
    BOOL AddSocket(SOCKET s, DWORD* pError);
    // Binds the socket to the port with the key (a later call replaces them)
    // and, unless it listens, registers it with the port's kernel queue.
    // 17002 for a missing port, a port without kernel queue or an unknown
    // socket.
    BOOL BindSocket(SOCKET s, CIocpInst* pPort, void* pKey, DWORD* pError);
    // The context with one more reference, or NULL.
    SockCntx* FindCntx(SOCKET s);
    // For an event of a port's kernel queue: the context of the socket with
    // one more reference when it is still registered with that port under
    // that tag, else NULL (the socket was closed and its number reused).
    SockCntx* FindCntxForEvent(SOCKET s, CIocpInst* pPort, uint32_t nTag);
    // The context with one more reference and its port (NULL when unbound).
    SockCntx* FindBoundCntx(SOCKET s, CIocpInst** ppPort);
    void AddRefCntx(SockCntx* pCntx);
    // The last release unlinks the record.
    void ReleaseCntx(SockCntx* pCntx);
    // Closes the socket: unmapped, unregistered, shut down, its accept thread
    // joined, its queued connections closed, closed, its pending operations
    // cancelled. A socket that is not mapped is left alone.
    void RemoveSocket(SOCKET s);

    // Starts the accept thread of a listening socket (after listen). An
    // unknown socket is left alone (TRUE); the system error when the thread
    // cannot be started.
    BOOL StartAccepter(SOCKET s, DWORD* pError);
    // The oldest accepted socket of a listening context, or INVALID_SOCKET.
    SOCKET PopAccepted(SockCntx* pCntx);

    // The number of contexts alive (mapped or still referenced).
    int GetCount();

private:
    static void* AcceptThread(void* pParam);
    void QueueAccepted(SockCntx* pCntx, SOCKET s);
    // The mapped context or NULL.
    SockCntx* Lookup(SOCKET s) REQUIRES(m_csTable);

    CRITICAL_SECTION m_csTable;                                 // plain
    TClibList<SockCntx> m_lstCntxs GUARDED_BY(m_csTable);       // the records themselves
    TClibMap<DWORD, void*> m_mapSockets GUARDED_BY(m_csTable);  // socket number to SockCntx*
};
