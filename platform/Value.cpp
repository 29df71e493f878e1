#include "platform/Value.h"

#include <malloc.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QIM_VALUE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QIM_VALUE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QIM_VALUE_POISON(p, n) ((void)(p), (void)(n))
#define QIM_VALUE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace {

// Dictionaries up to this size are searched in order.
constexpr size_t kIndexThreshold = 16;
// Containers made with more room than this get it apart from their block,
// as any grown container does.
constexpr size_t kRoomMax = 4096;
// The first block of items a container without room takes.
constexpr size_t kFirstGrowth = 4;

// Blocks of containers a thread freed, kept for its next ones: answers are
// built and dropped a table at a time, and the allocator keeps only a few
// blocks of each size at hand, so each row would otherwise pay its slow
// path. Blocks come in sizes of kGrain bytes up to kCachedMax; the cache
// holds at most kCacheBytes, and frees it when the thread ends. A block may
// be freed by another thread than the one that made it (a tree handed on):
// it joins the freeing thread's cache.
constexpr size_t kGrain = 64;
constexpr size_t kCachedMax = 4096;
constexpr size_t kCacheBytes = 256 * 1024;

class BlockCache {
public:
    constexpr BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache() {
        // Trees that outlive the thread's cache (statics ended after it)
        // free their blocks straight away.
        m_bClosed = true;
        for (FreeBlock*& pHead : m_heads) {
            while (pHead != nullptr) {
                FreeBlock* pNext = Take(pHead);
                ::operator delete(static_cast<void*>(pHead));
                pHead = pNext;
            }
        }
    }

    // The bytes a block of nBytes takes: a whole number of grains while it
    // can be kept.
    static size_t Rounded(size_t nBytes) {
        return nBytes <= kCachedMax ? (nBytes + kGrain - 1) / kGrain * kGrain : nBytes;
    }
    void* Allocate(size_t nBytes) {
        if (nBytes <= kCachedMax) {
            FreeBlock*& pHead = m_heads[nBytes / kGrain - 1];
            if (pHead != nullptr) {
                FreeBlock* pBlock = pHead;
                pHead = Take(pBlock);
                m_nBytes -= nBytes;
                QIM_VALUE_UNPOISON(pBlock, nBytes);
                return pBlock;
            }
        }
        return ::operator new(nBytes);
    }
    // nBytes as Rounded gave it.
    void Free(void* p, size_t nBytes) noexcept {
        if (nBytes > kCachedMax || m_nBytes + nBytes > kCacheBytes || m_bClosed) {
            ::operator delete(p);
            return;
        }
        FreeBlock*& pHead = m_heads[nBytes / kGrain - 1];
        FreeBlock* pBlock = new (p) FreeBlock{pHead};
        QIM_VALUE_POISON(pBlock, nBytes);
        pHead = pBlock;
        m_nBytes += nBytes;
    }

private:
    struct FreeBlock {
        FreeBlock* pNext;
    };
    // The next block of the list pBlock heads (its link is readable while
    // the rest of a kept block is poisoned under the address sanitizer).
    static FreeBlock* Take(FreeBlock* pBlock) {
        QIM_VALUE_UNPOISON(pBlock, sizeof(FreeBlock));
        return pBlock->pNext;
    }

    FreeBlock* m_heads[kCachedMax / kGrain] = {};
    size_t m_nBytes = 0;
    bool m_bClosed = false;
};

thread_local BlockCache t_blocks;

// Answers of thousands of rows are built and dropped on every refresh: with
// the allocator's defaults the freed top of the heap goes back to the
// system each time and is faulted in again, page by page, by the next
// answer. The heap keeps up to kHeapKept of it instead, and blocks below
// kMapFrom come from the heap rather than from mappings of their own.
constexpr int kHeapKept = 64 << 20;
constexpr int kMapFrom = 16 << 20;
const bool g_bHeapTuned =
    mallopt(M_TRIM_THRESHOLD, kHeapKept) == 1 && mallopt(M_MMAP_THRESHOLD, kMapFrom) == 1;

