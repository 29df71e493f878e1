#include "ui/config/ConfigValues.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/clib/AtomicFile.h"
#include "platform/desktop/PropertyList.h"

using platform::CValue;
using platform::ValueKind;

namespace qimcfg {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips blanks; then the sign, when present. Answers true for a minus.
bool SkipBlanksAndSign(std::string_view text, size_t* pPos) {
    size_t i = *pPos;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    *pPos = i;
    return bNegative;
}

}  // namespace

int64_t SaturatedInteger(double fValue) {
    if (std::isnan(fValue)) return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (fValue >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (fValue <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(fValue);
}

int32_t Saturated32(int64_t nValue) {
    if (nValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (nValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(nValue);
}

float SaturatedFloat(double fValue) {
    if (std::isnan(fValue)) return 0.0f;
    if (fValue > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (fValue < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    return static_cast<float>(fValue);
}

int64_t TextInteger(std::string_view text) {
    size_t i = 0;
    const bool bNegative = SkipBlanksAndSign(text, &i);
    // Gathered as a negative number so that the 64-bit minimum fits.
    int64_t nValue = 0;
    bool bSaturated = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const int nDigit = text[i] - '0';
        if (nValue < (std::numeric_limits<int64_t>::min() + nDigit) / 10) {
            bSaturated = true;
            break;
        }
        nValue = nValue * 10 - nDigit;
    }
    if (bSaturated)
        return bNegative ? std::numeric_limits<int64_t>::min()
                         : std::numeric_limits<int64_t>::max();
    if (bNegative) return nValue;
    return nValue == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                         : -nValue;
}

int32_t TextInt32(std::string_view text) {
    return Saturated32(TextInteger(text));
}

bool TextBool(std::string_view text) {
    size_t i = 0;
    SkipBlanksAndSign(text, &i);
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size()) return false;
    const char c = text[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

double TextFloat(std::string_view text) {
    size_t i = 0;
    const bool bNegative = SkipBlanksAndSign(text, &i);
    const size_t nStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const size_t nIntEnd = i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    // A lone "." or nothing is no number.
    if (i == nStart || (i == nStart + 1 && nIntEnd == nStart)) return 0.0;
    size_t nEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            nEnd = j;
        }
    }
    // strtod reads the C locale's form; the copy ends the text for it.
    const std::string number(text.substr(nStart, nEnd - nStart));
    const double fValue = std::strtod(number.c_str(), nullptr);
    return bNegative ? -fValue : fValue;
}

bool IsNumberEntry(const CValue& value) {
    const ValueKind kind = value.Kind();
    return kind == ValueKind::kInteger || kind == ValueKind::kReal || kind == ValueKind::kBool;
}

int64_t EntryInteger(const CValue& value) {
    switch (value.Kind()) {
        case ValueKind::kBool:
            return value.AsBool() ? 1 : 0;
        case ValueKind::kInteger:
            return value.AsInteger();
        case ValueKind::kReal:
            return SaturatedInteger(value.AsReal());
        case ValueKind::kText:
            return TextInteger(value.AsText());
        default:
            return 0;
    }
}

int32_t EntryInt32(const CValue& value) {
    if (value.Kind() == ValueKind::kText) return TextInt32(value.AsText());
    // A number keeps its low 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(EntryInteger(value))));
}

bool EntryBool(const CValue& value) {
    switch (value.Kind()) {
        case ValueKind::kBool:
            return value.AsBool();
        case ValueKind::kInteger:
            return value.AsInteger() != 0;
        case ValueKind::kReal:
            return value.AsReal() != 0.0;
        case ValueKind::kText:
            return TextBool(value.AsText());
        default:
            return false;
    }
}

double EntryFloat(const CValue& value) {
    switch (value.Kind()) {
        case ValueKind::kBool:
        case ValueKind::kInteger:
        case ValueKind::kReal:
            return value.AsReal();
        case ValueKind::kText:
            return TextFloat(value.AsText());
        default:
            return 0.0;
    }
}

std::optional<std::string> ReadFileText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    CAtomicFile file;
    if (!file.Create(path.c_str(), 0600)) return false;
    if (!file.Write(bytes.data(), bytes.size())) return false;
    return file.Commit() != FALSE;
}

std::optional<CValue> ReadPlistFile(const std::string& path, ValueKind root) {
    const std::optional<std::string> text = ReadFileText(path);
    if (!text) return std::nullopt;
    CValue value;
    if (!platform::ReadPropertyList(*text, &value) || value.Kind() != root) return std::nullopt;
    return value;
}

bool WritePlistFile(const std::string& path, const CValue& value) {
    std::string text;
    if (!platform::WritePropertyList(value, &text)) return false;
    return WriteFileAtomic(path, text);
}

}  // namespace qimcfg
