#include "data/ix/IXTable.h"

namespace {

constexpr DWORD kMinSlots = 64;
constexpr DWORD kMaxSlots = 0x40000000u;

}  // namespace

bool TIXIndex::Resize(DWORD nSlots) {
    auto* pSlots = static_cast<Slot*>(
        clibMalloc(sizeof(Slot) * static_cast<size_t>(nSlots), __FILE__, __LINE__));
    if (pSlots == nullptr) return false;
    std::memset(pSlots, 0xFF, sizeof(Slot) * static_cast<size_t>(nSlots));  // every position -1
    Slot* pOld = m_pSlots;
    DWORD nOld = m_nMask != 0 ? m_nMask + 1 : 0;
    m_pSlots = pSlots;
    m_nMask = nSlots - 1;
    m_nShift = 32;
    for (DWORD n = nSlots; n > 1; n >>= 1)
        --m_nShift;
    m_nUsed = 0;
    // Positions stay first-inserted: each key was present once in the old table.
    for (DWORD i = 0; i < nOld; ++i) {
        if (pOld[i].nPosition >= 0) Insert(pOld[i].dwKey, pOld[i].nPosition);
    }
    clibFree(pOld, __FILE__, __LINE__);
    return true;
}

void TIXIndex::Reset(int nExpected) {
    clibFree(m_pSlots, __FILE__, __LINE__);
    m_pSlots = nullptr;
    m_nMask = 0;
    m_nShift = 32;
    m_nUsed = 0;
    m_bUsable = true;
    if (nExpected <= 0) return;  // the first Insert sizes the table
    DWORD nSlots = kMinSlots;
    while (nSlots < 2u * static_cast<DWORD>(nExpected) + 2 && nSlots < kMaxSlots)
        nSlots <<= 1;
    if (!Resize(nSlots)) m_bUsable = false;
}

void TIXIndex::Reserve(int nExpected) {
    if (!m_bUsable || nExpected <= 0) return;
    DWORD nSlots = m_nMask != 0 ? m_nMask + 1 : kMinSlots;
    while (nSlots < 2u * static_cast<DWORD>(nExpected) + 2 && nSlots < kMaxSlots)
        nSlots <<= 1;
    if (nSlots != m_nMask + 1 && !Resize(nSlots)) m_bUsable = false;
}

void TIXIndex::Insert(DWORD dwKey, int nPosition) {
    if (!m_bUsable) return;
    if (m_nMask == 0 || 2 * (m_nUsed + 1) > m_nMask + 1) {
        DWORD nSlots = m_nMask != 0 ? 2 * (m_nMask + 1) : kMinSlots;
        if (nSlots > kMaxSlots || !Resize(nSlots)) {
            m_bUsable = false;
            return;
        }
    }
    for (DWORD i = Hash(dwKey) & m_nMask;; i = (i + 1) & m_nMask) {
        Slot& slot = m_pSlots[i];
        if (slot.nPosition < 0) {
            slot.dwKey = dwKey;
            slot.nPosition = nPosition;
            ++m_nUsed;
            return;
        }
        if (slot.dwKey == dwKey) return;
    }
}
