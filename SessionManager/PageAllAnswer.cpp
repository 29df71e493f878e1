#include "SessionManager/PageAllAnswer.h"
#include "net/engine/base/TABytes.h"

#include <cstring>

namespace qim::mobile {

const int kPageAllItemSize[kPageAllSections] = {1, 1, 1, 1, 1, 20, 1, 18, 16, 18, 36, 14};

namespace {

// The records read out of sections 0 to 4, and the size of one level (5).
constexpr int kMinSectionLength[6] = {120, 80, 240, 240, 240, 20};

// Header places.
constexpr int kHdrMarket = 0;
constexpr int kHdrCode = 2;
constexpr int kHdrName = 24;
constexpr int kHdrValueA = 68;
constexpr int kHdrValueB = 78;
[[maybe_unused]] constexpr int kHdrValueC = 81;
[[maybe_unused]] constexpr int kHdrValueD = 86;
constexpr int kHdrInfoSize = 88;
constexpr int kHdrValueE = 136;
constexpr int kHdrValueF = 138;
constexpr int kHdrBlockG = 140;
constexpr int kHdrValueH = 156;
constexpr int kHdrBlockI = 160;
constexpr int kHdrValueJ = 176;

int32_t Int32At(const BYTE* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}
// The array at its length with only the bytes before nZeroed zeroed: for
// answers whose remaining bytes are all written next.
BYTE* ResizeHead(TClibArray<BYTE>& ans, int nLength, int nZeroed) {
    ans.SetSize(nLength);
    BYTE* p = ans.GetData();
    if (p != nullptr) std::memset(p, 0, nZeroed < nLength ? nZeroed : nLength);
    return p;
}

// Market (16-bit) at 0 and the code (22 bytes, at most 21 characters) at 2.
void PutMarketCode(const BYTE* pRecord, BYTE* p) {
    std::memcpy(p, pRecord + kHdrMarket, 2);
    std::memcpy(p + 2, pRecord + kHdrCode, 21);
    p[23] = 0;
}

// The 120-byte attach block from the header and section 0.
void PutAttach(const PageAllView& view, BYTE* p) {
    const BYTE* pRecord = view.pRecord;
    std::memcpy(p, pRecord + kHdrName, 43);
    p[43] = 0;
    p[44] = pRecord[kHdrValueA];
    p[45] = pRecord[kHdrValueB];
    if (view.nLengths[0] <= 0) return;
    const BYTE* s0 = pRecord + view.nStarts[0];
    static constexpr struct {
        int nTo, nFrom, nWidth;
    } kCopies[] = {{55, 118, 1}, {56, 0, 4},   {60, 4, 4},   {64, 12, 16}, {80, 28, 4},
                   {84, 32, 4},  {88, 36, 4},  {92, 40, 4},  {96, 70, 4},  {100, 74, 4},
                   {104, 78, 4}, {108, 90, 4}, {112, 94, 4}, {116, 38, 4}};
    for (const auto& copy : kCopies)
        std::memcpy(p + copy.nTo, s0 + copy.nFrom, copy.nWidth);
}

// The items of one section: the count's low 16 bits into the count field;
// the whole section when that value is above 0.
void PutItems(const PageAllView& view, int nKey, BYTE* pCount, BYTE* pItems) {
    uint16_t nLow = static_cast<uint16_t>(view.nCounts[nKey]);
    tabytes::Put16(pCount, nLow);
    if (view.nLengths[nKey] <= 0) return;
    if (nLow > 0)
        std::memcpy(pItems, view.pRecord + view.nStarts[nKey], view.nLengths[nKey]);
    else
        std::memset(pItems, 0, view.nLengths[nKey]);  // a count of 65536 × n
}

// Answers of the shape market, code, ..., items, attach block.
const BYTE* SplitItemsAnswer(const PageAllView& view, TClibArray<BYTE>& ans, int nKey, int nHead,
                             void (*putHead)(const PageAllView&, BYTE*)) {
    const BYTE* pRecord = view.pRecord;
    int nItems = view.nLengths[nKey];
    // The head and the attach block are zeroed; the items are all written.
    BYTE* p = ResizeHead(ans, nHead + nItems + kPageAllAttachSize, nHead);
    std::memset(p + nHead + nItems, 0, kPageAllAttachSize);
    PutMarketCode(pRecord, p);
    putHead(view, p);
    PutAttach(view, p + nHead + nItems);
    return p;
}

}  // namespace

bool CheckPageAllAnswer(const BYTE* pRecord, int nLength, PageAllView* pView) {
    if (pRecord == nullptr || nLength <= kPageAllHeaderSize) return false;
    int64_t nOffset = kPageAllHeaderSize;
    PageAllView view;
    view.pRecord = pRecord;
    view.nLength = nLength;
    for (int k = 0; k < kPageAllSections; ++k) {
        int32_t nCount = Int32At(pRecord + kPageAllCounts + 4 * k);
        if (nCount < 0) return false;
        int64_t nSectionLength = static_cast<int64_t>(nCount) * kPageAllItemSize[k];
        if (nOffset + nSectionLength > nLength) return false;
        if (k < 6 && nCount > 0 && nSectionLength < kMinSectionLength[k]) return false;
        view.nCounts[k] = nCount;
        view.nStarts[k] = static_cast<int>(nOffset);
        view.nLengths[k] = static_cast<int>(nSectionLength);
        nOffset += nSectionLength;
    }
    if (pView != nullptr) *pView = view;
    return true;
}

int FindPageAllSection(const BYTE* pRecord, int nLength, int nKey, const BYTE** ppStart) {
    PageAllView view;
    if (nKey < 0 || nKey >= kPageAllSections || !CheckPageAllAnswer(pRecord, nLength, &view))
        return 0;
    if (view.nLengths[nKey] > 0 && ppStart != nullptr) *ppStart = pRecord + view.nStarts[nKey];
    return view.nLengths[nKey];
}

const BYTE* SplitPageAll4650Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    const BYTE* pRecord = view.pRecord;
    int nBody = 0;
    for (int k = 0; k <= 5; ++k)
        nBody += view.nLengths[k];
    BYTE* p = ResizeHead(ans, 96 + nBody, 96);  // the sections fill the rest
    for (int k = 0; k <= 4; ++k)
        p[k] = view.nLengths[k] > 0 ? 1 : 0;
    p[5] = static_cast<BYTE>(view.nCounts[5]);
    std::memcpy(p + 8, pRecord, kHdrInfoSize);
    int nAt = 96;
    for (int k = 0; k <= 5; ++k) {
        if (view.nLengths[k] <= 0) continue;
        std::memcpy(p + nAt, pRecord + view.nStarts[k], view.nLengths[k]);
        nAt += view.nLengths[k];
    }
    return p;
}