// Moves nCount items to uninitialised storage at pTo, ending the ones left
// behind.
template <class T>
void Relocate(T* pFrom, size_t nCount, T* pTo) noexcept {
    for (size_t i = 0; i < nCount; ++i) {
        new (pTo + i) T(std::move(pFrom[i]));
        pFrom[i].~T();
    }
}

// The room behind a container's header (of its own type: a dictionary's
// is longer).
template <class T, class Block>
T* RoomOf(Block* pBlock) {
    return reinterpret_cast<T*>(pBlock + 1);
}

// Room for nNeed items in all.
template <class T, class Block>
void ReserveItems(Block* pBlock, size_t nNeed) {
    if (nNeed <= pBlock->nCapacity) return;
    if (nNeed > std::numeric_limits<uint32_t>::max())
        throw std::length_error("value container too large");
    // A kept block's whole size is room too.
    const size_t nBytes = BlockCache::Rounded(nNeed * sizeof(T));
    T* pNew = static_cast<T*>(t_blocks.Allocate(nBytes));
    Relocate(pBlock->pItems, pBlock->nCount, pNew);
    if (pBlock->pItems != RoomOf<T>(pBlock))
        t_blocks.Free(pBlock->pItems, BlockCache::Rounded(pBlock->nCapacity * sizeof(T)));
    pBlock->pItems = pNew;
    pBlock->nCapacity = static_cast<uint32_t>(nBytes / sizeof(T));
}

// The place of one more item at the end; the caller constructs it there
// and then counts it.
template <class T, class Block>
T* NextItem(Block* pBlock) {
    if (pBlock->nCount == pBlock->nCapacity) {
        const size_t nCapacity = pBlock->nCapacity;
        ReserveItems<T>(pBlock, nCapacity < kFirstGrowth ? kFirstGrowth : nCapacity * 2);
    }
    return pBlock->pItems + pBlock->nCount;
}

template <class T, class Block>
void EraseItem(Block* pBlock, size_t nIndex) noexcept {
    T* pItems = pBlock->pItems;
    pItems[nIndex].~T();
    Relocate(pItems + nIndex + 1, pBlock->nCount - nIndex - 1, pItems + nIndex);
    --pBlock->nCount;
}

// Ends the items and frees the container's blocks.
template <class T, class Block>
void DestroyBlock(Block* pBlock) noexcept {
    for (T *p = pBlock->pItems, *pEnd = p + pBlock->nCount; p != pEnd; ++p)
        p->~T();
    if (pBlock->pItems != RoomOf<T>(pBlock))
        t_blocks.Free(pBlock->pItems, BlockCache::Rounded(pBlock->nCapacity * sizeof(T)));
    const size_t nBytes = pBlock->nBlockBytes;
    pBlock->~Block();
    t_blocks.Free(pBlock, nBytes);
}

// A container's block: its header, then room for at least nRoom items.
template <class Block, class T>
Block* MakeBlock(size_t nRoom) {
    static_assert(sizeof(Block) % alignof(T) == 0);
    const size_t nInBlock = nRoom <= kRoomMax ? nRoom : 0;
    const size_t nBytes = BlockCache::Rounded(sizeof(Block) + nInBlock * sizeof(T));
    void* p = t_blocks.Allocate(nBytes);
    Block* pBlock = new (p) Block;
    pBlock->nBlockBytes = static_cast<uint32_t>(nBytes);
    pBlock->pItems = RoomOf<T>(pBlock);
    pBlock->nCapacity = static_cast<uint32_t>((nBytes - sizeof(Block)) / sizeof(T));
    if (nRoom > pBlock->nCapacity) {
        try {
            ReserveItems<T>(pBlock, nRoom);
        } catch (...) {
            pBlock->~Block();
            t_blocks.Free(p, nBytes);
            throw;
        }
    }
    return pBlock;
}

}  // namespace

