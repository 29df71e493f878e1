/*
 * Keeps a text and its style runs in step while ranges are restyled, appended or copied out. An
 * edit first turns its byte range into whole characters, then cuts the runs at both ends, restyles
 * the runs between and merges equal neighbours again. That sequence keeps the runs sorted, gapless
 * and free of empty entries, which the lookups rely on.
 */
#include "platform/ui/StyledText.h"

#include <algorithm>

namespace tk {

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

CStyledText::CStyledText(std::string strUtf8, const CFontDesc& font, const CColor& color)
    : m_strText(std::move(strUtf8)) {
    // Measures m_strText, since strUtf8 has been moved from by now.
    if (!m_strText.empty()) m_runs.push_back({0, m_strText.size(), font, color});
}

const CTextRun* CStyledText::RunAt(size_t nByte) const {
    if (m_runs.empty()) return nullptr;
    // The runs are in text order without gaps, so the first one ending past nByte holds it.
    for (const CTextRun& r : m_runs)
        if (nByte < r.nStart + r.nLength) return &r;
    return &m_runs.back();
}

void CStyledText::Append(const std::string& strUtf8, const CFontDesc& font, const CColor& color) {
    if (strUtf8.empty()) return;
    // The new run starts at the old text size, so it must be pushed before the text grows.
    m_runs.push_back({m_strText.size(), strUtf8.size(), font, color});
    m_strText += strUtf8;
    MergeNeighbours();
}

void CStyledText::CharacterRange(size_t nStart, size_t nLength, size_t* pStart,
                                 size_t* pEnd) const {
    // Clamping the length to what remains, instead of adding it to nStart, avoids overflow for
    // huge lengths. In "a…" (4 bytes), start 2 and length 1 give [2, 3), which widens to [1, 4).
    size_t n = m_strText.size();
    *pStart = std::min(nStart, n);
    *pEnd = *pStart + std::min(nLength, n - *pStart);
    while (*pStart > 0 && *pStart < n && IsContinuation(m_strText[*pStart]))
        --*pStart;
    while (*pEnd < n && IsContinuation(m_strText[*pEnd]))
        ++*pEnd;
}

void CStyledText::SplitAt(size_t nByte) {
    for (size_t i = 0; i < m_runs.size(); ++i) {
        CTextRun& r = m_runs[i];
        // An offset on a run's border, or past the text, needs no cut.
        if (nByte <= r.nStart || nByte >= r.nStart + r.nLength) continue;
        CTextRun tail = r;
        tail.nStart = nByte;
        tail.nLength = r.nStart + r.nLength - nByte;
        r.nLength = nByte - r.nStart;
        m_runs.insert(m_runs.begin() + std::ptrdiff_t(i) + 1, tail);
        // The insert may have moved the vector's storage, so r must not be used after it.
        return;
    }
}

void CStyledText::MergeNeighbours() {
    std::vector<CTextRun> merged;
    for (const CTextRun& r : m_runs) {
        if (r.nLength == 0) continue;
        if (!merged.empty() && merged.back().font == r.font && merged.back().color == r.color)
            merged.back().nLength += r.nLength;
        else
            merged.push_back(r);
    }
    m_runs = std::move(merged);
}

void CStyledText::SetStyle(size_t nStart, size_t nLength, const CFontDesc& font,
                           const CColor& color) {
    size_t nEnd;
    CharacterRange(nStart, nLength, &nStart, &nEnd);
    if (nStart == nEnd) return;
    SplitAt(nStart);
    SplitAt(nEnd);
    // After both cuts no run straddles an end of the range, so testing its start is enough.
    for (CTextRun& r : m_runs)
        if (r.nStart >= nStart && r.nStart < nEnd) {
            r.font = font;
            r.color = color;
        }
    MergeNeighbours();
}

void CStyledText::SetColor(size_t nStart, size_t nLength, const CColor& color) {
    size_t nEnd;
    CharacterRange(nStart, nLength, &nStart, &nEnd);
    if (nStart == nEnd) return;
    SplitAt(nStart);
    SplitAt(nEnd);
    for (CTextRun& r : m_runs)
        if (r.nStart >= nStart && r.nStart < nEnd) r.color = color;
    MergeNeighbours();
}

size_t CStyledText::LastCharacterStart() const {
    size_t i = m_strText.size();
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(m_strText[i]))
        --i;
    return i;
}

CStyledText CStyledText::Substring(size_t nStart, size_t nLength) const {
    size_t nEnd;
    CharacterRange(nStart, nLength, &nStart, &nEnd);
    CStyledText out;
    for (const CTextRun& r : m_runs) {
        // The part of the run inside the range; Append renumbers it from the start of the new
        // text.
        size_t a = std::max(r.nStart, nStart), b = std::min(r.nStart + r.nLength, nEnd);
        if (a < b) out.Append(m_strText.substr(a, b - a), r.font, r.color);
    }
    return out;
}

}  // namespace tk
