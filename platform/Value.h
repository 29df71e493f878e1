// CValue: the value tree of the interface side and of the core's property
// lists, in place of the platform's collection and number objects. A value
// is one of null, boolean, integer (64-bit), real (double; one made from a
// float remembers that it is single and keeps the float's value), text
// (UTF-8), bytes, array or dictionary (text keys, kept in the order they
// were first set).
//
// Scalars are copied with the value. Arrays and dictionaries are shared by
// reference, like the platform's mutable collections: copying a CValue that
// holds one copies the reference, so a change through either copy is seen
// by both (callers replace entries of an answer in place that way).
// DeepCopy makes an independent tree.
//
// No lock: a tree is used by one thread at a time; different trees may be
// used on different threads (the reference counts are atomic).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

enum class ValueKind {
    kNull,
    kBool,
    kInteger,
    kReal,
    kText,
    kBytes,
    kArray,
    kDictionary,
};

class CValue {
public:
    CValue() = default;  // null
    static CValue Bool(bool bValue);
    static CValue Integer(int64_t nValue);
    static CValue Real(double fValue);
    static CValue Single(float fValue);  // a real that stays single-precision
    static CValue Text(std::string_view text);
    static CValue Bytes(std::string_view bytes);
    static CValue Bytes(const void* pData, size_t nSize);
    static CValue Array();       // new and empty
    static CValue Dictionary();  // new and empty
    // New and empty, with room for nCapacity entries in the same allocation
    // as the dictionary itself (a record of known fields); it grows past
    // that as any dictionary does.
    static CValue Dictionary(size_t nCapacity);

    ValueKind Kind() const { return static_cast<ValueKind>(m_data.index()); }
    bool IsNull() const { return Kind() == ValueKind::kNull; }
    bool IsArray() const { return Kind() == ValueKind::kArray; }
    bool IsDictionary() const { return Kind() == ValueKind::kDictionary; }

    // Scalar reads: false, 0, 0.0 or an empty text for another kind.
    bool AsBool() const;
    // Integers; a boolean gives 0 or 1, a real its value cut toward zero
    // (clamped to the 64-bit range).
    int64_t AsInteger() const;
    double AsReal() const;  // integers and booleans widened
    bool IsSingle() const;  // a real made from a float
    // Text and bytes both answer their bytes here.
    const std::string& AsText() const;

    // Arrays and dictionaries: the number of elements or entries, 0 for
    // every other kind.
    size_t Count() const;
    // Arrays and dictionaries: room for nCount elements or entries in all,
    // so that filling up to it allocates nothing more (a table of known
    // size built entry by entry). False on a value of another kind.
    bool Reserve(size_t nCount);

    // Arrays. Out-of-range positions read as null and are ignored by the
    // changers; every changer returns false on a value of another kind.
    const CValue& At(size_t nIndex) const;
    bool Append(CValue value);
    bool SetAt(size_t nIndex, CValue value);
    bool InsertAt(size_t nIndex, CValue value);  // nIndex == Count() appends
    bool RemoveAt(size_t nIndex);

    // Dictionaries. Find gives nullptr for a missing key (distinct from a
    // key holding null); Get reads a missing key as null. Set replaces an
    // existing entry in its place or appends a new one.
    const CValue* Find(std::string_view key) const;
    CValue* Find(std::string_view key);
    const CValue& Get(std::string_view key) const;
    bool Set(std::string_view key, CValue value);
    // Appends an entry without looking the key up first, for filling a new
    // dictionary from keys known to differ (the fields of a record); false
    // on a value of another kind. The caller guarantees the key is not
    // there yet: held twice, only the first would be found.
    bool AppendEntry(std::string_view key, CValue value);
    // The same with a text value, made in its place.
    bool AppendTextEntry(std::string_view key, std::string_view text);
    bool Remove(std::string_view key);
    // Entries in order, for walking a dictionary.
    const std::string& KeyAt(size_t nIndex) const;
    const CValue& ValueAt(size_t nIndex) const;

    // Whether both hold the same shared array or dictionary.
    bool SameContainer(const CValue& other) const;
    // A tree that shares nothing with this one.
    CValue DeepCopy() const;

    // Deep equality: same kinds and values; reals compare by value (a single
    // against a double of the same value is equal), dictionaries by their
    // entries in order.
    bool operator==(const CValue& other) const;
    bool operator!=(const CValue& other) const { return !(*this == other); }

private:
    struct RealValue {
        double fValue;
        bool bSingle;
    };
    struct TextValue {
        std::string text;
    };
    struct BytesValue {
        std::string bytes;
    };
    using ArrayData = std::vector<CValue>;
    using Entry = std::pair<std::string, CValue>;
    // Room for a dictionary's first entries, behind the dictionary in its
    // own block: the entry list's first allocation that fits takes it, and
    // gives it back when the list grows out of it.
    struct EntryRoom {
        void* pRoom = nullptr;  // not owned: part of the dictionary's block
        size_t nBytes = 0;
        bool bTaken = false;
    };
    template <class T>
    struct EntryAlloc {
        using value_type = T;
        explicit EntryAlloc(EntryRoom* pRoomIn) noexcept : pRoom(pRoomIn) {}
        template <class U>
        EntryAlloc(const EntryAlloc<U>& other) noexcept : pRoom(other.pRoom) {}
        T* allocate(size_t n) {
            if (!pRoom->bTaken && pRoom->pRoom != nullptr && n * sizeof(T) <= pRoom->nBytes) {
                pRoom->bTaken = true;
                return static_cast<T*>(pRoom->pRoom);
            }
            return std::allocator<T>().allocate(n);
        }
        void deallocate(T* p, size_t n) noexcept {
            if (p != nullptr && p == pRoom->pRoom) {
                pRoom->bTaken = false;
                return;
            }
            std::allocator<T>().deallocate(p, n);
        }
        template <class U>
        bool operator==(const EntryAlloc<U>& other) const noexcept {
            return pRoom == other.pRoom;
        }
        EntryRoom* pRoom;  // the owning dictionary's
    };
    struct DictionaryData {
        DictionaryData() : entries(EntryAlloc<Entry>(&room)) {}
        // *ppRoom: the room the block allocator left behind this one.
        DictionaryData(void* const* ppRoom, size_t nBytes)
            : room{*ppRoom, nBytes, false}, entries(EntryAlloc<Entry>(&room)) {}
        DictionaryData(const DictionaryData&) = delete;
        DictionaryData& operator=(const DictionaryData&) = delete;

        EntryRoom room;  // declared before entries, whose allocator points here
        std::vector<Entry, EntryAlloc<Entry>> entries;
        // Key -> entry position, built once a dictionary grows past a few
        // entries (small ones are searched in order) and dropped on removal.
        struct KeyHash {
            using is_transparent = void;
            size_t operator()(std::string_view key) const {
                return std::hash<std::string_view>()(key);
            }
        };
        using Index = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;
        // Made only when first needed, so a small dictionary stays small.
        mutable std::unique_ptr<Index> index;
        // The key's entry position, -1 when missing.
        long Find(std::string_view key) const;
        void Add(std::string_view key, CValue&& value);
        void AddText(std::string_view key, std::string_view text);
    };

    // The alternatives stand in the order of ValueKind.
    using Data = std::variant<std::monostate, bool, int64_t, RealValue, TextValue, BytesValue,
                              std::shared_ptr<ArrayData>, std::shared_ptr<DictionaryData>>;

    ArrayData* ArrayPtr() const;
    DictionaryData* DictionaryPtr() const;

    Data m_data;
};

}  // namespace platform
