// A received answer or request from arbitrary bytes, opened against a
// dictionary, then every getter on every row: nothing may read outside the
// received bytes, and every pointer handed out must lie inside them.
//
// The first byte chooses the opener and the data set's switches; the rest
// is the text, in a block of exactly its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"
#include "data/ix/WtCache.h"

namespace {

// Bounds the work for one input: rows beyond the sixteenth are not read, however many the text
// holds.
constexpr int kMaxRows = 16;
constexpr WORD kNestedPositions = 2;
constexpr int kMaxLines = 6;

// Structures 7 (5, 6, 1240, 1241, 1242), 8 (5, 6 with 6 cached) and 99
// (5), with the mapper relocating structure 8.
const CIXDict& Dict() {
    static CIXDict s_Dict(1, 1);
    // Filled once, on the first call; later runs and the parent data set share the same
    // dictionary, which is handed out as const.
    static const bool s_bFilled = [] {
        std::vector<IXFieldInfo> fields;
        for (WORD wID : {5, 6, 1240, 1241, 1242}) {
            IXFieldInfo info{};
            info.m_wFieldID = wID;
            info.m_cDataType = QIM_DT_STRING;
            // Only field 6 is cached, so structures 7 and 8 mix cached and plain fields while 99
            // has no cached one.
            info.m_cCache = wID == 6;
            fields.push_back(info);
        }
        s_Dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false);
        const WORD aw7[] = {5, 6, 1240, 1241, 1242};
        const WORD aw8[] = {5, 6};
        const WORD aw99[] = {5};
        s_Dict.RegisterStruct(7, aw7, 5, false);
        s_Dict.RegisterStruct(8, aw8, 2, false);
        s_Dict.RegisterStruct(99, aw99, 1, false);
        // Structure 8's fields in reverse, each with its index in aw8: field 6 stands at 1 there,
        // field 5 at 0.
        const WORD awMapped[] = {6, 5};
        const WORD awPositions[] = {1, 0};
        s_Dict.AddMappedStruct(8, awMapped, awPositions, 2);
        s_Dict.SetCodePages(936, 950);
        return true;
    }();
    (void)s_bFilled;
    return s_Dict;
}

void Check(bool bCondition) {
    if (!bCondition) __builtin_trap();
}

// Whether n bytes from p lie in the received data. An empty range at the very end passes; without
// a buffer nothing does.
bool Inside(const CIXCommon& ix, const void* p, size_t n) {
    const char* pBegin = ix.GetBufferPtr();
    const char* pByte = static_cast<const char*>(p);
    return pBegin != nullptr && pByte >= pBegin && pByte + n <= pBegin + ix.GetDataLength();
}