// Key hash -> entry position, open addressing in one block, kept at most
// half full.
struct CValue::KeyIndex {
    struct Slot {
        uint32_t nHash;
        uint32_t nPos;  // entry position + 1; 0 for an empty slot
    };
    size_t nMask;     // slot count - 1 (a power of two)
    size_t nIndexed;  // entries 0 .. nIndexed - 1 are in the index
    Slot* Slots() { return reinterpret_cast<Slot*>(this + 1); }

    static KeyIndex* Make(size_t nSlots) {
        void* p = ::operator new(sizeof(KeyIndex) + nSlots * sizeof(Slot));
        KeyIndex* pIndex = new (p) KeyIndex{nSlots - 1, 0};
        std::memset(static_cast<void*>(pIndex->Slots()), 0, nSlots * sizeof(Slot));
        return pIndex;
    }
    // The index of the dictionary's entries, brought up to date: entries are
    // only ever appended between look-ups, or removed, which drops it.
    static KeyIndex* Of(const DictBlock* pDict) {
        KeyIndex* pIndex = pDict->pIndex;
        const size_t nCount = pDict->nCount;
        if (pIndex == nullptr || pIndex->nMask + 1 < nCount * 2) {
            size_t nSlots = 64;
            while (nSlots < nCount * 2)
                nSlots *= 2;
            ::operator delete(pIndex);
            pDict->pIndex = nullptr;
            pIndex = pDict->pIndex = Make(nSlots);
        }
        Slot* pSlots = pIndex->Slots();
        for (size_t n = pIndex->nIndexed; n < nCount; ++n) {
            const uint32_t nHash = pDict->pItems[n].m_key.Hash();
            size_t i = nHash & pIndex->nMask;
            while (pSlots[i].nPos != 0)
                i = (i + 1) & pIndex->nMask;
            pSlots[i] = {nHash, static_cast<uint32_t>(n + 1)};
        }
        pIndex->nIndexed = nCount;
        return pIndex;
    }
};

namespace {

uint32_t HashOfKey(std::string_view key) {
    return CKey::HashOf(key);
}

uint32_t HashOfKey(const CKey& key) {
    return key.Hash();
}

}  // namespace

template <class Key>
long CValue::FindIn(const DictBlock* pDict, const Key& key) {
    const auto* pItems = pDict->pItems;
    if (pDict->nCount <= kIndexThreshold) {
        for (size_t i = 0; i < pDict->nCount; ++i) {
            if (pItems[i].m_key.Equals(key)) return static_cast<long>(i);
        }
        return -1;
    }
    KeyIndex* pIndex = KeyIndex::Of(pDict);
    const uint32_t nHash = HashOfKey(key);
    const KeyIndex::Slot* pSlots = pIndex->Slots();
    for (size_t i = nHash & pIndex->nMask;; i = (i + 1) & pIndex->nMask) {
        const KeyIndex::Slot& slot = pSlots[i];
        if (slot.nPos == 0) return -1;
        if (slot.nHash == nHash && pItems[slot.nPos - 1].m_key.Equals(key))
            return static_cast<long>(slot.nPos - 1);
    }
}

CValue::EntryKey::EntryKey(std::string_view text) {
    const uint64_t nHeldWord = CKey::HeldWord(CKey::HashOf(text), text.size());
    if (text.size() <= kInlineKeyMax) {
        m_nWord = nHeldWord;
        CKey::HoldText(text, m_nAux);
        return;
    }
    if (text.size() > kSizeMask) throw std::length_error("dictionary key too long");
    char* p = static_cast<char*>(::operator new(sizeof(RefCount) + text.size() + 1));
    new (p) RefCount(1);
    char* pText = p + sizeof(RefCount);
    std::memcpy(pText, text.data(), text.size());
    pText[text.size()] = '\0';
    m_nWord = nHeldWord | kShared;
    m_nAux[0] = reinterpret_cast<uintptr_t>(pText);
    m_nAux[1] = 0;
}

