// The chart's answers to the formula engine's host requests, byte for byte
// against records written here from the field tables by a writer of our
// own (offset, type, value rows on a buffer filled with a known byte).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/quote/EQimSinHqInfo.h"

namespace {

// The same byte fills the expected buffer and the one handed to the callback. A byte the callback
// should leave alone must therefore still read 0xA5, and a stray zero written there fails the
// comparison just as any other value would.
constexpr uint8_t kFill = 0xA5;
// Longer than the longest record in the table (201 bytes), so bytes written past the end of a
// record are compared too.
constexpr size_t kBufferBytes = 256;

// UTF-8 to GB18030 through iconv.
std::string Gb(const std::string& utf8) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    // Enough for any input: a GB18030 character takes at most four bytes and comes from at least
    // one UTF-8 byte.
    std::string out(utf8.size() * 4 + 4, '\0');
    char* pIn = const_cast<char*>(utf8.data());
    size_t nIn = utf8.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    // iconv lowers nOut by what it wrote, so the difference is the converted length. For "浦发银行"
    // the input is 12 bytes, the room 52, nOut ends at 44 and 8 bytes remain.
    out.resize(out.size() - nOut);
    return out;
}

// One field of an expected record.
struct CallbackRow {
    // Counted in bytes from the start of the buffer. It need not be aligned (57 and 149 hold
    // floats), which is why the multi-byte values are copied with memcpy.
    size_t nOffset;
    char cType;  // f float, i int32, u uint32, h int16, b byte, s bytes
    // A double holds each float, int32 and uint32 exactly, so one member serves the numeric types.
    // Rows of type s ignore it.
    double fValue = 0;
    // Read for type s alone; its length decides how many bytes the row covers.
    std::string bytes = {};
};

using Buffer = std::vector<uint8_t>;

// The expected buffer: the fill, nZero bytes from 0 zeroed, then the rows.
Buffer ExpectedBuffer(size_t nZero, const std::vector<CallbackRow>& rows) {
    // The order matters: fill, then zeroes, then rows. With nZero 0 the bytes between the rows
    // keep the fill, which is how a record that is not cleared first is described. Rows are
    // applied in turn, so a later row would win where two overlap.
    Buffer b(kBufferBytes, kFill);
    std::memset(b.data(), 0, nZero);
    for (const CallbackRow& r : rows) {
        uint8_t* p = b.data() + r.nOffset;
        switch (r.cType) {
            case 'f': {
                // Rounds to the nearest float before the copy, so a row may give a decimal such as
                // 10.69 and still match a four-byte float bit for bit.
                const auto f = static_cast<float>(r.fValue);
                std::memcpy(p, &f, 4);
                break;
            }
            case 'i': {
                const auto n = static_cast<int32_t>(r.fValue);
                std::memcpy(p, &n, 4);
                break;
            }
            case 'u': {
                const auto n = static_cast<uint32_t>(r.fValue);
                std::memcpy(p, &n, 4);
                break;
            }
            case 'h': {
                const auto n = static_cast<int16_t>(r.fValue);
                std::memcpy(p, &n, 2);
                break;
            }
            case 'b':
                *p = static_cast<uint8_t>(r.fValue);
                break;
            default:
                // Copies the bytes without a terminator. A zero after the text comes from the
                // cleared area, if the row lies in one.
                std::memcpy(p, r.bytes.data(), r.bytes.size());
                break;
        }
    }
    return b;
}

// Scaling belongs to the record, not to the field: J_jzc and J_jly are expected times 10000 in
// record 105 (8.75 becomes 87500) but unscaled in record 120.
float X10000(float f) {
    return f * 10000.0F;
}

