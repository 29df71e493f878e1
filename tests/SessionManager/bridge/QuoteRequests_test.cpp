// The records of the structured quote requests: request records against
// golden bytes written from the record tables (tests/peers/common), answers
// written the same way decoded to their values, and the answers that end
// early, announce more rows than they carry or leave texts unterminated.
#include "SessionManager/bridge/QuoteRequests.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/QuoteRecords.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/QuoteTableAnswers.h"

using namespace qim::bridge;

namespace {

// The texts go in as given, with their order and repeats kept, so a case can hand the mask
// builders a repeated or an empty name.
CValue Names(std::initializer_list<const char*> names) {
    CValue a = CValue::Array();
    for (const char* psz : names)
        a.Append(CValue::Text(psz));
    return a;
}

// Builds one entry of a "Secu" list. The code goes in uncut, so cutting it to the field is left to
// the record builder under test.
CValue Secu(int nMarket, const std::string& code) {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(nMarket));
    d.Set("ZQCODE", CValue::Text(code));
    return d;
}

// "中国" in GBK, and in UTF-8.
const std::string kNameGbk = "\xd6\xd0\xb9\xfa";
// The same two characters take 2 bytes apiece in GBK and 3 in UTF-8. The symbol request test
// relies on this when it takes substr(0, 2) of one and substr(0, 3) of the other as the same
// character.
const std::string kNameUtf8 = "\xe4\xb8\xad\xe5\x9b\xbd";

}  // namespace

// Names are joined by OR into a 32-bit mask: "CLOSE" is bit 0 and "OPEN" bit 1, which gives 0x3. A
// repeated "NOW" still sets just bit 4, and "LEAD" next to "WFSY" adds nothing beyond bit 14. A
// request says "HYZF"; "HYZAF", the heading that column gets in an answer, sets no bit here.
TEST(QuoteColumnsTest, NamesSetTheirBitsInTheirOwnMaskOnly) {
    struct Case {
        CValue want, want2;
        uint32_t nMask1, nMask2;
    } cases[] = {
        {Names({"CLOSE", "OPEN"}), Names({}), 0x3, 0},
        {Names({"WFSY"}), Names({}), 1u << 14, 0},
        {Names({"LEAD", "WFSY"}), Names({}), 1u << 14, 0},
        {Names({"HYZF"}), Names({}), 1u << 29, 0},
        {Names({"XSFLAG", "NOW", "NOW"}), Names({}), (1u << 31) | (1u << 4), 0},
        // Names of the other mask, unknown names and wrong case set nothing.
        {Names({"ZTPRICE", "NHSY", "close", "HYZAF"}), Names({"CLOSE"}), 0, 0},
        {Names({}), Names({"ZTSTATUS2", "INOUT", "SPECTYPE", "20ZF"}), 0,
         (1u << 31) | (1u << 8) | (1u << 11) | (1u << 27)},
        {CValue(), CValue::Text("CLOSE"), 0, 0},
        // Empty names and values that are not texts set nothing either.
        {Names({"", "OPEN"}), Names({""}), 0x2, 0},
    };
    // Both builders run for each case, so a case about one mask also shows that the other list
    // leaves its own mask at the expected value.
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnMask1(c.want), c.nMask1);
        EXPECT_EQ(ColumnMask2(c.want2), c.nMask2);
    }
}

// The record is a 24-byte head and then 24 bytes per security: a 16-bit market and a 22-byte code.
// The head holds the function number at 0, the two column masks at 2 and 6 and the count at 22.
TEST(QuoteRequestTest, CombinedQuoteRecordHoldsOneSlotPerSecurity) {
    CValue dict = CValue::Dictionary();
    CValue secu = CValue::Array();
    secu.Append(Secu(1, "600000"));
    secu.Append(Secu(0, std::string(30, '9')));  // cut to its 22 bytes
    // Market and code may both come as texts: "47" has to land in the market field as the number
    // 47.
    CValue text = CValue::Dictionary();
    text.Set("ZQSETCODE", CValue::Text("47"));
    text.Set("ZQCODE", CValue::Text("IF2412"));
    secu.Append(text);
    dict.Set("Secu", secu);
    dict.Set("WantCol", Names({"NOW", "CLOSE", "NOW"}));
    dict.Set("WantCol2", Names({"DTPRICE"}));
    std::optional<std::string> rec = BuildCombHQRequest(dict);
    ASSERT_TRUE(rec);
    // Three securities need 24 + 24 × 3 = 96 bytes, and the slots begin at 24, 48 and 72.
    peer::RecordWriter w(24 + 24 * 3);
    w.U16(0, 4651);
    // "NOW" is bit 4 and "CLOSE" bit 0, so the list gives 0x10 | 0x01 = 0x11 whatever its order or
    // repeats.
    w.U32(2, 0x11);
    w.U32(6, 0x2);
    w.U16(22, 3);
    w.Int16(24, 1);
    w.Bytes(26, "600000");
    w.Int16(48, 0);
    w.Bytes(50, std::string(22, '9'));
    w.Int16(72, 47);
    w.Bytes(74, "IF2412");
    EXPECT_EQ(*rec, w.Data());

    // 80 securities fill 1,944 bytes; 81 or none are refused.
    CValue many = CValue::Array();
    // One entry past the limit: 24 + 24 × 80 = 1,944 bytes is the largest record accepted, and an
    // 81st security makes the builder return no record instead of a cut one.
    for (int i = 0; i < 81; ++i)
        many.Append(Secu(1, "6000" + std::to_string(i)));
    CValue big = CValue::Dictionary();
    big.Set("Secu", many);
    EXPECT_FALSE(BuildCombHQRequest(big));
    // The entry is removed through "many" after it was set in "big", and the next build must see
    // 80 entries. The check depends on a container value sharing its content with the dictionary
    // that holds it.
    many.RemoveAt(80);
    std::optional<std::string> full = BuildCombHQRequest(big);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 1944u);
    big.Set("Secu", CValue::Array());
    EXPECT_FALSE(BuildCombHQRequest(big));
    // A missing "Secu" key counts the same as an empty list: no record.
    EXPECT_FALSE(BuildCombHQRequest(CValue::Dictionary()));
}

// Numbers are converted to the width of their field: the text "14" becomes 14, the real 50.9 loses
// its fraction and becomes 50, and 70000 survives because the start position has 32 bits.
TEST(QuoteRequestTest, QuoteListRecordIsFortyFiveBytes) {
    CValue dict = CValue::Dictionary();
    dict.Set("SetDomain", CValue::Integer(6));
    dict.Set("SubCode", CValue::Text("BK0001ABCDEFG"));  // cut to 11
    dict.Set("ColType", CValue::Text("14"));
    dict.Set("Startxh", CValue::Integer(70000));
    dict.Set("WantNum", CValue::Real(50.9));
    dict.Set("SortType", CValue::Integer(-1));
    dict.Set("WantCol", Names({"CLOSE"}));
    dict.Set("WantCol2", Names({"ZTPRICE"}));
    dict.Set("NoGGT", CValue::Bool(true));
    // No byte of the expected record answers to this key, so setting it must leave the record
    // unchanged.
    dict.Set("UpdateHQDataMaintain", CValue::Integer(1));
    peer::RecordWriter w(45);
    w.U16(0, 4652);
    w.Int16(2, 6);
    w.Bytes(4, "BK0001ABCDE");
    w.Int16(15, 14);
    w.U32(17, 70000);
    w.Int16(21, 50);
    w.Int16(23, -1);
    w.U32(25, 1);
    w.U32(29, 1);
    // "NoGGT" is the last byte of the 45; the boolean true goes out as 1. Bytes 33 to 43 are
    // expected to stay zero.
    w.Byte(44, 1);
    EXPECT_EQ(BuildMultiHQRequest(dict), w.Data());
    // An empty dictionary: the function number alone.
    peer::RecordWriter empty(45);
    empty.U16(0, 4652);
    // Unlike the combined request, this one has no refusal case: absent keys become zeros and the
    // record keeps its full length.
    EXPECT_EQ(BuildMultiHQRequest(CValue::Dictionary()), empty.Data());
}

// A decoded answer is a list whose first entry holds the column names and whose further entries
// are the rows. Three fixed columns come first, then one column per defined mask bit, in rising
// bit order with mask 1 ahead of mask 2.
TEST(QuoteAnswerTest, CombinedAnswerDecodesHeaderAndTypedRows) {
    // CLOSE (float), VOL (int), HYZF (float, "HYZAF"); mask 2: ZTSTATUS1
    // (int) and an undefined bit that carries no value.
    const uint32_t nMask1 = 1u | (1u << 5) | (1u << 29);
    // Bit 6 lies below bit 30, so a decoder that spent four bytes on the undefined bit would read
    // "ZTSTATUS1" from the wrong place. The rows carry four values for the four defined bits.
    const uint32_t nMask2 = (1u << 30) | (1u << 6);
    std::vector<peer::CombRow> rows(2);
    rows[0] = {1, "600000", kNameGbk, {peer::FloatBits(10.5f), 123456, peer::FloatBits(-1.25f), 7}};
    // Code and name fill their 22 and 44 bytes completely. The decoder has to stop at the field
    // width, or the code would run on into the name and the name into the first value.
    rows[1] = {0,
               std::string(22, '3'),
               std::string(44, 'N'),  // no terminators
               {peer::FloatBits(2.0f), 0xFFFFFFFF, 0, 1}};
    const std::string answer = peer::CombAnswer(nMask1, nMask2, 2, rows);
    CValue result = DecodeCombHQAnswer(answer);
    // One heading entry and two rows.
    ASSERT_EQ(result.Count(), 3u);
    const CValue& head = result.At(0);
    const char* names[] = {"ZQSETCODE", "ZQCODE", "ZQNAME", "CLOSE", "VOL", "HYZAF", "ZTSTATUS1"};
    ASSERT_EQ(head.Count(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(head.At(i).AsText(), names[i]);
    const CValue& r0 = result.At(1);
    EXPECT_EQ(r0.At(0).AsInteger(), 1);
    EXPECT_EQ(r0.At(1).AsText(), "600000");
    EXPECT_EQ(r0.At(2).AsText(), kNameUtf8);
    // The value has to stay marked as single precision and not just compare equal to 10.5.
    EXPECT_TRUE(r0.At(3).IsSingle());
    EXPECT_EQ(r0.At(3).AsReal(), 10.5);
    EXPECT_EQ(r0.At(4).Kind(), platform::ValueKind::kInteger);
    EXPECT_EQ(r0.At(4).AsInteger(), 123456);
    EXPECT_EQ(r0.At(5).AsReal(), -1.25);
    EXPECT_EQ(r0.At(6).AsInteger(), 7);
    const CValue& r1 = result.At(2);
    EXPECT_EQ(r1.At(1).AsText(), std::string(22, '3'));
    EXPECT_EQ(r1.At(2).AsText(), std::string(44, 'N'));
    // The integer columns are signed: 0xFFFFFFFF reads as -1.
    EXPECT_EQ(r1.At(4).AsInteger(), -1);
}

// Hostile and cut answers: the count is believed only as far as the body
// holds whole rows, so no row is ever made of bytes the server did not send.
TEST(QuoteAnswerTest, CombinedAnswersReadOnlyTheRowsTheirBodyHolds) {
    std::vector<peer::CombRow> rows(3);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = {1,
                   "60000" + std::to_string(i),
                   "\xff\xff",  // a name that does not decode
                   {peer::FloatBits(3.5f + static_cast<float>(i))}};
    }
    // Mask 1 asks for "CLOSE" alone, so a row takes 2 + 22 + 44 + 4 = 72 bytes and the whole
    // answer 26 + 3 × 72 = 242.
    const std::string whole = peer::CombAnswer(1, 0, 3, rows);
    const std::string head = whole.substr(0, 26);
    // Changes the announced count and keeps the three rows that are sent, so count and body
    // disagree.
    auto counted = [&](int16_t nCount) { return peer::CombAnswer(1, 0, nCount, rows); };
    // Gives the 26-byte head alone; a case may append part of the body to it.
    auto headCounted = [&](int16_t nCount) {
        return peer::CombAnswer(1, 0, nCount, {}).substr(0, 26);
    };
    struct Case {
        const char* pszName;
        std::string bytes;
        size_t nRows;  // decoded security rows
    } cases[] = {
        {"empty", "", 0},
        {"shorter than the head", whole.substr(0, 25), 0},
        {"count 0", counted(0), 0},
        {"negative count", counted(-5), 0},
        {"most negative count", counted(INT16_MIN), 0},
        {"whole", whole, 3},
        {"count below the rows sent", counted(2), 2},
        {"last row cut by a byte", whole.substr(0, whole.size() - 1), 2},
        {"count above the rows sent", counted(1000), 3},
        {"largest count, head alone (26 bytes)", headCounted(INT16_MAX), 0},
        {"largest count, one row and a byte", headCounted(INT16_MAX) + whole.substr(26, 73), 1},
    };
    // The row count is the smaller of the announced count and the whole rows in the body. With one
    // byte missing, 215 / 72 leaves 2 rows; with 73 body bytes behind a count of 32767, it leaves
    // 1. Zero and negative counts give none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CValue result = DecodeCombHQAnswer(c.bytes);
        ASSERT_EQ(result.Count(), c.nRows + 1);
        // Below 26 bytes the masks are not taken from the answer, so the heading has its three
        // fixed columns. With a full head "CLOSE" joins them, even when no row follows.
        EXPECT_EQ(result.At(0).Count(), c.bytes.size() >= 26 ? 4u : 3u);
        for (size_t r = 0; r < c.nRows; ++r) {
            const CValue& row = result.At(r + 1);
            EXPECT_EQ(row.At(0).AsInteger(), 1);
            EXPECT_EQ(row.At(1).AsText(), "60000" + std::to_string(r));
            // A name that cannot be decoded becomes an empty text; the row itself is kept and its
            // later columns still line up.
            EXPECT_EQ(row.At(2).AsText(), "");
            EXPECT_EQ(row.At(3).AsReal(), 3.5 + static_cast<double>(r));
        }
    }
}

