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
// Every page builds and reads these trees on each refresh, so they are laid
// out for that:
// - A container is one block: its header, then room for the elements or
//   entries it was made for (Array(n), Dictionary(n)). Only a container
//   that grows past its room takes a second block for them. Blocks freed by
//   a thread are kept for its next ones, a few hundred kilobytes at most.
// - An entry holds its key in its place: a CKey's text is not copied at all
//   (only its address), other keys of up to kInlineKeyMax bytes are copied
//   into the entry, and longer ones are shared by reference between the
//   copies of a tree. Texts of up to 15 bytes sit inside the value.
// - Dictionaries of up to 16 entries are searched in order; larger ones
//   build a hash index of their keys in one block on the first look-up.
// - A CKey carries its hash, worked out when the program is built, and the
//   position it was last found at: in records of one shape (the rows of an
//   answer) it is found there at once.
//
// No lock: a tree is used by one thread at a time, reads included (a
// look-up may build the index); different trees may be used on different
// threads (the reference counts, and a CKey's position, are atomic).
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

enum class ValueKind : uint8_t {
    kNull,
    kBool,
    kInteger,
    kReal,
    kText,
    kBytes,
    kArray,
    kDictionary,
};

// A dictionary key known when the program is built, made from a string
// literal (or another char array of static storage), best as a constant:
//     constexpr platform::CKey kPrice("price");
// Entries set through it keep the literal's address instead of a copy of
// its text; look-ups through it first try the position where it was last
// found, then compare the hash worked out by the compiler. Any thread may
// use one key at the same time.
class CKey {
public:
    template <size_t N>
    consteval explicit CKey(const char (&text)[N])
        : m_pText(text),
          m_nSize(Length(text, N)),
          m_nHash(HashOf({text, m_nSize})),
          m_nHeldWord(m_nSize <= kHeldMax ? HeldWord(m_nHash, m_nSize) : 0) {
        if (m_nSize <= kHeldMax) HoldText({text, m_nSize}, m_nHeldText);
    }
    // A copy starts without a position.
    constexpr CKey(const CKey& other)
        : m_pText(other.m_pText),
          m_nSize(other.m_nSize),
          m_nHash(other.m_nHash),
          m_nHeldWord(other.m_nHeldWord),
          m_nHeldText{other.m_nHeldText[0], other.m_nHeldText[1]} {}
    CKey& operator=(const CKey&) = delete;

    constexpr std::string_view Text() const { return {m_pText, m_nSize}; }
    // NUL-terminated, as the literal is.
    constexpr const char* CText() const { return m_pText; }
    constexpr uint32_t Hash() const { return m_nHash; }

    // The hash of every dictionary key (30 bits).
    static constexpr uint32_t HashOf(std::string_view text);

private:
    friend class CValue;
    // How an entry holds a key of up to kHeldMax bytes made from a text: the
    // flag, hash and size in one word (HeldWord), the text with its NUL in
    // two more (HoldText).
    static constexpr size_t kHeldMax = 15;
    static constexpr uint64_t kHeldFlag = uint64_t{1} << 63;
    static constexpr uint64_t HeldWord(uint32_t nHash, size_t nSize) {
        return kHeldFlag | uint64_t{nHash} << 32 | nSize;
    }
    // text: up to kHeldMax bytes; the words after it are zero.
    static constexpr void HoldText(std::string_view text, uint64_t (&nWords)[2]) {
        nWords[0] = nWords[1] = 0;
        if (std::is_constant_evaluated()) {
            for (size_t i = 0; i < text.size(); ++i)
                nWords[i / 8] |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * (i % 8));
        } else if (!text.empty()) {
            // The same words as the byte loop gives.
            static_assert(std::endian::native == std::endian::little);
            std::memcpy(nWords, text.data(), text.size());
        }
    }
    static consteval uint32_t Length(const char* text, size_t nArray) {
        size_t n = 0;
        while (n < nArray && text[n] != '\0')
            ++n;
        // Not a constant expression, so not compiled, for an array without
        // its NUL.
        if (n == nArray) throw "a key needs its terminating NUL";
        return static_cast<uint32_t>(n);
    }
    uint32_t Hint() const {
        return std::atomic_ref<uint32_t>(m_nHint).load(std::memory_order_relaxed);
    }
    void SetHint(size_t nPos) const {
        std::atomic_ref<uint32_t>(m_nHint).store(static_cast<uint32_t>(nPos),
                                                 std::memory_order_relaxed);
    }

    const char* m_pText;  // static storage
    uint32_t m_nSize;
    uint32_t m_nHash;
    // The same text as an entry holds it when it came as a text (a parsed
    // answer, a settings file), so such entries are found as fast; a word
    // no entry has for longer keys.
    uint64_t m_nHeldWord;
    uint64_t m_nHeldText[2] = {};
    // Where the key was last found; only ever a guess, checked before use.
    alignas(std::atomic_ref<uint32_t>::required_alignment) mutable uint32_t m_nHint = 0;
};