void CValue::EntryKey::ReleaseShared() noexcept {
    RefCount& nRefs = SharedCount();
    if (!DropRef(nRefs)) return;
    nRefs.~RefCount();
    ::operator delete(static_cast<void*>(&nRefs));
}

void CValue::CopyHeld(const CValue& other) {
    // A container: one more holder.
    CopyWord(other);
    AddRef(m_eKind == ValueKind::kArray ? m_pArray->nRefs : m_pDict->nRefs);
}

void CValue::Clear() noexcept {
    switch (m_eKind) {
        case ValueKind::kText:
        case ValueKind::kBytes:
            m_text.~basic_string();
            break;
        case ValueKind::kArray:
            if (DropRef(m_pArray->nRefs)) Destroy(m_pArray);
            break;
        case ValueKind::kDictionary:
            if (DropRef(m_pDict->nRefs)) Destroy(m_pDict);
            break;
        default:
            break;
    }
    m_eKind = ValueKind::kNull;
    m_nValue = 0;
}

void CValue::Destroy(ArrayBlock* pArray) noexcept {
    DestroyBlock<CValue>(pArray);
}

void CValue::Destroy(DictBlock* pDict) noexcept {
    if (pDict->pIndex != nullptr) ::operator delete(pDict->pIndex);
    DestroyBlock<Entry>(pDict);
}

CValue& CValue::AssignHeld(const CValue& other) {
    if (this != &other) {
        // Through a copy: other may live inside what this value gives up.
        CValue copy(other);
        Clear();
        MoveFrom(copy);
    }
    return *this;
}

CValue& CValue::AssignHeld(CValue&& other) noexcept {
    if (this != &other) {
        CValue moved(std::move(other));
        Clear();
        MoveFrom(moved);
    }
    return *this;
}

CValue CValue::Text(std::string_view text) {
    CValue v;
    v.MakeText(text);
    return v;
}

CValue CValue::Bytes(std::string_view bytes) {
    CValue v;
    v.MakeText(bytes, ValueKind::kBytes);
    return v;
}

CValue CValue::Bytes(const void* pData, size_t nSize) {
    if (pData == nullptr) nSize = 0;
    return Bytes(std::string_view(static_cast<const char*>(pData), nSize));
}

CValue CValue::Array() {
    return Array(0);
}

CValue CValue::Dictionary() {
    return Dictionary(0);
}

CValue CValue::Array(size_t nCapacity) {
    CValue v;
    v.m_pArray = MakeBlock<ArrayBlock, CValue>(nCapacity);
    v.m_eKind = ValueKind::kArray;
    return v;
}

CValue CValue::Dictionary(size_t nCapacity) {
    CValue v;
    v.m_pDict = MakeBlock<DictBlock, Entry>(nCapacity);
    v.m_eKind = ValueKind::kDictionary;
    return v;
}

bool CValue::AsBool() const {
    switch (m_eKind) {
        case ValueKind::kBool:
        case ValueKind::kInteger:
            return m_nValue != 0;
        case ValueKind::kReal:
            return m_fValue != 0.0;
        default:
            return false;
    }
}

bool CValue::Reserve(size_t nCount) {
    if (m_eKind == ValueKind::kArray) {
        ReserveItems<CValue>(m_pArray, nCount);
        return true;
    }
    if (m_eKind == ValueKind::kDictionary) {
        ReserveItems<Entry>(m_pDict, nCount);
        return true;
    }
    return false;
}

bool CValue::MakeRoom(ValueKind eKind) noexcept {
    if (m_eKind != eKind) return false;
    if (eKind == ValueKind::kArray) {
        NextItem<CValue>(m_pArray);
    } else {
        NextItem<Entry>(m_pDict);
    }
    return true;
}

