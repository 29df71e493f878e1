/*
 * Exercises the interface's wrapper IXCommon against the core data set CIXCommon, in both
 * directions. Write tests call WriteInit, set values, close the row with AddEOL and the request
 * with SetEOR, then take the text and mostly reopen it in a separate core data set. Read tests
 * start from an answer a core data set wrote, open it in the wrapper, and step through rows with
 * MoveToFirst and MoveNext. The remaining tests cover the trading cache seam, borrowed data sets
 * and version texts. Source bytes are spelled as escapes, so the expected encodings do not depend
 * on how the source is saved.
 */
#include "ui/util/IXCommon.h"
#include "ui/util/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

#include "data/ix/IXCommon.h"
#include "data/ix/WtCache.h"
#include "tests/support/ReleasedTexts.h"
#include "tests/ui/util/IXFixtures.h"

namespace {

using platform::TextEncoding;

// The same character in both encodings. Comparing against the right one shows whether a value was
// converted or handed through as stored.
const std::string kZhongUtf8 = "\xE4\xB8\xAD";  // 中
const std::string kZhongGbk = "\xD6\xD0";

// The bridge's seam in the tests: a real trading cache, handed out for
// session type 7 and the session "acct".
class CTestCacheSource : public ITradeCacheSource {
public:
    // Other session types or data types get nullptr, which lets a test have a bridge without a
    // cache. The pointer leads into this object, so the source has to outlive the wrappers built
    // on it; the tests declare it first for that reason.
    CWtCache* GetTPJYCData(int32_t nSessionType, int64_t nDataType) override {
        return nSessionType == 7 && nDataType == 0 ? &m_cache : nullptr;
    }
    CWtCache* GetTPJYCData2(const std::string& name, int64_t nDataType) override {
        return name == "acct" && nDataType == 0 ? &m_cache : nullptr;
    }
    CWtCache m_cache;
};

// Mixes the ways of setting a value in one row: by key, by ID, protected, as GBK, and absent. The
// text is then read by a fresh core data set, so the check does not lean on the wrapper's own
// getters.
TEST(IXCommonWrite, RequestReadsBackFieldForField) {
    CTestCacheSource source;
    ASSERT_TRUE(source.m_cache.SetItem(1500, "cached", 6));
    IXCommon request(&source, 7);
    ASSERT_EQ(request.WriteInit("0", 4096), 1);
    EXPECT_EQ(request.SetItemValue("account", "12345678", 0), 1);
    EXPECT_EQ(request.SetItemValue2(134, "pass|word", 1), 1);  // protected
    EXPECT_EQ(request.SetItemValue_AsGBK("memo", "a|b" + kZhongUtf8, 0), 1);
    EXPECT_EQ(request.SetItemValue2_AsGBK(70000, "x|y", 0), 1);  // cut to 16 bits: 4464
    // An absent value returns 0 and writes no field, unlike an empty text; the last check of this
    // test relies on the key being missing.
    EXPECT_EQ(request.SetItemValue("none", std::nullopt, 0), 0);
    EXPECT_EQ(request.AddEOL(), 1);
    EXPECT_EQ(request.SetEOR(), 1);

    OptText text = request.GetIXStr(TextEncoding::kUtf8);
    ASSERT_TRUE(text);
    // One terminating U+0000, and only one.
    ASSERT_GE(text->size(), 2u);
    EXPECT_EQ(text->back(), '\0');
    EXPECT_NE((*text)[text->size() - 2], '\0');
    EXPECT_EQ(text->find("pass|word"), std::string::npos);  // stored protected

    // The terminator is stripped here because CReopened appends its own and passes the text's size
    // without it.
    CReopened back(WithoutNul(*text));
    ASSERT_TRUE(back.bOpen);
    EXPECT_EQ(back.Key("account"), "12345678");
    // Reading with the protect flag undoes the protection applied on writing. The ID and the flag
    // both have to match the write.
    EXPECT_EQ(back.ID(134, true), "pass|word");
    // The GBK setters store a bar as the two characters backslash and s, so "a|b" comes back from
    // the core as "a\sb"; the core does not turn it back.
    EXPECT_EQ(back.Key("memo"), "a\\sb" + kZhongUtf8);
    EXPECT_EQ(back.ID(4464), "x\\sy");
    EXPECT_EQ(back.ID(1500), "cached");  // the cache's field, added on AddEOL
    EXPECT_EQ(back.Key("none"), "<none>");
}

// Accepted buffer sizes run up to 65535, the largest 16-bit number; 0 and 65536 are both refused
// with 0.
TEST(IXCommonWrite, BufferSizesAndTextOutOfReach) {
    IXCommon ix;
    EXPECT_EQ(ix.WriteInit("0", 0), 0);
    EXPECT_EQ(ix.WriteInit("0", 65536), 0);
    EXPECT_EQ(ix.WriteInit("0", 65535), 1);
    // Texts up to the buffer's size come out whole with their terminator;
    // the data set refuses to grow one past it.
    bool bSawText = false;
    // Values grow from 1 to 63 characters in a 64-byte buffer, so the sweep crosses the point
    // where the text no longer fits. The setters' results are left unchecked because refusal is
    // expected for the longer ones.
    for (int n = 1; n < 64; ++n) {
        ASSERT_EQ(ix.WriteInit("0", 64), 1);
        ix.SetItemValue("k", std::string(static_cast<size_t>(n), 'v'), 0);
        ix.AddEOL();
        ix.SetEOR();
        OptText text = ix.GetIXStr(TextEncoding::kUtf8);
        if (text) {
            // The size counts the terminating U+0000, so the text proper has at most 62 bytes.
            EXPECT_LT(text->size(), 64u);
            EXPECT_EQ(text->back(), '\0');
            bSawText = true;
        }
    }
    // Without this the loop would also pass if GetIXStr returned none for all lengths.
    EXPECT_TRUE(bSawText);

    // After a read: none.
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}};
    plan.rows = {{"x"}};
    // Reuses the wrapper that was just writing: opening an answer switches it to reading, and
    // GetIXStr then has nothing to give.
    ASSERT_EQ(ix.ReadInitIXStr("0", WriteAnswer(plan)), 1);
    EXPECT_FALSE(ix.GetIXStr(TextEncoding::kUtf8));

    // A borrowed null data set answers nothing.
    IXCommon none(static_cast<CIXCommon*>(nullptr));
    EXPECT_EQ(none.WriteInit("0", 100), 0);
    EXPECT_EQ(none.GetReturnNo(), -1);
    EXPECT_EQ(none.GetFieldNum(), -1);
    EXPECT_FALSE(none.GetItemValue3_st(0, 0, TextEncoding::kUtf8));
}

