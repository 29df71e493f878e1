// CFmlString, the engine's short text: texts of up to 14 characters live in
// an inline buffer, longer ones in a heap block the text owns. The text is
// always terminated. A plain single-threaded value type.
#pragma once

#include <cstddef>

class CFmlString {
public:
    static constexpr int kInlineChars = 14;

    CFmlString();
    // nLen -1 takes the text up to its terminator; a null text counts as empty.
    explicit CFmlString(const char* psz, int nLen = -1);
    explicit CFmlString(char ch);
    CFmlString(const CFmlString& other);
    CFmlString& operator=(const CFmlString& other);
    ~CFmlString();

    // Both return false when a heap block cannot be had; the text is then
    // unchanged.
    bool Assign(const char* psz, int nLen = -1);
    bool Append(const char* psz, int nLen = -1);

    int GetLength() const;
    // The character at n, or 0 outside the text.
    char GetAt(int n) const;
    const char* c_str() const { return m_psz; }
    bool IsInline() const { return m_psz == m_acInline; }

    bool operator==(const char* psz) const { return Compare(psz) == 0; }
    bool operator!=(const char* psz) const { return Compare(psz) != 0; }
    bool operator<(const char* psz) const { return Compare(psz) < 0; }
    bool operator<=(const char* psz) const { return Compare(psz) <= 0; }
    bool operator>(const char* psz) const { return Compare(psz) > 0; }
    bool operator>=(const char* psz) const { return Compare(psz) >= 0; }
    // Byte-wise comparison: negative, 0 or positive.
    int Compare(const char* psz) const;
    // Comparison ignoring ASCII case.
    int CompareNoCase(const char* psz) const;

    // nLen below 0 takes the rest; positions are clamped to the text.
    CFmlString Mid(int nStart, int nLen = -1) const;
    CFmlString Left(int n) const;
    CFmlString Right(int n) const;
    // Position of the first occurrence from nStart, or -1 (also for a start
    // below 0 or beyond the text).
    int Find(char ch, int nStart = 0) const;
    int Find(const char* psz, int nStart = 0) const;
    // Replaces every occurrence of pszOld by pszNew; text just inserted is not
    // searched again. Returns the number of replacements.
    int Replace(const char* pszOld, const char* pszNew);

private:
    void FreeHeap();

    char* m_psz;  // points into m_acInline or to an owned heap block
    char m_acInline[kInlineChars + 1];
};
