#include "tests/peers/usersvc_peer/CloudStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace usersvc {

namespace {

constexpr int32_t kFailReturn = -1;
constexpr size_t kGroupFieldSize = 50;
constexpr size_t kGroupIdOffset = 100;
constexpr size_t kGroupIdSize = 8;
constexpr size_t kPlainLimit = 1024;  // larger answers go zipped
constexpr char kCrLf[] = "\r\n";

// --- JSON ----------------------------------------------------------------------

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_s(text) {}
    bool Whole(JValue* p) {
        if (!Value(p, 0)) return false;
        Blanks();
        return m_n == m_s.size();
    }

private:
    static constexpr int kMaxDepth = 64;

    void Blanks() {
        while (m_n < m_s.size() &&
               (m_s[m_n] == ' ' || m_s[m_n] == '\t' || m_s[m_n] == '\r' || m_s[m_n] == '\n'))
            ++m_n;
    }
    bool Take(char c) {
        Blanks();
        if (m_n < m_s.size() && m_s[m_n] == c) {
            ++m_n;
            return true;
        }
        return false;
    }
    bool Word(const char* psz) {
        const size_t n = std::strlen(psz);
        if (m_s.compare(m_n, n, psz) != 0) return false;
        m_n += n;
        return true;
    }
    bool String(std::string* pOut) {
        if (!Take('"')) return false;
        while (m_n < m_s.size()) {
            char c = m_s[m_n++];
            if (c == '"') return true;
            if (c != '\\') {
                *pOut += c;
                continue;
            }
            if (m_n >= m_s.size()) return false;
            c = m_s[m_n++];
            switch (c) {
                case 'n':
                    *pOut += '\n';
                    break;
                case 'r':
                    *pOut += '\r';
                    break;
                case 't':
                    *pOut += '\t';
                    break;
                case 'b':
                    *pOut += '\b';
                    break;
                case 'f':
                    *pOut += '\f';
                    break;
                case 'u': {
                    if (m_n + 4 > m_s.size()) return false;
                    const unsigned long u = std::strtoul(m_s.substr(m_n, 4).c_str(), nullptr, 16);
                    m_n += 4;
                    if (u < 0x80) {
                        *pOut += static_cast<char>(u);
                    } else if (u < 0x800) {
                        *pOut += static_cast<char>(0xC0 | (u >> 6));
                        *pOut += static_cast<char>(0x80 | (u & 0x3F));
                    } else {
                        *pOut += static_cast<char>(0xE0 | (u >> 12));
                        *pOut += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                        *pOut += static_cast<char>(0x80 | (u & 0x3F));
                    }
                    break;
                }
                default:
                    *pOut += c;
                    break;
            }
        }
        return false;
    }
    bool Value(JValue* p, int nDepth) {
        if (nDepth > kMaxDepth) return false;
        Blanks();
        if (m_n >= m_s.size()) return false;
        const char c = m_s[m_n];
        if (c == '"') {
            p->kind = JValue::kString;
            return String(&p->text);
        }
        if (c == '{') {
            ++m_n;
            p->kind = JValue::kObject;
            if (Take('}')) return true;
            do {
                std::string key;
                JValue v;
                if (!String(&key) || !Take(':') || !Value(&v, nDepth + 1)) return false;
                p->members.emplace_back(std::move(key), std::move(v));
            } while (Take(','));
            return Take('}');
        }
        if (c == '[') {
            ++m_n;
            p->kind = JValue::kArray;
            if (Take(']')) return true;
            do {
                JValue v;
                if (!Value(&v, nDepth + 1)) return false;
                p->items.push_back(std::move(v));
            } while (Take(','));
            return Take(']');
        }
        if (Word("true")) {
            p->kind = JValue::kBool;
            p->b = true;
            return true;
        }
        if (Word("false")) {
            p->kind = JValue::kBool;
            return true;
        }
        if (Word("null")) return true;
        const size_t nStart = m_n;
        while (m_n < m_s.size() && std::strchr("-+.eE0123456789", m_s[m_n]) != nullptr)
            ++m_n;
        if (m_n == nStart) return false;
        p->kind = JValue::kNumber;
        p->text = m_s.substr(nStart, m_n - nStart);
        return true;
    }