// Runs the value getters on one position of the current row. Most results are ignored, since a bad
// read shows up as a memory error; only reported lengths and terminators are checked. The position
// may be one past the last field, and the ID and key found for it are passed on unchecked.
void ReadValues(CIXCommon& ix, WORD wPos) {
    char sz[64];
    BYTE aby[64];
    WORD wLength = 0;
    WORD wFieldID = ix.GetFieldIDAt(wPos);
    const char* pszKey = ix.GetFieldKeyAt(wPos);
    // The three low bits give all eight combinations of the switches; 5, for example, sets bA and
    // bC and leaves bB off.
    for (int nFlags = 0; nFlags < 8; ++nFlags) {
        bool bA = nFlags & 1, bB = nFlags & 2, bC = nFlags & 4;
        if (ix.GetItemRawBinaryValueByExtIndex(wPos, sizeof(aby), aby, &wLength, bA, bB,
                                               kIXNoOffset, bC)) {
            Check(wLength <= sizeof(aby));
        }
        ix.GetItemRawBinaryValueFromID(wFieldID, sizeof(aby), aby, &wLength, bA, bB, kIXNoOffset,
                                       bC);
        ix.GetItemRawBinaryValueFromKey(pszKey, sizeof(aby), aby, &wLength, bA, bB, kIXNoOffset,
                                        bC);
        ix.GetItemBinaryValueByExtIndex(wPos, sizeof(aby), aby, &wLength, bA, bB);
        ix.GetItemRawBinaryValueByPhyIndex(wPos, sizeof(aby), aby, &wLength, bA, bB, kIXNoOffset,
                                           bC);
        if (ix.GetItemRawBinaryValueByPhyIndex(wPos, sz, sizeof(sz), bA, kIXNoOffset, bC)) {
            // At most 63 characters and the terminator fit into sz.
            Check(std::strlen(sz) < sizeof(sz));
        }
        ix.GetItemTextValueByExtIndex(wPos, sz, sizeof(sz), bA, kIXNoOffset, bC);
        ix.GetItemTextValueFromID(wFieldID, sz, sizeof(sz), bA, kIXNoOffset, bC);
        ix.GetItemTextValueFromKey(pszKey, sz, sizeof(sz), bA, kIXNoOffset, bC);
    }
    for (bool bFlag : {false, true}) {
        if (ix.GetItemValueByExtIndex(wPos, sz, sizeof(sz), bFlag)) {
            Check(std::strlen(sz) < sizeof(sz));
        }
        ix.GetItemValueFromID(wFieldID, sz, sizeof(sz), bFlag);
        ix.GetItemValueFromKey(pszKey, sz, sizeof(sz), bFlag);
        ix.GetItemValue4XByExtIndex(wPos, sz, sizeof(sz), bFlag);
        ix.GetItemValue4XFromID(wFieldID, sz, sizeof(sz), bFlag);
        ix.GetItemValue4XFromKey(pszKey, sz, sizeof(sz), bFlag);
    }
    // A buffer of one byte has room for the terminator alone.
    ix.GetItemValueByExtIndex(wPos, sz, 1);
    ix.GetItemFlagValueByExtIndex(wPos);
    ix.GetItemFlagValueFromID(wFieldID);
    ix.GetItemFlagValueFromKey(pszKey);
    ix.GetItemLongValueByExtIndex(wPos);
    ix.GetItemLongValueFromID(wFieldID);
    ix.GetItemLongValueFromKey(pszKey);
    ix.GetFieldInfoAt(wPos);
    ix.GetFieldInfoByID(wFieldID);
    ix.GetFieldMappedIDAt(wPos);
    ix.FindFieldIndexByID(wFieldID);
    ix.FindFieldIndexByKey(pszKey);
}

// Declared ahead because ReadAll and ReadNested call each other.
void ReadAll(CIXCommon& ix, int nDepth);

// Opens the value at a position as a data set of structure 8, then 7, then 99. One child object
// serves all three, so the later opens also run on a child that has been used before. The third is
// opened but not read.
void ReadNested(CIXCommon& ix, WORD wPos, int nDepth) {
    CIXCommon child;
    if (ix.GetItemIXCommonValue(wPos, 8, true, &child)) {
        ReadAll(child, nDepth + 1);
        ix.FreeItemIXCommonValue(&child);
    }
    if (ix.GetItemIXCommonValueFromID(ix.GetFieldIDAt(wPos), 7, false, &child)) {
        ReadAll(child, nDepth + 1);
    }
    ix.GetItemIXCommonValueFromKey(ix.GetFieldKeyAt(wPos), 99, true, &child);
}