// The prices differ from one another, so a price written at another one's offset fails the
// comparison. Expected rows read most values from this object, but the volume, the order levels
// and some others are spelled out in the table; a change here may need one there.
EQimSinHqInfo Stock() {
    EQimSinHqInfo q;
    q.setcode = 1;
    q.gpcode = "600000";
    q.gpname = "浦发银行";
    q.closeP = 10.5F;
    q.openP = 10.6F;
    q.maxP = 10.9F;
    q.minP = 10.2F;
    q.nowP = 10.7F;
    // The fraction is there to show that the record cuts the volume and does not round it: 123456
    // is expected, not 123457.
    q.volume = 123456.9F;
    q.nowVol = 321;
    q.amount = 98765.5F;
    q.inside = 60000;
    q.outside = 63456;
    q.jjjz = 1.25F;
    q.lead = 3.5F;
    q.fjj = 10.65F;
    q.xsflag = 2;
    q.buyP = {"10.69", "10.68"};
    q.buyV = {"100", "200"};
    // One level more than record 102 takes (five) and three more than record 104 takes, so both
    // limits are exercised. The two bid levels exercise the opposite case, where slots stay zero.
    q.sellP = {"10.70", "10.71", "10.72", "10.73", "10.74", "10.75"};
    q.sellV = {"5", "6", "7", "8", "9", "10"};
    q.ActiveCapital = 2.5F;
    q.J_zgb = 3.25F;
    q.J_jly = 7.5F;
    q.J_jzc = 8.75F;
    q.J_syl = 6.5F;
    q.J_zsz = 99.5F;
    q.J_hy = 12;
    q.J_addr = 31;
    q.J_HalfYearFlag = true;
    q.stocktype = 4;
    q.ndelaymin = 15;
    q.belonghy = 880;
    q.hyname = "银行";
    // Record 120 expects 17 from this code, so the leading "T1" is not part of the number.
    q.hycode = "T1017";
    q.fztj = 11.77F;
    q.fdtj = 9.63F;
    return q;
}

// Starts from the stock and changes what an index answer depends on. The lists are uneven on
// purpose of the table: three bid prices against one bid volume, and two ask prices, so each list
// has to be bounded by its own length.
EQimSinHqInfo Index() {
    EQimSinHqInfo q = Stock();
    q.zsflag = true;
    q.gpcode = "000001";
    q.buyP = {"1.5", "2.5", "3.5"};
    q.buyV = {"40"};
    q.sellP = {"4.5", "5.5"};
    q.sellV = {"41", "42"};
    return q;
}

// The rows a stock and an index share in record 102. The volume is a literal, so the expected
// value does not repeat the conversion under test. Offsets with no row, such as 24 to 27, are
// expected to be zero because the caller clears 161 bytes first.
std::vector<CallbackRow> Head102(const EQimSinHqInfo& q) {
    return {{4, 'f', q.closeP},          {8, 'f', q.openP},
            {12, 'f', q.maxP},           {16, 'f', q.minP},
            {20, 'f', q.nowP},           {28, 'i', 123456},
            {32, 'u', double(q.nowVol)}, {36, 'f', q.amount},
            {40, 'u', double(q.inside)}, {44, 'u', double(q.outside)},
            {57, 'f', q.jjjz},           {149, 'f', q.fjj},
            {153, 'h', double(q.xsflag)}};
}

// The first ten values of Head102 in the same order, but packed: ten fields of four bytes cover 2
// to 41 without a gap. The jjjz, fjj and xsflag rows have no counterpart here.
std::vector<CallbackRow> Head104(const EQimSinHqInfo& q) {
    return {{2, 'f', q.closeP},          {6, 'f', q.openP},   {10, 'f', q.maxP},
            {14, 'f', q.minP},           {18, 'f', q.nowP},   {22, 'i', 123456},
            {26, 'u', double(q.nowVol)}, {30, 'f', q.amount}, {34, 'u', double(q.inside)},
            {38, 'u', double(q.outside)}};
}