// A reverse flag of 1 without "startxh" sends the start as -1. A given "startxh" wins over that,
// as the case with 5 shows, and a flag of 2 is passed on unchanged.
TEST(QuoteRequestTest, TickRequestBlockFollowsTheReverseAndStartRules) {
    struct Case {
        const char* pszJson;
        int32_t nStart;
        uint8_t bReverse;
    } cases[] = {
        {R"({"setcode":1,"code":"600000","bReverse":1,"wantNum":30})", -1, 1},
        {R"({"setcode":1,"code":"600000","bReverse":1,"startxh":5,"wantNum":30})", 5, 1},
        {R"({"setcode":"1","code":"600000","bReverse":0,"startxh":0,"wantNum":"30"})", 0, 0},
        {R"({"setcode":1,"code":"600000","bReverse":2,"startxh":0,"wantNum":30})", 0, 2},
        {R"({"setcode":1,"code":"600000","startxh":70000,"wantNum":30})", 70000, 0},
    };
    // The case with texts for "setcode" and "wantNum" must give the same kind of record as the
    // ones with numbers, so the expected market 1 and count 30 are fixed for the whole table.
    for (const Case& c : cases) {
        peer::RecordWriter w(46);
        w.U16(0, 4646);
        w.U16(2, 1);
        w.Bytes(4, "600000");
        w.Byte(26, c.bReverse);
        // The start is a signed value written as 32 bits, so -1 stands in the record as
        // 0xFFFFFFFF.
        w.U32(27, static_cast<uint32_t>(c.nStart));
        w.U16(31, 30);
        EXPECT_EQ(BuildTick2Request(JsonTextToValue(c.pszJson)), w.Data()) << c.pszJson;
    }
    // A code longer than its field is cut to 22 bytes.
    const std::string rec =
        BuildTick2Request(JsonTextToValue(R"({"code":"123456789012345678901234567"})"));
    EXPECT_EQ(rec.substr(4, 22), "1234567890123456789012");
    // Byte 26 is the reverse flag right behind the code field. Its zero shows that the cut code
    // did not spill over.
    EXPECT_EQ(rec[26], '\0');
}

TEST(QuoteAnswerTest, TickAnswerBecomesOneLineJson) {
    // The four values of an item are spread over the six columns of "listHead": the first three go
    // to columns 0 to 2 and the last one to column 5.
    const std::vector<peer::TickItem> items = {{93000, 1050, 200, 1}, {93003, 1049, 5, -1}};
    struct Case {
        std::string bytes;
        size_t nRows;
    } cases[] = {
        {peer::Tick2Answer(1, "600000", 70001, 2, items), 2},
        // Three announced, two sent: a third row of zeros.
        {peer::Tick2Answer(1, "600000", 70001, 3, items), 3},
        {peer::Tick2Answer(1, "600000", 70001, -2, items), 0},
    };
    // The number of rows follows the announced count here, unlike in the combined answer: a
    // missing row is filled with zeros, not dropped. A negative count gives no rows but leaves the
    // head fields readable.
    for (const Case& c : cases) {
        const std::string json = Tick2AnswerJson(c.bytes);
        // The JSON must not hold a line break, so it can be handled as a single line.
        EXPECT_EQ(json.find('\n'), std::string::npos);
        CValue v = JsonTextToValue(json);
        ASSERT_TRUE(v.IsDictionary()) << json;
        EXPECT_EQ(v.Get("setcode").AsInteger(), 1);
        EXPECT_EQ(v.Get("code").AsText(), "600000");
        // 70001 does not fit in 16 bits, so a field read too narrow would show up here.
        EXPECT_EQ(v.Get("maxTic2Seq").AsInteger(), 70001);
        const CValue& head = v.Get("listHead");
        ASSERT_EQ(head.Count(), 6u);
        EXPECT_EQ(head.At(3).AsText(), "Rest");
        const CValue& list = v.Get("listItemArray");
        ASSERT_EQ(list.Count(), c.nRows);
        if (c.nRows < 2) continue;
        EXPECT_EQ(list.At(0).At(0).AsInteger(), 93000);
        EXPECT_EQ(list.At(0).At(1).AsInteger(), 1050);
        EXPECT_EQ(list.At(0).At(2).AsInteger(), 200);
        EXPECT_EQ(list.At(0).At(5).AsInteger(), 1);
        EXPECT_EQ(list.At(1).At(5).AsInteger(), -1);
        if (c.nRows == 3) {
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(list.At(2).At(i).AsInteger(), 0);
        }
    }
    // An answer without a single byte gives an empty object, while one that breaks off inside the
    // head still gives the keys it can fill.
    EXPECT_EQ(Tick2AnswerJson(""), "{}");
    // A head cut short reads its missing fields as zeros.
    CValue cut =
        JsonTextToValue(Tick2AnswerJson(std::string("\x01\x00"
                                                    "60",
                                                    4)));
    // The four bytes are a market of 1 and the first two characters of the code. The literal is
    // split in two because "60" right after \x00 would be read as part of the hex escape.
    EXPECT_EQ(cut.Get("setcode").AsInteger(), 1);
    EXPECT_EQ(cut.Get("code").AsText(), "60");
    EXPECT_EQ(cut.Get("listItemArray").Count(), 0u);
}