constexpr uint32_t CKey::HashOf(std::string_view text) {
    // Eight bytes at a time: keys are mostly short, and hashed whenever one
    // is copied into an entry.
    constexpr uint64_t kMul = 0xff51afd7ed558ccdull;
    uint64_t h = 0x9e3779b97f4a7c15ull ^ text.size();
    size_t i = 0;
    auto mix = [&](size_t nBytes) {
        uint64_t w = 0;
        if (std::is_constant_evaluated()) {
            for (size_t k = 0; k < nBytes; ++k)
                w |= static_cast<uint64_t>(static_cast<unsigned char>(text[i + k])) << (8 * k);
        } else {
            // The same word as the byte loop gives.
            static_assert(std::endian::native == std::endian::little);
            std::memcpy(&w, text.data() + i, nBytes);
        }
        h = (h ^ w) * kMul;
        h ^= h >> 33;
    };
    for (; i + 8 <= text.size(); i += 8)
        mix(8);
    if (i < text.size()) mix(text.size() - i);
    h *= kMul;
    return static_cast<uint32_t>(h ^ (h >> 32)) & 0x3fffffffu;
}

class CValue {
public:
    class Entry;

    // Keys of up to this many bytes not given as a CKey are copied into
    // their entry.
    static constexpr size_t kInlineKeyMax = CKey::kHeldMax;

    // Null. Not constexpr: a constant initialiser fills the whole union,
    // which keeps the compiler from following a new value through a move.
    CValue() noexcept : m_nValue(0) {}
    CValue(const CValue& other) { CopyFrom(other); }
    CValue(CValue&& other) noexcept { MoveFrom(other); }
    CValue& operator=(const CValue& other) {
        if (m_eKind >= ValueKind::kText || other.m_eKind >= ValueKind::kText)
            return AssignHeld(other);
        CopyScalar(other);  // a record's fields are mostly scalars
        return *this;
    }
    CValue& operator=(CValue&& other) noexcept {
        if (m_eKind >= ValueKind::kText || other.m_eKind >= ValueKind::kText)
            return AssignHeld(std::move(other));
        CopyScalar(other);
        return *this;
    }
    ~CValue() {
        if (m_eKind >= ValueKind::kText) {
            if (m_eKind <= ValueKind::kBytes) {
                m_text.~basic_string();
            } else {
                Clear();
            }
        }
    }

    static CValue Bool(bool bValue) { return Scalar(ValueKind::kBool, bValue ? 1 : 0); }
    static CValue Integer(int64_t nValue) { return Scalar(ValueKind::kInteger, nValue); }
    static CValue Real(double fValue) {
        CValue v;
        v.m_fValue = fValue;
        v.m_eKind = ValueKind::kReal;
        return v;
    }
    // A real that stays single-precision.
    static CValue Single(float fValue) {
        CValue v = Real(static_cast<double>(fValue));
        v.m_bSingle = true;
        return v;
    }
    static CValue Text(std::string_view text);
    static CValue Bytes(std::string_view bytes);
    static CValue Bytes(const void* pData, size_t nSize);
    static CValue Array();       // new and empty
    static CValue Dictionary();  // new and empty
    // New and empty, with room for nCapacity elements or entries in the
    // container's own block (a table of known size, a record of known
    // fields); each grows past that as any container does.
    static CValue Array(size_t nCapacity);
    static CValue Dictionary(size_t nCapacity);