void SplitPageAll4651Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    const BYTE* pRecord = view.pRecord;
    auto section = [&](int k) -> const BYTE* {
        return view.nLengths[k] > 0 ? pRecord + view.nStarts[k] : nullptr;
    };
    const BYTE* s[6] = {section(0), section(1), nullptr, section(3), section(4), section(5)};
    // Each mask bit: the section (-1 a header byte) and the offset in it.
    struct Source {
        int8_t nSection;
        uint8_t nOffset;
    };
    static constexpr int kSigned = -1, kUnsigned = -2;
    static constexpr Source kBits[62] = {
        {0, 12}, {0, 16},  {0, 20},         {0, 24}, {0, 28}, {0, 36}, {0, 86}, {0, 40},
        {0, 44}, {0, 48},  {3, 4},          {3, 0},  {1, 16}, {1, 20}, {0, 32}, {1, 28},
        {1, 32}, {5, 0},   {5, 10},         {0, 0},  {0, 4},  {0, 70}, {0, 74}, {0, 78},
        {5, 4},  {5, 14},  {4, 24},         {0, 90}, {1, 38}, {1, 42}, {4, 32}, {kSigned, 68},
        {1, 0},  {1, 4},   {kSigned, 81},   {1, 46}, {0, 58}, {4, 28}, {0, 94}, {0, 66},
        {4, 48}, {3, 110}, {3, 70},         {4, 36}, {4, 40}, {1, 67}, {0, 98}, {0, 102},
        {4, 72}, {4, 76},  {4, 88},         {4, 92}, {4, 96}, {4, 80}, {4, 84}, {4, 68},
        {4, 52}, {4, 56},  {kUnsigned, 86}, {4, 60}, {4, 64}, {4, 44}};
    BYTE* p = ResizeHead(ans, 94 + 4 * 64, 94);  // every value is written
    tabytes::Put32(p + 20, 1);
    tabytes::Put16(p + 24, 1);
    std::memcpy(p + 26, pRecord + kHdrMarket, 2);
    std::memcpy(p + 28, pRecord + kHdrCode, 22);
    std::memcpy(p + 50, pRecord + kHdrName, 44);
    uint64_t nMask = 0;
    int nAt = 94;
    for (int bit = 0; bit < 62; ++bit) {
        const Source& src = kBits[bit];
        if (src.nSection == kSigned) {
            tabytes::Put32(p + nAt, static_cast<uint32_t>(static_cast<int32_t>(
                                        static_cast<int8_t>(pRecord[src.nOffset]))));
        } else if (src.nSection == kUnsigned) {
            tabytes::Put32(p + nAt, pRecord[src.nOffset]);
        } else if (s[src.nSection] != nullptr) {
            std::memcpy(p + nAt, s[src.nSection] + src.nOffset, 4);
        } else {
            continue;
        }
        nMask |= uint64_t{1} << bit;
        nAt += 4;
    }
    tabytes::Put32(p, static_cast<uint32_t>(nMask));
    tabytes::Put32(p + 4, static_cast<uint32_t>(nMask >> 32));
    ans.SetSize(nAt);
}