// Reals lose their fraction toward zero, so -2.9 gives -2. Texts are read as leading blanks, a
// sign and digits up to the first other character. Values above the 32-bit range are held at
// INT32_MAX instead of wrapping, and null or a container gives 0.
TEST(QuoteRecordTest, RequestValuesReadAsIntegers) {
    struct Case {
        CValue v;
        int32_t n;
    } cases[] = {
        {CValue::Integer(5), 5},
        {CValue::Integer(INT64_C(1) << 40), INT32_MAX},
        {CValue::Real(-2.9), -2},
        {CValue::Text("  -42abc"), -42},
        {CValue::Text("+7"), 7},
        {CValue::Text("x1"), 0},
        {CValue::Text("99999999999999999999"), INT32_MAX},
        {CValue::Bool(true), 1},
        {CValue(), 0},
        {CValue::Array(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteInt(c.v), c.n);
}

// The record has a fixed size from its construction. Writers move the position forward, and the
// first write or seek that does not fit sets an overflow mark, which stays set.
TEST(QuoteRecordTest, FieldsFillTheRecordAndWritesPastItsEndAreDropped) {
    {
        // Filled to its last byte: no overflow; a short text zero-filled.
        CQuoteRecord rec(6);
        // A text takes its full width whatever its length: one character and two zero bytes here,
        // then 1 and 2 bytes more, which is exactly 6.
        rec.PutText("A", 3);
        rec.Put8(0x09);
        rec.Put16(0x0807);
        EXPECT_EQ(rec.Position(), 6u);
        EXPECT_FALSE(rec.IsOverflow());
        // Numbers are stored low byte first, so 0x0807 ends the record as 07 08. The explicit
        // length keeps the zero bytes from ending the literal early.
        EXPECT_EQ(rec.Take(), std::string("A\0\0\x09\x07\x08", 6));
    }
    {
        // A field that does not fit writes nothing, and neither does any
        // write after it, even one that would fit or one after a seek.
        CQuoteRecord rec(8);
        rec.Put16(0x0102);
        // The text is cut to the given width of 3, which is no overflow: 2 + 3 puts the position
        // at 5.
        rec.PutText("ABCDEFG", 3);
        EXPECT_EQ(rec.Position(), 5u);
        // Four bytes from position 5 would end at 9 in a record of 8, so not even the three that
        // fit are written.
        rec.Put32(0x11223344);
        EXPECT_TRUE(rec.IsOverflow());
        rec.Put8(0x55);
        // Going back to the start does not clear the overflow mark. Without that rule the next
        // byte would overwrite a finished field of a record that is already incomplete.
        rec.Seek(0);
        rec.Put8(0x66);
        EXPECT_TRUE(rec.IsOverflow());
        // The bytes written before the overflow stay and the rest is zero. The literal is split
        // because A, B and C are hex digits and would be taken into the \x01 escape.
        EXPECT_EQ(rec.Take(), std::string("\x02\x01"
                                          "ABC\0\0\0",
                                          8));
    }
    {
        // A text wider than what is left, and a seek past the end.
        CQuoteRecord text(4);
        text.Put16(1);
        // Two bytes are left for a text of width 3; the text is dropped whole and not cut to the
        // room that remains.
        text.PutText("XYZ", 3);
        EXPECT_TRUE(text.IsOverflow());
        EXPECT_EQ(text.Take(), std::string("\x01\0\0\0", 4));
        CQuoteRecord seek(4);
        // The position right behind the last byte is valid, as it is where a full record ends; one
        // further is an overflow.
        seek.Seek(4);
        EXPECT_FALSE(seek.IsOverflow());
        seek.Seek(5);
        EXPECT_TRUE(seek.IsOverflow());
    }
}

// Two fixed layouts that begin alike, with the function number, the market and a 22-byte code at
// offset 4. Behind the code their fields differ in place and width.
TEST(QuoteRequestTest, TickListAndQuoteInformationRecords) {
    CValue tick = CValue::Dictionary();
    tick.Set("ZQSETCODE", CValue::Integer(0));
    tick.Set("ZQCODE", CValue::Text("000001"));
    tick.Set("Startxh", CValue::Integer(70000));  // past 16 bits, arrives whole
    tick.Set("WantNum", CValue::Integer(100));
    // The field is one byte wide and takes the low byte: 0x101 goes out as 1.
    tick.Set("Attachinfo", CValue::Integer(0x101));
    peer::RecordWriter t(46);
    t.U16(0, 4655);
    t.Bytes(4, "000001");
    t.U32(30, 70000);
    t.U16(34, 100);
    t.Byte(36, 1);
    EXPECT_EQ(BuildTickInfoRequest(tick), t.Data());

    CValue info = CValue::Dictionary();
    info.Set("ZQSETCODE", CValue::Integer(1));
    info.Set("ZQCODE", CValue::Text("600000"));
    info.Set("HasHQinfo", CValue::Integer(1));
    info.Set("HasCwinfo", CValue::Text("2"));
    info.Set("Bspnum", CValue::Integer(10));
    info.Set("StatParam", CValue::Integer(-3));
    // This key has no place in the 42-byte record; the expected bytes are the same with and
    // without it.
    info.Set("UpdateHQDataMaintain", CValue::Integer(1));
    peer::RecordWriter h(42);
    h.U16(0, 4650);
    h.Int16(2, 1);
    h.Bytes(4, "600000");
    h.Byte(26, 1);
    h.Byte(29, 2);
    h.Byte(31, 10);
    // "StatParam" is signed and fills 32 bits, so -3 is compared by its bit pattern.
    h.U32(34, static_cast<uint32_t>(-3));
    EXPECT_EQ(BuildHQInfoRequest(info), h.Data());
}

// The last two bytes of a row mean different things by market. For 31, 22 and 71 they are two
// signed bytes, "hkttFlag" and "hkInOutFlag"; for the others in the table they form one 16-bit
// "inOutFlag". Markets 21 and 72 are there as near neighbours of the special ones.
TEST(QuoteAnswerTest, TickListRowsFollowTheMarketsLayout) {
    // The announced and the sent number of rows are separate, so an answer can promise more than
    // it holds. The head takes 39 bytes and a row 18.
    auto answer = [](int16_t nMarket, int16_t nRows, size_t nSent) {
        peer::RecordWriter w(39 + 18 * nSent);
        w.Int16(0, nMarket);
        w.Bytes(2, "00700");
        w.U32(24, 20241213);
        w.Byte(28, 1);
        w.Int16(29, nRows);
        w.U32(31, 70000);
        w.U32(35, 5000);
        for (size_t i = 0; i < nSent; ++i) {
            const size_t nAt = 39 + 18 * i;
            w.U32(nAt, 93000 + static_cast<uint32_t>(i));
            w.Float(nAt + 4, 10.5f);
            w.U32(nAt + 8, 300);
            w.U32(nAt + 12, static_cast<uint32_t>(-2));
            // The two flag bytes that follow are 02 and FF. Read apart they are 2 and -1; read as
            // one number, low byte first, they are 0xFF02, which is -254 in 16 signed bits.
            w.Byte(nAt + 16, 0x02);
            w.Byte(nAt + 17, 0xFF);
        }
        return w.Data();
    };
    struct Case {
        int16_t nMarket;
        bool bHongKong;
    } cases[] = {{31, true}, {22, true}, {71, true}, {0, false}, {21, false}, {72, false}};
    for (const Case& c : cases) {
        CValue v = DecodeTickInfoAnswer(answer(c.nMarket, 2, 2));
        SCOPED_TRACE(c.nMarket);
        EXPECT_EQ(v.Get("code").AsText(), "00700");
        EXPECT_EQ(v.Get("ldate").AsInteger(), 20241213);
        EXPECT_EQ(v.Get("startxh").AsInteger(), 70000);
        EXPECT_EQ(v.Get("totalnum").AsInteger(), 5000);
        ASSERT_EQ(v.Get("array").Count(), 2u);
        const CValue& row = v.Get("array").At(1);
        EXPECT_EQ(row.Get("second").AsInteger(), 93001);
        EXPECT_EQ(row.Get("now").AsReal(), 10.5);
        EXPECT_EQ(row.Get("volInStock_dif").AsInteger(), -2);
        // The fields of the layout that does not apply are expected to read as 0, so a caller can
        // ask for the three names without knowing the market.
        EXPECT_EQ(row.Get("hkttFlag").AsInteger(), c.bHongKong ? 2 : 0);
        EXPECT_EQ(row.Get("hkInOutFlag").AsInteger(), c.bHongKong ? -1 : 0);
        EXPECT_EQ(row.Get("inOutFlag").AsInteger(), c.bHongKong ? 0 : static_cast<int16_t>(0xFF02));
    }
    // More rows announced than sent: zero rows; a short head: empty.
    CValue over = DecodeTickInfoAnswer(answer(0, 3, 1));
    ASSERT_EQ(over.Get("array").Count(), 3u);
    EXPECT_EQ(over.Get("array").At(2).Get("second").AsInteger(), 0);
    EXPECT_EQ(DecodeTickInfoAnswer(answer(0, 0, 0)).Get("array").Count(), 0u);
    // 38 bytes are one short of the head, so nothing is decoded, although the full answer had a
    // row.
    EXPECT_EQ(DecodeTickInfoAnswer(answer(0, 1, 1).substr(0, 38)).Count(), 0u);
    // An empty code leaves the key out.
    std::string noCode = answer(0, 0, 0);
    // Zero bytes over the five characters leave a code of length zero; the other fields keep their
    // places.
    noCode.replace(2, 5, std::string(5, '\0'));
    EXPECT_EQ(DecodeTickInfoAnswer(noCode).Find("code"), nullptr);
}

// The five flags say which blocks follow the 96-byte head, in a fixed order and with fixed sizes.
// An absent block takes no room, so the place of a later block and of the rows depends on the
// flags before it.
TEST(QuoteAnswerTest, QuoteInformationBlocksFollowTheirFlags) {
    // Flags: snapshot, extended, statistics, financial, fifth; rows.
    auto answer = [](std::array<uint8_t, 5> flags, int8_t nRows) {
        size_t nSize = 96;
        const size_t sizes[] = {120, 80, 240, 240, 240};
        for (size_t i = 0; i < 5; ++i)
            nSize += flags[i] ? sizes[i] : 0;
        // The rows begin behind the last announced block. With all five flags set that is 96 + 120
        // + 80 + 3 × 240 = 1016.
        const size_t nRowsAt = nSize;
        nSize += 20 * static_cast<size_t>(nRows > 0 ? nRows : 0);
        peer::RecordWriter w(nSize);
        for (size_t i = 0; i < 5; ++i)
            w.Byte(i, flags[i]);
        w.Byte(5, static_cast<uint8_t>(nRows));
        w.Int16(8, 1);
        w.Bytes(10, "600000");
        w.Bytes(32, std::string(44, 'A'));  // a name without terminator
        w.Byte(76, 3);
        // Moves forward by the size of each block present, the way the decoder has to walk the
        // answer. The steps must match the table of sizes above, or the rows would not start where
        // the walk ends.
        size_t nAt = 96;
        if (flags[0]) {
            w.U32(nAt + 0, 20241213);
            w.Float(nAt + 28, 10.5f);
            w.Float(nAt + 98, 10.25f);
            // The same four bytes are read twice: "TotalSellv" takes them as the integer
            // 0x41200000 and "Cas_ImbVol" as the float 10.0.
            w.U32(nAt + 110, 0x41200000);  // 10.0 as a float
            nAt += 120;
        }
        if (flags[1]) {
            w.Float(nAt + 0, 11.0f);
            w.Int16(nAt + 36, 7);
            w.U32(nAt + 38, 880001);
            nAt += 80;
        }
        if (flags[2]) {
            w.Int16(nAt + 4, 1);
            // "Amo" is a grid of four by four 16-bit numbers stored line by line, so its last cell
            // lies 15 × 2 = 30 bytes behind the first.
            w.Int16(nAt + 4 + 30, 16);
            w.Float(nAt + 84, 0.5f);
            nAt += 240;
        }
        if (flags[3]) {
            w.Float(nAt + 0, 123.0f);
            w.Float(nAt + 118, 4.5f);
            nAt += 240;
        }
        // The fifth block is left at zero and no check reads a field from it; it is here for the
        // room it takes before the rows.
        if (flags[4]) nAt += 240;
        for (int r = 0; r < nRows; ++r) {
            w.Float(nRowsAt + 20 * r, 10.0f + r);
            w.U32(nRowsAt + 20 * r + 14, 100 + r);
            w.U16(nRowsAt + 20 * r + 18, 9);
        }
        return w.Data();
    };
    CValue all = DecodeHQInfoAnswer(answer({1, 1, 1, 1, 1}, 2));
    EXPECT_EQ(all.Get("Setcode").AsInteger(), 1);
    EXPECT_EQ(all.Get("Code").AsText(), "600000");
    // The name fills its 44 bytes, and the byte 3 for "XSFlag" comes straight after it at 76. A
    // text that ran past its field would pick that byte up.
    EXPECT_EQ(all.Get("Name").AsText(), std::string(44, 'A'));
    EXPECT_EQ(all.Get("XSFlag").AsInteger(), 3);
    const CValue& hq = all.Get("HQInfo");
    EXPECT_EQ(hq.Get("HQDate").AsInteger(), 20241213);
    EXPECT_EQ(hq.Get("Now").AsReal(), 10.5);
    EXPECT_EQ(hq.Get("Cas_HintPx"), hq.Get("BuyAvp"));
    EXPECT_EQ(hq.Get("TotalSellv").AsInteger(), 0x41200000);
    EXPECT_EQ(hq.Get("Cas_ImbVol").AsReal(), 10.0);
    EXPECT_EQ(all.Get("ExtInfo").Get("ZTPrice").AsReal(), 11.0);
    EXPECT_EQ(all.Get("ExtInfo").Get("Addr").AsInteger(), 7);
    EXPECT_EQ(all.Get("ExtInfo").Get("BelongHY").AsInteger(), 880001);
    EXPECT_EQ(all.Get("StatInfo").Get("Amo").At(0).At(0).AsInteger(), 1);
    // The neighbouring grid stays 0, which shows that the 16 set in "Amo" was not read from the
    // wrong grid.
    EXPECT_EQ(all.Get("StatInfo").Get("AmoDay").At(3).At(3).AsInteger(), 0);
    EXPECT_EQ(all.Get("StatInfo").Get("Amo").At(3).At(3).AsInteger(), 16);
    EXPECT_EQ(all.Get("StatInfo").Get("HSLDay").AsReal(), 0.5);
    EXPECT_EQ(all.Get("CwInfo").Get("LTGB").AsReal(), 123.0);
    EXPECT_EQ(all.Get("CwInfo").Get("MGJZC2").AsReal(), 4.5);
    // The rows stand behind the fifth block.
    ASSERT_EQ(all.Get("BspInfo").Count(), 2u);
    // The second row is built with r = 1, hence 10 + 1 for the price and 100 + 1 for the volume.
    EXPECT_EQ(all.Get("BspInfo").At(1).Get("BuyP").AsReal(), 11.0);
    EXPECT_EQ(all.Get("BspInfo").At(1).Get("SellV").AsInteger(), 101);
    EXPECT_EQ(all.Get("BspInfo").At(1).Get("SellSeatNum").AsInteger(), 9);

    // Only the financial block: read from offset 96; no rows, no "BspInfo".
    CValue cw = DecodeHQInfoAnswer(answer({0, 0, 0, 1, 0}, 0));
    // With the first three flags clear, the financial block moves up to where the snapshot would
    // stand. A decoder with fixed offsets would miss the 123.0.
    EXPECT_EQ(cw.Get("CwInfo").Get("LTGB").AsReal(), 123.0);
    EXPECT_EQ(cw.Find("HQInfo"), nullptr);
    EXPECT_EQ(cw.Find("BspInfo"), nullptr);
    // Blocks announced but cut off decode as zeros; a short head is empty.
    const std::string cut = answer({1, 0, 0, 0, 0}, 0).substr(0, 100);
    // The cut leaves 4 bytes of the snapshot block. "Now" lies 28 bytes into it and is gone, so it
    // reads as 0.0, while "HQInfo" is decoded from its flag.
    EXPECT_EQ(DecodeHQInfoAnswer(cut).Get("HQInfo").Get("Now").AsReal(), 0.0);
    EXPECT_EQ(DecodeHQInfoAnswer(cut.substr(0, 95)).Count(), 0u);
}

TEST(QuoteRequestTest, NewSharesSymbolAndQueueRecords) {
    peer::RecordWriter calendar(16);
    // This request takes no arguments: 16 bytes with the function number in front and zeros
    // behind.
    calendar.U16(0, 4659);
    EXPECT_EQ(BuildXGSG2Request(), calendar.Data());

    // "GetGG" equal to 1, as number or text, picks market 0 with "399001". The value 2 and an
    // absent key both give market 1 with "999999".
    struct Num {
        CValue gg;
        int16_t nMarket;
        const char* pszCode;
    } nums[] = {{CValue::Integer(1), 0, "399001"},
                {CValue::Text("1"), 0, "399001"},
                {CValue::Integer(2), 1, "999999"},
                {CValue(), 1, "999999"}};
    for (const Num& n : nums) {
        CValue d = CValue::Dictionary();
        // A null value in the table means that the key is left out, not that it is set to null.
        if (!n.gg.IsNull()) d.Set("GetGG", n.gg);
        peer::RecordWriter w(48);
        w.U16(0, 4651);
        // The counts are asked for through the combined quote record: function 4651, one security
        // and bit 22 as the column mask, which makes 24 + 24 = 48 bytes.
        w.U32(2, 0x400000);
        w.U16(22, 1);
        w.Int16(24, n.nMarket);
        w.Bytes(26, n.pszCode);
        EXPECT_EQ(BuildXGNumRequest(d), w.Data()) << n.pszCode;
    }

    CValue sym = CValue::Dictionary();
    // 26 two-byte characters: 52 GBK bytes, cut to 25 characters.
    std::string text;
    // The search text has 51 bytes before the offset field. Cutting the 52 GBK bytes at 51 would
    // leave half a character, so the text must end after 25 characters, or 50 bytes.
    for (int i = 0; i < 26; ++i)
        text += kNameUtf8.substr(0, 3);
    sym.Set("Code", CValue::Text(text));
    sym.Set("Offset", CValue::Integer(70000));
    sym.Set("WantCount", CValue::Integer(20));
    sym.Set("FindSHSZ", CValue::Integer(1));
    sym.Set("FindMG", CValue::Integer(1));  // stands for a missing "FindUS"
    sym.Set("CReserved", CValue::Integer(3));
    sym.Set("UseSetCode", CValue::Integer(1));
    sym.Set("SetCode", CValue::Integer(31));
    sym.Set("GGFirst", CValue::Integer(1));
    std::string gbk;
    for (int i = 0; i < 25; ++i)
        gbk += kNameGbk.substr(0, 2);
    peer::RecordWriter s(107);
    s.Bytes(0, gbk);
    s.U32(51, 70000);
    s.Byte(55, 20);
    // Several yes or no keys are packed into one byte. The 0x20 comes from "FindMG" here, as it
    // disappears below once "FindUS" is given as 0.
    s.Byte(56, 0x04 | 0x20 | 0x80);
    s.Byte(57, 31);
    s.Byte(58, 1);
    s.Byte(62, 3);
    EXPECT_EQ(BuildSymbolRequest(sym), s.Data());
    sym.Set("FindUS", CValue::Integer(0));  // "FindUS" given: "FindMG" no longer counts
    // Turning this key off clears two bytes: its own at 58 and the market at 57, although
    // "SetCode" is still 31 in the dictionary.
    sym.Set("UseSetCode", CValue::Integer(0));
    s.Byte(56, 0x04 | 0x80);
    s.Byte(57, 0);
    s.Byte(58, 0);
    EXPECT_EQ(BuildSymbolRequest(sym), s.Data());

    // One dictionary serves both queue requests: the second adds its keys to those of the first,
    // and what it does not use has to be ignored.
    CValue q = CValue::Dictionary();
    q.Set("ZQSETCODE", CValue::Integer(1));
    q.Set("ZQCODE", CValue::Text("600000"));
    q.Set("NUM", CValue::Integer(50));
    peer::RecordWriter g(37);
    g.U16(0, 4672);
    g.Int16(2, 1);
    g.Bytes(4, "600000");
    g.Int16(26, 50);
    EXPECT_EQ(BuildTMGPXRequest(q), g.Data());
    q.Set("ISBUY", CValue::Integer(1));
    q.Set("PRICE", CValue::Text("10.25"));
    peer::RecordWriter k(45);
    k.U16(0, 4673);
    k.Int16(2, 1);
    k.Bytes(4, "600000");
    k.Byte(26, 1);
    // The price is given as a text and has to arrive as a 32-bit float.
    k.Float(27, 10.25f);
    // Nothing in the dictionary sets this field or the one after it. They are expected as -1 and
    // 5000 even though "NUM" is 50, so "NUM" does not feed this record.
    k.U32(31, 0xFFFFFFFF);
    k.Int16(35, 5000);
    EXPECT_EQ(BuildTMGTKRequest(q), k.Data());
}

TEST(QuoteAnswerTest, NewSharesAndCountsDecode) {
    // The head has 10 bytes and a row 76. Inside a row the code starts at 2 with 11 bytes, the
    // name at 13, and the two checked prices at 28 and 64.
    peer::RecordWriter w(10 + 76 * 2);
    w.Int16(0, 3);  // three announced, two sent
    w.U32(2, 20241213);
    w.Int16(10, 1);
    w.Bytes(12, "732001");
    w.Bytes(23, kNameGbk);
    w.Float(10 + 28, 9.5f);
    w.Float(10 + 64, 22.5f);
    w.Bytes(10 + 76 + 2, std::string(11, '7'));  // no terminator
    CValue v = DecodeXGSG2Answer(w.Data());
    EXPECT_EQ(v.Get("lCurDate").AsInteger(), 20241213);
    const CValue& rows = v.Get("XGSG_Cfg");
    ASSERT_EQ(rows.Count(), 3u);
    EXPECT_EQ(rows.At(0).Get("code").AsText(), "732001");
    EXPECT_EQ(rows.At(0).Get("name").AsText(), kNameUtf8);
    EXPECT_EQ(rows.At(0).Get("SGPrice").AsReal(), 9.5);
    EXPECT_EQ(rows.At(0).Get("PE_Issue_Maybe").AsReal(), 22.5);
    EXPECT_EQ(rows.At(1).Get("code").AsText(), std::string(11, '7'));
    // The code fills its 11 bytes and an empty name follows. Empty texts leave their key out, so a
    // code that ran on into the name field would fail the check before this one and a kept empty
    // name this one.
    EXPECT_EQ(rows.At(1).Find("name"), nullptr);
    // The third row was announced but not sent. It is still in the list, without a "code", because
    // its text is empty.
    EXPECT_EQ(rows.At(2).Find("code"), nullptr);
    // No rows: the date alone; a short head: empty.
    peer::RecordWriter none(10);
    none.U32(2, 1);
    // The one entry is "lCurDate"; with no rows the key "XGSG_Cfg" is left out rather than set to
    // an empty list.
    EXPECT_EQ(DecodeXGSG2Answer(none.Data()).Count(), 1u);
    EXPECT_EQ(DecodeXGSG2Answer(none.Data().substr(0, 9)).Count(), 0u);

    std::vector<peer::CombRow> one(1);
    // Three counts are packed into one number, three decimal digits apiece from the right: 7003021
    // splits into 7, 003 and 021.
    one[0] = {1, "999999", "", {7003021}};
    CValue counts = DecodeXGNumAnswer(peer::CombAnswer(0x400000, 0, 1, one));
    EXPECT_EQ(counts.Get("SGSL").AsInteger(), 7);
    EXPECT_EQ(counts.Get("XGSL").AsInteger(), 3);
    EXPECT_EQ(counts.Get("ZQSL").AsInteger(), 21);
    // A count of 0 hides the row, and without a row there is nothing to split, so the result has
    // no keys at all.
    EXPECT_EQ(DecodeXGNumAnswer(peer::CombAnswer(0x400000, 0, 0, one)).Count(), 0u);
    EXPECT_EQ(DecodeXGNumAnswer("").Count(), 0u);
}

// The matches have no fixed length, so the decoder must walk from text to text. Two limits apply
// at once, the announced area and the real end of the answer, and a match is taken when it lies
// whole within both.
TEST(QuoteAnswerTest, SymbolSearchWalksWithinItsAreaAndTheAnswer) {
    auto match = [](uint8_t nMarket, const std::string& code, const std::string& name) {
        // A match is a market byte, three texts with a zero byte behind each, and four more bytes.
        // The first one takes 1 + 7 + 5 + 3 + 4 = 20 bytes and the second 17.
        return std::string(1, static_cast<char>(nMarket)) + code + '\0' + name + '\0' + "py" +
               '\0' + std::string(4, '\x09');
    };
    const std::string area = match(1, "600000", kNameGbk) + match(31, "00700", "TX");
    // The head has four bytes: the count at 0 and the size of the area at 2, low byte first.
    // Count, size and content are independent, so they can contradict one another.
    auto answer = [](uint8_t nCount, uint16_t nArea, const std::string& a) {
        std::string head(4, '\0');
        head[0] = static_cast<char>(nCount);
        head[2] = static_cast<char>(nArea & 0xFF);
        head[3] = static_cast<char>(nArea >> 8);
        return head + a;
    };
    struct Case {
        std::string bytes;
        size_t nMatches;
    } cases[] = {
        {answer(2, static_cast<uint16_t>(area.size()), area), 2},
        {answer(9, static_cast<uint16_t>(area.size()), area), 2},  // more announced
        {answer(2, 10, area), 0},                                  // area ends in the first match
        {answer(2, 60000, area), 2},                               // area beyond the answer
        {answer(2, static_cast<uint16_t>(area.size()), area.substr(0, area.size() - 8)), 1},
        {answer(0, static_cast<uint16_t>(area.size()), area), 0},
        {answer(2, 0, area), 0},
        {std::string("\x02\x00", 2), 0},
        {"", 0},
    };
    // The shortened area keeps 37 - 8 = 29 bytes: the first match whole and 9 bytes of the second,
    // which is dropped, giving 1. A size of 10 ends inside the first match and gives 0, and a size
    // of 60000 is held to what was sent.
    for (const Case& c : cases) {
        CValue v = DecodeSymbolAnswer(c.bytes);
        // The result is an empty list, not null, even for an answer with no bytes.
        ASSERT_TRUE(v.IsArray());
        ASSERT_EQ(v.Count(), c.nMatches) << c.bytes.size();
        if (c.nMatches == 0) continue;
        EXPECT_EQ(v.At(0).Get("ZQCODE").AsText(), "600000");
        EXPECT_EQ(v.At(0).Get("ZQNAME").AsText(), kNameUtf8);
        // "TARGET" is 0 for market 1 and 1 for market 31 below.
        EXPECT_EQ(v.At(0).Get("TARGET").AsInteger(), 0);
        if (c.nMatches < 2) continue;
        EXPECT_EQ(v.At(1).Get("ZQSETCODE").AsInteger(), 31);
        EXPECT_EQ(v.At(1).Get("TARGET").AsInteger(), 1);
    }
}

// Buy and sell rows share one run of 11-byte rows behind a 36-byte head. The sell rows start after
// the announced buy rows, so a wrong buy count would shift the whole sell side.
TEST(QuoteAnswerTest, OrderQueuesReadBuyThenSellRows) {
    auto answer = [](int16_t nBuy, int16_t nSell, size_t nSent) {
        peer::RecordWriter w(36 + 11 * nSent);
        w.Int16(0, 1);
        w.Bytes(2, "600000");
        w.U32(24, 11);
        w.U32(28, 12);
        w.Int16(32, nBuy);
        w.Int16(34, nSell);
        for (size_t i = 0; i < nSent; ++i) {
            w.Float(36 + 11 * i, 10.0f + static_cast<float>(i));
            // Volumes are 100, 200, 300 by position, which lets the checks tell from which place
            // in the run a row was read.
            w.U32(36 + 11 * i + 4, 100 * static_cast<uint32_t>(i + 1));
            w.Byte(36 + 11 * i + 8, 1);
            w.Int16(36 + 11 * i + 9, static_cast<int16_t>(i));
        }
        return w.Data();
    };
    CValue v = DecodeTMGPXAnswer(answer(0, 3, 3));
    // With no buy rows the first row sent is already a sell row, so the price 10.0 of row 0 shows
    // up under "Sell".
    EXPECT_EQ(v.Get("Buy").Count(), 0u);
    ASSERT_EQ(v.Get("Sell").Count(), 3u);
    EXPECT_EQ(v.Get("Sell").At(0).Get("Price").AsReal(), 10.0);
    EXPECT_EQ(v.Get("Sell").At(2).Get("Volume").AsInteger(), 300);
    EXPECT_EQ(v.Get("Sell").At(2).Get("TkNum").AsInteger(), 2);
    EXPECT_EQ(v.Get("MaxSeq2").AsInteger(), 12);
    CValue mixed = DecodeTMGPXAnswer(answer(1, 2, 2));  // the last sell row is cut off
    ASSERT_EQ(mixed.Get("Buy").Count(), 1u);
    ASSERT_EQ(mixed.Get("Sell").Count(), 2u);
    // Row 0 went to the buy side, so the first sell row is row 1 with volume 200. The second would
    // be row 2, which was not sent and reads as zeros.
    EXPECT_EQ(mixed.Get("Sell").At(0).Get("Volume").AsInteger(), 200);
    EXPECT_EQ(mixed.Get("Sell").At(1).Get("Volume").AsInteger(), 0);
    // Negative counts are taken as none.
    EXPECT_EQ(DecodeTMGPXAnswer(answer(-4, -1, 0)).Get("Buy").Count(), 0u);
    EXPECT_EQ(DecodeTMGPXAnswer(answer(0, 0, 0).substr(0, 35)).Count(), 0u);

    // The single volumes are 16-bit and signed and begin at 30, so 34 bytes hold two of them. The
    // third one announced has to come out as 0.
    peer::RecordWriter k(34);
    k.Int16(0, 1);
    k.Bytes(2, "600000");
    k.U32(24, 77);
    k.Int16(28, 3);  // three announced, two sent
    k.Int16(30, 500);
    k.Int16(32, -2);
    CValue tk = DecodeTMGTKAnswer(k.Data());
    EXPECT_EQ(tk.Get("nTkBlockNo").AsInteger(), 77);
    ASSERT_EQ(tk.Get("SIM_TMGTK").Count(), 3u);
    EXPECT_EQ(tk.Get("SIM_TMGTK").At(0).Get("Tk_Volume").AsInteger(), 500);
    EXPECT_EQ(tk.Get("SIM_TMGTK").At(1).Get("Tk_Volume").AsInteger(), -2);
    EXPECT_EQ(tk.Get("SIM_TMGTK").At(2).Get("Tk_Volume").AsInteger(), 0);
    EXPECT_EQ(DecodeTMGTKAnswer(k.Data().substr(0, 29)).Count(), 0u);
}

namespace {

// One deep-warning record as the table lays it out: the three floats of
// most types, or the layouts of types 1 and 20 written over them.
struct WarnRecord {
    // Needed because the constructor below would otherwise take the default one away, and the
    // tests on times and names build a plain record and set its fields one by one.
    WarnRecord() = default;
    // The defaults at the end let a case stop after the values it uses; a case with raw bytes has
    // to spell out the floats, the hour and the minutes before them.
    WarnRecord(int16_t market, std::string codeText, int16_t type, int16_t number, uint8_t sub,
               float fa = 0, float fb = 0, float fc = 0, uint8_t hour = 9, int16_t minSec = 3105,
               std::string rawValues = "")
        : nMarket(market),
          code(std::move(codeText)),
          nType(type),
          nNumber(number),
          nSub(sub),
          a(fa),
          b(fb),
          c(fc),
          nHour(hour),
          nMinSec(minSec),
          raw(std::move(rawValues)) {}
    int16_t nMarket = 1;
    std::string code = "600000";
    int16_t nType = 0;
    int16_t nNumber = 0;
    uint8_t nSub = 0;
    float a = 0, b = 0, c = 0;
    uint8_t nHour = 9;
    // Minutes and seconds share one number, minutes × 100 + seconds: 3105 with hour 9 is 09:31:05.
    int16_t nMinSec = 3105;
    std::string raw;  // bytes 16 to 28 when not empty
};

// The answer is a 16-bit count, 32 bytes per record and then the list of names as plain text. A
// negative nCount means the true number of records; a larger one announces records that are not
// there.
std::string WarnAnswer(const std::vector<WarnRecord>& records, const std::string& names,
                       int16_t nCount = -1) {
    peer::RecordWriter w(2 + 32 * records.size());
    w.Int16(0, nCount >= 0 ? nCount : static_cast<int16_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const WarnRecord& r = records[i];
        const size_t n = 2 + 32 * i;
        w.Int16(n, r.nMarket);
        // The code has 7 bytes before the type at n + 9; a longer one is cut here so that it
        // cannot run into that field.
        w.Bytes(n + 2, r.code.substr(0, 7));
        w.Int16(n + 9, r.nType);
        w.Int16(n + 11, r.nNumber);
        w.Byte(n + 15, r.nSub);
        w.Float(n + 16, r.a);
        w.Float(n + 20, r.b);
        w.Float(n + 24, r.c);
        // Has to come after the three floats: the 13 raw bytes cover the same place, from 16 to
        // 28, and would be overwritten the other way round.
        if (!r.raw.empty()) w.Bytes(n + 16, r.raw);
        w.Byte(n + 29, r.nHour);
        w.Int16(n + 30, r.nMinSec);
    }
    return w.Data() + names;
}

// The layout of type 1: a price, a multiplier byte and two integers. The expected range fits f +
// (m - 1) × s as its end: f = 100, m = 3 and s = 50 give "(100-200)×3", and four ones give
// "(1-1)×1". The integers stand at odd offsets because the byte comes before them.
std::string TractorValues(float p, uint8_t m, int32_t f, int32_t s) {
    peer::RecordWriter w(13);
    w.Float(0, p);
    w.Byte(4, m);
    w.U32(5, static_cast<uint32_t>(f));
    w.U32(9, static_cast<uint32_t>(s));
    return w.Data();
}

// The layout of type 20: a kind byte, then two floats that no longer line up with those of the
// other types. The last four of the 13 bytes are left as they are.
std::string LimitValues(uint8_t k, float p, float q) {
    peer::RecordWriter w(13);
    w.Byte(0, k);
    w.Float(1, p);
    w.Float(5, q);
    return w.Data();
}

}  // namespace

// The type picks the layout of the values and the form of the text; the direction byte or a
// value's sign picks wording, kind and colour. For type 10 a value of 0.01 counts as a rise and 0
// as a fall. For type 11 the second value decides: positive, negative and zero have kinds of their
// own, and at zero the percentage is left out.
TEST(QuoteAnswerTest, DeepWarningsByTypeAndDirection) {
    struct Case {
        WarnRecord r;
        // Decimals for prices. 0, 1, 3 and 4 are used as given, while -1 and 7 fall back to two:
        // 12.345 is "12" at 0, "12.3" at 1 and "12.35" at 7. Percentages keep two decimals
        // whatever is asked.
        int nDecimals;
        const char* pszDescription;
        // -1 is a real result, a "WarnMoreType" that is present with the value -1; that is why a
        // missing key needs another mark.
        int nKind;  // -2: no "WarnMoreType"
        const char* pszColor;
        // For type 2 the first value is divided by 10,000 and the second by 100, so 150000 and
        // 10000 give "15.00/100"; in the market 2 case the second stays 10000. Type 16 takes its
        // price from the third float and type 17 from the first. A limit price of 0 and the
        // unknown type 23 give an empty text.
        const char* pszValue;
    } cases[] = {
        {{1, "600000", 1, 0, 0, 0, 0, 0, 9, 0, TractorValues(12.5f, 3, 100, 50)},
         2,
         "拖拉机买",
         0,
         "Up",
         "12.50/(100-200)×3"},
        {{1, "600000", 1, 0, 1, 0, 0, 0, 9, 0, TractorValues(12.5f, 3, 100, 50)},
         3,
         "拖拉机卖",
         1,
         "Down",
         "12.500/(100-200)×3"},
        {{1, "600000", 1, 0, 5, 0, 0, 0, 9, 0, TractorValues(1, 1, 1, 1)},
         2,
         "",
         -1,
         "Level",
         "1.00/(1-1)×1"},
        {{1, "600000", 2, 0, 0, 150000, 10000}, 2, "挂大买量", 2, "Up", "15.00/100"},
        {{1, "600000", 2, 0, 0, 150000, 10000}, 3, "挂大买量", 2, "Up", "15.000/100"},
        {{2, "600000", 2, 0, 1, 150000, 10000}, 2, "撤大买量", 3, "Down", "15.00/10000"},
        {{1, "600000", 2, 0, 2, 150000, 10000}, 2, "挂大卖量", 4, "Down", "15.00/100"},
        {{1, "600000", 2, 0, 3, 150000, 10000}, 2, "撤大卖量", 5, "Up", "15.00/100"},
        {{1, "600000", 2, 0, 4, 150000, 10000}, 2, "", -2, "Level", "15.00/100"},
        {{1, "600000", 3, 0, 0, 12.345f, 5000}, 1, "主力买入", 6, "Up", "12.3/50"},
        {{1, "600000", 3, 0, 1, 12.345f, 5000}, 7, "主力卖出", 7, "Down", "12.35/50"},
        {{1, "600000", 3, 0, 2, 12.345f, 5000}, -1, "主力买卖", -1, "TxtColor", "12.35/50"},
        {{1, "600000", 3, 0, 3, 12.345f, 5000}, 0, "", -2, "Level", "12/50"},
        {{1, "600000", 4, 0, 0, 0.0525f}, 2, "加速拉升", 8, "Up", "5.25％"},
        {{1, "600000", 5, 0, 0, 0.0525f}, 2, "加速下跌", 9, "Down", "5.25％"},
        {{1, "600000", 6, 0, 0, 0.0525f}, 2, "低位反弹", 10, "Up", "5.25％"},
        {{1, "600000", 7, 0, 0, 0.0525f}, 2, "高位回落", 11, "Down", "5.25％"},
        {{1, "600000", 8, 0, 0, 0.0525f}, 2, "撑杆跳高", 12, "Up", "5.25％"},
        {{1, "600000", 9, 0, 0, 0.0525f}, 2, "平台跳水", 13, "Down", "5.25％"},
        {{1, "600000", 10, 0, 0, 0.01f}, 2, "单笔冲涨", 14, "Up", "1.00％"},
        {{1, "600000", 10, 0, 0, 0}, 2, "单笔冲跌", 15, "Down", "0.00％"},
        {{1, "600000", 11, 0, 0, 3.5f, 0.02f}, 2, "区间放量", 16, "Up", "3.5倍2.00％"},
        {{1, "600000", 11, 0, 0, 3.5f, -0.02f}, 2, "区间放量", 17, "Down", "3.5倍-2.00％"},
        {{1, "600000", 11, 0, 0, 3.5f, 0}, 2, "区间放量", 18, "VolumeColor", "3.5倍"},
        {{1, "600000", 12, 0, 0, 4.5f, 300}, 4, "特大多开", 37, "Up", "4.5000/300"},
        {{1, "600000", 13, 0, 0, 4.5f, 300}, 2, "特大多平", 38, "Down", "4.50/300"},
        {{1, "600000", 14, 0, 0, 4.5f, 300}, 2, "特大空开", 39, "Down", "4.50/300"},
        {{1, "600000", 15, 0, 0, 4.5f, 300}, 2, "特大空平", 40, "Up", "4.50/300"},
        {{1, "600000", 16, 0, 0, 1, 20000, 9.5f}, 2, "大单托盘", 19, "Up", "9.50/200"},
        {{1, "600000", 17, 0, 0, 9.5f, 20000}, 2, "大单压盘", 20, "Down", "9.50/200"},
        {{1, "600000", 18, 0, 0, 9.5f, 0, 9.25f}, 7, "大单锁盘", 21, "TxtColor", "9.50/9.25"},
        {{1, "600000", 18, 0, 0, 9.5f, 0, 9.25f}, 1, "大单锁盘", 21, "TxtColor", "9.5/9.2"},
        {{1, "600000", 19, 0, 0, 9.5f, 700}, 2, "竞价试买", 22, "Up", "9.50/700"},
        {{1, "600000", 19, 0, 1, 9.5f, 700}, 2, "竞价试卖", 23, "Down", "9.50/700"},
        {{1, "600000", 19, 0, 2, 9.5f, 700}, 2, "", -2, "Level", "9.50/700"},
        {{1, "600000", 20, 0, 0, 0, 0, 0, 9, 0, LimitValues(1, 11.0f, 5000)},
         2,
         "接近涨停",
         27,
         "Up",
         "11.00/5000"},
        {{1, "600000", 20, 0, 0, 0, 0, 0, 9, 0, LimitValues(2, 11.0f, 5000)},
         2,
         "封涨停板",
         28,
         "Up",
         "11.00/5000"},
        {{1, "600000", 20, 0, 0, 0, 0, 0, 9, 0, LimitValues(4, 11.0f, 5000)},
         2,
         "封涨大减",
         29,
         "Down",
         "11.00/5000"},
        {{1, "600000", 20, 0, 0, 0, 0, 0, 9, 0, LimitValues(5, 0, 5000)},
         2,
         "打开涨停",
         30,
         "Down",
         ""},
        {{1, "600000", 20, 0, 1, 0, 0, 0, 9, 0, LimitValues(1, 9.0f, 1)},
         2,
         "接近跌停",
         31,
         "Down",
         "9.00/1"},
        {{1, "600000", 20, 0, 1, 0, 0, 0, 9, 0, LimitValues(2, 9.0f, 1)},
         2,
         "封跌停板",
         32,
         "Down",
         "9.00/1"},
        {{1, "600000", 20, 0, 1, 0, 0, 0, 9, 0, LimitValues(4, 9.0f, 1)},
         2,
         "封跌大减",
         33,
         "Up",
         "9.00/1"},
        {{1, "600000", 20, 0, 1, 0, 0, 0, 9, 0, LimitValues(5, 9.0f, 1)},
         2,
         "打开跌停",
         34,
         "Up",
         "9.00/1"},
        {{1, "600000", 20, 0, 2, 0, 0, 0, 9, 0, LimitValues(5, 9.0f, 1)},
         2,
         "",
         -1,
         "Level",
         "9.00/1"},
        {{1, "600000", 20, 0, 0, 0, 0, 0, 9, 0, LimitValues(3, 9.0f, 1)},
         2,
         "",
         -2,
         "Level",
         "9.00/1"},
        {{1, "600000", 21, 0, 3, 0.015f, 800}, 2, "竞价/尾盘打压", 26, "Down", "1.50％/+800"},
        {{1, "600000", 21, 0, 2, 0.015f, 800}, 2, "竞价/尾盘拉升", 25, "Up", "1.50％/+800"},
        {{1, "600000", 21, 0, 1, 0.015f, 800}, 2, "竞价/尾盘对倒", 24, "Level", "1.50％/+800"},
        {{1, "600000", 21, 0, 0, 0.015f, 800}, 2, "", -1, "Level", "1.50％/+800"},
        {{1, "600000", 22, 0, 1, 0.03f}, 2, "盘中强势", 35, "Up", "3.00％"},
        {{1, "600000", 22, 0, 0, 0.03f}, 2, "", -1, "Level", "3.00％"},
        {{1, "600000", 23, 0, 0, 0.03f}, 2, "", -2, "Level", ""},
    };
    for (const Case& c : cases) {
        // Many cases share a type, so a failure is labelled with type, direction and expected
        // text.
        SCOPED_TRACE(std::to_string(c.r.nType) + "/" + std::to_string(c.r.nSub) + " " + c.pszValue);
        // One record and no names; the false asks for the stock layout, which has the description,
        // colour and kind checked below.
        CValue v = DecodeDeepWarnAnswer(WarnAnswer({c.r}, ""), false, c.nDecimals);
        ASSERT_EQ(v.Count(), 1u);
        const CValue& e = v.At(0);
        EXPECT_EQ(e.Get("Description").AsText(), c.pszDescription);
        EXPECT_EQ(e.Get("Color").AsText(), c.pszColor);
        EXPECT_EQ(e.Get("BigVolDescription").AsText(), c.pszValue);
        // The key has to be looked up with Find here, as reading a missing key as a number could
        // not be told from a stored value.
        if (c.nKind == -2)
            EXPECT_EQ(e.Find("WarnMoreType"), nullptr);
        else
            EXPECT_EQ(e.Get("WarnMoreType").AsInteger(), c.nKind);
    }
}

// The flag after the answer selects between two sets of keys for the same record: the stock layout
// splits the time into "Time" and "DetailTime", the index layout puts the seconds into "Time" and
// uses "WarnDes" and "Value".
TEST(QuoteAnswerTest, DeepWarningLayoutsTimesAndNames) {
    WarnRecord r;
    r.nType = 4;
    r.nNumber = 77;
    r.a = 0.01f;
    WarnRecord bad = r;
    // Placed in the middle on purpose, so that the entry after it shows whether names are matched
    // by record or by entry.
    bad.code = "\xff\xfe";  // not UTF-8: no entry
    WarnRecord last = r;
    last.code = "000001";
    last.nMarket = 0;
    const std::string names = "\xd6\xd0\xb9\xfa,B,C";  // GBK, three names
    CValue stock = DecodeDeepWarnAnswer(WarnAnswer({r, bad, last}, names), false, 2);
    // Three records, two entries: the one whose code does not decode is left out.
    ASSERT_EQ(stock.Count(), 2u);
    const CValue& e = stock.At(0);
    EXPECT_EQ(e.Get("Time").AsText(), "09:31");
    EXPECT_EQ(e.Get("DetailTime").AsText(), "09:31:05");
    EXPECT_EQ(e.Get("WarnType").AsInteger(), 4);
    EXPECT_EQ(e.Get("WarnID").AsInteger(), 77);
    EXPECT_EQ(e.Get("Code").AsText(), "600000");
    EXPECT_EQ(e.Get("SetCode").AsInteger(), 1);
    EXPECT_EQ(e.Get("Name").AsText(), kNameUtf8);
    // Names go by record: the skipped record keeps its name's place.
    EXPECT_EQ(stock.At(1).Get("Name").AsText(), "C");
    CValue index = DecodeDeepWarnAnswer(WarnAnswer({r}, "A"), true, 2);
    ASSERT_EQ(index.Count(), 1u);
    EXPECT_EQ(index.At(0).Get("Time").AsText(), "09:31:05");
    EXPECT_EQ(index.At(0).Get("WarnDes").AsText(), "加速拉升");
    // 0.01 is shown as a percentage in both layouts; just the key differs.
    EXPECT_EQ(index.At(0).Get("Value").AsText(), "1.00％");
    EXPECT_EQ(index.At(0).Get("Name").AsText(), "A");
    EXPECT_EQ(index.At(0).Find("DetailTime"), nullptr);
    EXPECT_EQ(index.At(0).Find("WarnMoreType"), nullptr);
    // Fewer names than entries: no entry gets one.
    CValue few = DecodeDeepWarnAnswer(WarnAnswer({r, r, r}, "A,B"), false, 2);
    ASSERT_EQ(few.Count(), 3u);
    // With three records and two names it would be unclear which record lacks one, so even the
    // first entry goes without.
    EXPECT_EQ(few.At(0).Find("Name"), nullptr);
    // More records announced than sent, and cut records: the whole ones only.
    EXPECT_EQ(DecodeDeepWarnAnswer(WarnAnswer({r, r}, "", 9), false, 2).Count(), 2u);
    // 60 bytes are the count, one record of 32 and 26 bytes of the next, which is dropped.
    EXPECT_EQ(DecodeDeepWarnAnswer(WarnAnswer({r, r}, "").substr(0, 60), false, 2).Count(), 1u);
    EXPECT_EQ(DecodeDeepWarnAnswer("", false, 2).Count(), 0u);
    // One byte is not enough for the 16-bit count, so nothing is read.
    EXPECT_EQ(DecodeDeepWarnAnswer("\x05", false, 2).Count(), 0u);
}

TEST(QuoteRequestTest, DeepWarningAndKeyLineRecords) {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(1));
    d.Set("POSTION", CValue::Integer(0));
    d.Set("WANTNUM", CValue::Integer(30));
    d.Set("FILTERCODE", CValue::Text("ABCDEFGHIJ"));  // cut to 8
    peer::RecordWriter empty(24);
    empty.U16(0, 4663);
    empty.Int16(2, 1);
    // A "POSTION" of 0 goes out as -1. Other positions pass unchanged, as the 5 further down
    // shows.
    empty.U32(4, 0xFFFFFFFF);
    empty.U32(8, 30);
    // Without a "Secu" list the record has 24 bytes and this byte set to 1.
    empty.Byte(12, 1);
    empty.Bytes(13, "ABCDEFGH");
    EXPECT_EQ(*BuildDeepWarnRequest(d), empty.Data());
    d.Set("POSTION", CValue::Integer(5));
    CValue secu = CValue::Array();
    for (int i = 0; i < 80; ++i)
        secu.Append(Secu(0, "000001"));
    d.Set("Secu", secu);
    std::optional<std::string> full = BuildDeepWarnRequest(d);
    ASSERT_TRUE(full);
    // With securities the slots begin at 23, so 80 of them end at 23 + 24 × 80 = 1943.
    EXPECT_EQ(full->size(), 1943u);
    EXPECT_EQ(full->substr(4, 4), std::string("\x05\x00\x00\x00", 4));
    // The count of securities, 80 or 0x50, low byte first.
    EXPECT_EQ(full->substr(21, 2), std::string("\x50\x00", 2));
    // The code of the last slot: 25 is where the first code stands, and 79 slots of 24 bytes lie
    // before this one.
    EXPECT_EQ(full->substr(25 + 24 * 79, 6), "000001");
    // Added to the list after it was set in the dictionary; the builder has to see it there and
    // refuse the 81st security.
    secu.Append(Secu(0, "000002"));
    EXPECT_FALSE(BuildDeepWarnRequest(d));

    // The key line: defaults 90, 4, 100 and 10 stand in for absent values.
    CValue k = CValue::Dictionary();
    CValue pts = CValue::Array();
    pts.Append(CValue::Real(1.5));
    pts.Append(CValue::Text("2.5"));
    k.Set("DATAS", pts);
    k.Set("CODE", CValue::Text("600000"));
    k.Set("SETCODE", CValue::Integer(1));
    k.Set("WEIGHTZDF", CValue::Real(0.5));
    // A fixed part of 115 bytes and a 4-byte float per point, here two. Points may be numbers or
    // texts.
    peer::RecordWriter w(115 + 8);
    w.U16(0, 4690);
    w.Bytes(2, "ShapeMatch.dll");
    // The length of what follows byte 57: 58 fixed bytes and 8 for the points, which ends at 57 +
    // 66 = 123, the size of the record. It has to grow with the number of points.
    w.U32(53, 58 + 8);
    w.U16(57, 1000);
    w.Float(59, 90);
    w.U16(63, 4);
    w.U16(69, 1);
    w.Bytes(71, "600000");
    w.Float(101, 100);
    // "WEIGHTZDF" is given, so 0.5 goes out as it is.
    w.Float(109, 0.5f);
    w.U16(113, 10);
    w.Float(115, 1.5f);
    w.Float(119, 2.5f);
    EXPECT_EQ(BuildKeyLineRequest(k), w.Data());
}

// The result code comes before the rows in importance: with a result of 0 the three rows sent are
// ignored. With a positive result the announced number of rows is returned.
TEST(QuoteAnswerTest, KeyLineRowsNeedAPositiveResult) {
    auto answer = [](int32_t nResult, int16_t nRows, size_t nSent) {
        peer::RecordWriter w(8 + 30 * nSent);
        w.U32(0, static_cast<uint32_t>(nResult));
        w.Int16(6, nRows);
        for (size_t i = 0; i < nSent; ++i) {
            w.Int16(8 + 30 * i, 1);
            // The code fills its 9 bytes and the name follows directly, so a read without a limit
            // would join the two.
            w.Bytes(8 + 30 * i + 2, "600000789");  // 9 bytes, no terminator
            w.Bytes(8 + 30 * i + 11, kNameGbk);
            w.Float(8 + 30 * i + 26, 93.5f);
        }
        return w.Data();
    };
    CValue v = DecodeKeyLineAnswer(answer(1, 3, 2));
    ASSERT_EQ(v.Count(), 3u);
    EXPECT_EQ(v.At(0).Get("CODE").AsText(), "600000789");
    EXPECT_EQ(v.At(0).Get("NAME").AsText(), kNameUtf8);
    EXPECT_EQ(v.At(0).Get("MATCH").AsReal(), 93.5);
    // The third row was not sent and is made of zeros, like the missing rows of the tick answers.
    EXPECT_EQ(v.At(2).Get("SETCODE").AsInteger(), 0);
    EXPECT_EQ(DecodeKeyLineAnswer(answer(0, 3, 3)).Count(), 0u);
    EXPECT_EQ(DecodeKeyLineAnswer(answer(1, -3, 3)).Count(), 0u);
    EXPECT_EQ(DecodeKeyLineAnswer(answer(1, 1, 1).substr(0, 7)).Count(), 0u);
}

TEST(QuoteRequestTest, TipSeatAndMarketChangeRecords) {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(1));
    d.Set("ZQCODE", CValue::Text("600000"));
    // A negative type goes into a single byte as its two's complement, so -2 is 0xFE.
    d.Set("TYPE", CValue::Integer(-2));
    peer::RecordWriter tip(44);
    tip.U16(0, 4668);
    tip.Int16(2, 1);
    tip.Bytes(4, "600000");
    tip.Byte(26, 0xFE);
    EXPECT_EQ(BuildTipRequest(d), tip.Data());
    peer::RecordWriter seat(40);
    seat.U16(0, 4640);
    seat.Int16(2, 1);
    seat.Bytes(4, "600000");
    // The dictionary still holds "TYPE"; the seat record has no field for it and stays zero behind
    // the code.
    EXPECT_EQ(BuildSeatRequest(d), seat.Data());
    // A positive "REQ", as number or text, becomes the function number itself. An absent one, 0
    // and negative values give 4677.
    struct Case {
        CValue req;
        uint16_t nFunc;
    } cases[] = {{CValue(), 4677},
                 {CValue::Integer(0), 4677},
                 {CValue::Integer(-5), 4677},
                 {CValue::Integer(4700), 4700},
                 {CValue::Text("4701"), 4701}};
    for (const Case& c : cases) {
        CValue m = CValue::Dictionary();
        if (!c.req.IsNull()) m.Set("REQ", c.req);
        m.Set("LASTHMS", CValue::Integer(93000));
        m.Set("WANTPOS", CValue::Integer(70000));
        m.Set("DATE", CValue::Integer(20241213));
        peer::RecordWriter w(50);
        w.U16(0, c.nFunc);
        // No key of the dictionary supplies this 1; it is expected in the record for all five
        // cases.
        w.U32(2, 1);
        w.U32(6, 93000);
        w.U32(10, 70000);
        w.U32(14, 20241213);
        EXPECT_EQ(BuildMarketChangeRequest(m), w.Data());
        // The function number is also worked out apart from the record, and the two must agree for
        // the same dictionary.
        EXPECT_EQ(MarketChangeFunction(m), c.nFunc);
    }
}

