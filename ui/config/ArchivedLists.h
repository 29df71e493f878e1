// A list of records that archive themselves, kept in a keyed archive as one
// array of the records' own archives (nested dictionaries).
#pragma once

#include <memory>
#include <vector>

#include "platform/Value.h"
#include "ui/quote/QimKeyedCoder.h"

// A coder reading the archive held by one array entry; false (and *pCoder
// left empty) when the entry is no archive (not a dictionary).
bool CoderOfArchiveEntry(const platform::CValue& entry, QimKeyedCoder* pCoder);

// The array of the records' archives; an empty slot is left out.
template <class T>
platform::CValue ArchiveRecordList(const std::vector<std::shared_ptr<T>>& list) {
    platform::CValue items = platform::CValue::Array();
    for (const std::shared_ptr<T>& p : list) {
        if (!p) continue;
        QimKeyedCoder nested;
        p->encodeWithCoder(nested);
        items.Append(nested.Root());
    }
    return items;
}

// The records read back from an array of archives, in order; an entry that
// is no archive is left out.
template <class T>
std::vector<std::shared_ptr<T>> UnarchiveRecordList(const platform::CValue& items) {
    std::vector<std::shared_ptr<T>> list;
    for (size_t i = 0; i < items.Count(); ++i) {
        QimKeyedCoder nested;
        if (CoderOfArchiveEntry(items.At(i), &nested))
            list.push_back(std::make_shared<T>(T::initWithCoder(nested)));
    }
    return list;
}
