/*
 * Stores texts in fixed-size slots of one growable block and finds equal texts again through a
 * hash table that holds slot numbers rather than pointers. Interning hashes the text, probes the
 * table, and only on a miss appends a zero-padded slot and enters its number. Growing moves the
 * block, so readers get copies and the numbers stay valid. Indexes from appending count from 0,
 * while table entries and reads count from 1, which leaves 0 free to mark an empty table entry.
 */
#include "formula/TextPool.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "formula/FormulaText.h"

namespace {

constexpr size_t kFirstTableSize = 256;

// FNV-1a over the text's bytes.
uint32_t HashText(const char* pszText, size_t nLen) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < nLen; ++i) {
        // The unsigned cast keeps GBK bytes from 0x80 up from being sign-extended into the upper
        // hash bits.
        h ^= static_cast<unsigned char>(pszText[i]);
        h *= 16777619u;
    }
    return h;
}

size_t TextLen(const char* pszText, int nLen) {
    // A negative length means "up to the limit": -1 and 300 both give 250, while 10 stays 10.
    size_t nMax =
        nLen < 0 || nLen > kFmlPoolTextBytes ? kFmlPoolTextBytes : static_cast<size_t>(nLen);
    return FmlFieldLen(pszText, nMax);
}

}  // namespace

CFmlTextPool::CFmlTextPool() = default;

CFmlTextPool::~CFmlTextPool() {
    Destroy();
}

bool CFmlTextPool::Create() {
    if (m_pArea != nullptr) return true;
    m_pArea = static_cast<char*>(std::malloc(kFmlPoolGrowBytes));
    if (m_pArea == nullptr) return false;
    m_nCapacity = kFmlPoolGrowBytes;
    m_nUsed = 0;
    return true;
}

void CFmlTextPool::Destroy() {
    std::free(m_pArea);
    m_pArea = nullptr;
    m_nCapacity = 0;
    m_nUsed = 0;
    std::free(m_pnNumbers);
    std::free(m_pnHashes);
    m_pnNumbers = nullptr;
    m_pnHashes = nullptr;
    m_nTableSize = 0;
    m_nEntries = 0;
}

bool CFmlTextPool::Grow() {
    // Doubling keeps the copies of a growing pool linear in its size.
    int64_t nNew = static_cast<int64_t>(m_nCapacity) * 2;
    if (nNew < static_cast<int64_t>(m_nCapacity) + kFmlPoolGrowBytes) {
        nNew = static_cast<int64_t>(m_nCapacity) + kFmlPoolGrowBytes;
    }
    // Near the int limit doubling gives way to fixed steps: from 1 GiB, twice the size is 2^31,
    // one too many, so the area grows by 2 MiB instead.
    if (nNew > INT32_MAX) nNew = static_cast<int64_t>(m_nCapacity) + kFmlPoolGrowBytes;
    if (nNew > INT32_MAX) return false;
    auto* pNew = static_cast<char*>(std::malloc(static_cast<size_t>(nNew)));
    if (pNew == nullptr) return false;
    std::memcpy(pNew, m_pArea, static_cast<size_t>(m_nUsed) * kFmlPoolSlotBytes);
    std::free(m_pArea);
    m_pArea = pNew;
    m_nCapacity = static_cast<int>(nNew);
    return true;
}

int CFmlTextPool::Append(const char* pText250) {
    if (pText250 == nullptr || (m_pArea == nullptr && !Create())) return -1;
    int64_t nEnd = static_cast<int64_t>(m_nUsed + 1) * kFmlPoolSlotBytes;
    // The first 2 MiB hold 8,355 whole slots (2,097,105 bytes), so the 8,356th append grows the
    // area. One growth is enough, as it adds far more than a slot.
    if (nEnd > m_nCapacity && !Grow()) return -1;
    char* pSlot = m_pArea + static_cast<size_t>(m_nUsed) * kFmlPoolSlotBytes;
    std::memcpy(pSlot, pText250, kFmlPoolTextBytes);
    pSlot[kFmlPoolTextBytes] = '\0';
    return m_nUsed++;
}

bool CFmlTextPool::Read(int n, char* pBuffer251) const {
    // With no area m_nUsed is 0, so every n fails here before the null pointer is used.
    if (pBuffer251 == nullptr || n < 1 || n > m_nUsed) return false;
    std::memcpy(pBuffer251, m_pArea + static_cast<size_t>(n - 1) * kFmlPoolSlotBytes,
                kFmlPoolTextBytes);
    pBuffer251[kFmlPoolTextBytes] = '\0';
    return true;
}