void CValue::GrowEntries(DictBlock* pDict, uint32_t nCount) noexcept {
    pDict->nCount = nCount;
    NextItem<Entry>(pDict);
}

bool CValue::SetAt(size_t nIndex, CValue value) {
    if (m_eKind != ValueKind::kArray || nIndex >= m_pArray->nCount) return false;
    m_pArray->pItems[nIndex] = std::move(value);
    return true;
}

bool CValue::InsertAt(size_t nIndex, CValue value) {
    if (m_eKind != ValueKind::kArray || nIndex > m_pArray->nCount) return false;
    CValue* pEnd = NextItem<CValue>(m_pArray);
    // Each element behind the place moves up one.
    CValue* pAt = m_pArray->pItems + nIndex;
    for (CValue* p = pEnd; p != pAt; --p) {
        new (p) CValue(std::move(p[-1]));
        p[-1].~CValue();
    }
    new (pAt) CValue(std::move(value));
    ++m_pArray->nCount;
    return true;
}

bool CValue::RemoveAt(size_t nIndex) {
    if (m_eKind != ValueKind::kArray || nIndex >= m_pArray->nCount) return false;
    // Out of the array before it ends: it may hold the last reference to a
    // container that holds this one.
    CValue removed = std::move(m_pArray->pItems[nIndex]);
    EraseItem<CValue>(m_pArray, nIndex);
    return true;
}

template <class Key>
bool CValue::AppendEntrySlow(const Key& key, CValue&& value) {
    if (m_eKind != ValueKind::kDictionary) return false;
    new (NextItem<Entry>(m_pDict)) Entry(key, std::move(value));
    ++m_pDict->nCount;
    return true;
}

// The header's inline appends call it with a CKey.
template bool CValue::AppendEntrySlow(const CKey& key, CValue&& value);

template <class Key>
bool CValue::SetEntry(const Key& key, CValue&& value) {
    if (m_eKind != ValueKind::kDictionary) return false;
    const long nAt = FindIn(m_pDict, key);
    if (nAt < 0) return AppendEntrySlow(key, std::move(value));
    m_pDict->pItems[nAt].m_value = std::move(value);
    return true;
}

const CValue* CValue::Find(std::string_view key) const {
    if (m_eKind != ValueKind::kDictionary) return nullptr;
    const long nAt = FindIn(m_pDict, key);
    return nAt < 0 ? nullptr : &m_pDict->pItems[nAt].m_value;
}

const CValue& CValue::Get(std::string_view key) const {
    const CValue* pValue = Find(key);
    return pValue != nullptr ? *pValue : s_null;
}

const CValue* CValue::FindSlow(const CKey& key) const {
    if (m_eKind != ValueKind::kDictionary) return nullptr;
    // Records whose keys came as texts (a parsed answer) hold the key at the
    // same place too, only not as the literal's address.
    const uint32_t nHint = key.Hint();
    if (nHint < m_pDict->nCount && m_pDict->pItems[nHint].m_key.Equals(key))
        return &m_pDict->pItems[nHint].m_value;
    const long nAt = FindIn(m_pDict, key);
    if (nAt < 0) return nullptr;
    key.SetHint(static_cast<size_t>(nAt));
    return &m_pDict->pItems[nAt].m_value;
}

const CValue& CValue::GetSlow(const CKey& key) const {
    const CValue* pValue = FindSlow(key);
    return pValue != nullptr ? *pValue : s_null;
}

bool CValue::Set(std::string_view key, CValue value) {
    return SetEntry(key, std::move(value));
}

bool CValue::Set(const CKey& key, CValue value) {
    if (CValue* pValue = Find(key)) {
        *pValue = std::move(value);
        return true;
    }
    return AppendEntrySlow(key, std::move(value));
}

bool CValue::AppendEntry(std::string_view key, CValue value) {
    return AppendEntrySlow(key, std::move(value));
}

