// Quote-server records of the bridge's structured quote requests: packed
// little-endian records that begin with the 16-bit quote function number,
// codes in fixed 22-byte fields, texts of answers GB18030.
//
// CQuoteRecord writes a request record in table order through one bounded
// cursor; the record is zero-filled first, so every byte not written is 0.
// CQuoteAnswer reads answer bytes: every read is bounded by the bytes
// received, and a range that passes their end reads as zeros (an answer
// never makes a read past its bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"

namespace qim::bridge {

// The width of a security code in requests and answers.
constexpr size_t kQuoteCodeSize = 22;
// The width of a security name in answers.
constexpr size_t kQuoteNameSize = 44;
// The head of a field-mask answer: the masks, 16 bytes, the row count.
constexpr size_t kCombAnswerHead = 26;

class CQuoteRecord {
public:
    // A zero-filled record of nSize bytes.
    explicit CQuoteRecord(size_t nSize) : m_bytes(nSize, '\0') {}
    CQuoteRecord(const CQuoteRecord&) = delete;
    CQuoteRecord& operator=(const CQuoteRecord&) = delete;

    // Each write goes at the current position and moves past the field;
    // writes past the record's size are dropped, and so is every write
    // after one was (the overflow flag). Inline: a request record is a few
    // hundred small fields.
    void Put8(uint8_t n) { Write(&n, 1); }
    void Put16(uint16_t n) { Write(&n, 2); }
    void Put32(uint32_t n) { Write(&n, 4); }
    void PutFloat(float f) { Write(&f, 4); }
    // The text's bytes cut to nWidth, zero-filled behind them; a field that
    // does not fit writes none of its bytes.
    void PutText(std::string_view text, size_t nWidth) {
        if (!Fits(nWidth)) return;
        if (!text.empty())
            std::memcpy(m_bytes.data() + m_nPos, text.data(), std::min(text.size(), nWidth));
        m_nPos += nWidth;  // the record is zero-filled behind the text
    }
    void Skip(size_t nCount) {
        if (Fits(nCount)) m_nPos += nCount;
    }
    // Moves to an absolute offset (for records written out of order).
    void Seek(size_t nOffset) {
        if (m_bOverflow || nOffset > m_bytes.size()) {
            m_bOverflow = true;
            return;
        }
        m_nPos = nOffset;
    }
    size_t Position() const { return m_nPos; }
    bool IsOverflow() const { return m_bOverflow; }

    // The record's bytes.
    std::string Take() { return std::move(m_bytes); }

private:
    bool Fits(size_t n) {
        if (!m_bOverflow && n <= m_bytes.size() - m_nPos) return true;
        m_bOverflow = true;
        return false;
    }
    void Write(const void* p, size_t n) {
        if (Fits(n)) {
            std::memcpy(m_bytes.data() + m_nPos, p, n);
            m_nPos += n;
        }
    }

    std::string m_bytes;
    size_t m_nPos = 0;
    bool m_bOverflow = false;
};

class CQuoteAnswer {
public:
    // The bytes are not owned; they outlive the reader.
    explicit CQuoteAnswer(std::string_view bytes) : m_bytes(bytes) {}

    size_t Size() const { return m_bytes.size(); }
    // Copies [nPos, nPos + n) into p; zero-fills p and answers false when
    // the range passes the end.
    bool Read(size_t nPos, void* p, size_t n) const {
        if (!Has(nPos, n)) {
            std::memset(p, 0, n);
            return false;
        }
        if (n > 0) std::memcpy(p, m_bytes.data() + nPos, n);
        return true;
    }
    // The range as bytes, zeros when it passes the end.
    std::string Bytes(size_t nPos, size_t n) const;
    // A reader of the range: over the answer's own bytes when the range
    // lies inside them, else over a zero-padded copy kept in *pSpill.
    CQuoteAnswer Row(size_t nPos, size_t n, std::string* pSpill) const {
        if (Has(nPos, n)) return CQuoteAnswer(m_bytes.substr(nPos, n));
        *pSpill = Bytes(nPos, n);
        return CQuoteAnswer(*pSpill);
    }
    std::string_view View() const { return m_bytes; }
    // Whether the range lies within the bytes.
    bool Has(size_t nPos, size_t n) const {
        return nPos <= m_bytes.size() && n <= m_bytes.size() - nPos;
    }

