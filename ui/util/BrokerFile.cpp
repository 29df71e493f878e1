/*
 * Reads the broker XML into fixed arrays of the caller and answers account questions from them.
 * The loaders share ForEachFirm, which opens the file and hands each firm item to a lambda; the
 * lambda keeps the firm with the wanted number, or for the broker list takes firms until the
 * arrays are full. FindBranchByAccount and BuildPrefixedAccount use the filled branch table alone,
 * so LoadBrokerBranchTable has to run before them. They clamp the stored counts again instead of
 * relying on the loader.
 */
#include "ui/util/BrokerFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "data/xml/Xml.h"
#include "data/xml/XmlProfile.h"
#include "ui/util/NumberText.h"

namespace {

constexpr char kRootName[] = "ProfileOfSystem";
constexpr UINT kGbkCodePage = 936;
constexpr DWORD kExistingOnly = 2;  // find a child section, never create it
constexpr int kTextBuffer = 4096;
constexpr int32_t kAccountTypes[] = {8, 9};

// Copies the text into a field of nSize bytes, cut to it and zero-padded.
void CopyField(char* pField, size_t nSize, const char* pszText) {
    // A text as long as the field leaves no terminator: a six-character branch ID fills all its
    // bytes. Readers have to use strnlen with the field size.
    std::memset(pField, 0, nSize);
    std::memcpy(pField, pszText, strnlen(pszText, nSize));
}

std::string Text(CXMLProfileSection& section, const char* pszName) {
    // Zeroed, so the result is an empty string when ReadText writes nothing.
    std::unique_ptr<char[]> buffer(new char[kTextBuffer]());
    section.ReadText(pszName, buffer.get(), kTextBuffer, "");
    return buffer.get();
}

int32_t Number(CXMLProfileSection& section, const char* pszName) {
    // Stays 0 when ReadLong finds nothing to store.
    LONG nValue = 0;
    section.ReadLong(pszName, &nValue, 0);
    return nValue;
}

// Calls pfnItem for each "ITEM" child of the section, in order.
void ForEachItem(const CXMLProfileSection& section,
                 const std::function<void(CXMLProfileSection&)>& fnItem) {
    // A section opened with kExistingOnly can be missing from the file; it then counts as having
    // no items.
    if (!section.IsValid()) return;
    CXMLProfileEnumerator items(section, "ITEM", 0);
    HXMLITEM hPosition = items.GetFirstPosition();
    while (hPosition != nullptr) {
        CXMLProfileSection item(items, hPosition);  // moves the position on
        fnItem(item);
    }
}

// Opens the file and calls fnFirm for each firm item; false when the file
// cannot be read as XML.
bool ForEachFirm(const char* pszPath, const std::function<void(CXMLProfileSection&)>& fnFirm) {
    if (pszPath == nullptr) return false;
    // The profile and its sections are built on this object. Declared after it, they are destroyed
    // before it.
    CXML xml(kRootName, kGbkCodePage);
    if (!xml.LoadFromFile(pszPath, nullptr, kGbkCodePage)) return false;
    CXMLProfile profile(&xml, true, 0);
    CXMLProfileSection root(&profile);
    CXMLProfileSection classification(root, "Classification", kExistingOnly);
    ForEachItem(classification, fnFirm);
    // True even without a "Classification" section, so callers can tell an unreadable file from
    // one that lacks the firm.
    return true;
}

void TrimView(const char*& pBegin, const char*& pEnd) {
    while (pBegin < pEnd && (*pBegin == ' ' || *pBegin == '\t'))
        ++pBegin;
    while (pEnd > pBegin && (pEnd[-1] == ' ' || pEnd[-1] == '\t'))
        --pEnd;
}

int32_t RangeNumber(const char* pBegin, const char* pEnd) {
    TrimView(pBegin, pEnd);
    // The range ends at a '-' or ';' and not at a zero, so it is copied into a terminated string
    // for the number reader.
    return ReadLeadingDecimal32(std::string(pBegin, pEnd).c_str());
}

// "low-high;low-high;...": up to ten ranges, to the first empty one.
void ReadRanges(const std::string& text, BranchMapEntry* pEntry) {
    pEntry->nRangeCount = 0;
    const char* p = text.c_str();
    const char* pTextEnd = p + text.size();
    // For "100-199;200-299" the second range starts at 8 and ends at 15, the text's end; p then
    // becomes 16 and the loop stops. A trailing ';' gives one more, empty range, which breaks out
    // below.
    while (p <= pTextEnd && pEntry->nRangeCount < kMaxRanges) {
        const char* pEnd = std::find(p, pTextEnd, ';');
        const char* pBegin = p;
        const char* pRangeEnd = pEnd;
        TrimView(pBegin, pRangeEnd);
        // An empty range closes the list: "1-2;;3-4" keeps 1 to 2 only.
        if (pBegin == pRangeEnd) break;
        const char* pDash = std::find(pBegin, pRangeEnd, '-');
        int nAt = pEntry->nRangeCount++;
        pEntry->anLow[nAt] = RangeNumber(pBegin, pDash);
        // Without a dash the high end is 0, so "300" is stored as 300 to 0, which holds no number.
        pEntry->anHigh[nAt] = pDash < pRangeEnd ? RangeNumber(pDash + 1, pRangeEnd) : 0;
        p = pEnd + 1;
    }
}

void ReadFirmBranches(CXMLProfileSection& firm, BrokerBranchTable* pTable) {
    CXMLProfileSection branches(firm, "Branch", kExistingOnly);
    int nBranches = 0;
    ForEachItem(branches, [&](CXMLProfileSection& branch) {
        // Items beyond the array size are passed over; the loading itself still succeeds.
        if (nBranches >= kMaxBranches) return;
        int i = nBranches++;
        CopyField(pTable->aszBranchID[i], sizeof(pTable->aszBranchID[i]),
                  Text(branch, "ID").c_str());
        CopyField(pTable->aszBranchName[i], sizeof(pTable->aszBranchName[i]),
                  Text(branch, "Name").c_str());
        pTable->anBranchHostType[i] = Number(branch, "HostType");
        // An empty text yields '\0' here, which is not '0', so BuildPrefixedAccount refuses a
        // branch without "NoPrefix".
        pTable->acNoPrefix[i] = Text(branch, "NoPrefix")[0];
        CopyField(pTable->aszBranchPrefix[i], sizeof(pTable->aszBranchPrefix[i]),
                  Text(branch, "Prefix").c_str());
    });
    // A later firm item with the same number but no branches keeps the branches read before. The
    // map count below is overwritten in either case.
    if (nBranches > 0) pTable->nBranchCount = nBranches;

    CXMLProfileSection map(firm, "BranchMap", kExistingOnly);
    pTable->nMustAccountLen = Number(map, "MUSTACCOUNTLEN");
    pTable->nHeadLen = std::max<int32_t>(0, Number(map, "HEADLEN"));
    CXMLProfileSection entries(map, "yybs", kExistingOnly);
    int nEntries = 0;
    ForEachItem(entries, [&](CXMLProfileSection& entry) {
        if (nEntries >= kMaxMapEntries) return;
        int i = nEntries++;
        pTable->anMapID[i] = static_cast<uint16_t>(Number(entry, "ID"));
        pTable->anMapHostType[i] = static_cast<uint16_t>(Number(entry, "HostType"));
        ReadRanges(Text(entry, "Prefix"), &pTable->aMap[i]);
    });
    pTable->nMapCount = nEntries;
}

}  // namespace

