#include "formula/TextPool.h"

#include <cstdlib>
#include <cstring>

#include "formula/FormulaText.h"

namespace {

// The zeroed slot image of a text cut to 250 bytes; it doubles as the key of
// the number table.
void MakeSlotImage(char (&acSlot)[kFmlPoolSlotBytes], const char* pszText, int nLen) {
    std::memset(acSlot, 0, sizeof(acSlot));
    size_t nMax =
        nLen < 0 || nLen > kFmlPoolTextBytes ? kFmlPoolTextBytes : static_cast<size_t>(nLen);
    std::memcpy(acSlot, pszText, FmlFieldLen(pszText, nMax));
}

}  // namespace

CFmlTextPool::CFmlTextPool() = default;

CFmlTextPool::~CFmlTextPool() {
    std::free(m_pArea);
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
    m_hashNumbers.Destroy(kFmlPoolTableBuckets);
}

int CFmlTextPool::Append(const char* pText250) {
    if (pText250 == nullptr || (m_pArea == nullptr && !Create())) return -1;
    int64_t nEnd = static_cast<int64_t>(m_nUsed + 1) * kFmlPoolSlotBytes;
    if (nEnd > m_nCapacity) {
        if (static_cast<int64_t>(m_nCapacity) + kFmlPoolGrowBytes > INT32_MAX) return -1;
        int nNew = m_nCapacity + kFmlPoolGrowBytes;
        auto* pNew = static_cast<char*>(std::malloc(static_cast<size_t>(nNew)));
        if (pNew == nullptr) return -1;
        std::memcpy(pNew, m_pArea, static_cast<size_t>(m_nUsed) * kFmlPoolSlotBytes);
        std::free(m_pArea);
        m_pArea = pNew;
        m_nCapacity = nNew;
    }
    char* pSlot = m_pArea + static_cast<size_t>(m_nUsed) * kFmlPoolSlotBytes;
    std::memcpy(pSlot, pText250, kFmlPoolTextBytes);
    pSlot[kFmlPoolTextBytes] = '\0';
    return m_nUsed++;
}

bool CFmlTextPool::Read(int n, char* pBuffer251) const {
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

int CFmlTextPool::Lookup(const char* pszText, int nLen) {
    if (pszText == nullptr) return 0;
    char acSlot[kFmlPoolSlotBytes];
    MakeSlotImage(acSlot, pszText, nLen);
    return static_cast<int>(m_hashNumbers.Find(acSlot, true));
}

int CFmlTextPool::Intern(const char* pszText, int nLen) {
    if (pszText == nullptr) return -1;
    char acSlot[kFmlPoolSlotBytes];
    MakeSlotImage(acSlot, pszText, nLen);
    int64_t nKnown = m_hashNumbers.Find(acSlot, true);
    if (nKnown > 0) return static_cast<int>(nKnown);
    int nIndex = Append(acSlot);
    if (nIndex < 0) return -1;
    // Should the entry not be made, the text stays readable; interning it
    // again only takes another slot.
    m_hashNumbers.Insert(acSlot, nIndex + 1);
    return nIndex + 1;
}

CFmlTextPool& FmlTextPool() {
    static CFmlTextPool s_pool;
    return s_pool;
}