    const std::string& m_s;
    size_t m_n = 0;
};

void WriteString(const std::string& s, std::string* pOut) {
    *pOut += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            *pOut += '\\';
            *pOut += static_cast<char>(c);
        } else if (c < 0x20) {
            char sz[8];
            std::snprintf(sz, sizeof(sz), "\\u%04x", c);
            *pOut += sz;
        } else {
            *pOut += static_cast<char>(c);
        }
    }
    *pOut += '"';
}

void Write(const JValue& v, std::string* pOut) {
    switch (v.kind) {
        case JValue::kNull:
            *pOut += "null";
            break;
        case JValue::kBool:
            *pOut += v.b ? "true" : "false";
            break;
        case JValue::kNumber:
            *pOut += v.text;
            break;
        case JValue::kString:
            WriteString(v.text, pOut);
            break;
        case JValue::kArray:
            *pOut += '[';
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (i != 0) *pOut += ',';
                Write(v.items[i], pOut);
            }
            *pOut += ']';
            break;
        case JValue::kObject:
            *pOut += '{';
            for (size_t i = 0; i < v.members.size(); ++i) {
                if (i != 0) *pOut += ',';
                WriteString(v.members[i].first, pOut);
                *pOut += ':';
                Write(v.members[i].second, pOut);
            }
            *pOut += '}';
            break;
    }
}

// --- Lists ---------------------------------------------------------------------

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t nAt = 0;
    while (nAt < text.size()) {
        size_t nEnd = text.find(kCrLf, nAt);
        if (nEnd == std::string::npos) nEnd = text.size();
        if (nEnd > nAt) out.push_back(text.substr(nAt, nEnd - nAt));
        nAt = nEnd + 2;
    }
    return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + kCrLf;
    return out;
}

// Group items of a JSON text: one [code, name, id] array, or an array of them.
bool ParseGroups(const std::string& text, std::vector<std::vector<std::string>>* pOut) {
    JValue v;
    if (!ParseJson(text, &v) || v.kind != JValue::kArray) return false;
    auto one = [](const JValue& item) {
        std::vector<std::string> out;
        for (const JValue& s : item.items)
            out.push_back(s.Str());
        out.resize(3);
        return out;
    };
    if (!v.items.empty() && v.items[0].kind != JValue::kArray) {
        pOut->push_back(one(v));
        return true;
    }
    for (const JValue& item : v.items) {
        if (item.kind != JValue::kArray) return false;
        pOut->push_back(one(item));
    }
    return true;
}

// Applies one difference to the item's list: "sort" replaces it, "del"
// takes items out, "add" puts new ones in front or behind.
template <typename T, typename Key>
void ApplyDifference(std::vector<T>* pList, bool bSort, std::vector<T> sort,
                     const std::vector<T>& del, const std::vector<T>& add, bool bFront, Key key) {
    if (bSort) *pList = std::move(sort);
    for (const T& d : del) {
        pList->erase(std::remove_if(pList->begin(), pList->end(),
                                    [&](const T& x) { return key(x) == key(d); }),
                     pList->end());
    }
    std::vector<T> fresh;
    for (const T& a : add) {
        if (std::none_of(pList->begin(), pList->end(),
                         [&](const T& x) { return key(x) == key(a); }))
            fresh.push_back(a);
    }
    pList->insert(bFront ? pList->begin() : pList->end(), fresh.begin(), fresh.end());
}

std::string Text(const JValue* p) {
    return p != nullptr ? p->Str() : std::string();
}

std::string FieldOf(const Fields& row, const char* pszKey) {
    for (const auto& [key, value] : row) {
        if (key == pszKey) return value;
    }
    return {};
}

CloudAnswer Failure(const std::string& message) {
    CloudAnswer a;
    a.nReturn = kFailReturn;
    a.message = message;
    return a;
}