    ValueKind Kind() const { return m_eKind; }
    bool IsNull() const { return m_eKind == ValueKind::kNull; }
    bool IsArray() const { return m_eKind == ValueKind::kArray; }
    bool IsDictionary() const { return m_eKind == ValueKind::kDictionary; }

    // Scalar reads: false, 0, 0.0 or an empty text for another kind.
    bool AsBool() const;
    // Integers; a boolean gives 0 or 1, a real its value cut toward zero
    // (clamped to the 64-bit range).
    int64_t AsInteger() const {
        if (m_eKind == ValueKind::kInteger || m_eKind == ValueKind::kBool) return m_nValue;
        return m_eKind == ValueKind::kReal ? IntegerOfReal(m_fValue) : 0;
    }
    // Integers and booleans widened.
    double AsReal() const {
        if (m_eKind == ValueKind::kReal) return m_fValue;
        if (m_eKind == ValueKind::kInteger || m_eKind == ValueKind::kBool)
            return static_cast<double>(m_nValue);
        return 0.0;
    }
    bool IsSingle() const { return m_eKind == ValueKind::kReal && m_bSingle; }
    // Text and bytes both answer their bytes here.
    const std::string& AsText() const {
        return m_eKind == ValueKind::kText || m_eKind == ValueKind::kBytes ? m_text : s_emptyText;
    }

    // Arrays and dictionaries: the number of elements or entries, 0 for
    // every other kind.
    size_t Count() const {
        if (m_eKind == ValueKind::kArray) return m_pArray->nCount;
        return m_eKind == ValueKind::kDictionary ? m_pDict->nCount : 0;
    }
    // Arrays and dictionaries: room for nCount elements or entries in all,
    // so that filling up to it allocates nothing more (a table of known
    // size built entry by entry). False on a value of another kind.
    bool Reserve(size_t nCount);

    // Arrays. Out-of-range positions read as null and are ignored by the
    // changers; every changer returns false on a value of another kind.
    const CValue& At(size_t nIndex) const {
        if (m_eKind != ValueKind::kArray || nIndex >= m_pArray->nCount) return s_null;
        return m_pArray->pItems[nIndex];
    }
    bool Append(CValue value) {
        if (m_eKind != ValueKind::kArray || m_pArray->nCount == m_pArray->nCapacity) [[unlikely]] {
            if (!MakeRoom(ValueKind::kArray)) return false;
        }
        new (m_pArray->pItems + m_pArray->nCount) CValue(std::move(value));
        ++m_pArray->nCount;
        return true;
    }
    // The same with a text element, made in its place (no text moved).
    bool AppendText(std::string_view text) {
        if (m_eKind != ValueKind::kArray || m_pArray->nCount == m_pArray->nCapacity) [[unlikely]] {
            if (!MakeRoom(ValueKind::kArray)) return false;
        }
        (new (m_pArray->pItems + m_pArray->nCount) CValue())->MakeText(text);
        ++m_pArray->nCount;
        return true;
    }
    bool SetAt(size_t nIndex, CValue value);
    bool InsertAt(size_t nIndex, CValue value);  // nIndex == Count() appends
    bool RemoveAt(size_t nIndex);