    template <class T>
    T Get(size_t nPos) const {
        T v{};
        Read(nPos, &v, sizeof(T));
        return v;
    }
    int16_t I16(size_t nPos) const { return Get<int16_t>(nPos); }
    uint16_t U16(size_t nPos) const { return Get<uint16_t>(nPos); }
    int32_t I32(size_t nPos) const { return Get<int32_t>(nPos); }
    uint32_t U32(size_t nPos) const { return Get<uint32_t>(nPos); }
    float F32(size_t nPos) const { return Get<float>(nPos); }
    uint8_t U8(size_t nPos) const { return Get<uint8_t>(nPos); }

    // The GB18030 text of a field of nWidth bytes, up to its first zero (the
    // whole field when it has none, the bytes there when it passes the end)
    // as UTF-8; the empty text when it does not decode.
    std::string Text(size_t nPos, size_t nWidth) const;

private:
    std::string_view m_bytes;
};

// Answer fields by table: one value per field, at its offset from a base,
// added to a dictionary under its key (integers as integer numbers, floats
// as single-precision reals).
enum class QuoteFieldType : uint8_t { kI8, kU8, kI16, kU16, kI32, kU32, kF32 };
struct QuoteField {
    uint16_t nOffset;
    QuoteFieldType eType;
    const char* pszKey;
};
platform::CValue QuoteFieldValue(const CQuoteAnswer& a, size_t nPos, QuoteFieldType eType);
template <size_t N>
void ReadQuoteFields(const CQuoteAnswer& a, size_t nBase, const QuoteField (&fields)[N],
                     platform::CValue& dict) {
    for (const QuoteField& f : fields)
        dict.Set(f.pszKey, QuoteFieldValue(a, nBase + f.nOffset, f.eType));
}

// The rows of a table answer as dictionaries of fixed keys. The values of
// a row go into the template's slots, found once by key; each row is then
// a deep copy of the template, so no row looks a key up and each takes its
// entries in one allocation. A row must fill every slot: the template keeps
// the previous row's values.
class CQuoteRowShape {
public:
    explicit CQuoteRowShape(std::initializer_list<const char*> keys) { Bind({keys}); }
    template <size_t N>
    explicit CQuoteRowShape(const QuoteField (&fields)[N],
                            std::initializer_list<const char*> extra = {}) {
        std::vector<const char*> keys;
        keys.reserve(N + extra.size());
        for (const QuoteField& f : fields)
            keys.push_back(f.pszKey);
        keys.insert(keys.end(), extra);
        Bind(keys);
    }
    CQuoteRowShape(const CQuoteRowShape&) = delete;
    CQuoteRowShape& operator=(const CQuoteRowShape&) = delete;

    // The slot of the nIndex-th key given to the constructor.
    platform::CValue& operator[](size_t nIndex) { return *m_slots[nIndex]; }
    // Fills the slots of the fields (the first N keys) from a + nBase.
    template <size_t N>
    void Read(const CQuoteAnswer& a, size_t nBase, const QuoteField (&fields)[N]) {
        for (size_t i = 0; i < N; ++i)
            *m_slots[i] = QuoteFieldValue(a, nBase + fields[i].nOffset, fields[i].eType);
    }
    // A new dictionary holding the slots' values.
    platform::CValue Row() const { return m_shape.DeepCopy(); }

private:
    // Adds the keys (values null), then takes the slots: m_shape gains no
    // key after that, so the slots stay put.
    void Bind(const std::vector<const char*>& keys);

    platform::CValue m_shape = platform::CValue::Dictionary();
    std::vector<platform::CValue*> m_slots;  // into m_shape's entries
};

// A GB18030 byte string as UTF-8, up to its first zero; "" when it does
// not decode.
std::string QuoteText(std::string_view bytes);

// The integer value of a request value, as the request dictionaries give
// them: numbers (reals cut toward zero, clamped to 32 bits), booleans, and
// texts read as decimal numbers (leading blanks and a sign allowed, reading
// stops at the first other character, clamped to 32 bits); 0 for anything
// else.
int32_t QuoteInt(const platform::CValue& value);

}  // namespace qim::bridge