bool CValue::AppendTextEntry(std::string_view key, std::string_view text) {
    return AppendEntrySlow(key, Text(text));
}

bool CValue::Remove(std::string_view key) {
    if (m_eKind != ValueKind::kDictionary) return false;
    const long nAt = FindIn(m_pDict, key);
    if (nAt < 0) return false;
    // Out of the dictionary before it ends, as RemoveAt does.
    CValue removed = std::move(m_pDict->pItems[nAt].m_value);
    EraseItem<Entry>(m_pDict, static_cast<size_t>(nAt));
    // Positions behind it moved: the index is made again when needed.
    ::operator delete(m_pDict->pIndex);
    m_pDict->pIndex = nullptr;
    return true;
}

bool CValue::SameContainer(const CValue& other) const {
    if (m_eKind == ValueKind::kArray)
        return other.m_eKind == ValueKind::kArray && m_pArray == other.m_pArray;
    if (m_eKind == ValueKind::kDictionary)
        return other.m_eKind == ValueKind::kDictionary && m_pDict == other.m_pDict;
    return false;
}

CValue CValue::DeepCopy() const {
    if (m_eKind == ValueKind::kArray) {
        const size_t nCount = m_pArray->nCount;
        CValue copy = Array(nCount);
        CopyItems(m_pArray->pItems, nCount, copy.m_pArray);
        return copy;
    }
    if (m_eKind == ValueKind::kDictionary) {
        const size_t nCount = m_pDict->nCount;
        CValue copy = Dictionary(nCount);
        CopyItems(m_pDict->pItems, nCount, copy.m_pDict);
        return copy;
    }
    return *this;
}

template <class T, class Container>
void CValue::CopyItems(const T* pFrom, size_t nCount, Container* pTo) {
    // Counted once at the end: the copy's count is not stored item by item.
    T* pItems = pTo->pItems;
    size_t nDone = 0;
    try {
        for (; nDone < nCount; ++nDone) {
            const T& item = pFrom[nDone];
            const CValue& value = ValueOf(item);
            if (value.m_eKind >= ValueKind::kArray) {
                new (pItems + nDone) T(Copied(item, value.DeepCopy()));
            } else {
                new (pItems + nDone) T(item);
            }
        }
    } catch (...) {
        pTo->nCount = static_cast<uint32_t>(nDone);  // the copy's end frees those
        throw;
    }
    pTo->nCount = static_cast<uint32_t>(nCount);
}

bool CValue::operator==(const CValue& other) const {
    if (m_eKind != other.m_eKind) return false;
    switch (m_eKind) {
        case ValueKind::kNull:
            return true;
        case ValueKind::kBool:
        case ValueKind::kInteger:
            return m_nValue == other.m_nValue;
        case ValueKind::kReal:
            return m_fValue == other.m_fValue ||
                   (std::isnan(m_fValue) && std::isnan(other.m_fValue));
        case ValueKind::kText:
        case ValueKind::kBytes:
            return m_text == other.m_text;
        case ValueKind::kArray: {
            if (m_pArray == other.m_pArray) return true;
            const ArrayBlock& a = *m_pArray;
            const ArrayBlock& b = *other.m_pArray;
            if (a.nCount != b.nCount) return false;
            for (size_t i = 0; i < a.nCount; ++i) {
                if (a.pItems[i] != b.pItems[i]) return false;
            }
            return true;
        }
        case ValueKind::kDictionary: {
            if (m_pDict == other.m_pDict) return true;
            const DictBlock& a = *m_pDict;
            const DictBlock& b = *other.m_pDict;
            if (a.nCount != b.nCount) return false;
            for (size_t i = 0; i < a.nCount; ++i) {
                if (a.pItems[i].m_key.View() != b.pItems[i].m_key.View() ||
                    a.pItems[i].m_value != b.pItems[i].m_value)
                    return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace platform
