#include "ui/quote/QimKeyedCoder.h"

#include <cmath>
#include <limits>

#include "platform/desktop/PropertyList.h"

using platform::CValue;
using platform::ValueKind;

bool QimKeyedCoder::initForReadingWithData(std::string_view text, QimKeyedCoder* pCoder) {
    *pCoder = QimKeyedCoder();
    CValue root;
    if (!platform::ReadPropertyList(text, &root) || !root.IsDictionary()) return false;
    pCoder->m_root = std::move(root);
    return true;
}

bool QimKeyedCoder::archivedData(std::string* pText) const {
    return platform::WritePropertyList(m_root, pText);
}

void QimKeyedCoder::encodeInt64(int64_t n, std::string_view key) {
    m_root.Set(key, CValue::Integer(n));
}

void QimKeyedCoder::encodeBool(bool b, std::string_view key) {
    m_root.Set(key, CValue::Bool(b));
}

void QimKeyedCoder::encodeFloat(float f, std::string_view key) {
    m_root.Set(key, CValue::Single(f));
}

void QimKeyedCoder::encodeDouble(double f, std::string_view key) {
    m_root.Set(key, CValue::Real(f));
}

void QimKeyedCoder::encodeObject(const std::optional<std::string>& text, std::string_view key) {
    if (text) m_root.Set(key, CValue::Text(*text));
}

void QimKeyedCoder::encodeObject(const CValue& value, std::string_view key) {
    if (!value.IsNull()) m_root.Set(key, value.DeepCopy());
}

void QimKeyedCoder::encodeObject(const QimKeyedCoder& nested, std::string_view key) {
    m_root.Set(key, nested.m_root.DeepCopy());
}

namespace {

// The number under the key, if it is one; integers stay exact.
struct Number {
    bool bInteger;
    int64_t n;
    double f;
};

std::optional<Number> NumberOf(const CValue* pValue) {
    if (pValue == nullptr) return std::nullopt;
    switch (pValue->Kind()) {
        case ValueKind::kBool:
        case ValueKind::kInteger:
            return Number{true, pValue->AsInteger(), static_cast<double>(pValue->AsInteger())};
        case ValueKind::kReal:
            return Number{false, 0, pValue->AsReal()};
        default:
            return std::nullopt;
    }
}

// A whole number of the type's range, cut toward zero; none beyond it.
template <class T>
std::optional<T> WholeOf(const CValue* pValue) {
    std::optional<Number> number = NumberOf(pValue);
    if (!number) return std::nullopt;
    if (number->bInteger) {
        if (number->n < std::numeric_limits<T>::min() || number->n > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(number->n);
    }
    double f = std::trunc(number->f);
    // 2^63 is not an int64, so the upper bound is exclusive.
    if (!(f >= static_cast<double>(std::numeric_limits<T>::min()) &&
          f < -2.0 * static_cast<double>(std::numeric_limits<T>::min())))
        return std::nullopt;
    return static_cast<T>(f);
}

}  // namespace

int32_t QimKeyedCoder::decodeInt32ForKey(std::string_view key) const {
    return WholeOf<int32_t>(m_root.Find(key)).value_or(0);
}

int64_t QimKeyedCoder::decodeInt64ForKey(std::string_view key) const {
    return WholeOf<int64_t>(m_root.Find(key)).value_or(0);
}

bool QimKeyedCoder::decodeBoolForKey(std::string_view key) const {
    std::optional<Number> number = NumberOf(m_root.Find(key));
    if (!number) return false;
    return number->bInteger ? number->n != 0 : number->f != 0;
}

float QimKeyedCoder::decodeFloatForKey(std::string_view key) const {
    return static_cast<float>(decodeDoubleForKey(key));
}

double QimKeyedCoder::decodeDoubleForKey(std::string_view key) const {
    std::optional<Number> number = NumberOf(m_root.Find(key));
    return number ? number->f : 0.0;
}

std::optional<std::string> QimKeyedCoder::decodeStringForKey(std::string_view key) const {
    const CValue* pValue = m_root.Find(key);
    if (pValue == nullptr || pValue->Kind() != ValueKind::kText) return std::nullopt;
    return pValue->AsText();
}

bool QimKeyedCoder::decodeCoderForKey(std::string_view key, QimKeyedCoder* pNested) const {
    *pNested = QimKeyedCoder();
    const CValue* pValue = m_root.Find(key);
    if (pValue == nullptr || !pValue->IsDictionary()) return false;
    pNested->m_root = pValue->DeepCopy();
    return true;
}