void ReadAll(CIXCommon& ix, int nDepth) {
    char sz[64];
    Check(ix.GetTextLength() <= ix.GetDataLength());
    Check(ix.GetContentLength() <= ix.GetDataLength());
    const char* pContent = ix.GetContentPtr();
    if (pContent != nullptr) Check(Inside(ix, pContent, ix.GetContentLength()));
    const BYTE* pAttach = ix.GetAttachPtr();
    if (pAttach != nullptr) Check(Inside(ix, pAttach, ix.GetAttachSize()));
    Check(ix.GetAttachTrailerSize() <= ix.GetDataLength());
    // Asks for the first six lines whether or not the text has that many, so short inputs also
    // exercise missing line numbers.
    for (DWORD n = 0; n < kMaxLines; ++n) {
        const char* pLine = ix.GetLinePtr(n);
        DWORD dwLength = ix.GetLineLength(n);
        if (pLine != nullptr) Check(Inside(ix, pLine, dwLength));
        ix.GetLineOffset(n);
    }
    ix.GetHeaderLineCount();
    ix.GetFieldLineNo();
    ix.GetSummaryLineNo();
    ix.GetReturnNo();
    ix.GetErrmsg(sz, sizeof(sz));
    ix.GetTotalReturn();
    ix.GetCookies(sz, sizeof(sz));
    ix.GetNextPageID(sz, sizeof(sz));
    ix.GetLineCount();
    DWORD dwRows = ix.GetRowCount();
    Check(dwRows <= ix.GetDataLength());
    WORD wFields = ix.GetFieldNum();
    Check(wFields <= kIXMaxStructFields);

    int nRow = 0;
    for (bool bMore = !ix.IsContentEmpty() && ix.MoveToLine(1); bMore && nRow < kMaxRows;
         bMore = ix.MoveNext(), ++nRow) {
        Check(ix.HasMoreData());
        Check(ix.GetCurLineOffset() < ix.GetTextLength());
        // Goes one position too far on purpose: with three fields, positions 0 to 3 are read and 3
        // names no field.
        for (WORD i = 0; i <= wFields; ++i)
            ReadValues(ix, i);
        // Nested sets one level down, whose own values are read but not
        // opened further.
        if (nDepth == 0) {
            // A position that stands for no field comes first, then at most the first two real
            // ones.
            ReadNested(ix, kIXNoField, nDepth);
            for (WORD i = 0; i < wFields && i < kNestedPositions; ++i)
                ReadNested(ix, i, nDepth);
        }
    }
    // Moves to both extremes of the line number after the walk; neither has to succeed, and
    // HasMoreData is then asked wherever that leaves the data set.
    ix.MoveToLine(0);
    ix.MoveToLine(0xFFFFFFFF);
    ix.HasMoreData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16)) return 0;
    BYTE cChoice = data[0];
    size_t nText = size - 1;
    // At least one byte is requested because malloc(0) may return null, which would pass for a
    // failed allocation.
    char* pText = static_cast<char*>(std::malloc(nText > 0 ? nText : 1));
    if (pText == nullptr) return 0;
    if (nText > 0) std::memcpy(pText, data + 1, nText);

    // The cache and the cookie buffer are declared before ix, so they outlive the data set that is
    // given their addresses.
    CWtCache cache;
    BYTE abyCookies[256] = {};
    // Bits 0 and 1 of the choice pick the opener, 2 and 3 the structure, 4 to 7 the switches. For
    // 0x5A that is CreateStructToRSRead on structure 99, with the cache and the hex value style.
    CIXCommon ix(&Dict(), (cChoice & 0x10) ? &cache : nullptr);
    if (cChoice & 0x20) ix.SetCookiesBuffer(abyCookies, sizeof(abyCookies), 0);
    if (cChoice & 0x40) ix.ModifyStyle(IXSTYLE_HEXVALUES, 0);
    // The dictionary is taken away before opening, so the openers and getters also run without
    // one.
    if (cChoice & 0x80) ix.SetDict(nullptr);
    // Structure 1 is not registered in Dict, which covers a number the dictionary does not know.
    static const WORD s_awStructs[] = {7, 8, 99, 1};
    WORD wStructNo = s_awStructs[(cChoice >> 2) & 3];
    auto dwLength = static_cast<DWORD>(nText);
    bool bOpened = false;
    CIXCommon parent(&Dict());
    switch (cChoice & 3) {
        case 0:
            bOpened = ix.CreateStructToNodeRead(wStructNo, pText, dwLength);
            break;
        case 1:
            bOpened = ix.CreateStructToHostRead(wStructNo, pText, dwLength);
            break;
        case 2:
            bOpened = ix.CreateStructToRSRead(wStructNo, pText, dwLength, true, &parent);
            break;
        default:
            // Takes no structure number, so bits 2 and 3 have no effect here.
            bOpened = ix.CreateStructNaked(pText, dwLength);
            break;
    }
    if (bOpened) {
        ReadAll(ix, 0);
        ix.SaveCookiesFields(true);
    }
    // Reset while the text block still exists, whether or not the opening succeeded; the block is
    // freed only afterwards.
    ix.Reset();
    std::free(pText);
    return 0;
}