TEST(QuoteAnswerTest, TipsSeatsAndMarketChangesDecode) {
    peer::RecordWriter t(27 + 6);
    t.Int16(0, 1);
    t.Bytes(2, "600000");
    t.Byte(24, 0xFF);
    t.Int16(25, 5);
    t.Bytes(27, "hello");  // no terminator: the text ends with the answer
    CValue tip = DecodeTipAnswer(t.Data());
    EXPECT_EQ(tip.Get("TXT").AsText(), "hello");
    EXPECT_EQ(tip.Get("TYPE").AsInteger(), -1);
    EXPECT_EQ(tip.Get("TXTLEN").AsInteger(), 5);
    std::string badText = t.Data();
    badText[27] = '\xff';
    // A text that does not decode leaves "TXT" out instead of giving an empty one.
    EXPECT_EQ(DecodeTipAnswer(badText).Find("TXT"), nullptr);
    // The head has 27 bytes; one less and nothing is decoded, not even the market and code that
    // are there.
    EXPECT_EQ(DecodeTipAnswer(t.Data().substr(0, 26)).Count(), 0u);

    // Seat answers always give 80 slots, even when cut short.
    peer::RecordWriter s(1306);
    s.Int16(0, 1);
    s.Byte(24, 2);
    s.Byte(25, 200);
    s.Bytes(26, "12345");  // fills its 5 bytes
    s.Bytes(426 + 11 * 79, kNameGbk);
    // The second answer ends at byte 40, inside the seat numbers: the first number is still whole,
    // and the last name is missing and has to read as empty.
    for (const std::string& bytes : {s.Data(), s.Data().substr(0, 40)}) {
        CValue v = DecodeSeatAnswer(bytes);
        ASSERT_EQ(v.Get("SEATNO").Count(), 80u);
        ASSERT_EQ(v.Get("SEATSTR").Count(), 80u);
        EXPECT_EQ(v.Get("SEATNO").At(0).AsText(), "12345");
        // The count byte is unsigned, as 200 would otherwise come out negative. It does not limit
        // the 80 slots.
        EXPECT_EQ(v.Get("NUMS").AsInteger(), 200);
        EXPECT_EQ(v.Get("SEATSTR").At(79).AsText(), bytes.size() == 1306 ? kNameUtf8 : "");
    }

    // A 28-byte head with the total at 20 and the number of rows at 24, then 128 bytes per row.
    // The total is separate from the rows and may be far larger.
    auto change = [](int32_t nGet, size_t nSent) {
        peer::RecordWriter w(28 + 128 * nSent);
        w.U32(20, 999);
        w.U32(24, static_cast<uint32_t>(nGet));
        for (size_t i = 0; i < nSent; ++i) {
            const size_t n = 28 + 128 * i;
            w.Byte(n, 3);
            w.U32(n + 1, 93005);
            w.Bytes(n + 5, kNameGbk);
            w.Float(n + 50, 1.5f);
            w.Byte(n + 78, 1);
            w.Bytes(n + 79, "600000123");  // 9 bytes, no terminator
            w.Float(n + 88, 0.1f);
            w.Bytes(n + 116, std::string(12, 'Z'));  // 9 read of 12
        }
        return w.Data();
    };
    CValue two = DecodeMarketChangeAnswer(change(2, 2));
    EXPECT_EQ(two.Get("TotalNum").AsInteger(), 999);
    ASSERT_EQ(two.Get("Data").Count(), 2u);
    const CValue& row = two.Get("Data").At(1);
    EXPECT_EQ(row.Get("SignalTime").AsInteger(), 93005);
    EXPECT_EQ(row.Get("Name").AsText(), kNameUtf8);
    // The 9-byte code ends right where the next float begins at 88, so the text must stop at its
    // width.
    EXPECT_EQ(row.Get("Code2").AsText(), "600000123");
    EXPECT_EQ(row.Get("Name3").AsText(), std::string(9, 'Z'));
    EXPECT_EQ(row.Get("Data").AsReal(), 1.5);
    // 200 is the largest number of rows accepted, and it is filled up with empty rows although one
    // was sent. At 201 or below zero the key "Data" is left out, so a caller can tell this from a
    // valid answer with no rows.
    EXPECT_EQ(DecodeMarketChangeAnswer(change(200, 1)).Get("Data").Count(), 200u);
    EXPECT_EQ(DecodeMarketChangeAnswer(change(201, 1)).Find("Data"), nullptr);
    EXPECT_EQ(DecodeMarketChangeAnswer(change(-1, 1)).Find("Data"), nullptr);
    EXPECT_EQ(DecodeMarketChangeAnswer(change(0, 1)).Get("Data").Count(), 0u);
    EXPECT_EQ(DecodeMarketChangeAnswer(change(0, 0).substr(0, 27)).Count(), 0u);
}