void TrimBlanks(char* pszText) {
    if (pszText == nullptr) return;
    const char* pBegin = pszText;
    const char* pEnd = pszText + std::strlen(pszText);
    TrimView(pBegin, pEnd);
    size_t nLength = static_cast<size_t>(pEnd - pBegin);
    // Source and target overlap, which memcpy would not allow. A text of blanks only ends up
    // empty.
    std::memmove(pszText, pBegin, nLength);
    pszText[nLength] = '\0';
}

bool LoadBrokerBranchTable(const char* pszPath, BrokerBranchTable* pTable, int32_t nQsId) {
    if (pTable == nullptr) return false;
    return ForEachFirm(pszPath, [&](CXMLProfileSection& firm) {
        if (Number(firm, "QsId") == nQsId) ReadFirmBranches(firm, pTable);
    });
}

int32_t FindBranchByAccount(const BrokerBranchTable* pTable, const char* pszAccount) {
    if (pTable == nullptr || pszAccount == nullptr) return -1;
    int32_t nHead = std::clamp<int32_t>(pTable->nHeadLen, 0, kMaxHeadLength);
    // With a head length of 4 the account "0123456789" gives "0123", read as 123, which a range of
    // 100 to 199 holds. strnlen stops at the end of a shorter account.
    std::string head(pszAccount, strnlen(pszAccount, static_cast<size_t>(nHead)));
    int32_t nValue = ReadLeadingDecimal32(head.c_str());
    int32_t nEntries = std::clamp<int32_t>(pTable->nMapCount, 0, kMaxMapEntries);
    for (int32_t i = 0; i < nEntries; ++i) {
        const BranchMapEntry& entry = pTable->aMap[i];
        int32_t nRanges = std::clamp<int32_t>(entry.nRangeCount, 0, kMaxRanges);
        for (int32_t k = 0; k < nRanges; ++k) {
            // Both ends belong to the range. IDs are unsigned 16-bit numbers, so none can be
            // confused with the -1 below.
            if (entry.anLow[k] <= nValue && nValue <= entry.anHigh[k]) return pTable->anMapID[i];
        }
    }
    return -1;
}

