// Text with runs of style: UTF-8 text whose byte ranges each carry a font
// and a colour (a table header's title in one colour with its sort arrow,
// the last character, in another). Drawn by IDrawContext::DrawStyledText and
// measured by ITextMeasurer::MeasureStyledText. A plain value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace tk {

struct CTextRun {
    size_t nStart = 0;   // byte offset into the text, on a character boundary
    size_t nLength = 0;  // bytes, whole characters
    CFontDesc font;
    CColor color;
    bool operator==(const CTextRun&) const = default;
};

class CStyledText {
public:
    CStyledText() = default;
    // The whole text in one font and colour.
    CStyledText(std::string strUtf8, const CFontDesc& font, const CColor& color);

    const std::string& Text() const { return m_strText; }
    bool IsEmpty() const { return m_strText.empty(); }
    // The runs in text order: they cover the text without gaps or overlaps,
    // and neighbours differ in font or colour. None for the empty text.
    const std::vector<CTextRun>& Runs() const { return m_runs; }
    // The run that holds byte nByte (the last run for an offset at or past
    // the end); null for the empty text.
    const CTextRun* RunAt(size_t nByte) const;

    // Appends text in a font and colour.
    void Append(const std::string& strUtf8, const CFontDesc& font, const CColor& color);
    // Gives bytes [nStart, nStart + nLength) a font and colour (SetStyle) or
    // a colour only (SetColor, fonts kept). The range is cut to the text and
    // widened to whole characters.
    void SetStyle(size_t nStart, size_t nLength, const CFontDesc& font, const CColor& color);
    void SetColor(size_t nStart, size_t nLength, const CColor& color);
    // Where the last character starts (0 for the empty text): the range of
    // a title's trailing arrow.
    size_t LastCharacterStart() const;
    // Bytes [nStart, nStart + nLength) with their styles (cut and widened as
    // SetStyle does).
    CStyledText Substring(size_t nStart, size_t nLength) const;

    bool operator==(const CStyledText&) const = default;

private:
    // Bytes [nStart, nStart + nLength) cut to the text and widened to whole
    // characters, as [*pStart, *pEnd).
    void CharacterRange(size_t nStart, size_t nLength, size_t* pStart, size_t* pEnd) const;
    // Splits the run holding nByte so that a run starts there.
    void SplitAt(size_t nByte);
    void MergeNeighbours();

    std::string m_strText;
    std::vector<CTextRun> m_runs;
};

}  // namespace tk