TEST(QuoteRequestTest, MinuteBarAndBlockRecords) {
    CValue d = CValue::Dictionary();
    d.Set("ZQSETCODE", CValue::Integer(1));
    d.Set("ZQCODE", CValue::Text("600000"));
    d.Set("DATE", CValue::Integer(20241213));
    d.Set("ATTACHINFO", CValue::Integer(1));
    d.Set("GZHGTIME", CValue::Integer(-1));
    peer::RecordWriter z(40);
    z.U16(0, 4653);
    z.Int16(2, 1);
    z.Bytes(4, "600000");
    z.U32(26, 20241213);
    z.Byte(30, 1);
    // "GZHGTIME" is a single byte, and -1 becomes 0xFF.
    z.Byte(31, 0xFF);
    EXPECT_EQ(BuildZSTRequest(d), z.Data());

    CValue b = CValue::Dictionary();
    b.Set("ZQSETCODE", CValue::Integer(0));
    b.Set("ZQCODE", CValue::Text("000001"));
    b.Set("LINETYPE", CValue::Integer(4));
    b.Set("MULNUM", CValue::Integer(1));
    b.Set("STARTXH", CValue::Integer(70000));
    b.Set("WANTNUM", CValue::Integer(800));
    b.Set("TQFLAG", CValue::Integer(1));
    peer::RecordWriter f(48);
    f.U16(0, 4654);
    f.Bytes(4, "000001");
    f.Int16(26, 4);
    f.Int16(28, 1);
    f.U32(30, 70000);
    f.Int16(34, 800);
    f.Int16(36, 1);
    EXPECT_EQ(BuildFXTRequest(b), f.Data());  // the four flags absent: zeros

    CValue x = CValue::Dictionary();
    x.Set("ZQSETCODE", CValue::Integer(1));
    x.Set("ZQCODE", CValue::Text(std::string(30, 'c')));
    // The field is one byte, so 0x102 keeps its low byte 2.
    x.Set("BLOCKTYPE", CValue::Integer(0x102));
    x.Set("BLOCKSTYLE", CValue::Integer(3));
    x.Set("BLOCKID", CValue::Text(std::string(25, 'i')));
    peer::RecordWriter w(49);
    w.U16(0, 4632);
    w.Int16(2, 1);
    w.Bytes(4, std::string(22, 'c'));
    w.Byte(26, 2);
    w.Byte(27, 3);
    // The block id is cut from 25 to 20 bytes and ends at 48, which leaves the last byte of the 49
    // at zero.
    w.Bytes(28, std::string(20, 'i'));
    EXPECT_EQ(BuildXmlBlockRequest(x), w.Data());
    x.Set("ZQCODE", CValue::Text(""));
    // The writer still holds the code of the first check, so its 22 bytes have to be cleared
    // before the comparison.
    w.Bytes(4, std::string(22, '\0'));
    EXPECT_EQ(BuildXmlBlockRequest(x), w.Data());
}