// The first value contains "&" and "=", which must come back unchanged. The second shows the
// encoding path: UTF-8 goes in and the core holds GBK bytes at the end.
TEST(IXCommonWrite, MobIXReopensToTheSameRows) {
    IXCommon request;
    ASSERT_EQ(request.WriteInit("0", 4096), 1);
    request.SetItemValue2(120, "acct&1=2", 0);
    request.SetItemValue2(121, kZhongUtf8, 0);
    request.AddEOL();
    request.SetEOR();
    OptText mob = request.GetMobIXStr();
    ASSERT_TRUE(mob);
    EXPECT_FALSE(mob->size() >= 2 && mob->compare(mob->size() - 2, 2, "\r\n") == 0);
    std::string gbk;
    // The wrapper returns UTF-8, while the core loads GB18030 bytes, so the text is encoded before
    // it is loaded.
    ASSERT_TRUE(platform::EncodeText(*mob, TextEncoding::kGb18030, &gbk));
    CIXCommon back;
    ASSERT_TRUE(back.LoadFromMOBIX(true, "0", gbk.data(), static_cast<DWORD>(gbk.size())));
    ASSERT_TRUE(back.MoveToLine(1));
    char sz[256];
    ASSERT_NE(back.GetItemValueFromID(120, sz, sizeof(sz)), nullptr);
    EXPECT_STREQ(sz, "acct&1=2");
    ASSERT_NE(back.GetItemValueFromID(121, sz, sizeof(sz)), nullptr);
    EXPECT_EQ(std::string(sz), kZhongGbk);
    // Nothing was written: none.
    IXCommon empty;
    EXPECT_FALSE(empty.GetMobIXStr());
}

