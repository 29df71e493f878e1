// Key material does not outlive its holder: what a cipher object, the session
// cipher or the secret-text sandbox leaves in memory when it is destroyed (as
// the sanitizer's release hook sees the block) must not depend on its key,
// and a new key must leave nothing of the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/Idea.h"
#include "crypto/symmetric/Rc2.h"
#include "crypto/symmetric/Rc5.h"
#include "crypto/symmetric/Rc6.h"
#include "crypto/symmetric/SandBox.h"
#include "crypto/symmetric/SessionRender.h"
#include "crypto/symmetric/Sm4.h"
#include "tests/support/ReleasedBlocks.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Two keys of one length that differ in every byte, and a third.
const std::string kKeyA = "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6";
const std::string kKeyB = "z9Y8x7W6v5U4t3S2r1Q0p9O8n7M6l5K4";
const std::string kKeyC = "short-key";

const BYTE* KeyBytes(const std::string& key) {
    return reinterpret_cast<const BYTE*>(key.data());
}
int KeyLength(const std::string& key) {
    return static_cast<int>(key.size());
}

// Runs a cipher both ways over a few blocks, so that every schedule a
// direction builds is in the object.
template <class T>
void UseBuffers(T* p) {
    BYTE abyData[48] = {1, 2, 3};
    BYTE abyOut[96];
    int n = p->EncryptBuffer(abyData, sizeof(abyData), abyOut, sizeof(abyOut));
    p->DecryptBuffer(abyOut, n, abyData, sizeof(abyData));
}

// One kind of key holder: built in place in zeroed memory (so that padding is
// the same for every key), keyed, used, and destroyed in place.
struct Holder {
    std::string name;
    size_t nSize;
    std::function<void(void* pPlace, const std::string& key)> fnBuild;
    std::function<void(void* pObject)> fnDestroy;
};

template <class T>
Holder HolderOf(std::string name, std::function<T*(void*, const std::string&)> fnBuild) {
    return {std::move(name), sizeof(T),
            [fnBuild](void* pPlace, const std::string& key) { fnBuild(pPlace, key); },
            [](void* p) { static_cast<T*>(p)->~T(); }};
}

// A cipher of the factory keyed with the key's bytes and its length, then
// the class's own arguments.
template <class T, class... Args>
Holder BufferCipherOf(std::string name, Args... args) {
    return HolderOf<T>(std::move(name), [args...](void* p, const std::string& key) {
        auto* pCipher = new (p) T(KeyBytes(key), KeyLength(key), args...);
        UseBuffers(pCipher);
        return pCipher;
    });
}

std::vector<Holder> Holders() {
    std::vector<Holder> holders;
    for (int nMode = 0; nMode <= 3; ++nMode) {
        holders.push_back(HolderOf<CDesCipher>(
            "CDesCipher mode " + std::to_string(nMode), [nMode](void* p, const std::string& key) {
                auto* pDes = new (p) CDesCipher(key.c_str(), nMode);
                BYTE abyUnits[48] = {};
                pDes->Encrypt(abyUnits, sizeof(abyUnits));
                pDes->Decrypt(abyUnits, sizeof(abyUnits));
                return pDes;
            }));
    }
    holders.push_back(HolderOf<T3DES>("T3DES", [](void* p, const std::string& key) {
        auto* pDes = new (p) T3DES(kDesModeThreeKeyTriple, KeyBytes(key), KeyLength(key));
        UseBuffers(pDes);
        return pDes;
    }));
    holders.push_back(HolderOf<CBlowfish>("CBlowfish", [](void* p, const std::string& key) {
        return new (p) CBlowfish(key.data(), KeyLength(key));
    }));
    holders.push_back(BufferCipherOf<TBLOWFIS>("TBLOWFIS"));
    holders.push_back(BufferCipherOf<TRC2>("TRC2", 1024));
    holders.push_back(BufferCipherOf<TRC5>("TRC5", 12));
    holders.push_back(BufferCipherOf<TRC6>("TRC6", 20));
    holders.push_back(BufferCipherOf<TSM4>("TSM4"));
    holders.push_back(HolderOf<TIDEA>("TIDEA", [](void* p, const std::string& key) {
        auto* pCipher = new (p) TIDEA(KeyBytes(key));
        UseBuffers(pCipher);
        return pCipher;
    }));
    for (int nType = 0; nType < kCipherTypeCount; ++nType) {
        holders.push_back(HolderOf<TSessionRender>(
            "TSessionRender type " + std::to_string(nType),
            [nType](void* p, const std::string& key) {
                auto* pRender = new (p) TSessionRender;
                pRender->SetCipherType(nType);
                pRender->SetKey(KeyBytes(key), KeyLength(key));
                BYTE abyData[48] = {};
                int n = pRender->Encrypt(abyData, sizeof(abyData), nullptr, 0);
                pRender->Decrypt(abyData, n, nullptr, 0);
                return pRender;
            }));
    }
    holders.push_back(HolderOf<CSandBox>("CSandBox", [](void* p, const std::string& key) {
        auto* pBox = new (p) CSandBox;
        pBox->SetText(1, key.c_str());
        return pBox;
    }));
    return holders;
}