    // Dictionaries. Find gives nullptr for a missing key (distinct from a
    // key holding null); Get reads a missing key as null. Set replaces an
    // existing entry in its place or appends a new one.
    const CValue* Find(std::string_view key) const;
    CValue* Find(std::string_view key) {
        return const_cast<CValue*>(static_cast<const CValue*>(this)->Find(key));
    }
    const CValue& Get(std::string_view key) const;
    bool Set(std::string_view key, CValue value);
    const CValue* Find(const CKey& key) const;
    CValue* Find(const CKey& key) {
        return const_cast<CValue*>(static_cast<const CValue*>(this)->Find(key));
    }
    const CValue& Get(const CKey& key) const;
    bool Set(const CKey& key, CValue value);
    // Appends an entry without looking the key up first, for filling a new
    // dictionary from keys known to differ (the fields of a record); false
    // on a value of another kind. The caller guarantees the key is not
    // there yet: held twice, either entry may be found.
    bool AppendEntry(std::string_view key, CValue value);
    bool AppendEntry(const CKey& key, CValue value);
    // The same with a text value, made in its place.
    bool AppendTextEntry(std::string_view key, std::string_view text);
    bool AppendTextEntry(const CKey& key, std::string_view text);
    // The same with a scalar made in its place, for the fields of a record
    // (a CValue handed in is a few moves more).
    bool AppendIntegerEntry(const CKey& key, int64_t nValue);
    bool AppendRealEntry(const CKey& key, double fValue);
    bool AppendBoolEntry(const CKey& key, bool bValue);
    bool Remove(std::string_view key);
    class CRecordBuilder;
    // Entries in order, for walking a dictionary. A key's text is followed
    // by a NUL, so data() may be handed on as a C string; it stays valid
    // while the dictionary is not changed.
    std::string_view KeyAt(size_t nIndex) const;
    const CValue& ValueAt(size_t nIndex) const;
    // The same walks as ranges: an array's elements, a dictionary's entries
    // (Key(), Value()); empty for every other kind. Valid while the
    // container is not changed.
    std::span<const CValue> Elements() const {
        if (m_eKind != ValueKind::kArray) return {};
        return {m_pArray->pItems, m_pArray->nCount};
    }
    std::span<const Entry> Entries() const;

    // Whether both hold the same shared array or dictionary.
    bool SameContainer(const CValue& other) const;
    // A tree that shares nothing with this one (long keys aside, which are
    // never changed in place).
    CValue DeepCopy() const;

    // Deep equality: same kinds and values; reals compare by value (a single
    // against a double of the same value is equal), dictionaries by their
    // entries in order.
    bool operator==(const CValue& other) const;
    bool operator!=(const CValue& other) const { return !(*this == other); }

private:
    using RefCount = std::atomic<uint32_t>;

    // A dictionary key in its entry (24 bytes), in one of three forms:
    // - a CKey's: the literal's address as the word (one compare finds
    //   it), its size and hash beside;
    // - inline: the text with its NUL, up to kInlineKeyMax bytes;
    // - shared: the address of a long text that has its reference count
    //   just before it.
    // The last two keep the top bit set (no user-space address has it), a
    // bit telling them apart, the hash and the size in the word.
    class EntryKey {
    public:
        explicit EntryKey(const CKey& key) noexcept : m_nWord(StaticWord(key)) {
            // Size and hash, side by side in both.
            static_assert(offsetof(CKey, m_nHash) == offsetof(CKey, m_nSize) + sizeof(uint32_t));
            m_nAux[0] = uint64_t{key.m_nHash} << 32 | key.m_nSize;
            m_nAux[1] = 0;
        }
        explicit EntryKey(std::string_view text);
        EntryKey(const EntryKey& other) noexcept
            : m_nWord(other.m_nWord), m_nAux{other.m_nAux[0], other.m_nAux[1]} {
            if (IsShared()) AddRef(SharedCount());
        }
        EntryKey(EntryKey&& other) noexcept
            : m_nWord(other.m_nWord), m_nAux{other.m_nAux[0], other.m_nAux[1]} {
            other.m_nWord = kHeld;  // inline and empty
            other.m_nAux[0] = 0;
        }
        EntryKey& operator=(const EntryKey&) = delete;
        ~EntryKey() {
            if (IsShared()) ReleaseShared();
        }

