// QimKeyedCoder: the interface's keyed archive, the form in which records
// that can archive themselves are stored (indicator descriptions, quote
// hosts, the configuration's records). An archive is a dictionary of typed
// values under text keys, held in the value tree and stored as an XML
// property list, so that any property-list reader can look into it.
//
// One coder writes or reads. Writing: a new coder, encode* for each key (a
// key written twice keeps its last value), then archivedData. Reading:
// initForReadingWithData, then decode*ForKey; a missing key reads as 0,
// false or none, and so does a value of another kind (a number read as a
// text, a text read as a number). Numbers convert between their kinds as
// they are read: a real read as an integer is cut toward zero, and an
// integer that does not fit the type asked for reads as 0.
//
// A record archives itself with `void encodeWithCoder(QimKeyedCoder&)
// const` and reads itself back with `static T initWithCoder(const
// QimKeyedCoder&)`; QimArchive and QimUnarchive wrap the two for a whole
// archive, and encodeObject/decodeCoderForKey nest one record in another.
//
// clang-format off
// Selector                      Method
// encodeInt:forKey:             encodeInt
// encodeInt32:forKey:           encodeInt32
// encodeInt64:forKey:           encodeInt64
// encodeBool:forKey:            encodeBool
// encodeFloat:forKey:           encodeFloat
// encodeDouble:forKey:          encodeDouble
// encodeObject:forKey:          encodeObject (a text, a value, a record)
// decodeIntForKey:              decodeIntForKey
// decodeInt32ForKey:            decodeInt32ForKey
// decodeInt64ForKey:            decodeInt64ForKey
// decodeBoolForKey:             decodeBoolForKey
// decodeFloatForKey:            decodeFloatForKey
// decodeDoubleForKey:           decodeDoubleForKey
// decodeObjectForKey:           decodeObjectForKey (any value),
//                               decodeStringForKey (a text),
//                               decodeCoderForKey (a nested record)
// containsValueForKey:          containsValueForKey
// clang-format on
//
// No lock: a coder belongs to the thread that uses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

class QimKeyedCoder {
public:
    // An empty coder for writing.
    QimKeyedCoder() : m_root(platform::CValue::Dictionary()) {}

    // A coder reading the archive's text; false (and *pCoder left empty)
    // when the text is no property list holding a dictionary.
    static bool initForReadingWithData(std::string_view text, QimKeyedCoder* pCoder);
    // The archive's text; false (empty text) when a value cannot be stored
    // in a property list (a text that is no valid UTF-8, for one).
    bool archivedData(std::string* pText) const;

    // --- Writing -------------------------------------------------------------
    void encodeInt(int32_t n, std::string_view key) { encodeInt64(n, key); }
    void encodeInt32(int32_t n, std::string_view key) { encodeInt64(n, key); }
    void encodeInt64(int64_t n, std::string_view key);
    void encodeBool(bool b, std::string_view key);
    void encodeFloat(float f, std::string_view key);
    void encodeDouble(double f, std::string_view key);
    // A text; none writes nothing, as a nil object does.
    void encodeObject(const std::optional<std::string>& text, std::string_view key);
    // Any value of the tree; null writes nothing. The value is copied.
    void encodeObject(const platform::CValue& value, std::string_view key);
    // A nested record, archived by the other coder.
    void encodeObject(const QimKeyedCoder& nested, std::string_view key);
    // A record that archives itself.
    template <class T>
    void encodeObject(const T& record, std::string_view key) requires
        requires(const T& r, QimKeyedCoder& c) {
        r.encodeWithCoder(c);
    }
    {
        QimKeyedCoder nested;
        record.encodeWithCoder(nested);
        encodeObject(nested, key);
    }

    // --- Reading -------------------------------------------------------------
    bool containsValueForKey(std::string_view key) const { return m_root.Find(key) != nullptr; }
    int32_t decodeIntForKey(std::string_view key) const { return decodeInt32ForKey(key); }
    int32_t decodeInt32ForKey(std::string_view key) const;
    int64_t decodeInt64ForKey(std::string_view key) const;
    bool decodeBoolForKey(std::string_view key) const;
    float decodeFloatForKey(std::string_view key) const;
    double decodeDoubleForKey(std::string_view key) const;
    // The value under the key; nullptr when missing.
    const platform::CValue* decodeObjectForKey(std::string_view key) const {
        return m_root.Find(key);
    }
    // The text under the key; none when missing or not a text.
    std::optional<std::string> decodeStringForKey(std::string_view key) const;
    // A coder reading the record nested under the key; false (and *pNested
    // left empty) when there is none.
    bool decodeCoderForKey(std::string_view key, QimKeyedCoder* pNested) const;

    // The number of keys the archive holds.
    size_t Count() const { return m_root.Count(); }
    // The dictionary itself (shared with the coder).
    const platform::CValue& Root() const { return m_root; }

private:
    platform::CValue m_root;  // always a dictionary
};

// The record's archive text; false (empty text) when it cannot be stored.
template <class T>
bool QimArchive(const T& record, std::string* pText) {
    QimKeyedCoder coder;
    record.encodeWithCoder(coder);
    return coder.archivedData(pText);
}

// The record read back from an archive text; false (record untouched) when
// the text is no archive.
template <class T>
bool QimUnarchive(std::string_view text, T* pRecord) {
    QimKeyedCoder coder;
    if (!QimKeyedCoder::initForReadingWithData(text, &coder)) return false;
    *pRecord = T::initWithCoder(coder);
    return true;
}