TEST(QuoteAnswerTest, MinutesBarsAndBlocksDecode) {
    // A 35-byte head and 18 bytes per minute, so the two minutes start at 35 and 53, and the
    // number checked as "NV" lies 10 bytes into each.
    peer::RecordWriter m(35 + 18 * 2);
    m.Int16(0, 1);
    m.Bytes(2, "600000");
    m.U32(24, 20241213);
    m.Float(29, 10.0f);
    m.Int16(33, 3);  // three announced, two sent
    m.Int16(35, 1);
    m.Float(37, 10.5f);
    m.Float(41, 10.25f);
    m.U32(45, 4000000000u);
    m.Int16(53, 2);
    m.U32(63, 3999999999u);
    CValue z = DecodeZSTAnswer(m.Data());
    EXPECT_EQ(z.Get("code").AsText(), "600000");
    EXPECT_EQ(z.Get("fClose").AsReal(), 10.0);
    ASSERT_EQ(z.Get("list").Count(), 3u);
    // The two stored numbers mark a limit: 4,000,000,000 comes out as 0, while 3,999,999,999 below
    // is kept whole. The second is beyond INT32_MAX, so the field must be read as unsigned.
    EXPECT_EQ(z.Get("list").At(0).Get("NV").AsInteger(), 0);
    EXPECT_EQ(z.Get("list").At(0).Get("A").AsReal(), 10.25);
    EXPECT_EQ(z.Get("list").At(1).Get("NV").AsInteger(), 3999999999);
    EXPECT_EQ(z.Get("list").At(2).Get("M").AsInteger(), 0);
    peer::RecordWriter none(35);
    EXPECT_EQ(DecodeZSTAnswer(none.Data()).Get("list").Count(), 0u);
    // 34 bytes are one short of the head. The full head of zeros before it is a valid answer with
    // an empty list.
    EXPECT_EQ(DecodeZSTAnswer(none.Data().substr(0, 34)).Count(), 0u);

    // A 33-byte head and 36 bytes per bar; the offsets 20, 28 and 32 inside the bar are the close,
    // the volume and the settlement.
    peer::RecordWriter bar(33 + 36);
    bar.Int16(24, 4);
    bar.Int16(27, 1);
    bar.U32(29, 70000);
    bar.U32(33, 20241213);
    bar.Float(33 + 20, 11.5f);
    bar.U32(33 + 28, 123456);
    bar.Float(33 + 32, 11.25f);
    CValue fxt = DecodeFXTAnswer(bar.Data());
    EXPECT_EQ(fxt.Get("startxh").AsInteger(), 70000);
    ASSERT_EQ(fxt.Get("list").Count(), 1u);
    EXPECT_EQ(fxt.Get("list").At(0).Get("ymd").AsInteger(), 20241213);
    EXPECT_EQ(fxt.Get("list").At(0).Get("close").AsReal(), 11.5);
    EXPECT_EQ(fxt.Get("list").At(0).Get("volume").AsInteger(), 123456);
    EXPECT_EQ(fxt.Get("list").At(0).Get("settle").AsReal(), 11.25);

    // The announced length and the real size are given apart. The head takes 27 bytes, so a size
    // of 127 leaves 100 for the content.
    auto block = [](int32_t nLength, size_t nSize) {
        peer::RecordWriter w(nSize);
        w.Byte(0, 2);
        w.Byte(1, 0xFF);
        w.Bytes(2, "BK01");
        w.Int16(21, 9);
        w.U32(23, static_cast<uint32_t>(nLength));
        if (nSize > 27) w.Bytes(27, std::string(nSize - 27, 'x'));
        return w.Data();
    };
    struct Case {
        int32_t nLength;
        size_t nSize;
        bool bBuf;
    } cases[] = {{0, 127, false}, {100, 120, false}, {100, 127, true}, {-1, 127, false}};
    // The content is taken when its whole length is there: 100 fits in 127 - 27. With a size of
    // 120 just 93 bytes are left, and "buf" is left out rather than cut. Lengths of 0 and -1 give
    // no "buf" either, yet the head is decoded in all four cases.
    for (const Case& c : cases) {
        CValue v = DecodeXmlBlockAnswer(block(c.nLength, c.nSize));
        EXPECT_EQ(v.Get("blockid").AsText(), "BK01");
        EXPECT_EQ(v.Get("blockstyle").AsInteger(), -1);
        EXPECT_EQ(v.Find("buf") != nullptr, c.bBuf) << c.nLength << " " << c.nSize;
        if (c.bBuf) {
            EXPECT_EQ(v.Get("buf").AsText(), std::string(100, 'x'));
        }
    }
    EXPECT_EQ(DecodeXmlBlockAnswer(block(0, 26)).Count(), 0u);
}