CFmlString CFmlTextPool::ReadText(int n) const {
    char acText[kFmlPoolSlotBytes];
    if (!Read(n, acText)) return CFmlString();
    return CFmlString(acText);
}

// Needs a table with at least one empty entry: the mask is meaningless for size 0, and only an
// empty entry ends a search that misses. Callers check m_nEntries or grow the table first.
size_t CFmlTextPool::Probe(const char* pszText, size_t nLen, uint32_t nHash) const {
    size_t nMask = m_nTableSize - 1;
    for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
        uint32_t nNumber = m_pnNumbers[i];
        if (nNumber == 0) return i;
        if (m_pnHashes[i] != nHash) continue;
        // Interned slots hold their text followed by zeros.
        const char* pSlot = m_pArea + static_cast<size_t>(nNumber - 1) * kFmlPoolSlotBytes;
        // The zero check rejects longer texts with the same start: "AB" against a slot "ABC" finds
        // 'C' at index 2. With nLen at 250 it reads the slot's terminator.
        if (std::memcmp(pSlot, pszText, nLen) == 0 && pSlot[nLen] == '\0') return i;
    }
}

bool CFmlTextPool::GrowTable() {
    size_t nNewSize = m_nTableSize == 0 ? kFirstTableSize : m_nTableSize * 2;
    // Numbers must start zeroed because 0 means empty; hashes may stay uninitialised, being read
    // only beside a nonzero number.
    auto* pnNumbers = static_cast<uint32_t*>(std::calloc(nNewSize, sizeof(uint32_t)));
    auto* pnHashes = static_cast<uint32_t*>(std::malloc(nNewSize * sizeof(uint32_t)));
    if (pnNumbers == nullptr || pnHashes == nullptr) {
        std::free(pnNumbers);
        std::free(pnHashes);
        return false;
    }
    size_t nMask = nNewSize - 1;
    for (size_t k = 0; k < m_nTableSize; ++k) {
        if (m_pnNumbers[k] == 0) continue;
        // Positions depend on the mask, so entries are placed anew from their stored hashes. The
        // texts are distinct already and need no comparison.
        size_t i = m_pnHashes[k] & nMask;
        while (pnNumbers[i] != 0)
            i = (i + 1) & nMask;
        pnNumbers[i] = m_pnNumbers[k];
        pnHashes[i] = m_pnHashes[k];
    }
    std::free(m_pnNumbers);
    std::free(m_pnHashes);
    m_pnNumbers = pnNumbers;
    m_pnHashes = pnHashes;
    m_nTableSize = nNewSize;
    return true;
}

int CFmlTextPool::Lookup(const char* pszText, int nLen) {
    if (pszText == nullptr || m_nEntries == 0) return 0;
    size_t nText = TextLen(pszText, nLen);
    size_t i = Probe(pszText, nText, HashText(pszText, nText));
    return static_cast<int>(m_pnNumbers[i]);
}

int CFmlTextPool::Intern(const char* pszText, int nLen) {
    if (pszText == nullptr) return -1;
    size_t nText = TextLen(pszText, nLen);
    uint32_t nHash = HashText(pszText, nText);
    if (m_nEntries > 0) {
        size_t i = Probe(pszText, nText, nHash);
        if (m_pnNumbers[i] != 0) return static_cast<int>(m_pnNumbers[i]);
    }
    // The slot image: the text, then zeros up to the slot's end.
    char acSlot[kFmlPoolSlotBytes];
    std::memcpy(acSlot, pszText, nText);
    std::memset(acSlot + nText, 0, sizeof(acSlot) - nText);
    int nIndex = Append(acSlot);
    if (nIndex < 0) return -1;
    // Should the entry not be made, the text stays readable; interning it
    // again only takes another slot.
    if ((m_nEntries + 1) * 4 > m_nTableSize * 3 && !GrowTable()) return nIndex + 1;
    // Probed afresh because growing the table may have moved the free entry.
    size_t i = Probe(pszText, nText, nHash);
    m_pnNumbers[i] = static_cast<uint32_t>(nIndex + 1);
    m_pnHashes[i] = nHash;
    ++m_nEntries;
    return nIndex + 1;
}

CFmlTextPool& FmlTextPool() {
    static CFmlTextPool s_pool;
    return s_pool;
}
