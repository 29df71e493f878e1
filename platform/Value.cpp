#include "platform/Value.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>

namespace platform {

namespace {

// Dictionaries up to this size are searched in order.
constexpr size_t kIndexThreshold = 16;

const std::string& EmptyText() {
    static const std::string s_empty;
    return s_empty;
}

const CValue& NullValue() {
    static const CValue s_null;
    return s_null;
}

// Dictionaries made with more room than this get it apart from their block,
// as any grown dictionary does.
constexpr size_t kRoomEntriesMax = 4096;

// Allocates a shared dictionary's block with bytes of room behind it and
// tells where that room starts (ppRoom is used only while the block is
// made; the copy kept with the block only frees it).
template <class T>
struct BlockAlloc {
    using value_type = T;
    BlockAlloc(size_t nRoomIn, void** ppRoomIn) noexcept : nRoom(nRoomIn), ppRoom(ppRoomIn) {}
    template <class U>
    BlockAlloc(const BlockAlloc<U>& other) noexcept : nRoom(other.nRoom), ppRoom(other.ppRoom) {}
    T* allocate(size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        constexpr size_t kAlign = alignof(std::max_align_t);
        const size_t nHead = (n * sizeof(T) + kAlign - 1) / kAlign * kAlign;
        char* p = static_cast<char*>(::operator new(nHead + nRoom));
        *ppRoom = p + nHead;
        return reinterpret_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p); }
    template <class U>
    bool operator==(const BlockAlloc<U>& other) const noexcept {
        return ppRoom == other.ppRoom;
    }
    size_t nRoom;
    void** ppRoom;
};

}  // namespace

long CValue::DictionaryData::Find(std::string_view key) const {
    if (entries.size() <= kIndexThreshold) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].first == key) return static_cast<long>(i);
        }
        return -1;
    }
    if (!index || index->size() != entries.size()) {
        if (!index) index = std::make_unique<Index>();
        index->clear();
        for (size_t i = 0; i < entries.size(); ++i)
            index->emplace(entries[i].first, i);
    }
    auto it = index->find(key);
    return it == index->end() ? -1 : static_cast<long>(it->second);
}

void CValue::DictionaryData::Add(std::string_view key, CValue&& value) {
    // The key is made in its place and the value moved once: a table's rows
    // are built entry by entry, so each extra move shows.
    entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                         std::forward_as_tuple(std::move(value)));
    // Keep a built index whole; a small dictionary has none.
    if (index && !index->empty()) index->emplace(entries.back().first, entries.size() - 1);
}

void CValue::DictionaryData::AddText(std::string_view key, std::string_view text) {
    Entry& entry = entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                        std::forward_as_tuple());
    entry.second.m_data.emplace<TextValue>().text.assign(text);
    if (index && !index->empty()) index->emplace(entry.first, entries.size() - 1);
}

CValue CValue::Bool(bool bValue) {
    CValue v;
    v.m_data = bValue;
    return v;
}

CValue CValue::Integer(int64_t nValue) {
    CValue v;
    v.m_data = nValue;
    return v;
}

CValue CValue::Real(double fValue) {
    CValue v;
    v.m_data = RealValue{fValue, false};
    return v;
}

CValue CValue::Single(float fValue) {
    CValue v;
    v.m_data = RealValue{static_cast<double>(fValue), true};
    return v;
}

CValue CValue::Text(std::string_view text) {
    CValue v;
    v.m_data.emplace<TextValue>().text.assign(text);
    return v;
}

CValue CValue::Bytes(std::string_view bytes) {
    CValue v;
    v.m_data.emplace<BytesValue>().bytes.assign(bytes);
    return v;
}

CValue CValue::Bytes(const void* pData, size_t nSize) {
    if (pData == nullptr) nSize = 0;
    return Bytes(std::string_view(static_cast<const char*>(pData), nSize));
}

CValue CValue::Array() {
    CValue v;
    v.m_data = std::make_shared<ArrayData>();
    return v;
}

CValue CValue::Dictionary() {
    CValue v;
    v.m_data = std::make_shared<DictionaryData>();
    return v;
}