// The content of an item whose plain data changed: types 1 and 3 the list
// text, 2 the records as Base64, 0 the data text; zipped (storage 4) when
// large, and always for the block groups.
void SetPlainContent(CloudItem* pItem, const std::string& plain) {
    std::string data = pItem->nType == 2 ? Base64Encode(plain) : plain;
    pItem->nStorage = 1;
    if (pItem->nType == 2 || data.size() >= kPlainLimit) {
        data = ZipBase64(data);
        pItem->nStorage = 4;
    }
    JValue content = JValue::Object();
    content.Set("Data", JValue::String(data));
    content.Set("FileName", JValue::String(pItem->fileName));
    pItem->content = WriteJson(content);
}

const std::vector<std::string> kDetailColumns = {"DataType", "Content", "DataID",      "Version",
                                                 "Title",    "Explain", "StorageType", "CloudDate"};

Fields DetailRow(const CloudItem& item) {
    return {{"DataType", std::to_string(item.nType)},
            {"Content", item.content},
            {"DataID", item.dataId},
            {"Version", item.Version()},
            {"Title", item.title},
            {"Explain", item.explain},
            {"StorageType", std::to_string(item.nStorage)},
            {"CloudDate", DateText(item.nCloudTime)}};
}

}  // namespace

// --- JValue --------------------------------------------------------------------------

JValue::JValue() = default;

const JValue* JValue::Get(const std::string& key) const {
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

std::string JValue::Str() const {
    if (kind == kString || kind == kNumber) return text;
    if (kind == kBool) return b ? "true" : "false";
    return {};
}

void JValue::Set(const std::string& key, JValue value) {
    for (auto& [name, v] : members) {
        if (name == key) {
            v = std::move(value);
            return;
        }
    }
    members.emplace_back(key, std::move(value));
}

JValue JValue::String(const std::string& s) {
    JValue v;
    v.kind = kString;
    v.text = s;
    return v;
}

JValue JValue::Object() {
    JValue v;
    v.kind = kObject;
    return v;
}

JValue JValue::Array() {
    JValue v;
    v.kind = kArray;
    return v;
}

JValue JValue::Number(long long n) {
    JValue v;
    v.kind = kNumber;
    v.text = std::to_string(n);
    return v;
}

bool ParseJson(const std::string& text, JValue* pOut) {
    *pOut = JValue();
    return JsonReader(text).Whole(pOut);
}

std::string WriteJson(const JValue& value) {
    std::string out;
    Write(value, &out);
    return out;
}

// --- Codings -------------------------------------------------------------------------

std::string Base64Encode(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n =
            (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += kDigits[(n >> s) & 63];
    }
    if (i < bytes.size()) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool Base64Decode(const std::string& text, std::string* pOut) {
    pOut->clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int nPad = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int d;
            if (c >= 'A' && c <= 'Z')
                d = c - 'A';
            else if (c >= 'a' && c <= 'z')
                d = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                d = c - '0' + 52;
            else if (c == '+')
                d = 62;
            else if (c == '/')
                d = 63;
            else if (c == '=' && i + 4 == text.size() && j >= 2) {
                d = 0;
                ++nPad;
            } else {
                return false;
            }
            if (nPad > 0 && c != '=') return false;
            n = (n << 6) | static_cast<uint32_t>(d);
        }
        *pOut += static_cast<char>(n >> 16);
        if (nPad < 2) *pOut += static_cast<char>((n >> 8) & 0xFF);
        if (nPad < 1) *pOut += static_cast<char>(n & 0xFF);
    }
    return true;
}

std::string ZipBase64(const std::string& bytes) {
    uLongf nSize = compressBound(bytes.size());
    std::string packed(nSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &nSize,
                 reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) != Z_OK)
        return {};
    packed.resize(nSize);
    return Base64Encode(packed);
}

