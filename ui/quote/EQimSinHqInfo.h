// EQimSinHqInfo: the quote snapshot of one security (identity, prices of the
// day, volumes, best bid and ask, state flags, base figures, option terms
// and the charts' reference indexes), and the 64-bit field mask of the
// field-mask quote (function 4651), which is defined by this record's fields.
//
// The record is a value: copies are independent, level lists included. Its
// properties are plain, so each is a public member under the property's own
// name (the member stands for its getter and setter). Texts are none until
// set; the four level lists always exist and start empty.
//
// The mask: an answer row carries, after its head, one 4-byte
// little-endian value for every set bit of the answer's mask, in ascending
// bit order. kHqMaskTable says for every bit which field it fills and how
// its value is read; ReadHqMaskValues is the one reader of those values.
// Bit 5 (volume) is read as an unsigned 32-bit count, as the minute and bar
// answers carry volumes.
//
// clang-format off
// Selector              Method
// init                  EQimSinHqInfo()
// deepCopy              deepCopy
// dataCopy:             dataCopy
// initWithInfo:         initWithInfo (a class operation)
// releaseAllString      releaseAllString
// clang-format on
//
// No lock: a record belongs to the thread that fills or shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class EQimSinHqInfo {
public:
    // The defaults: markets -1, xsflag 2, zkts 5, nmsgs 100, all else 0 or
    // none, four empty level lists.
    EQimSinHqInfo() = default;

    // A new record carrying all 75 fields, with level lists of its own.
    EQimSinHqInfo deepCopy() const { return *this; }
    // Overwrites every field with the other record's. The level lists keep
    // their lengths: each entry the receiver has is replaced by the other's
    // at that position; where the other's list is shorter, the receiver's
    // further entries stay as they were.
    void dataCopy(const EQimSinHqInfo& other);
    // An all-zero record (not the defaults) holding the other record's
    // identity, reference indexes, prices, volumes and flags (the subset the
    // views pass on), and new lists with its level entries.
    static EQimSinHqInfo initWithInfo(const EQimSinHqInfo& other);
    // Empties the four level lists.
    void releaseAllString();

    bool operator==(const EQimSinHqInfo&) const = default;

    bool zsflag = false;
    bool J_HalfYearFlag = false;
    int16_t J_addr = 0;
    int16_t J_hy = 0;
    int16_t stocktype = 0;
    int32_t setcode = -1;
    float closeP = 0;
    float openP = 0;
    float maxP = 0;
    float minP = 0;
    float volume = 0;
    uint32_t nowVol = 0;
    float amount = 0;
    uint32_t inside = 0;
    uint32_t outside = 0;
    float zaf = 0;
    int32_t dataPreMac = 0;
    float nowP = 0;
    float zad = 0;
    float clearPrice = 0;
    float hsl = 0;
    float jjjz = 0;
    float lead = 0;
    float faverage = 0;
    float J_zgb = 0;
    float ActiveCapital = 0;
    float J_jly = 0;
    float J_jzc = 0;
    float J_zsz = 0;
    float J_syl = 0;
    float zef = 0;
    float exchange = 0;
    float liangbi = 0;
    int32_t hqtime = 0;
    int32_t hqdate = 0;
    int32_t preVolInstock = 0;
    uint32_t volInstock = 0;
    int32_t xsflag = 2;
    float hyzaf = 0;
    int32_t zqflag = 0;  // bit 12: suspended, bit 13: temporarily suspended
    int32_t belonghy = 0;
    float fztj = 0;
    float fdtj = 0;
    float zkts = 5;
    float ghjg = 0;
    float fzangs = 0;
    float fjj = 0;
    float fiopv = 0;
    int32_t zssetcode_fxt = -1;
    float J_syl_sta = 0;
    float J_syl_tim = 0;
    int32_t zssetcode_zst = -1;
    uint32_t dspectype = 0;
    uint32_t dspecstatus = 0;
    float qq_xqj = 0;
    uint32_t qq_expiredate = 0;
    uint32_t qq_bddm = 0;
    float zs_sjl_ttm = 0;
    float wb = 0;
    int32_t ksszt = 0;
    float fphvol = 0;
    std::optional<std::string> gpcode;
    std::optional<std::string> gpname;
    std::vector<std::string> buyP;   // "%f", best first
    std::vector<std::string> buyV;   // whole numbers, best first
    std::vector<std::string> sellP;  // "%f", best first
    std::vector<std::string> sellV;  // whole numbers, best first
    int64_t ndelaymin = 0;
    int64_t nmsgs = 100;
    std::optional<std::string> hyname;
    std::optional<std::string> hycode;
    std::optional<std::string> zscode_fxt;
    std::optional<std::string> zsname_fxt;
    std::optional<std::string> zscode_zst;
    std::optional<std::string> zsname_zst;

private:
    struct ZeroTag {};
    explicit EQimSinHqInfo(ZeroTag);
};

// --- The field mask of function 4651 ----------------------------------------

// How a bit's 4 bytes are read.
enum class HqMaskWire : uint8_t {
    kNone,    // never requested; skipped should an answer carry it
    kFloat,   // 32-bit float
    kUint32,  // unsigned 32-bit
    kSkip,    // carried, but nothing reads it
};

struct HqMaskField {
    const char* pszField;  // the record's field, nullptr for none
    HqMaskWire eWire;
    bool bZeroWhenClear;  // the company-information page's reader zeroes it
    void (*pfnStore)(EQimSinHqInfo& info, uint32_t nRaw);  // nullptr for none
};

// One entry per bit, indexed by the bit.
extern const std::array<HqMaskField, 64> kHqMaskTable;

// The widest mask requested (the company-information page): bits 0 to 58
// but 40, 41, 42, 45 and 47.
constexpr uint64_t kHqWidestMask = 0x07FF58FFFFFFFFFFull;

// What a reader does with the fields marked zero-when-clear whose bit is
// clear: leave them, or set them to 0 (the company-information page).
enum class HqClearRule : uint8_t { kKeep, kZeroMarked };

// Bytes of the values of one row under the mask: 4 for every set bit.
size_t HqMaskValueBytes(uint64_t nMask);

// Reads the values of one answer row (the bytes after the row's head) into
// the record: for every set bit, in ascending order, 4 bytes consumed and
// the bit's field set (bits without a field are skipped). A value of xsflag
// above 5 is read as 2 and dataPreMac follows it. False, with the record
// untouched, when the bytes are fewer than the mask needs; extra bytes are
// left unread.
bool ReadHqMaskValues(uint64_t nMask, std::span<const uint8_t> values, EQimSinHqInfo* pInfo,
                      HqClearRule eRule);

// The best bid and ask of a row (bits 17, 18, 24 and 25) as numbers, with
// whether each was read.
struct HqBestLevels {
    float buyP = 0.0f;
    float sellP = 0.0f;
    uint32_t buyV = 0;
    uint32_t sellV = 0;
    bool bBuyP = false;
    bool bSellP = false;
    bool bBuyV = false;
    bool bSellV = false;
};

// The same reader for callers that want numbers, not texts: the best bid
// and ask go into *pLevels (reset first) and the record's level lists are
// left as they are.
bool ReadHqMaskValues(uint64_t nMask, std::span<const uint8_t> values, EQimSinHqInfo* pInfo,
                      HqClearRule eRule, HqBestLevels* pLevels);
