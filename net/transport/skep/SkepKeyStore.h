// What a session model keeps for its enciphered channels: the root public
// keys that verify the servers' keys, and a cache of the client's own key
// pairs per key type and size, whose records are stored enciphered in the
// registry emulation (CRegistry) so that they survive restarts. The model's
// key-store operations (SkepCliModelKeys.cpp) work on it.
//
// Stored key record, one per (key type, size index), as the binary value
// "SKEY-<type>-<size index>" of section "PKI", the whole record enciphered
// with Blowfish (ECB) keyed with the model's key-store text:
//
//      0     1  valid (1)
//      4     4  key type, least significant byte first
//      8     1  size index
//     16     8  creation time, seconds since 1970
//     24  1024  public key blob
//   1048  3072  private key blob            (4120 bytes, the rest zero)
//
// The Blowfish key text is a setting of the model whose default every
// installation shares: the records are obfuscated, not protected, so the
// files that hold them are the user's alone and no record or blob is ever
// logged.
#pragma once

#include "base/coll/ClibArray.h"
#include "base/sys/SysApi.h"
#include "crypto/pki/KeyTypes.h"

constexpr int kSkepRootNameSize = 64;  // at most 63 characters
constexpr int kSkepRootGrowBy = 32;

constexpr int kSkepKeyRecordSize = 4120;
constexpr int kSkepKeyRecordType = 4;
constexpr int kSkepKeyRecordSizeIndex = 8;
constexpr int kSkepKeyRecordTime = 16;
constexpr int kSkepKeyRecordPublic = 24;
constexpr int kSkepKeyRecordPrivate = kSkepKeyRecordPublic + kPkiPublicBlobArea;
// Slot of a pair: key type + 5 x size index. The largest pair the
// public-key layer allows (type 1, size index 6) takes slot 31.
constexpr int kSkepKeySlotsPerSize = kPkiTypeCount;
constexpr int kSkepKeySlots = 32;

constexpr int kSkepKeyTextSize = 128;  // key texts of the store, at most 127 characters

// One root certificate: a raw public blob of its key type.
struct SKEP_ROOTCERT {
    char szName[kSkepRootNameSize];
    int nKeyType;
    BYTE bHashType;  // THashRender type of the signatures it verifies
    int nLength;     // bytes given; the rest of abKey is zero
    BYTE abKey[kPkiPublicBlobArea];
};

class CSkepKeyStore {
public:
    CSkepKeyStore();
    ~CSkepKeyStore();  // wipes the cached records
    CSkepKeyStore(const CSkepKeyStore&) = delete;
    CSkepKeyStore& operator=(const CSkepKeyStore&) = delete;

    // Guards the slots and the registry access of the store.
    LPCRITICAL_SECTION GetLock() { return &m_csStore; }
    // The record area of a slot (0 to 31), made on first use; NULL when no
    // memory is left. Under the lock.
    BYTE* Slot(int nSlot);

    // Filled at start-up, before any verification; not locked.
    TClibArray<SKEP_ROOTCERT> m_aRoots;

private:
    CRITICAL_SECTION m_csStore;
    BYTE* m_pSlots;  // owned; kSkepKeySlots records, guarded by m_csStore
};