TEST(QuoteRequestTest, SearchDateHotAndOptionRecords) {
    CValue d = CValue::Dictionary();
    d.Set("setcode", CValue::Integer(1));
    d.Set("code", CValue::Text("600000"));
    d.Set("now", CValue::Real(10.5));
    CValue items = CValue::Array();
    // Five items more than the record has room for; the extra ones must be dropped and the count
    // has to say 20.
    for (int j = 0; j < 25; ++j) {
        CValue item = CValue::Dictionary();
        item.Set("type", CValue::Integer(j));
        item.Set("relation", CValue::Integer(2));
        item.Set("value1", CValue::Real(2.75));  // goes whole, not as 2.0
        item.Set("value2", CValue::Text("-1.5"));
        item.Set("intvalue", CValue::Integer(70000));
        items.Append(item);
    }
    d.Set("items", items);
    const std::string rec = BuildQQSearchRequest(d);
    // 34 bytes of head and 20 slots of 16 bytes.
    peer::RecordWriter w(354);
    w.U16(0, 4667);
    w.Int16(2, 1);
    w.Bytes(4, "600000");
    w.Float(26, 10.5f);
    // "wantnum" is absent here and 500 takes its place.
    w.Int16(30, 500);
    w.Int16(32, 20);
    for (int j = 0; j < 20; ++j) {
        w.Int16(34 + 16 * j, static_cast<int16_t>(j));
        w.Int16(36 + 16 * j, 2);
        w.Float(38 + 16 * j, 2.75f);
        w.Float(42 + 16 * j, -1.5f);
        w.U32(46 + 16 * j, 70000);
    }
    EXPECT_EQ(rec, w.Data());
    d.Set("wantnum", CValue::Integer(0));
    // A given 0 is sent as 0: the default of 500 is for a missing key, not for a zero.
    EXPECT_EQ(BuildQQSearchRequest(d).substr(30, 2), std::string(2, '\0'));

    CValue c = CValue::Dictionary();
    c.Set("basedate", CValue::Integer(20241213));
    c.Set("forward_rule", CValue::Integer(1));
    c.Set("end_rule", CValue::Integer(-1));
    CValue days = CValue::Array();
    for (int j = 0; j < 100; ++j)
        days.Append(CValue::Integer(j + 1));
    c.Set("day", days);
    // 14 bytes of head and 80 days of 2 bytes. The list has 100 days, so the last 20 are dropped
    // and the count at 12 says 80.
    peer::RecordWriter cd(174);
    cd.U16(0, 4666);
    cd.U32(2, 20241213);
    cd.Int16(6, 1);
    cd.Int16(10, -1);
    cd.Int16(12, 80);
    for (int j = 0; j < 80; ++j)
        cd.Int16(14 + 2 * j, static_cast<int16_t>(j + 1));
    EXPECT_EQ(BuildCalcDateRequest(c), cd.Data());

    CValue h = CValue::Dictionary();
    h.Set("TYPE", CValue::Integer(2));
    h.Set("WANTNUM", CValue::Integer(30));
    peer::RecordWriter hot(16);
    hot.U16(0, 4664);
    hot.Int16(2, 2);
    hot.Int16(4, 30);
    EXPECT_EQ(BuildHotRequest(h), hot.Data());
    peer::RecordWriter option(16);
    option.U16(0, 4660);
    // Like the new share calendar request, this is the function number in a 16-byte record.
    EXPECT_EQ(BuildOptionListRequest(), option.Data());
}