// Builds the holder with the key in a block of its own, then destroys it and
// releases the block. *pLive: the object's bytes while it lived; the result:
// its bytes when the block was released.
Bytes LeftBehind(const Holder& holder, const std::string& key, Bytes* pLive) {
    void* pBlock = ::operator new(holder.nSize);
    std::memset(pBlock, 0, holder.nSize);
    holder.fnBuild(pBlock, key);
    const auto* pBytes = static_cast<const unsigned char*>(pBlock);
    pLive->assign(pBytes, pBytes + holder.nSize);
    ReleasedBlockWatch::Watch(pBlock, holder.nSize);
    holder.fnDestroy(pBlock);
    ::operator delete(pBlock);
    return ReleasedBlockWatch::Bytes();
}

bool Contains(const Bytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

TEST(KeyWipe, ADestroyedHolderLeavesNothingOfItsKey) {
    if (!ReleasedBlockWatch::Available()) GTEST_SKIP() << "needs the sanitizer's release hook";
    for (const Holder& holder : Holders()) {
        Bytes liveA, liveB;
        Bytes leftA = LeftBehind(holder, kKeyA, &liveA);
        Bytes leftB = LeftBehind(holder, kKeyB, &liveB);
        ASSERT_EQ(leftA.size(), holder.nSize) << holder.name << ": block not seen released";
        ASSERT_EQ(leftB.size(), holder.nSize) << holder.name;
        // The live objects differ by their keys, so the test would see a key left behind.
        EXPECT_NE(liveA, liveB) << holder.name;
        EXPECT_EQ(leftA, leftB) << holder.name << ": what is left depends on the key";
        EXPECT_FALSE(Contains(leftA, kKeyA)) << holder.name;
    }
}

// Two objects keyed alike after different keys must hold the same bytes.
template <class T, class Rekey>
void ExpectReplacedWhole(const char* pszName, T* pA, T* pB, Rekey fnRekey) {
    fnRekey(pA);
    fnRekey(pB);
    EXPECT_EQ(std::memcmp(pA, pB, sizeof(T)), 0) << pszName << ": bytes of the old key remain";
}

TEST(KeyWipe, ANewKeyLeavesNothingOfTheOldOne) {
    // Built in zeroed memory, so that only what the objects write counts.
    alignas(CDesCipher) unsigned char abyDesA[sizeof(CDesCipher)] = {};
    alignas(CDesCipher) unsigned char abyDesB[sizeof(CDesCipher)] = {};
    for (int nMode = 0; nMode <= 3; ++nMode) {
        // The longest key (mode 3), used both ways so that both directions'
        // schedules are kept, replaced by one of each mode.
        auto* pA = new (abyDesA) CDesCipher(kKeyA.c_str(), 3);
        auto* pB = new (abyDesB) CDesCipher(kKeyB.c_str(), 3);
        for (CDesCipher* p : {pA, pB}) {
            BYTE abyUnits[48] = {};
            p->Decrypt(abyUnits, sizeof(abyUnits));
            p->Encrypt(abyUnits, sizeof(abyUnits));
        }
        ExpectReplacedWhole("CDesCipher", pA, pB,
                            [nMode](CDesCipher* p) { p->SetKey(kKeyC.c_str(), nMode); });
        pA->~CDesCipher();
        pB->~CDesCipher();
    }
    alignas(CBlowfish) unsigned char abyBfA[sizeof(CBlowfish)] = {};
    alignas(CBlowfish) unsigned char abyBfB[sizeof(CBlowfish)] = {};
    auto* pA = new (abyBfA) CBlowfish(kKeyA.data(), KeyLength(kKeyA));
    auto* pB = new (abyBfB) CBlowfish(kKeyB.data(), KeyLength(kKeyB));
    ExpectReplacedWhole("CBlowfish", pA, pB,
                        [](CBlowfish* p) { p->SetKey(kKeyC.data(), KeyLength(kKeyC)); });
    pA->~CBlowfish();
    pB->~CBlowfish();

    TSessionRender renderA, renderB;
    for (TSessionRender* p : {&renderA, &renderB})
        p->SetCipherType(9);
    renderA.SetKey(KeyBytes(kKeyA), KeyLength(kKeyA));
    renderB.SetKey(KeyBytes(kKeyB), KeyLength(kKeyB));
    renderA.SetKey(KeyBytes(kKeyC), KeyLength(kKeyC));
    renderB.SetKey(KeyBytes(kKeyC), KeyLength(kKeyC));
    EXPECT_EQ(std::memcmp(renderA.GetKey(), renderB.GetKey(), kSessionKeyTextMax + 1), 0);
}

}  // namespace