bool UnzipBase64(const std::string& text, std::string* pOut) {
    std::string packed;
    if (!Base64Decode(text, &packed)) return false;
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    pOut->clear();
    char chunk[16384];
    int nResult = Z_OK;
    while (nResult == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof(chunk);
        nResult = inflate(&z, Z_NO_FLUSH);
        pOut->append(chunk, sizeof(chunk) - z.avail_out);
        if (nResult == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return nResult == Z_STREAM_END;
}

std::vector<std::vector<std::string>> RecordsToGroups(const std::string& raw) {
    std::vector<std::vector<std::string>> out;
    auto field = [&](size_t nAt, size_t nSize) {
        std::string s = raw.substr(nAt, nSize);
        return s.substr(0, s.find('\0'));
    };
    for (size_t n = 0; n + kGroupRecordSize <= raw.size(); n += kGroupRecordSize)
        out.push_back({field(n + kGroupFieldSize, kGroupFieldSize), field(n, kGroupFieldSize),
                       field(n + kGroupIdOffset, kGroupIdSize)});
    return out;
}

std::string GroupsToRecords(const std::vector<std::vector<std::string>>& groups) {
    std::string out;
    for (const std::vector<std::string>& g : groups) {
        std::string record(kGroupRecordSize, '\0');
        auto put = [&](size_t nAt, size_t nSize, const std::string& s) {
            record.replace(nAt, std::min(s.size(), nSize - 1), s.substr(0, nSize - 1));
        };
        put(kGroupFieldSize, kGroupFieldSize, g.size() > 0 ? g[0] : "");
        put(0, kGroupFieldSize, g.size() > 1 ? g[1] : "");
        put(kGroupIdOffset, kGroupIdSize, g.size() > 2 ? g[2] : "");
        out += record;
    }
    return out;
}

std::string DateText(int64_t nTime) {
    const time_t t = static_cast<time_t>(nTime);
    struct tm local = {};
    localtime_r(&t, &local);
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return sz;
}

std::string PushBody(const CloudItem& item, bool bDeleted) {
    JValue content = JValue::Object();
    content.Set("DataType", JValue::Number(item.nType));
    content.Set("Title", JValue::String(item.title));
    content.Set("GroupName", JValue::String(item.title));
    content.Set("DataID", JValue::String(item.dataId));
    content.Set("Version", JValue::String(item.Version()));
    content.Set("DeleteFlag", JValue::Number(bDeleted ? 1 : 0));
    JValue push = JValue::Object();
    push.Set("type", JValue::Number(4));
    push.Set("content", std::move(content));
    return WriteJson(push);
}

// --- The store -------------------------------------------------------------------------

const CloudItem* CloudStore::Find(const std::string& user, const std::string& dataId) const {
    auto u = m_items.find(user);
    if (u == m_items.end()) return nullptr;
    auto it = u->second.find(dataId);
    return it == u->second.end() ? nullptr : &it->second;
}

std::vector<std::string> CloudStore::Ids(const std::string& user) const {
    std::vector<std::string> out;
    auto u = m_items.find(user);
    if (u != m_items.end())
        for (const auto& [id, item] : u->second)
            out.push_back(id);
    return out;
}

CloudItem* CloudStore::FindByTitle(const std::string& user, int nType, const std::string& title) {
    for (auto& [id, item] : m_items[user]) {
        if (item.nType == nType && item.title == title) return &item;
    }
    return nullptr;
}

CloudItem& CloudStore::NewItem(const std::string& user) {
    std::string id;
    do {
        id = "c" + std::to_string(m_nNextId++);
    } while (m_items[user].count(id) != 0);
    CloudItem& item = m_items[user][id];
    item.dataId = id;
    return item;
}

bool CloudStore::PlainData(const CloudItem& item, std::string* pOut) {
    JValue content;
    if (!ParseJson(item.content, &content) || content.kind != JValue::kObject) return false;
    const JValue* pData = content.Get("Data");
    if (pData == nullptr) return false;
    std::string data = pData->kind == JValue::kObject ? WriteJson(*pData) : pData->Str();
    if (item.nType == 2) {
        std::string text;
        return UnzipBase64(data, &text) && Base64Decode(text, pOut);
    }
    if (item.nStorage == 4) return UnzipBase64(data, pOut);
    *pOut = data;
    return true;
}

CloudAnswer CloudStore::Upload(const Fields& req, int64_t nNow, std::string* pPush) {
    const std::string user = FieldOf(req, "QIMID");
    const int nType = std::atoi(FieldOf(req, "DataType").c_str());
    const std::string title = FieldOf(req, "Title");
    const std::string dataId = FieldOf(req, "DataID");
    JValue content;
    if (user.empty() || title.empty() || !ParseJson(FieldOf(req, "Content"), &content) ||
        content.kind != JValue::kObject)
        return Failure("bad upload");
    CloudItem* pItem = nullptr;
    if (!dataId.empty()) {
        auto& items = m_items[user];
        auto it = items.find(dataId);
        pItem = it != items.end() ? &it->second : nullptr;
    } else {
        pItem = FindByTitle(user, nType, title);
    }
    if (pItem == nullptr) {
        pItem = &NewItem(user);
        if (!dataId.empty()) {
            // The client names an id the store lost: keep it.
            CloudItem moved = *pItem;
            m_items[user].erase(moved.dataId);
            moved.dataId = dataId;
            pItem = &(m_items[user][dataId] = moved);
        }
    }
    pItem->nType = nType;
    pItem->title = title;
    pItem->explain = FieldOf(req, "Explain");
    pItem->nStorage = std::atoi(FieldOf(req, "StorageType").c_str());
    pItem->content = FieldOf(req, "Content");
    pItem->fileName = Text(content.Get("FileName"));
    pItem->nCloudTime = nNow;
    ++pItem->nVersion;
    *pPush = PushBody(*pItem, false);
    CloudAnswer a;
    a.columns = {"DataID", m_versionField};
    a.rows.push_back({{"DataID", pItem->dataId}, {m_versionField, pItem->Version()}});
    return a;
}

CloudAnswer CloudStore::Query(const Fields& req) const {
    const std::string user = FieldOf(req, "QIMID");
    const std::string queryType = FieldOf(req, "QueryType");
    CloudAnswer a;
    a.columns = kDetailColumns;
    auto u = m_items.find(user);
    if (queryType == "0") {
        if (const CloudItem* p = Find(user, FieldOf(req, "DataID")))
            a.rows.push_back(DetailRow(*p));
        return a;
    }
    if (queryType != "1") return Failure("bad query type");
    std::set<int> types;
    const std::string list = FieldOf(req, "DataType");
    for (size_t nAt = 0; nAt < list.size();) {
        size_t nEnd = list.find(',', nAt);
        if (nEnd == std::string::npos) nEnd = list.size();
        if (nEnd > nAt) types.insert(std::atoi(list.substr(nAt, nEnd - nAt).c_str()));
        nAt = nEnd + 1;
    }
    std::map<std::string, std::string> known;
    const std::string condition = FieldOf(req, "Condition");
    for (size_t nAt = 0; nAt < condition.size();) {
        size_t nEnd = condition.find(',', nAt);
        if (nEnd == std::string::npos) nEnd = condition.size();
        const std::string pair = condition.substr(nAt, nEnd - nAt);
        const size_t nColon = pair.find(':');
        if (nColon != std::string::npos) known[pair.substr(0, nColon)] = pair.substr(nColon + 1);
        nAt = nEnd + 1;
    }
    if (u == m_items.end()) return a;
    for (const auto& [id, item] : u->second) {
        if (types.count(item.nType) == 0) continue;
        auto k = known.find(id);
        if (k != known.end() && k->second == item.Version()) continue;
        a.rows.push_back(DetailRow(item));
    }
    return a;
}

CloudAnswer CloudStore::Delete(const Fields& req, std::string* pPush) {
    const std::string user = FieldOf(req, "QIMID");
    auto& items = m_items[user];
    auto it = items.find(FieldOf(req, "DataID"));
    if (it == items.end()) return Failure("no such data");
    *pPush = PushBody(it->second, true);
    items.erase(it);
    return {};
}

CloudAnswer CloudStore::Synch(const std::string& body, int64_t nNow, std::string* pUser,
                              std::string* pPush) {
    // The client's text comes with its terminating NUL.
    const std::string text = body.substr(0, body.find_last_not_of('\0') + 1);
    JValue req;
    if (!ParseJson(text, &req) || req.kind != JValue::kArray || req.items.size() != 1 ||
        req.items[0].kind != JValue::kObject)
        return Failure("bad request");
    const JValue& o = req.items[0];
    const std::string user = Text(o.Get("QIMID"));
    const int nType = std::atoi(Text(o.Get("DataType")).c_str());
    const std::string title = Text(o.Get("Title"));
    JValue content;
    if (user.empty() || title.empty() || nType < 1 || nType > 3 ||
        !ParseJson(Text(o.Get("Content")), &content) || content.kind != JValue::kObject)
        return Failure("bad request");
    *pUser = user;
    std::string diffText = Text(content.Get("Data"));
    if (Text(o.Get("StorageType")) == "4" && !UnzipBase64(diffText, &diffText))
        return Failure("bad data");
    JValue diff;
    if (!ParseJson(diffText, &diff) || diff.kind != JValue::kObject)
        return Failure("bad difference");
    const std::string dataId = Text(o.Get("DataID"));
    CloudItem* pItem = nullptr;
    if (!dataId.empty()) {
        auto& items = m_items[user];
        auto it = items.find(dataId);
        pItem = it != items.end() ? &it->second : nullptr;
    }
    if (pItem == nullptr) pItem = FindByTitle(user, nType, title);
    std::string plain;
    if (pItem != nullptr && !PlainData(*pItem, &plain)) return Failure("stored data undecodable");
    const bool bFront = Text(o.Get("AddType")) == "true";
    const std::string sort = Text(diff.Get("sort")), add = Text(diff.Get("add")),
                      del = Text(diff.Get("del"));
    if (nType == 2) {
        std::vector<std::vector<std::string>> groups = RecordsToGroups(plain), sortGroups,
                                              addGroups, delGroups;
        if ((!sort.empty() && !ParseGroups(sort, &sortGroups)) ||
            (!add.empty() && !ParseGroups(add, &addGroups)) ||
            (!del.empty() && !ParseGroups(del, &delGroups)))
            return Failure("bad group items");
        ApplyDifference(&groups, !sort.empty(), std::move(sortGroups), delGroups, addGroups, bFront,
                        [](const std::vector<std::string>& g) { return g[0]; });
        plain = GroupsToRecords(groups);
    } else {
        std::vector<std::string> lines = SplitLines(plain);
        ApplyDifference(&lines, !sort.empty(), SplitLines(sort), SplitLines(del), SplitLines(add),
                        bFront, [](const std::string& s) { return s; });
        plain = JoinLines(lines);
    }
    // Only a difference that applied makes or changes an item; one that
    // changed nothing is answered without a new version or a push.
    std::string before;
    const bool bSame = pItem != nullptr && PlainData(*pItem, &before) && before == plain;
    if (pItem == nullptr) {
        pItem = &NewItem(user);
        pItem->nType = nType;
        pItem->title = title;
    }
    if (!bSame) {
        pItem->explain = Text(o.Get("Explain"));
        pItem->device = Text(o.Get("DeviceName"));
        pItem->fileName = Text(content.Get("FileName"));
        SetPlainContent(pItem, plain);
        pItem->nCloudTime = nNow;
        ++pItem->nVersion;
        *pPush = PushBody(*pItem, false);
    }
    // The answer: the own-stock list's text itself, the others' data in a
    // JSON text, the block groups' records as Base64.
    std::string data = nType == 2 ? Base64Encode(plain) : plain;
    std::string storage = "1";
    if (data.size() >= kPlainLimit) {
        data = ZipBase64(data);
        storage = "4";
    }
    std::string answerContent = data;
    if (nType != 1) {
        JValue c = JValue::Object();
        c.Set("Data", JValue::String(data));
        answerContent = WriteJson(c);
    }
    CloudAnswer a;
    a.columns = {"DataID", "Version", "StorageType", "Content"};
    a.rows.push_back({{"DataID", pItem->dataId},
                      {"Version", pItem->Version()},
                      {"StorageType", storage},
                      {"Content", answerContent}});
    return a;
}

}  // namespace usersvc
