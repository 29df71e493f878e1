// The page-all answer (function 4679) and the splitters that cut the answers
// of the single quote functions out of it: a 252-byte header with twelve
// section counts, then the sections in key order without gaps.
//
// The answer comes from the network, so nothing is cut before
// CheckPageAllAnswer has passed: every count at least 0, the sections
// inside the body, sections 0 to 4 (when present) at least as long as the
// records read from them. Every splitter checks again and writes nothing
// (an empty array, a null result) for an answer that fails. No state: any
// thread.
#pragma once

#include <cstdint>

#include "base/coll/ClibArray.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

constexpr int kPageAllHeaderSize = 252;
constexpr int kPageAllSections = 12;
constexpr int kPageAllCounts = 88;  // twelve 32-bit counts from here
constexpr int kPageAllAttachSize = 120;

// Item size of each section (sections 0-4 and 6 hold one packed record of
// "count" bytes).
extern const int kPageAllItemSize[kPageAllSections];

// The sections of a checked answer.
struct PageAllView {
    const BYTE* pRecord = nullptr;
    int nLength = 0;
    int32_t nCounts[kPageAllSections] = {};
    int nStarts[kPageAllSections] = {};   // offset of each section
    int nLengths[kPageAllSections] = {};  // 0 for an absent section
};

// True when the answer is sound enough to split (and fills the view).
bool CheckPageAllAnswer(const BYTE* pRecord, int nLength, PageAllView* pView);

// The byte length of the section with that key (0 when absent, the key is
// not 0-11 or the answer fails its check) and, when positive, its start.
int FindPageAllSection(const BYTE* pRecord, int nLength, int nKey, const BYTE** ppStart);

// Each splitter resizes the array to its answer's length, zero-fills it and
// writes the answer; all but the 4651 splitter return the start of the
// array. A failing answer leaves the array empty (null result).
const BYTE* SplitPageAll4650Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
void SplitPageAll4651Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4653Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4654Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4655Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4669Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4670Ans(const BYTE* pRecord, int nLength, TClibArray<BYTE>& ans);

// The same from the view of an answer CheckPageAllAnswer accepted, without
// checking it again (one check serves all the answers of a page).
const BYTE* SplitPageAll4650Ans(const PageAllView& view, TClibArray<BYTE>& ans);
void SplitPageAll4651Ans(const PageAllView& view, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4653Ans(const PageAllView& view, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4654Ans(const PageAllView& view, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4655Ans(const PageAllView& view, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4669Ans(const PageAllView& view, TClibArray<BYTE>& ans);
const BYTE* SplitPageAll4670Ans(const PageAllView& view, TClibArray<BYTE>& ans);

}  // namespace qim::mobile