// A credential field (or a protected value) marks the set: every block the
// write and its MIX text release is wiped, and the MIX text is the one an
// unmarked set writes. An unmarked set releases its buffers as they were,
// which the scan sees, so it does no extra work.
TEST(IXCommonWrite, SetsWithACredentialReleaseNothingInTheClear) {
    if (!ReleasedTextScan::Available()) GTEST_SKIP() << "needs a sanitizer's release hook";
    // The secrets are longer than the buffer std::string keeps inside itself, so copies of them
    // live on the heap, where a release hook can see them.
    const struct {
        const char* name;
        int64_t nField;
        int32_t nSecure;
        bool bGbk;
        const char* pszValue;
        const char* pszInText;  // as the MIX text carries it; null: enciphered
        bool bSecret;
    } cases[] = {
        {"trading password", 134, 0, false, "a credential longer than a short text",
         "a credential longer than a short text", true},
        {"communication password", 1211, 0, false, "a credential longer than a short text",
         "a credential longer than a short text", true},
        {"new fund password, its bar escaped", 137, 0, true, "a credential|longer than a short",
         "a credential\\slonger than a short", true},
        {"protected value", 200, 1, false, "a credential longer than a short text", nullptr, true},
        {"account", 120, 0, false, "an account longer than a short text",
         "an account longer than a short text", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as the calls take it, so that the test makes no copy of its own.
        const OptText value = std::string(c.pszValue);
        OptText mob;
        // Two patterns are armed, the value as given and as the MIX text carries it, since an
        // escaped copy would not match the first one.
        ReleasedTextScan::Arm({c.pszValue, c.pszInText != nullptr ? c.pszInText : ""});
        {
            // The inner scope destroys the wrapper while the scan is still armed, so its buffers
            // count as well. The MIX text lives outside and is released only after Disarm.
            IXCommon request;
            ASSERT_EQ(request.WriteInit("0", 4096), 1);
            request.SetItemValue2(121, std::string("acct"), 0);
            if (c.bGbk) {
                request.SetItemValue2_AsGBK(c.nField, value, c.nSecure);
            } else {
                request.SetItemValue2(c.nField, value, c.nSecure);
            }
            EXPECT_EQ(request.HoldsSecret(), c.bSecret);
            request.AddEOL();
            request.SetEOR();
            mob = request.GetMobIXStr();
        }
        ReleasedTextScan::Disarm();
        ASSERT_TRUE(mob);
        // The raw value shows up only when it is neither enciphered nor escaped. With the GBK
        // setter "a credential|longer" becomes "a credential\slonger", so the raw search has to
        // fail there.
        EXPECT_EQ(mob->find(c.pszValue) != std::string::npos, c.pszInText != nullptr && !c.bGbk);
        if (c.pszInText != nullptr) {
            EXPECT_NE(mob->find(c.pszInText), std::string::npos) << *mob;
        }
        const size_t nFound = ReleasedTextScan::Found(0) + ReleasedTextScan::Found(1);
        // Works both ways: marked sets must show no hit, and the plain account must show at least
        // one, which proves that the scan can find a released text at all.
        EXPECT_EQ(nFound == 0, c.bSecret) << nFound;
    }
}

// One answer shared by the read tests. Field 121 has no key and field 300 has a caption that does
// not decode; positions 3 and 4 in the tests refer to these two.
AnswerPlan ValuesAnswer() {
    AnswerPlan plan;
    plan.fields = {{120, "acct", "\xD5\xCB\xBA\xC5"},  // 账号
                   {20, "F20", "F20"},
                   {50, "ext", "EXT"},
                   {121, nullptr, "NoKey"},
                   {300, "bad", "\xFF\xFF"}};
    // Field 50 of the first row packs items of the form ID=value, separated by commas, with "#"
    // and two hex digits for a reserved character. The last value is the first half of a four-byte
    // GB18030 sequence. The second row has the literal "(null)" and empty values.
    plan.rows = {
        {"acct" + kZhongGbk, "own20", "120=A#2CB#3d#23,0=z", "own121", "\x81\x30"},
        {"(null)", "r2", "", "", "ok"},
    };
    // The bar ends the part GetErrInfo returns; "42" is dropped.
    plan.message = "Wrong password|42";
    plan.nReturn = 0;
    return plan;
}

TEST(IXCommonRead, SummaryFieldsAndDescriptions) {
    IXCommon ix;
    ASSERT_EQ(ix.ReadInitIXStr("0", ""), 0);
    ASSERT_EQ(ix.ReadInitIXStr("0", WriteAnswer(ValuesAnswer())), 1);
    EXPECT_EQ(ix.GetReturnNo(), 0);
    // The plan leaves its total at -1, so the fixture writes the row count, 2.
    EXPECT_EQ(ix.GetTotalReturn(), 2);
    EXPECT_EQ(ix.GetErrInfo(TextEncoding::kGbk), "Wrong password");
    EXPECT_EQ(ix.GetFieldNum(), 5);
    EXPECT_EQ(ix.GetFieldIDAt(3), 121);
    EXPECT_EQ(ix.GetFieldKeyAt(0, TextEncoding::kUtf8), "acct");
    EXPECT_FALSE(ix.GetFieldKeyAt(3, TextEncoding::kUtf8));

    std::optional<platform::CValue> info = ix.GetFieldInfoAt(0, TextEncoding::kGb18030);
    ASSERT_TRUE(info);
    const char* kKeys[] = {"FieldID",   "DataType", "DispFlag",  "ExpType",
                           "FieldName", "Showflag", "Cacheflag", "StructID"};
    ASSERT_EQ(info->Count(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(info->KeyAt(i), kKeys[i]);
    EXPECT_EQ(info->Get("FieldID").AsInteger(), 120);
    EXPECT_EQ(info->Get("FieldName").AsText(), "\xE8\xB4\xA6\xE5\x8F\xB7");  // 账号
    // The fixture writes 12 as the field's width, and ExpType is where it surfaces.
    EXPECT_EQ(info->Get("ExpType").AsInteger(), 12);
    // A name that does not decode: "" by position, left out by ID.
    info = ix.GetFieldInfoAt(4, TextEncoding::kUtf8);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Get("FieldName").AsText(), "");
    info = ix.GetFieldInfoByID(300, TextEncoding::kUtf8);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Find("FieldName"), nullptr);
    EXPECT_FALSE(ix.GetFieldInfoByID(999, TextEncoding::kUtf8));
    EXPECT_EQ(ix.GetStructID(), 0);
}

TEST(IXCommonRead, ValuesInEachEncoding) {
    IXCommon ix;
    ASSERT_EQ(ix.ReadInitIXStr("0", WriteAnswer(ValuesAnswer())), 1);
    ASSERT_EQ(ix.MoveToFirst(), 1);
    // The calls run while this array is built, so they all read the first row; MoveNext must stay
    // behind the loop. For ID 120, "A#2CB#3d#23" decodes to "A,B=#". For ID 20, the "20=" inside
    // "120=" is no item start, so the field's own value "own20" is returned.
    struct Case {
        OptText actual;
        OptText expected;
    } cases[] = {
        {ix.GetItemValue("acct", 0, TextEncoding::kGbk, 100), "acct" + kZhongUtf8},
        {ix.GetItemValue("acct", 0, TextEncoding::kGb18030, 100), "acct" + kZhongUtf8},
        {ix.GetItemValue("acct", 0, TextEncoding::kUtf8, 100), std::nullopt},  // GBK bytes
        {ix.GetItemValue("acct", 0, TextEncoding::kGbk, 5), "acct"},           // at most 4 bytes
        {ix.GetItemValue("acct", 0, TextEncoding::kGbk, 0), std::nullopt},
        {ix.GetItemValue("acct", 0, TextEncoding::kGbk, 65536), std::nullopt},
        {ix.GetItemValue3(4, 0, TextEncoding::kGb18030, 100), std::nullopt},  // cut sequence
        {ix.GetItemValue_st("bad", 0, TextEncoding::kGb18030), std::nullopt},
        {ix.GetItemValue("missing", 0, TextEncoding::kUtf8, 100), std::nullopt},
        // Field 50's items, matched only where an item starts.
        {ix.GetItemValue2(120, 0, TextEncoding::kUtf8, 100), "A,B=#"},
        {ix.GetItemValue2(20, 0, TextEncoding::kUtf8, 100), "own20"},
        {ix.GetItemValue2(0, 0, TextEncoding::kUtf8, 100), "z"},
        {ix.GetItemValue2(121, 0, TextEncoding::kUtf8, 100), "own121"},
        {ix.GetItemValue2(120, 0, TextEncoding::kUtf8, 3), "A,"},
        {ix.GetItemValue2_st(120, 0, TextEncoding::kUtf8), "A,B=#"},
        {ix.GetItemValue2(120 + 65536, 0, TextEncoding::kUtf8, 100), "A,B=#"},
    };
    // Sizes include the terminator: 5 leaves 4 bytes, so "acct" comes back without the character
    // after it, and 3 leaves "A,". An ID of 120 + 65536 is cut to 16 bits and reads as 120.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;

    ASSERT_EQ(ix.MoveNext(), 1);
    // By position, the _st getter turns the literal "(null)" into an empty text, while the sized
    // getter and the _st getter by key return it as it stands.
    EXPECT_EQ(ix.GetItemValue3_st(0, 0, TextEncoding::kUtf8), "");
    EXPECT_EQ(ix.GetItemValue3(0, 0, TextEncoding::kUtf8, 100), "(null)");
    EXPECT_EQ(ix.GetItemValue_st("acct", 0, TextEncoding::kUtf8), "(null)");
    // GetItemValue2 reports an empty value as none, not as an empty text.
    EXPECT_FALSE(ix.GetItemValue2(121, 0, TextEncoding::kUtf8, 100));    // empty
    EXPECT_EQ(ix.GetItemValue2(20, 0, TextEncoding::kUtf8, 100), "r2");  // field 50 empty
    EXPECT_EQ(ix.MoveNext(), 0);
}

// The GBK setters and getters are a pair: one stores a bar as "\s", the other restores it. The
// plain getter in the last check still shows the stored form.
TEST(IXCommonRead, AsGbkReadsBarsBack) {
    OptText text = OneRowRequest("memo", "a|b", true);
    ASSERT_TRUE(text);
    CReopened written(WithoutNul(*text));
    EXPECT_EQ(written.Key("memo"), "a\\sb");

    AnswerPlan plan;
    plan.fields = {{1, "memo", "M"}};
    plan.rows = {{"a\\sb" + kZhongGbk}};
    IXCommon ix;
    ASSERT_EQ(ix.ReadInitIXStr("0", WriteAnswer(plan)), 1);
    ix.MoveToFirst();
    EXPECT_EQ(ix.GetItemValue_AsGBK("memo", 0, TextEncoding::kGbk, 100), "a|b" + kZhongUtf8);
    EXPECT_EQ(ix.GetItemValue3_AsGBK(0, 0, TextEncoding::kGbk, 100), "a|b" + kZhongUtf8);
    EXPECT_EQ(ix.GetItemValue2_AsGBK(1, 0, TextEncoding::kGbk, 100), "a|b" + kZhongUtf8);
    EXPECT_EQ(ix.GetItemValue("memo", 0, TextEncoding::kGbk, 100), "a\\sb" + kZhongUtf8);
}

TEST(IXCommonRead, Http5XAnswerOpensOnItsFirstRow) {
    // A MOBIX answer as the trading-over-HTTP channel brings it, written by
    // the data set's own MIX writer.
    std::vector<char> answer;
    {
        AnswerPlan plan;
        plan.fields = {{120, "acct", "A"}, {121, "name", "N"}};
        plan.rows = {{"1001", kZhongGbk}, {"1002", "b"}};
        std::string text = WriteAnswer(plan);
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back('\0');
        CIXCommon ix;
        ASSERT_TRUE(ix.CreateStructToNodeRead("0", bytes.data(), static_cast<DWORD>(text.size())));
        answer.resize(65536);
        // In and out: the capacity on entry, the bytes written on return. The buffer is then cut
        // to that size so that no padding is decoded.
        DWORD dwSize = static_cast<DWORD>(answer.size());
        ASSERT_TRUE(ix.SaveToMIX(false, nullptr, answer.data(), &dwSize));
        answer.resize(dwSize);
    }
    OptText text = DecodeBytes(std::string(answer.begin(), answer.end()), TextEncoding::kGb18030);
    ASSERT_TRUE(text);
    IXCommon ix;
    // An empty first argument or an empty text is refused with 0.
    EXPECT_EQ(ix.ReadInitHttp5XStr("", *text), 0);
    EXPECT_EQ(ix.ReadInitHttp5XStr("0", ""), 0);
    ASSERT_EQ(ix.ReadInitHttp5XStr("0", *text), 1);
    EXPECT_EQ(ix.GetReturnNo(), 0);
    // No MoveToFirst is needed after this kind of open; the first row is already current, and
    // MoveNext goes straight to the second.
    EXPECT_EQ(ix.GetItemValue2(120, 0, TextEncoding::kUtf8, 64), "1001");
    EXPECT_EQ(ix.GetItemValue2(121, 0, TextEncoding::kGb18030, 64), kZhongUtf8);
    EXPECT_FALSE(ix.GetItemValue2(121, 0, TextEncoding::kUtf8, 64));  // GBK bytes
    ASSERT_EQ(ix.MoveNext(), 1);
    EXPECT_EQ(ix.GetItemValue2(120, 0, TextEncoding::kUtf8, 64), "1002");
}

TEST(IXCommon, CacheSeamAndBorrowing) {
    CTestCacheSource source;
    IXCommon byName(&source, std::string("acct"));
    // The source has no cache for session type 8, and the next wrapper has no source at all. Both
    // must still accept WriteInit, as the cache is optional.
    IXCommon unknown(&source, 8);
    IXCommon noBridge(static_cast<ITradeCacheSource*>(nullptr), 7);
    // Answers' cache fields land in the session's cache.
    AnswerPlan plan;
    plan.fields = {{1, "a", "A"}};
    plan.rows = {{"x"}};
    EXPECT_EQ(byName.ReadInitIXStr("0", WriteAnswer(plan)), 1);
    EXPECT_EQ(unknown.WriteInit("0", 100), 1);
    EXPECT_EQ(noBridge.WriteInit("0", 100), 1);

    // A borrowed data set is never reset by the wrapper.
    CIXCommon owned;
    char sz[256];
    ASSERT_TRUE(owned.CreateStructToNodeWrite("0", sz, sizeof(sz)));
    {
        IXCommon borrowed(&owned);
        borrowed.Reset();
        // The wrapper reports only bits 8 to 15 of the options, so the core's value is masked
        // before comparing.
        EXPECT_EQ(borrowed.GetPkgOpt(), static_cast<int64_t>(owned.GetPkgOpt() & 0xFF00));
        EXPECT_EQ(borrowed.ModifyPkgOpt(0x200, 0), 1);
    }
    // Checked after the wrapper is gone: neither Reset nor its destruction detached the buffer,
    // and the option bit set through it stays in the core's set.
    EXPECT_EQ(owned.GetBufferPtr(), sz);
    EXPECT_NE(owned.GetPkgOpt() & 0x200, 0u);
}

TEST(IXCommon, VersionTexts) {
    // 788274 is 12 * 65536 + 7 * 256 + 50: the third part fills the high word, the first the upper
    // byte of the low word and the second the lower byte. A second part of "5" counts as 50, so
    // the way back gives "7.50.12".
    EXPECT_EQ(IXCommon::UpdateVersionFormat("7.5.12"), "788274");
    EXPECT_EQ(IXCommon::UpdateVersionDwordStringFormat("788274"), "7.50.12");
    // The last input below, 4295755570, is 2^32 + 788274, so its low 32 bits give the same
    // version.
    EXPECT_EQ(IXCommon::UpdateVersionFormat(""), "0");
    // Beyond 32 bits: the low 32 bits, never undefined.
    EXPECT_EQ(IXCommon::UpdateVersionDwordStringFormat("4295755570"), "7.50.12");
}

}  // namespace