        std::string_view View() const {
            if (!(m_nWord & kHeld)) [[likely]]
                return {reinterpret_cast<const char*>(m_nWord), StaticPart(0)};
            return {m_nWord & kShared ? SharedText() : InlineText(),
                    static_cast<size_t>(m_nWord & kSizeMask)};
        }
        // Set through this very CKey (or another on the same literal), or
        // from the same short text.
        bool IsKey(const CKey& key) const {
            if (m_nWord == StaticWord(key)) return true;
            return m_nWord == key.m_nHeldWord && m_nAux[0] == key.m_nHeldText[0] &&
                   m_nAux[1] == key.m_nHeldText[1];
        }
        bool Equals(const CKey& key) const {
            return IsKey(key) || (Hash() == key.m_nHash && View() == key.Text());
        }
        bool Equals(std::string_view text) const { return View() == text; }
        uint32_t Hash() const {
            return m_nWord & kHeld ? static_cast<uint32_t>(m_nWord >> 32) & kHashMask
                                   : StaticPart(1);
        }

    private:
        static constexpr uint64_t kHeld = CKey::kHeldFlag;  // inline or shared
        static constexpr uint64_t kShared = 1ull << 62;     // with kHeld
        static constexpr uint64_t kSizeMask = 0xffffffffu;
        static constexpr uint32_t kHashMask = 0x3fffffffu;

        static uint64_t StaticWord(const CKey& key) {
            static_assert(sizeof(uintptr_t) == sizeof(uint64_t));
            return reinterpret_cast<uintptr_t>(key.m_pText);
        }
        // A CKey's size (0) and hash (1), kept beside its address.
        uint32_t StaticPart(size_t nPart) const {
            return static_cast<uint32_t>(m_nAux[0] >> (32 * nPart));
        }
        const char* InlineText() const { return reinterpret_cast<const char*>(m_nAux); }
        // No address has the bit either.
        bool IsShared() const { return m_nWord & kShared; }
        const char* SharedText() const { return reinterpret_cast<const char*>(m_nAux[0]); }
        RefCount& SharedCount() const {
            return *reinterpret_cast<RefCount*>(const_cast<char*>(SharedText()) - sizeof(RefCount));
        }
        void ReleaseShared() noexcept;

        uint64_t m_nWord;
        // Inline: the text with its NUL, as bytes; shared: its address; a
        // CKey's: size and hash (first word). Words, not chars, so storing a
        // key tells the compiler nothing else changed.
        uint64_t m_nAux[2];
    };

    // A container's block: this header, then room for items. pItems points
    // at that room, or at a block of their own once they outgrow it.
    template <class T>
    struct Block {
        RefCount nRefs{1};
        uint32_t nBlockBytes = 0;  // the header's block, room included
        // 32 bits, apart from the 64-bit words entries are made of: filling
        // an entry leaves them in registers.
        uint32_t nCount = 0;
        uint32_t nCapacity = 0;
        T* pItems = nullptr;
    };
    struct ArrayBlock : Block<CValue> {};
    struct KeyIndex;
    struct DictBlock : Block<Entry> {
        // Owned; built on a const look-up, which the tree's one-thread rule
        // covers.
        mutable KeyIndex* pIndex = nullptr;
    };

    static void AddRef(RefCount& nRefs) noexcept { nRefs.fetch_add(1, std::memory_order_relaxed); }
    // Whether the last reference went. A sole holder needs no atomic
    // change: no one else can make another reference to copy from.
    static bool DropRef(RefCount& nRefs) noexcept {
        return nRefs.load(std::memory_order_acquire) == 1 ||
               nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1;
    }