bool LoadBrokerLoginModes(const char* pszPath, BrokerLoginModes* pModes, int32_t nQsId) {
    if (pModes == nullptr) return false;
    return ForEachFirm(pszPath, [&](CXMLProfileSection& firm) {
        if (Number(firm, "QsId") != nQsId) return;
        CXMLProfileSection modes(firm, "LoginMode", kExistingOnly);
        int nModes = 0;
        ForEachItem(modes, [&](CXMLProfileSection& mode) {
            if (nModes >= kMaxLoginModes) return;
            int i = nModes++;
            pModes->anAccountType[i] = Number(mode, "AccountType");
            CopyField(pModes->aszPrompt[i], sizeof(pModes->aszPrompt[i]),
                      Text(mode, "Prompt").c_str());
            CopyField(pModes->aszHostType[i], sizeof(pModes->aszHostType[i]),
                      Text(mode, "HostType").c_str());
        });
        // Set for each matching firm, so entries that an earlier, longer list left beyond the
        // count are not valid.
        pModes->nCount = nModes;
    });
}

bool LoadBrokerList(const char* pszPath, BrokerList* pList) {
    if (pList == nullptr) return false;
    int nFirms = 0;
    bool bLoaded = ForEachFirm(pszPath, [&](CXMLProfileSection& firm) {
        if (nFirms >= kMaxBrokers) return;
        int i = nFirms++;
        CopyField(pList->aszName[i], sizeof(pList->aszName[i]),
                  Text(firm, "ClassificationName").c_str());
        CopyField(pList->aszTag[i], sizeof(pList->aszTag[i]), Text(firm, "QsTag").c_str());
        pList->anQsId[i] = Number(firm, "QsId");
        CopyField(pList->aszShortName[i], sizeof(pList->aszShortName[i]),
                  Text(firm, "QsJc").c_str());
        pList->anHQSite[i] = Number(firm, "HQSite");
        pList->anPtjySite[i] = Number(firm, "PtjySite");
        pList->anXyjySite[i] = Number(firm, "XyjySite");
        pList->anQhjySite[i] = Number(firm, "QhjySite");
        pList->anOTCjySite[i] = Number(firm, "OTCjySite");
        pList->anMustTXMM[i] = Number(firm, "MustTXMM");
        pList->anMustDTKL[i] = Number(firm, "MustDTKL");
        pList->anZJZHMaxLen[i] = Number(firm, "ZJZHMaxLen");
    });
    // The count is written only after the walk. When the file cannot be read no firm was visited,
    // and the list stays as it was.
    if (bLoaded) pList->nCount = nFirms;
    return bLoaded;
}

// Prefix "12", account "3456" and a required length of 10 give "1200003456". Every check comes
// before the first write, so a result of 0 leaves the output alone.
int32_t BuildPrefixedAccount(const BrokerBranchTable* pTable, int32_t nBranchIndex,
                             int32_t nMustLength, int32_t nAccountType, const char* pszAccount,
                             char* pszOut, size_t nOutSize) {
    if (pTable == nullptr || pszAccount == nullptr || pszOut == nullptr || nOutSize == 0) return 0;
    if (nMustLength <= 0 || std::find(std::begin(kAccountTypes), std::end(kAccountTypes),
                                      nAccountType) == std::end(kAccountTypes)) {
        return 0;
    }
    int32_t nBranches = std::clamp<int32_t>(pTable->nBranchCount, 0, kMaxBranches);
    if (nBranchIndex < 0 || nBranchIndex >= nBranches) return 0;
    // The field may be full and unterminated, hence a view with a bounded length.
    std::string_view prefix(pTable->aszBranchPrefix[nBranchIndex],
                            strnlen(pTable->aszBranchPrefix[nBranchIndex],
                                    sizeof(pTable->aszBranchPrefix[nBranchIndex])));
    if (prefix.empty()) {
        prefix = std::string_view(
            pTable->aszBranchID[nBranchIndex],
            strnlen(pTable->aszBranchID[nBranchIndex], sizeof(pTable->aszBranchID[nBranchIndex])));
    }
    size_t nAccount = std::strlen(pszAccount);
    // The length test also keeps the unsigned subtraction for nZeros from wrapping around.
    if (nAccount == 0 || prefix.empty() ||
        nAccount + prefix.size() > static_cast<size_t>(nMustLength) ||
        pTable->acNoPrefix[nBranchIndex] != '0') {
        return 0;
    }
    // Written straight into the output, cut to its size: a large required
    // length costs no work buffer of that size.
    size_t nZeros = static_cast<size_t>(nMustLength) - nAccount - prefix.size();
    size_t nRoom = nOutSize - 1;
    size_t nPos = 0;
    auto put = [&](const char* p, size_t n) {
        // nPos never passes nRoom, so this subtraction cannot wrap either. With an output of 8
        // bytes the example above is cut to "1200003", and the result is still 1.
        size_t nTake = std::min(n, nRoom - nPos);
        std::memcpy(pszOut + nPos, p, nTake);
        nPos += nTake;
    };
    put(prefix.data(), prefix.size());
    size_t nZeroTake = std::min(nZeros, nRoom - nPos);
    std::memset(pszOut + nPos, '0', nZeroTake);
    nPos += nZeroTake;
    put(pszAccount, nAccount);
    pszOut[nPos] = '\0';
    return 1;
}