CValue CValue::Dictionary(size_t nCapacity) {
    if (nCapacity == 0 || nCapacity > kRoomEntriesMax) {
        CValue v = Dictionary();
        v.Reserve(nCapacity);
        return v;
    }
    CValue v;
    const size_t nBytes = nCapacity * sizeof(Entry);
    void* pRoom = nullptr;  // set by the allocation, read by the constructor
    auto pDict = std::allocate_shared<DictionaryData>(BlockAlloc<DictionaryData>(nBytes, &pRoom),
                                                      &pRoom, nBytes);
    pDict->entries.reserve(nCapacity);
    v.m_data = std::move(pDict);
    return v;
}

bool CValue::AsBool() const {
    switch (Kind()) {
        case ValueKind::kBool:
            return std::get<bool>(m_data);
        case ValueKind::kInteger:
            return std::get<int64_t>(m_data) != 0;
        case ValueKind::kReal:
            return std::get<RealValue>(m_data).fValue != 0.0;
        default:
            return false;
    }
}

int64_t CValue::AsInteger() const {
    switch (Kind()) {
        case ValueKind::kBool:
            return std::get<bool>(m_data) ? 1 : 0;
        case ValueKind::kInteger:
            return std::get<int64_t>(m_data);
        case ValueKind::kReal: {
            double f = std::get<RealValue>(m_data).fValue;
            if (std::isnan(f)) return 0;
            // 2^63 itself is out of range, hence the strict comparison.
            constexpr double kLimit = 9223372036854775808.0;
            if (f >= kLimit) return std::numeric_limits<int64_t>::max();
            if (f < -kLimit) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(f);
        }
        default:
            return 0;
    }
}

double CValue::AsReal() const {
    switch (Kind()) {
        case ValueKind::kBool:
            return std::get<bool>(m_data) ? 1.0 : 0.0;
        case ValueKind::kInteger:
            return static_cast<double>(std::get<int64_t>(m_data));
        case ValueKind::kReal:
            return std::get<RealValue>(m_data).fValue;
        default:
            return 0.0;
    }
}

bool CValue::IsSingle() const {
    return Kind() == ValueKind::kReal && std::get<RealValue>(m_data).bSingle;
}

const std::string& CValue::AsText() const {
    if (Kind() == ValueKind::kText) return std::get<TextValue>(m_data).text;
    if (Kind() == ValueKind::kBytes) return std::get<BytesValue>(m_data).bytes;
    return EmptyText();
}

CValue::ArrayData* CValue::ArrayPtr() const {
    if (Kind() != ValueKind::kArray) return nullptr;
    return std::get<std::shared_ptr<ArrayData>>(m_data).get();
}

CValue::DictionaryData* CValue::DictionaryPtr() const {
    if (Kind() != ValueKind::kDictionary) return nullptr;
    return std::get<std::shared_ptr<DictionaryData>>(m_data).get();
}

size_t CValue::Count() const {
    if (ArrayData* pArray = ArrayPtr()) return pArray->size();
    if (DictionaryData* pDict = DictionaryPtr()) return pDict->entries.size();
    return 0;
}

bool CValue::Reserve(size_t nCount) {
    if (ArrayData* pArray = ArrayPtr()) {
        pArray->reserve(nCount);
        return true;
    }
    if (DictionaryData* pDict = DictionaryPtr()) {
        pDict->entries.reserve(nCount);
        return true;
    }
    return false;
}

const CValue& CValue::At(size_t nIndex) const {
    ArrayData* pArray = ArrayPtr();
    if (pArray == nullptr || nIndex >= pArray->size()) return NullValue();
    return (*pArray)[nIndex];
}

bool CValue::Append(CValue value) {
    ArrayData* pArray = ArrayPtr();
    if (pArray == nullptr) return false;
    pArray->push_back(std::move(value));
    return true;
}

bool CValue::SetAt(size_t nIndex, CValue value) {
    ArrayData* pArray = ArrayPtr();
    if (pArray == nullptr || nIndex >= pArray->size()) return false;
    (*pArray)[nIndex] = std::move(value);
    return true;
}

bool CValue::InsertAt(size_t nIndex, CValue value) {
    ArrayData* pArray = ArrayPtr();
    if (pArray == nullptr || nIndex > pArray->size()) return false;
    pArray->insert(pArray->begin() + static_cast<std::ptrdiff_t>(nIndex), std::move(value));
    return true;
}

bool CValue::RemoveAt(size_t nIndex) {
    ArrayData* pArray = ArrayPtr();
    if (pArray == nullptr || nIndex >= pArray->size()) return false;
    pArray->erase(pArray->begin() + static_cast<std::ptrdiff_t>(nIndex));
    return true;
}