    static CValue Scalar(ValueKind eKind, int64_t nValue) {
        CValue v;
        v.m_nValue = nValue;
        v.m_eKind = eKind;
        return v;
    }
    // What reads of a missing entry or of another kind answer (statics
    // with nothing to make at run time, so reading them calls nothing).
    static const std::string s_emptyText;
    static const CValue s_null;
    struct StaticNull {};
    constexpr explicit CValue(StaticNull) noexcept : m_nValue(0) {}  // for s_null
    // Scalars made in their place, kind and value stored at once.
    CValue(ValueKind eKind, int64_t nValue) noexcept : m_nValue(nValue), m_eKind(eKind) {}
    struct RealTag {};
    CValue(RealTag, double fValue) noexcept : m_fValue(fValue), m_eKind(ValueKind::kReal) {}
    static int64_t IntegerOfReal(double f) {
        if (f != f) return 0;  // NaN
        // 2^63 itself is out of range, hence the strict comparison.
        constexpr double kLimit = 9223372036854775808.0;
        if (f >= kLimit) return INT64_MAX;
        if (f < -kLimit) return INT64_MIN;
        return static_cast<int64_t>(f);
    }
    bool HasEntryRoom() const {
        return m_eKind == ValueKind::kDictionary && m_pDict->nCount < m_pDict->nCapacity;
    }
    // Room for one more element (eKind kArray) or entry (kDictionary);
    // false on a value of another kind. Apart from the appends' fast paths,
    // which keep the value they place out of any call. Running out of
    // memory here ends the program.
    [[gnu::noinline]] bool MakeRoom(ValueKind eKind) noexcept;
    // Room for one more entry, as MakeRoom gives it, after nCount entries
    // (written back first). Given no address of its caller's, so that a
    // record builder's own fields can stay in registers.
    [[gnu::noinline]] static void GrowEntries(DictBlock* pDict, uint32_t nCount) noexcept;
    // A new entry under key at the end, holding null; nullptr on a value
    // of another kind.
    CValue* NewEntry(const CKey& key);
    // An integer or boolean entry.
    bool AppendWordEntry(const CKey& key, ValueKind eKind, int64_t nValue);

    // A null value made to hold text (or bytes), the text made in its
    // place; still null if the text cannot be made.
    void MakeText(std::string_view text, ValueKind eKind = ValueKind::kText) {
        new (&m_text) std::string(text);
        m_eKind = eKind;
    }
    // The first word of the value, whichever scalar or pointer it holds.
    void CopyWord(const CValue& other) {
        std::memcpy(&m_nValue, &other.m_nValue, sizeof(m_nValue));
    }
    void CopyFrom(const CValue& other) {
        m_eKind = other.m_eKind;
        m_bSingle = other.m_bSingle;
        if (m_eKind < ValueKind::kText) {
            CopyWord(other);
        } else if (m_eKind <= ValueKind::kBytes) {
            new (&m_text) std::string(other.m_text);
        } else {
            CopyHeld(other);
        }
    }
    void MoveFrom(CValue& other) noexcept {
        m_eKind = other.m_eKind;
        m_bSingle = other.m_bSingle;
        if (m_eKind < ValueKind::kText) {
            CopyWord(other);
            return;
        }
        if (m_eKind <= ValueKind::kBytes) {
            new (&m_text) std::string(std::move(other.m_text));
            other.m_text.~basic_string();
        } else {
            CopyWord(other);  // the container's pointer
        }
        other.m_eKind = ValueKind::kNull;
        other.m_nValue = 0;
    }
    void CopyScalar(const CValue& other) {
        m_eKind = other.m_eKind;
        m_bSingle = other.m_bSingle;
        CopyWord(other);
    }
    // The out-of-line parts.
    void CopyHeld(const CValue& other);
    // Assignments where either side holds text or a container.
    CValue& AssignHeld(const CValue& other);
    CValue& AssignHeld(CValue&& other) noexcept;
    void Clear() noexcept;
    template <class Key>
    bool AppendEntrySlow(const Key& key, CValue&& value);
    // Past the position the key was last found at.
    [[gnu::cold]] const CValue* FindSlow(const CKey& key) const;
    [[gnu::cold]] const CValue& GetSlow(const CKey& key) const;
    template <class Key>
    bool SetEntry(const Key& key, CValue&& value);
    // The entry position of a key, -1 when missing.
    template <class Key>
    static long FindIn(const DictBlock* pDict, const Key& key);
    // DeepCopy's: the first nCount items of pFrom into pTo, made with room
    // for them.
    template <class T, class Container>
    static void CopyItems(const T* pFrom, size_t nCount, Container* pTo);
    static const CValue& ValueOf(const CValue& element) { return element; }
    static const CValue& ValueOf(const Entry& entry);
    static CValue Copied(const CValue&, CValue&& copy) { return std::move(copy); }
    static Entry Copied(const Entry& entry, CValue&& copy);
    static void Destroy(ArrayBlock* pArray) noexcept;
    static void Destroy(DictBlock* pDict) noexcept;