const BYTE* SplitPageAll4653Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    return SplitItemsAnswer(view, ans, 7, 35, [](const PageAllView& view, BYTE* p) {
        p[28] = 1;
        if (view.nLengths[0] > 0) std::memcpy(p + 29, view.pRecord + view.nStarts[0] + 12, 4);
        PutItems(view, 7, p + 33, p + 35);
    });
}

const BYTE* SplitPageAll4654Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    return SplitItemsAnswer(view, ans, 10, 33, [](const PageAllView& view, BYTE* p) {
        p[26] = 1;
        PutItems(view, 10, p + 27, p + 33);
    });
}

const BYTE* SplitPageAll4655Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    return SplitItemsAnswer(view, ans, 9, 39, [](const PageAllView& view, BYTE* p) {
        p[28] = 1;
        PutItems(view, 9, p + 29, p + 39);
    });
}

const BYTE* SplitPageAll4669Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    const BYTE* pRecord = view.pRecord;
    BYTE* p = ResizeHead(ans, 36 + view.nLengths[8], 36);
    PutMarketCode(pRecord, p);
    PutItems(view, 8, p + 24, p + 36);
    return p;
}

const BYTE* SplitPageAll4670Ans(const PageAllView& view, TClibArray<BYTE>& ans) {
    return SplitItemsAnswer(view, ans, 11, 71, [](const PageAllView& view, BYTE* p) {
        const BYTE* pRecord = view.pRecord;
        std::memcpy(p + 24, pRecord + kHdrBlockG, 16);
        std::memcpy(p + 40, pRecord + kHdrValueH, 4);
        std::memcpy(p + 44, pRecord + kHdrBlockI, 16);
        std::memcpy(p + 60, pRecord + kHdrValueJ, 4);
        std::memcpy(p + 64, pRecord + kHdrValueE, 2);
        p[66] = 1;
        std::memcpy(p + 67, pRecord + kHdrValueF, 2);
        PutItems(view, 11, p + 69, p + 71);
    });
}

namespace {

// The checked form of a splitter: a failing answer leaves the array empty.
const BYTE* Checked(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans,
                    const BYTE* (*split)(const PageAllView&, TClibArray<BYTE>&)) {
    PageAllView view;
    if (!CheckPageAllAnswer(pRecord, nLength, &view)) {
        ans.RemoveAll();
        return nullptr;
    }
    return split(view, ans);
}

}  // namespace

const BYTE* SplitPageAll4650Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4650Ans);
}

void SplitPageAll4651Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    PageAllView view;
    if (!CheckPageAllAnswer(pRecord, nLength, &view)) {
        ans.RemoveAll();
        return;
    }
    SplitPageAll4651Ans(view, ans);
}

const BYTE* SplitPageAll4653Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4653Ans);
}

const BYTE* SplitPageAll4654Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4654Ans);
}

const BYTE* SplitPageAll4655Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4655Ans);
}

const BYTE* SplitPageAll4669Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4669Ans);
}

const BYTE* SplitPageAll4670Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans) {
    return Checked(pRecord, nLength, ans, SplitPageAll4670Ans);
}

}  // namespace qim::mobile