TEST(QuoteAnswerTest, SearchDateHotAndOptionAnswersDecode) {
    peer::RecordWriter s(2 + 24 * 2);
    s.Int16(0, 2);
    s.Int16(2, 1);
    s.Bytes(4, "600000");
    s.Bytes(28, "\xff\xfe");  // does not decode: no "code"
    // Both rows stay in the list; the second one lacks just its "code".
    CValue search = DecodeQQSearchAnswer(s.Data());
    ASSERT_EQ(search.Count(), 2u);
    EXPECT_EQ(search.At(0).Get("code").AsText(), "600000");
    EXPECT_EQ(search.At(1).Find("code"), nullptr);
    // One byte cannot hold the count, so there are no rows.
    EXPECT_EQ(DecodeQQSearchAnswer("\x01").Count(), 0u);

    peer::RecordWriter dt(2 + 8);
    dt.Int16(0, 2);
    dt.U32(2, 20241216);
    dt.U32(6, 20241217);
    CValue dates = DecodeCalcDateAnswer(dt.Data());
    ASSERT_EQ(dates.Count(), 2u);
    EXPECT_EQ(dates.At(1).AsInteger(), 20241217);

    // A 6-byte head and 74 bytes per row, with the rate 70 bytes into the row.
    peer::RecordWriter hot(6 + 74 * 2);
    hot.U32(0, 20241213);
    hot.Int16(4, 2);
    hot.Int16(6, 1);
    hot.Bytes(8, "600000");
    hot.Bytes(31, kNameGbk);
    hot.U32(76, 300);
    hot.U32(6 + 74 + 70, 70000);  // the low 16 bits stand
    CValue v = DecodeHotAnswer(hot.Data());
    EXPECT_EQ(v.Get("DATE").AsInteger(), 20241213);
    ASSERT_EQ(v.Get("DATA").Count(), 2u);
    EXPECT_EQ(v.Get("DATA").At(0).Get("NAME").AsText(), kNameUtf8);
    EXPECT_EQ(v.Get("DATA").At(0).Get("RATE").AsInteger(), 300);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(v.Get("DATA").At(1).Get("RATE").AsInteger(), 4464);
    CValue empty = DecodeHotAnswer("");
    // An answer without bytes still gives a date, as 0, and an empty list, unlike the decoders
    // that return no keys for a short head.
    EXPECT_EQ(empty.Get("DATE").AsInteger(), 0);
    EXPECT_EQ(empty.Get("DATA").Count(), 0u);

    // The length of the text is a 16-bit number at offset 2, low byte first, and need not match
    // the text that follows.
    auto option = [](int16_t nLength, const std::string& text) {
        std::string head(4, '\0');
        head[2] = static_cast<char>(nLength & 0xFF);
        head[3] = static_cast<char>((nLength >> 8) & 0xFF);
        return head + text;
    };
    // Parts go in pairs of market and code. "1,600000" makes an entry, "0," has an empty code and
    // makes none, and the "2" at the end has no partner.
    const std::string five = "1,600000,0,,2";
    struct Case {
        std::string bytes;
        size_t nEntries;
    } cases[] = {
        {option(static_cast<int16_t>(five.size()), five), 1},  // empty code, odd part
        {option(static_cast<int16_t>(five.size()), "1,600000,0,000001,2"), 2},
        {option(0, five), 0},
        {option(-1, five), 0},
        {option(5000, five), 1},  // L past the answer: what is there
        {option(1024, "1,600000," + std::string(2000, '9')), 1},
        {"", 0},
    };
    // The length decides where the text ends. In the second case 13 bytes keep "1,600000,0,00", so
    // the second code is cut short but still makes an entry. A length beyond the answer is held to
    // what was sent, and 0 or a negative one gives an empty list.
    for (const Case& c : cases) {
        CValue list = DecodeOptionListAnswer(c.bytes);
        ASSERT_EQ(list.Count(), c.nEntries) << c.bytes.size();
        if (c.nEntries == 0) continue;
        EXPECT_EQ(list.At(0).Get("ZQCODE").AsText(), "600000");
        EXPECT_EQ(list.At(0).Get("ZQSETCODE").AsInteger(), 1);
    }
    // A text longer than 1,023 bytes is cut there.
    CValue longList = DecodeOptionListAnswer(option(1024, "1," + std::string(2000, '9')));
    ASSERT_EQ(longList.Count(), 1u);
    // Of the 1,023 bytes kept, "1," takes two, which leaves 1,021 for the code.
    EXPECT_EQ(longList.At(0).Get("ZQCODE").AsText().size(), 1021u);
}
