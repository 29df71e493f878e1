// What the fuzz targets of a peer's keys share: a resource manager and a
// model that is never started (the key operations need no threads), and a
// peer whose framing hooks are never called.
#pragma once

#include <cstdlib>

#include "base/rsm/SysRSManager.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace skepfuzz {

class KeyPeer : public CSkepPeer {
public:
    explicit KeyPeer(CSkepCliModel* pModel) : CSkepPeer(pModel) {}
    BOOL EncodeRequest(SKEP_TRANSACTION*, SKEP_MSG*) override { return FALSE; }
    BOOL DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG*) override { return FALSE; }
    DWORD GetPacketSize(DWORD, const BYTE*, DWORD) override { return 0; }
    BOOL MatchPacket(SKEP_TRANSACTION*, SKEP_TRANSACTION**, WORD*, int*, DWORD*) override {
        return FALSE;
    }
};

struct Harness {
    Harness() : manager(nullptr) {
        manager.SetBufferSize(65536);
        manager.SetPoolParams(0, 10000);
        manager.RebuildPools();
        pModel = new CSkepCliModel(&manager, nullptr, 1);
        pPeer = new KeyPeer(pModel);
    }
    ~Harness() {
        pPeer->Release(nullptr, 0);
        pModel->Release();
    }
    CSysRSManager manager;
    CSkepCliModel* pModel;
    KeyPeer* pPeer;
};

}  // namespace skepfuzz