    // Exactly one member is live, the one of m_eKind (m_nValue for null and
    // booleans).
    union {
        int64_t m_nValue;
        double m_fValue;
        std::string m_text;    // text and bytes
        ArrayBlock* m_pArray;  // reference counted
        DictBlock* m_pDict;    // reference counted
    };
    ValueKind m_eKind = ValueKind::kNull;
    bool m_bSingle = false;  // a real made from a float
};

// A dictionary's entry. Defined here, where CValue is complete, with the
// inline calls that use it.
class CValue::Entry {
public:
    // The key's text is followed by a NUL, as KeyAt's.
    std::string_view Key() const { return m_key.View(); }
    const CValue& Value() const { return m_value; }

    Entry(const Entry& other) = default;
    Entry(Entry&& other) noexcept = default;

private:
    friend class CValue;
    friend struct CValue::KeyIndex;
    friend class CValue::CRecordBuilder;
    explicit Entry(const CKey& key) : m_key(key) {}
    Entry(const CKey& key, ValueKind eKind, int64_t nValue) noexcept
        : m_key(key), m_value(eKind, nValue) {}
    Entry(const CKey& key, CValue::RealTag tag, double fValue) noexcept
        : m_key(key), m_value(tag, fValue) {}
    template <class Key>
    Entry(const Key& key, CValue&& value) : m_key(key), m_value(std::move(value)) {}

    EntryKey m_key;
    CValue m_value;
};

// Fills a dictionary with entries under keys known to differ, as the
// Append...Entry calls do, for the fields of a record: it keeps the count
// and the room at hand until it ends, where each of those calls reads and
// writes them in the dictionary's block (a row of ten fields builds in
// about three fifths of the time). The dictionary is counted again when
// the builder ends, and is not to be used otherwise meanwhile. Every
// append returns false, and does nothing, when the value is not a
// dictionary.
//     CValue row = CValue::Dictionary(3);
//     {
//         CValue::CRecordBuilder fields(row);
//         fields.AppendText(kCode, code);
//         fields.AppendReal(kPrice, fPrice);
//         fields.AppendInteger(kVolume, nVolume);
//     }
class CValue::CRecordBuilder {
public:
    explicit CRecordBuilder(CValue& dict) noexcept
        : m_pDict(dict.IsDictionary() ? dict.m_pDict : nullptr) {
        if (m_pDict != nullptr) Load();
    }
    CRecordBuilder(const CRecordBuilder&) = delete;
    CRecordBuilder& operator=(const CRecordBuilder&) = delete;
    ~CRecordBuilder() {
        if (m_pDict != nullptr) m_pDict->nCount = m_nCount;
    }

    bool AppendInteger(const CKey& key, int64_t nValue) {
        return Emplace(key, ValueKind::kInteger, nValue);
    }
    bool AppendReal(const CKey& key, double fValue) { return Emplace(key, RealTag{}, fValue); }
    bool AppendBool(const CKey& key, bool bValue) {
        return Emplace(key, ValueKind::kBool, int64_t{bValue ? 1 : 0});
    }
    bool AppendText(const CKey& key, std::string_view text) {
        if (!Room()) return false;
        // Counted while still null: a text that cannot be made leaves a
        // null entry, as AppendTextEntry does.
        (new (m_pItems + m_nCount++) Entry(key))->m_value.MakeText(text);
        return true;
    }
    bool Append(const CKey& key, CValue value) {
        if (!Room()) return false;
        (new (m_pItems + m_nCount++) Entry(key))->m_value.MoveFrom(value);
        return true;
    }

private:
    void Load() noexcept {
        m_pItems = m_pDict->pItems;
        m_nCount = m_pDict->nCount;
        m_nCapacity = m_pDict->nCapacity;
    }
    // Room for one more entry; false when the value is not a dictionary.
    bool Room() noexcept {
        if (m_nCount == m_nCapacity) [[unlikely]] {
            if (m_pDict == nullptr) return false;
            GrowEntries(m_pDict, m_nCount);
            Load();
        }
        return true;
    }
    template <class... Args>
    bool Emplace(const CKey& key, const Args&... args) {
        if (!Room()) return false;
        new (m_pItems + m_nCount++) Entry(key, args...);
        return true;
    }

