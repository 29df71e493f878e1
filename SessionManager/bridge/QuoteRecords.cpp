#include "SessionManager/bridge/QuoteRecords.h"

#include <bit>
#include <cctype>
#include <climits>

#include "platform/TextConv.h"

namespace qim::bridge {

// Records are little-endian; fields are copied as the host holds them.
static_assert(std::endian::native == std::endian::little,
              "quote records assume a little-endian host");

std::string CQuoteAnswer::Bytes(size_t nPos, size_t n) const {
    std::string out(n, '\0');
    Read(nPos, out.data(), n);
    return out;
}

std::string CQuoteAnswer::Text(size_t nPos, size_t nWidth) const {
    if (nPos >= m_bytes.size()) return std::string();
    const size_t nHave = m_bytes.size() - nPos < nWidth ? m_bytes.size() - nPos : nWidth;
    return QuoteText(m_bytes.substr(nPos, nHave));
}

platform::CValue QuoteFieldValue(const CQuoteAnswer& a, size_t nPos, QuoteFieldType eType) {
    using platform::CValue;
    switch (eType) {
        case QuoteFieldType::kI8:
            return CValue::Integer(static_cast<int8_t>(a.U8(nPos)));
        case QuoteFieldType::kU8:
            return CValue::Integer(a.U8(nPos));
        case QuoteFieldType::kI16:
            return CValue::Integer(a.I16(nPos));
        case QuoteFieldType::kU16:
            return CValue::Integer(a.U16(nPos));
        case QuoteFieldType::kI32:
            return CValue::Integer(a.I32(nPos));
        case QuoteFieldType::kU32:
            return CValue::Integer(a.U32(nPos));
        case QuoteFieldType::kF32:
            return CValue::Single(a.F32(nPos));
    }
    return CValue();
}

void CQuoteRowShape::Bind(const std::vector<const char*>& keys) {
    for (const char* psz : keys)
        m_shape.Set(psz, platform::CValue());
    m_slots.reserve(keys.size());
    for (const char* psz : keys)
        m_slots.push_back(m_shape.Find(psz));
}

std::string QuoteText(std::string_view bytes) {
    const size_t nZero = bytes.find('\0');
    if (nZero != std::string_view::npos) bytes = bytes.substr(0, nZero);
    std::string out;
    if (bytes.empty() || !platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &out))
        return std::string();
    return out;
}

int32_t QuoteInt(const platform::CValue& value) {
    using platform::ValueKind;
    auto clamp = [](long long n) {
        return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
    };
    switch (value.Kind()) {
        case ValueKind::kBool:
        case ValueKind::kInteger:
        case ValueKind::kReal:
            return clamp(value.AsInteger());
        case ValueKind::kText: {
            const std::string& s = value.AsText();
            size_t i = 0;
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            bool bNegative = false;
            if (i < s.size() && (s[i] == '-' || s[i] == '+')) bNegative = s[i++] == '-';
            long long n = 0;
            for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
                n = n * 10 + (s[i] - '0');
                if (n > INT64_C(1) << 40) break;  // far past the clamp already
            }
            return clamp(bNegative ? -n : n);
        }
        default:
            return 0;
    }
}

}  // namespace qim::bridge
