// The cloud store of usersvc_peer: the items of every user (own-stock list,
// block groups, blocks, indicators) by cloud id, with their version, change
// time, storage type, device and content exactly as the last whole upload
// carried it, and the four cloud calls on them. Written from the wire forms
// alone (never from the core), so that the core's faults are not mirrored:
//
//   SHARE:clouddata         whole upload (IX request row); answers DataID and
//                           "Verson" (or "Version", as the scenario chooses)
//   SHARE:queryclouddetail  QueryType "0": the item of DataID; "1": the items
//                           of the DataType list ("0,2,3,5") whose version
//                           differs from the Condition ("id:ver,id:ver,")
//   SHARE:deleteclouddata   removes the item of DataID
//   PData.SynchCloud        a JSON array of one object whose "Content" holds
//                           the difference {"sort","add","del"} (plain or,
//                           storage type 4, zlib and Base64); answers the
//                           item's new content and version in the "[[" form
//
// Data forms: storage type 4 is zlib (compress) then standard Base64; a
// block-group item ("DataType" 2) is the Base64 text of the 120-byte records
// of blocknew.cfg, always zipped for whole uploads; a group in a difference
// is the JSON array [code, name, cloud id]. A change gives the push body of
// type 4 ({"type":4,"content":{...}}) that goes to the user's other
// connections. No lock: the peer calls it under its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace usersvc {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A minimal JSON value: enough for the requests and contents of the cloud
// calls. Strings are bytes (GBK passes through), numbers keep their text.
struct JValue {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    bool b = false;
    std::string text;  // a string's bytes or a number's text
    std::vector<JValue> items;
    std::vector<std::pair<std::string, JValue>> members;

    // Out of line: the members hold JValue itself, so the constructor may be
    // made only once the type is complete.
    JValue();
    const JValue* Get(const std::string& key) const;
    // A string's bytes, a number's text, "true"/"false"; else "".
    std::string Str() const;
    void Set(const std::string& key, JValue value);
    static JValue String(const std::string& s);
    static JValue Number(long long n);
    static JValue Object();
    static JValue Array();
};
// False for anything but one whole JSON value.
bool ParseJson(const std::string& text, JValue* pOut);
// Compact, with no blank after a colon or comma.
std::string WriteJson(const JValue& value);

// Standard Base64 with "=" padding; Decode is false on any other byte or a
// bad length.
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string* pOut);
// zlib then Base64, and back (false when either step fails).
std::string ZipBase64(const std::string& bytes);
bool UnzipBase64(const std::string& text, std::string* pOut);

// blocknew.cfg records and the groups' [code, name, cloud id] items.
constexpr size_t kGroupRecordSize = 120;
std::vector<std::vector<std::string>> RecordsToGroups(const std::string& raw);
std::string GroupsToRecords(const std::vector<std::vector<std::string>>& groups);

struct CloudItem {
    std::string dataId;
    int nType = 0;
    std::string title;
    std::string explain;
    int nVersion = 0;
    int64_t nCloudTime = 0;  // seconds since 1970, the "CloudDate"
    std::string device;
    int nStorage = 1;
    std::string content;  // the "Content" JSON text as answered
    std::string fileName;

    std::string Version() const { return "v" + std::to_string(nVersion); }
};

struct CloudAnswer {
    int32_t nReturn = 0;
    std::string message;
    std::vector<std::string> columns;
    std::vector<Fields> rows;
};

class CloudStore {
public:
    // The field naming the upload answer's version: "Verson" or "Version".
    void SetVersionField(const std::string& name) { m_versionField = name; }

    // Each call answers; *pPush gets the push body when the store changed
    // (and *pUser the user of a JSON request).
    CloudAnswer Upload(const Fields& req, int64_t nNow, std::string* pPush);
    CloudAnswer Query(const Fields& req) const;
    CloudAnswer Delete(const Fields& req, std::string* pPush);
    CloudAnswer Synch(const std::string& body, int64_t nNow, std::string* pUser,
                      std::string* pPush);

    void Put(const std::string& user, const CloudItem& item) { m_items[user][item.dataId] = item; }
    const CloudItem* Find(const std::string& user, const std::string& dataId) const;
    std::vector<std::string> Ids(const std::string& user) const;
    // The item's data as the client keeps it locally: the list text, the
    // raw records of blocknew.cfg, an indicator's data text; false when the
    // content does not decode.
    static bool PlainData(const CloudItem& item, std::string* pOut);

private:
    CloudItem* FindByTitle(const std::string& user, int nType, const std::string& title);
    CloudItem& NewItem(const std::string& user);

    std::map<std::string, std::map<std::string, CloudItem>> m_items;  // user, cloud id
    int m_nNextId = 1;
    std::string m_versionField = "Verson";
};

// "YYYY-MM-DD HH:MM:SS" of the local time.
std::string DateText(int64_t nTime);
// The push of a changed or deleted item.
std::string PushBody(const CloudItem& item, bool bDeleted);

}  // namespace usersvc