    DictBlock* m_pDict;
    Entry* m_pItems = nullptr;
    uint32_t m_nCount = 0;
    uint32_t m_nCapacity = 0;
};

inline const std::string CValue::s_emptyText;
inline const CValue CValue::s_null{StaticNull{}};

inline const CValue& CValue::ValueOf(const Entry& entry) {
    return entry.m_value;
}

inline CValue::Entry CValue::Copied(const Entry& entry, CValue&& copy) {
    return Entry(entry.m_key, std::move(copy));
}

inline const CValue* CValue::Find(const CKey& key) const {
    if (m_eKind == ValueKind::kDictionary) [[likely]] {
        const uint32_t nHint = key.Hint();
        if (nHint < m_pDict->nCount) [[likely]] {
            const Entry& entry = m_pDict->pItems[nHint];
            if (entry.m_key.IsKey(key)) [[likely]]
                return &entry.m_value;
        }
    }
    return FindSlow(key);
}

inline const CValue& CValue::Get(const CKey& key) const {
    if (m_eKind == ValueKind::kDictionary) [[likely]] {
        const uint32_t nHint = key.Hint();
        if (nHint < m_pDict->nCount) [[likely]] {
            const Entry& entry = m_pDict->pItems[nHint];
            if (entry.m_key.IsKey(key)) [[likely]]
                return entry.m_value;
        }
    }
    return GetSlow(key);
}

inline CValue* CValue::NewEntry(const CKey& key) {
    if (!HasEntryRoom()) [[unlikely]] {
        if (!MakeRoom(ValueKind::kDictionary)) return nullptr;
    }
    Entry* pEntry = new (m_pDict->pItems + m_pDict->nCount) Entry(key);
    ++m_pDict->nCount;
    return &pEntry->m_value;
}

inline bool CValue::AppendEntry(const CKey& key, CValue value) {
    CValue* pValue = NewEntry(key);
    if (pValue == nullptr) return false;
    pValue->MoveFrom(value);
    return true;
}

inline bool CValue::AppendTextEntry(const CKey& key, std::string_view text) {
    CValue* pValue = NewEntry(key);
    if (pValue == nullptr) return false;
    pValue->MakeText(text);
    return true;
}

inline bool CValue::AppendIntegerEntry(const CKey& key, int64_t nValue) {
    return AppendWordEntry(key, ValueKind::kInteger, nValue);
}

inline bool CValue::AppendWordEntry(const CKey& key, ValueKind eKind, int64_t nValue) {
    CValue* pValue = NewEntry(key);
    if (pValue == nullptr) return false;
    pValue->m_nValue = nValue;
    pValue->m_eKind = eKind;
    return true;
}

inline bool CValue::AppendRealEntry(const CKey& key, double fValue) {
    CValue* pValue = NewEntry(key);
    if (pValue == nullptr) return false;
    pValue->m_fValue = fValue;
    pValue->m_eKind = ValueKind::kReal;
    return true;
}

inline bool CValue::AppendBoolEntry(const CKey& key, bool bValue) {
    return AppendWordEntry(key, ValueKind::kBool, bValue ? 1 : 0);
}

inline std::span<const CValue::Entry> CValue::Entries() const {
    if (m_eKind != ValueKind::kDictionary) return {};
    return {m_pDict->pItems, m_pDict->nCount};
}

inline std::string_view CValue::KeyAt(size_t nIndex) const {
    if (m_eKind != ValueKind::kDictionary || nIndex >= m_pDict->nCount) return {};
    return m_pDict->pItems[nIndex].m_key.View();
}

inline const CValue& CValue::ValueAt(size_t nIndex) const {
    if (m_eKind != ValueKind::kDictionary || nIndex >= m_pDict->nCount) return s_null;
    return m_pDict->pItems[nIndex].m_value;
}

}  // namespace platform