const CValue* CValue::Find(std::string_view key) const {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr) return nullptr;
    long nAt = pDict->Find(key);
    return nAt < 0 ? nullptr : &pDict->entries[static_cast<size_t>(nAt)].second;
}

CValue* CValue::Find(std::string_view key) {
    return const_cast<CValue*>(static_cast<const CValue*>(this)->Find(key));
}

const CValue& CValue::Get(std::string_view key) const {
    const CValue* pValue = Find(key);
    return pValue != nullptr ? *pValue : NullValue();
}

bool CValue::Set(std::string_view key, CValue value) {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr) return false;
    long nAt = pDict->Find(key);
    if (nAt >= 0) {
        pDict->entries[static_cast<size_t>(nAt)].second = std::move(value);
    } else {
        pDict->Add(key, std::move(value));
    }
    return true;
}

bool CValue::AppendEntry(std::string_view key, CValue value) {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr) return false;
    pDict->Add(key, std::move(value));
    return true;
}

bool CValue::AppendTextEntry(std::string_view key, std::string_view text) {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr) return false;
    pDict->AddText(key, text);
    return true;
}

bool CValue::Remove(std::string_view key) {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr) return false;
    long nAt = pDict->Find(key);
    if (nAt < 0) return false;
    pDict->entries.erase(pDict->entries.begin() + nAt);
    if (pDict->index) pDict->index->clear();  // positions behind it moved; rebuilt when needed
    return true;
}

const std::string& CValue::KeyAt(size_t nIndex) const {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr || nIndex >= pDict->entries.size()) return EmptyText();
    return pDict->entries[nIndex].first;
}

const CValue& CValue::ValueAt(size_t nIndex) const {
    DictionaryData* pDict = DictionaryPtr();
    if (pDict == nullptr || nIndex >= pDict->entries.size()) return NullValue();
    return pDict->entries[nIndex].second;
}

bool CValue::SameContainer(const CValue& other) const {
    if (ArrayData* pArray = ArrayPtr()) return pArray == other.ArrayPtr();
    if (DictionaryData* pDict = DictionaryPtr()) return pDict == other.DictionaryPtr();
    return false;
}

CValue CValue::DeepCopy() const {
    // Scalars are copied straight into place (rows of answers are mostly
    // scalars); going through DeepCopy would move each one once more.
    if (ArrayData* pArray = ArrayPtr()) {
        CValue copy = Array();
        ArrayData* pCopy = copy.ArrayPtr();
        pCopy->reserve(pArray->size());
        for (const CValue& element : *pArray) {
            if (element.IsArray() || element.IsDictionary()) {
                pCopy->push_back(element.DeepCopy());
            } else {
                pCopy->push_back(element);
            }
        }
        return copy;
    }
    if (DictionaryData* pDict = DictionaryPtr()) {
        CValue copy = Dictionary(pDict->entries.size());
        DictionaryData* pCopy = copy.DictionaryPtr();
        for (const auto& [key, value] : pDict->entries) {
            if (value.IsArray() || value.IsDictionary()) {
                pCopy->entries.emplace_back(key, value.DeepCopy());
            } else {
                pCopy->entries.emplace_back(key, value);
            }
        }
        return copy;
    }
    return *this;
}

bool CValue::operator==(const CValue& other) const {
    if (Kind() != other.Kind()) return false;
    switch (Kind()) {
        case ValueKind::kNull:
            return true;
        case ValueKind::kBool:
            return std::get<bool>(m_data) == std::get<bool>(other.m_data);
        case ValueKind::kInteger:
            return std::get<int64_t>(m_data) == std::get<int64_t>(other.m_data);
        case ValueKind::kReal:
            return AsReal() == other.AsReal() ||
                   (std::isnan(AsReal()) && std::isnan(other.AsReal()));
        case ValueKind::kText:
        case ValueKind::kBytes:
            return AsText() == other.AsText();
        case ValueKind::kArray: {
            if (SameContainer(other)) return true;
            const ArrayData& a = *ArrayPtr();
            const ArrayData& b = *other.ArrayPtr();
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i] != b[i]) return false;
            }
            return true;
        }
        case ValueKind::kDictionary: {
            if (SameContainer(other)) return true;
            const auto& a = DictionaryPtr()->entries;
            const auto& b = other.DictionaryPtr()->entries;
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].first != b[i].first || a[i].second != b[i].second) return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace platform
