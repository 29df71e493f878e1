// The 32-bit integer fields of a small record as a table of (archive key,
// field) rows, so that its archive, its read-back and its copy name each
// field once. A record lists its rows in a private static member, where the
// member pointers may reach its private fields.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ui/quote/QimKeyedCoder.h"

template <class T>
struct ArchivedInt {
    const char* pszKey;
    int32_t T::*pField;
};

template <class T>
void EncodeArchivedInts(const T& record, std::span<const ArchivedInt<T>> rows,
                        QimKeyedCoder& coder) {
    for (const ArchivedInt<T>& row : rows)
        coder.encodeInt32(record.*row.pField, row.pszKey);
}

// A new record with the rows' fields read from the archive; a missing key,
// or one holding another kind, reads as 0.
template <class T>
T DecodeArchivedInts(const QimKeyedCoder& coder, std::span<const ArchivedInt<T>> rows) {
    T record;
    for (const ArchivedInt<T>& row : rows)
        record.*row.pField = coder.decodeInt32ForKey(row.pszKey);
    return record;
}

// A new record (its defaults first) with the rows' fields copied.
template <class T>
std::shared_ptr<T> CopyArchivedInts(const T& from, std::span<const ArchivedInt<T>> rows) {
    auto p = std::make_shared<T>();
    for (const ArchivedInt<T>& row : rows)
        (*p).*row.pField = from.*row.pField;
    return p;
}