// Takes the first list by value, so the rows of a head are extended in a copy.
std::vector<CallbackRow> Plus(std::vector<CallbackRow> a, const std::vector<CallbackRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* pszName;
    // Null stands for an empty slot, with no quote to answer from.
    std::shared_ptr<const EQimSinHqInfo> pSnapshot;
    const char* pszCode;
    int16_t nMarket;
    int16_t nKind;
    int32_t nCount;
    // The address of an int32 array passed as an integer; 0 when the request brings no dates.
    uintptr_t nDates;
    // 1 when the request is answered, even if nothing is written, and 0 when it is refused.
    int32_t nAnswer;
    Buffer expected;
};

}  // namespace

TEST(ZstCalcCallback, AnswersByteForByte) {
    const EQimSinHqInfo s = Stock();
    const EQimSinHqInfo x = Index();
    // The snapshots are copies, so s and x stay at hand for working out the expected values.
    auto stock = std::make_shared<const EQimSinHqInfo>(s);
    auto index = std::make_shared<const EQimSinHqInfo>(x);
    // Drives the fallbacks of records 105 and 120: an empty name, an absent industry name, an
    // industry code too short to give a number, and no latest price. The fields without a value
    // are expected as zero.
    EQimSinHqInfo noName = s;
    noName.gpname = "";
    noName.hyname = std::nullopt;
    noName.hycode = "17";
    // Record 120 then works out offset 147 from closeP: 2.5 * 10.5 * 10000 = 262500. The ordinary
    // stock uses nowP and gives 267500.
    noName.nowP = 0;
    auto plain = std::make_shared<const EQimSinHqInfo>(noName);
    EQimSinHqInfo longName = s;
    // Ten characters, 20 bytes in GB18030, of which record 105 keeps the first eight, that is four
    // whole characters.
    longName.gpname = "浦发银行股份有限公司";
    auto named = std::make_shared<const EQimSinHqInfo>(longName);
    // The cases keep just the address, so the array has to live until the loop below has finished.
    const int32_t aDates[3] = {20260101, 20260102, 20260103};
    const auto nDates = reinterpret_cast<uintptr_t>(aDates);
    // For refusals and for a count of 0: not even the clearing of the record may have happened.
    const Buffer untouched(kBufferBytes, kFill);

    // The first argument of ExpectedBuffer is the cleared length: 161 for 102, 103 for 104, 201
    // for 105, 200 for 120, and 0 for 103 and 121, which write only their values. In 102 a stock's
    // levels are four blocks of five four-byte slots, at 61, 81, 101 and 121; with two bids the
    // slots from 69 to 80 stay zero. An index reuses some of these offsets with other meanings,
    // such as a volume at 69.
    const std::vector<Case> cases = {
        {"102 stock, two bid levels, six ask levels (five written)", stock, "600000", 1, 102, 1, 0,
         1,
         ExpectedBuffer(161, Plus(Head102(s), {{61, 'f', 10.69},
                                               {65, 'f', 10.68},
                                               {81, 'u', 100},
                                               {85, 'u', 200},
                                               {101, 'f', 10.70},
                                               {105, 'f', 10.71},
                                               {109, 'f', 10.72},
                                               {113, 'f', 10.73},
                                               {117, 'f', 10.74},
                                               {121, 'u', 5},
                                               {125, 'u', 6},
                                               {129, 'u', 7},
                                               {133, 'u', 8},
                                               {137, 'u', 9}}))},
        {"102 index: lead and the first volumes only", index, "000001", 1, 102, 1, 0, 1,
         ExpectedBuffer(161, Plus(Head102(x), {{61, 'f', x.lead}, {69, 'u', 40}, {73, 'u', 41}}))},
        {"104 stock", stock, "600000", 1, 104, 1, 0, 1,
         ExpectedBuffer(103, Plus(Head104(s), {{47, 'f', 10.69},
                                               {51, 'f', 10.70},
                                               {55, 'f', 10.69},
                                               {59, 'f', 10.68},
                                               {67, 'u', 100},
                                               {71, 'u', 200},
                                               {79, 'f', 10.70},
                                               {83, 'f', 10.71},
                                               {87, 'f', 10.72},
                                               {91, 'u', 5},
                                               {95, 'u', 6},
                                               {99, 'u', 7}}))},
        {"104 index", index, "000001", 1, 104, 1, 0, 1,
         ExpectedBuffer(103, Plus(Head104(x), {{47, 'f', x.lead},
                                               {55, 'u', 40},
                                               {59, 'u', 41},
                                               {63, 'f', 1.5},
                                               {75, 'f', 4.5},
                                               {67, 'f', 2.5},
                                               {79, 'f', 5.5},
                                               {71, 'f', 3.5}}))},
        {"105 with an eight-byte name", stock, "600000", 1, 105, 1, 0, 1,
         ExpectedBuffer(201, {{0, 's', 0, Gb("浦发银行")},
                              {35, 'h', 15},
                              {49, 'f', X10000(s.ActiveCapital)},
                              {59, 'h', 880},
                              {61, 'f', X10000(s.J_zgb)},
                              {121, 'f', X10000(s.J_jzc)},
                              {165, 'f', X10000(s.J_jly)}})},
        {"105 with a longer name: eight bytes, no terminator", named, "600000", 1, 105, 1, 0, 1,
         ExpectedBuffer(201, {{0, 's', 0, Gb("浦发银行股份有限公司").substr(0, 8)},
                              {35, 'h', 15},
                              {49, 'f', X10000(s.ActiveCapital)},
                              {59, 'h', 880},
                              {61, 'f', X10000(s.J_zgb)},
                              {121, 'f', X10000(s.J_jzc)},
                              {165, 'f', X10000(s.J_jly)}})},
        {"105 with an empty name", plain, "600000", 1, 105, 1, 0, 1,
         ExpectedBuffer(201, {{35, 'h', 15},
                              {49, 'f', X10000(s.ActiveCapital)},
                              {59, 'h', 880},
                              {61, 'f', X10000(s.J_zgb)},
                              {121, 'f', X10000(s.J_jzc)},
                              {165, 'f', X10000(s.J_jly)}})},
        {"120 at the latest price, industry number 017", stock, "600000", 1, 120, 1, 0, 1,
         ExpectedBuffer(200, {{8, 's', 0, Gb("浦发银行")},
                              {29, 'h', 1},
                              {31, 'h', 2},
                              {33, 'b', 0},
                              {34, 'h', 12},
                              {46, 'h', 31},
                              {58, 'h', 4},
                              {60, 'f', s.J_syl},
                              {64, 'f', s.J_jzc},
                              {68, 'f', X10000(s.J_zgb)},
                              {72, 'f', X10000(s.ActiveCapital)},
                              {76, 'f', s.J_jly},
                              {80, 'b', 1},
                              {81, 's', 0, Gb("银行")},
                              {143, 'f', s.J_zsz},
                              {147, 'f', s.ActiveCapital * s.nowP * 10000.0F},
                              {151, 'i', 17}})},
        {"120 with nowP 0 and closeP 10.5, no names, a short industry code", plain, "600000", 1,
         120, 1, 0, 1,
         ExpectedBuffer(200, {{29, 'h', 1},
                              {31, 'h', 2},
                              {34, 'h', 12},
                              {46, 'h', 31},
                              {58, 'h', 4},
                              {60, 'f', s.J_syl},
                              {64, 'f', s.J_jzc},
                              {68, 'f', X10000(s.J_zgb)},
                              {72, 'f', X10000(s.ActiveCapital)},
                              {76, 'f', s.J_jly},
                              {80, 'b', 1},
                              {143, 'f', s.J_zsz},
                              {147, 'f', s.ActiveCapital * 10.5F * 10000.0F}})},
        {"121 leaves bytes 0 to 3", stock, "600000", 1, 121, 1, 0, 1,
         ExpectedBuffer(0, {{4, 'f', s.fztj}, {8, 'f', s.fdtj}})},
        {"103 without dates: one pair", stock, "600000", 1, 103, 5, 0, 1,
         ExpectedBuffer(0, {{0, 'f', X10000(s.J_zgb)}, {4, 'f', X10000(s.ActiveCapital)}})},
        {"103 with dates and count 3: three equal pairs", stock, "600000", 1, 103, 3, nDates, 1,
         ExpectedBuffer(0, {{0, 'f', X10000(s.J_zgb)},
                            {4, 'f', X10000(s.ActiveCapital)},
                            {8, 'f', X10000(s.J_zgb)},
                            {12, 'f', X10000(s.ActiveCapital)},
                            {16, 'f', X10000(s.J_zgb)},
                            {20, 'f', X10000(s.ActiveCapital)}})},
        {"103 with dates and count 0 answers without writing", stock, "600000", 1, 103, 0, nDates,
         1, untouched},
        {"122 is refused", stock, "600000", 1, 122, 1, 0, 0, untouched},
        {"a bar series (one minute) is refused", stock, "600000", 1, 7, 240, 0, 0, untouched},
        {"another market", stock, "600000", 0, 102, 1, 0, 0, untouched},
        {"another code", stock, "600001", 1, 102, 1, 0, 0, untouched},
        {"an empty slot", nullptr, "600000", 1, 102, 1, 0, 0, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The callback is given no quote, so the snapshot has to be stored before the call. Each
        // case sets its own, which keeps the cases independent of their order.
        ZstSetCalcSnapshot(c.pSnapshot);
        // A new buffer for each case, so bytes from the case before cannot hide a missing write.
        Buffer buffer(kBufferBytes, kFill);
        EXPECT_EQ(ZstCalcDataCallback(c.pszCode, c.nMarket, c.nKind, buffer.data(), c.nCount, 0, 0,
                                      7, c.nDates),
                  c.nAnswer);
        // Compares the whole buffer, not just the record. The first wrong byte ends the test,
        // while a wrong return value is merely recorded; the trace names the case.
        for (size_t i = 0; i < kBufferBytes; ++i)
            ASSERT_EQ(buffer[i], c.expected[i]) << "byte " << i;
    }
    // The slot outlives the test, so it is emptied for whatever runs next.
    ZstSetCalcSnapshot(nullptr);
}

// The snapshot, market and kind would be answered with a valid code and buffer, as the table above
// shows, so the null pointer alone accounts for the 0.
TEST(ZstCalcCallback, NullCodeAndBufferAreRefused) {
    ZstSetCalcSnapshot(std::make_shared<const EQimSinHqInfo>(Stock()));
    uint8_t abBuffer[8] = {};
    EXPECT_EQ(ZstCalcDataCallback(nullptr, 1, 102, abBuffer, 1, 0, 0, 7, 0), 0);
    EXPECT_EQ(ZstCalcDataCallback("600000", 1, 102, nullptr, 1, 0, 0, 7, 0), 0);
    ZstSetCalcSnapshot(nullptr);
}

// Pins three rules: the invalid value and NaN give 0, fractions are cut toward zero, and values
// beyond int32 stop at its limits. A plain cast of an out-of-range float is undefined in C++, so
// the limits have to be tested before converting.
TEST(ZstCalcCallback, EngineFloatsBecomeIntsWithoutOverflow) {
    struct Conv {
        float f;
        int32_t n;
    };
    // 3.0e9 lies above 2147483647 and ends at INT32_MAX. The last row is INT32_MIN itself, which a
    // float holds exactly and which must come through unchanged.
    const Conv table[] = {
        {FmlInvalidValue(), 0},
        {std::nanf(""), 0},
        {3.9F, 3},
        {-3.9F, -3},
        {3.0e9F, INT32_MAX},
        {-3.0e9F, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {-std::numeric_limits<float>::infinity(), INT32_MIN},
        {-2147483648.0F, INT32_MIN},
    };
    for (const Conv& c : table)
        EXPECT_EQ(ZstFloatToInt(c.f), c.n) << c.f;
}
